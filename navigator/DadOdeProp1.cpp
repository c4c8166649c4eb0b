/*
 * Dialog that edits the navigator's browse filters, kept in program-wide browse settings. The
 * constructor lays out the controls and binds each form event and button click to its handler.
 * Load registers the form for language texts and fills the data-type list from the table below.
 * Load and every Activate copy the settings into the controls through ShowSettings. Activate also
 * takes the main window's server into BrowseServer, and Deactivate drops it. OK writes the
 * controls back and hands the server to the navigator.
 */
#include "navigator/DadOdeProp1.h"

#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "navigator/BrowseState.h"
#include "navigator/frmNavigator.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/Variant.h"

ui::FormRef<::DadOdeProp1> forms::DadOdeProp1{"DadOdeProp1"};

using lang::LanguageResources;

namespace {

// The data-type filter's entries: the language text and the variant type code that the browser's
// DataType filter receives (0: no data-type filter).
struct DataTypeEntry {
  int32_t text;
  int32_t type;
};
// The position in this table is the list index that OK stores in BrowseDataTypeIndex and that
// ShowSettings selects again, so reordering entries changes what a stored index means.
constexpr DataTypeEntry DataTypes[] = {
    {lang::TextNo(726), 0},    {lang::TextNo(727), 11},   {lang::TextNo(728), 16},   {lang::TextNo(729), 2},
    {lang::TextNo(730), 3},    {lang::TextNo(731), 17},   {lang::TextNo(732), 18},   {lang::TextNo(733), 19},
    {lang::TextNo(734), 4},    {lang::TextNo(735), 8},    {lang::TextNo(736), 8208}, {lang::TextNo(737), 8194},
    {lang::TextNo(738), 8195}, {lang::TextNo(739), 8209}, {lang::TextNo(740), 8210}, {lang::TextNo(741), 8211},
    {lang::TextNo(742), 8196}, {lang::TextNo(743), 8200},
};

}  // namespace

DadOdeProp1::DadOdeProp1() : Form(QStringLiteral("DadOdeProp1")) {
  setCaption(QStringLiteral("mls_717"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(4200);
  setHeight(3870);

  Label1.Move(120, 120, 3855, 255);
  Label1.setCaption(QStringLiteral("mls_718"));
  szFilter.Move(120, 375, 3855, 315);
  szFilter.setText(QStringLiteral("*"));
  Label3.Move(120, 750, 3855, 255);
  Label3.setCaption(QStringLiteral("mls_720"));
  Label4.Move(120, 1005, 3855, 255);
  Label4.setCaption(QStringLiteral("mls_721"));
  Label2.Move(120, 1395, 1215, 255);
  Label2.setCaption(QStringLiteral("mls_722"));
  vtFilter.Move(1440, 1350, 2535, 315);
  vtFilter.setStyle(ui::vbComboDropDown);
  wOn.Move(120, 1800, 3855, 255);
  wOn.setCaption(QStringLiteral("mls_723"));
  rOn.Move(120, 2100, 3855, 255);
  rOn.setCaption(QStringLiteral("mls_724"));
  flatOption.Move(120, 2400, 3855, 255);
  flatOption.setCaption(QStringLiteral("mls_725"));
  new_.Move(1680, 2880, 1095, 375);
  new_.setCaption(QStringLiteral("mls_1500"));
  new_.setDefault(true);
  Cancel.Move(2880, 2880, 1095, 375);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);

  // The base form raises these events; each lambda forwards to the matching private handler.
  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Deactivate = [this] { Form_Deactivate(); };
  Unload = [this](int& c) { Form_Unload(c); };
  new_.Click = [this] { new_Click(); };
  rOn.Click = [this] { rOn_Click(); };
  wOn.Click = [this] { wOn_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
}

void DadOdeProp1::ShowSettings() {
  // The stored position, as a number; a position that names no entry selects none.
  int index = -1;
  try {
    // A stored value that fails to convert throws, which is swallowed so that index stays -1.
    index = rt::Variant(BrowseDataTypeIndex).toInteger();
  } catch (const rt::RuntimeError&) {
  }
  vtFilter.setText(vtFilter.List(index));
  szFilter.setText(BrowseFilter);
  rOn.setValue(BrowseReadOn);
  wOn.setValue(BrowseWriteOn);
  // In a flat address space, flat browsing is forced on and the box locked, so OK always stores it
  // ticked; otherwise the stored option is shown and editable.
  if (FlatAddressSpace) {
    flatOption.setValue(ui::vbChecked);
    flatOption.setEnabled(false);
  } else {
    flatOption.setValue(BrowseFlatOption);
    flatOption.setEnabled(true);
  }
}

void DadOdeProp1::Form_Load() {
  rt::Procedure proc("DadOdePropertyExplorer", "Sub Form_Load");
  proc.run([&] {
    // The handle is kept so Unload can remove this form's registration by key.
    LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
    vtFilter.Clear();
    for (const DataTypeEntry& entry : DataTypes) {
      vtFilter.AddItem(LanguageResources::Text(entry.text));
      // NewIndex is the position of the item just added, so each text gets the type code from its
      // own table entry.
      vtFilter.setItemData(vtFilter.NewIndex(), entry.type);
    }
    ShowSettings();
  });
}

void DadOdeProp1::Form_Activate() {
  rt::Procedure proc("DadOdePropertyExplorer", "Sub Form_Activate");
  proc.run([&] {
    ShowSettings();
    // The server is fetched anew on each activation because deactivation resets it.
    BrowseServer = forms::Form1->ReturnMyOPCServer();
  });
}

void DadOdeProp1::Form_Deactivate() { BrowseServer.reset(); }

void DadOdeProp1::Form_Unload(int& /*Cancel*/) {
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

// OK: the settings are stored and the navigator browses the server again with them. Hiding the
// window deactivates it, which lets go of its server: the server is kept here until the navigator
// has it.
void DadOdeProp1::new_Click() {
  rt::Procedure proc("DadOdePropertyExplorer", "Sub new_Click");
  proc.run([&] {
    BrowseCounter = 1;
    const std::shared_ptr<opc::OPCServer> server = BrowseServer;
    new_.setEnabled(false);
    Hide();
    BrowseReadOn = static_cast<int16_t>(rOn.Value());
    BrowseWriteOn = static_cast<int16_t>(wOn.Value());
    BrowseFlatOption = static_cast<int16_t>(flatOption.Value());
    // The cache is emptied so the new browse does not reuse leaves found under the old filters.
    forms::frmNavigator->CollectionLeafArray = LeafCache{};
    const int index = vtFilter.ListIndex();
    // With nothing selected, the previous data-type settings stay. Choosing the fourth entry
    // stores "3" as the index and 2 as the type.
    if (index != -1) {
      BrowseDataTypeIndex = QString::number(index);
      BrowseDataType = static_cast<int16_t>(vtFilter.ItemData(index));
    }
    BrowseFilter = szFilter.Text();
    forms::frmNavigator->SetServer(server);
    // Either progress frame may be absent, so each is hidden only if set.
    if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(false);
    if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(false);
  });
}

// At least one of readable and writable stays ticked.
void DadOdeProp1::rOn_Click() {
  if (rOn.Value() == ui::vbUnchecked) wOn.setValue(ui::vbChecked);
}

void DadOdeProp1::wOn_Click() {
  if (wOn.Value() == ui::vbUnchecked) rOn.setValue(ui::vbChecked);
}

// Unloading discards the hidden form, so the next Load rebuilds the list and shows the stored
// settings.
void DadOdeProp1::Cancel_Click() { unload(); }
