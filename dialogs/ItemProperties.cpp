/*
 * The item properties dialog fills its fields on every activation from the item in the grid's
 * first selected row, found by the client handle shown in that row. Form_Load registers the form
 * with the language resources, and Form_Activate calls LoadValues. Apply and OK call
 * ApplyActiveState, which activates or deactivates through Form1 and reloads; OK then closes. The
 * server, the item record and the server item are held from a fill until Form_Unload releases
 * them.
 */
#include "dialogs/ItemProperties.h"

#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "dialogs/AvailablePropertiesDialog.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

ui::FormRef<::ItemProperties> forms::ItemProperties{"ItemProperties"};

using lang::LanguageResources;
using mainwindow::must;

namespace {

// Ends each element of an array value, giving one line per element.
const QString CRLF = QStringLiteral("\r\n");
// Asked for in this order, so the first entry of the answer is the low limit and the second is the
// high limit.
constexpr int32_t LowEU = 103;
constexpr int32_t HighEU = 102;

}  // namespace

ItemProperties::ItemProperties() : Form(QStringLiteral("ItemProperties")) {
  setCaption(QStringLiteral("mls_609"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(6600);
  setHeight(7800);

  ui::Frame& frame = Frames[0];
  frame.Move(120, 60, 6240, 6600);
  frame.setCaption(QStringLiteral("mls_610"));
  // Fact rows are 360 apart, starting at 1200. After the eleven rows the text box starts at 5160
  // and ends at 6360, inside the 6600 frame.
  int top = 300;
  Labels[0].setContainer(&frame);
  Labels[0].Move(120, top, 2040, 255);
  Labels[0].setCaption(QStringLiteral("mls_611"));
  ItemName.setContainer(&frame);
  ItemName.Move(2220, top, 3900, 315);
  ItemName.setLocked(true);
  top += 420;
  ActiveState.setContainer(&frame);
  ActiveState.Move(120, top, 2040, 315);
  ActiveState.setCaption(QStringLiteral("mls_612"));
  AvailableProperties.setContainer(&frame);
  AvailableProperties.Move(2220, top, 1800, 375);
  AvailableProperties.setCaption(QStringLiteral("mls_625"));
  top += 480;
  // Labels and captions are paired by index, so both arrays must keep the same length and order.
  const std::pair<ui::Label*, ui::Label*> rows[] = {
      {&Label9, &GroupMember},       {&Label8, &AccessPath},        {&Label3, &AccessRights}, {&Label2, &ItemID},
      {&Label1, &CanonicalDataType}, {&Label10, &EUType},           {&Label11, &EUInfo},      {&Label12, &Quality},
      {&Label4, &ClientGroupHandle}, {&Label5, &ServerGroupHandle}, {&Label6, &TimeBias}};
  const char* captions[] = {"mls_613", "mls_614", "mls_615", "mls_616", "mls_617", "mls_618",
                            "mls_619", "mls_620", "mls_621", "mls_622", "mls_623"};
  for (size_t i = 0; i < std::size(rows); ++i) {
    rows[i].first->setContainer(&frame);
    rows[i].first->Move(120, top, 2040, 255);
    rows[i].first->setCaption(QString::fromLatin1(captions[i]));
    rows[i].second->setContainer(&frame);
    rows[i].second->Move(2220, top, 3900, 255);
    top += 360;
  }
  Label7.setContainer(&frame);
  Label7.Move(120, top, 2040, 255);
  Label7.setCaption(QStringLiteral("mls_624"));
  TextBox.setContainer(&frame);
  TextBox.Move(2220, top, 3900, 1200);
  TextBox.setLocked(true);

  OK.Move(2760, 6840, 1095, 375);
  OK.setCaption(QStringLiteral("mls_1500"));
  OK.setDefault(true);
  Cancel.Move(3960, 6840, 1095, 375);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);
  Apply.Move(5160, 6840, 1200, 375);
  Apply.setCaption(QStringLiteral("mls_1502"));

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int& c) { Form_Unload(c); };
  Apply.Click = [this] { Apply_Click(); };
  OK.Click = [this] { OK_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
  AvailableProperties.Click = [this] { AvailableProperties_Click(); };
}

ItemProperties::~ItemProperties() = default;

void ItemProperties::Form_Load() { LanguageFormHandle = LanguageResources::Forms().Add(*this, -1); }

void ItemProperties::Form_Activate() { LoadValues(); }

// Releases the server, item and record references, and removes the language registration once.
void ItemProperties::Form_Unload(int& /*Cancel*/) {
  itItem_.reset();
  MyOPCItem.reset();
  MyOpcServer.reset();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

void ItemProperties::Apply_Click() { ApplyActiveState(); }

void ItemProperties::OK_Click() {
  ApplyActiveState();
  unload();
}

void ItemProperties::Cancel_Click() { unload(); }

void ItemProperties::AvailableProperties_Click() {
  // The item name is passed through the shared variable while the modal dialog runs, and cleared
  // afterwards.
  AvailablePropertiesDialogVariable = ItemName.Text();
  forms::AvailablePropertiesDialog->Show(ui::vbModal);
  AvailablePropertiesDialogVariable.clear();
}

void ItemProperties::ApplyActiveState() {
  // The change goes through Form1, and the reload shows the state the server now reports.
  if (ActiveState.Value() == ui::vbChecked)
    forms::Form1->AktivateItems();
  else
    forms::Form1->DeaktivateItems();
  LoadValues();
}

void ItemProperties::LoadValues() {
  rt::Procedure proc("ItemProperties", "Sub LoadValues");
  proc.run([&] {
    // A failing step is passed over; a lost server ends the filling, so that nothing is said of the
    // item from a call that met it (the recovery closes the window).
    proc.resumeNext();
    proc.endAtLostServer();
    proc.step([&] { MyOpcServer = forms::Form1->ReturnMyOPCServer(); });
    // Without a server nothing is filled.
    if (!MyOpcServer) return;
    const ui::Grid& grid = forms::Form1->DadOdeGrid;
    proc.step([&] { grid.GridGetSelection(0, firstRow_, firstCol_, lastRow_, lastCol_); });
    // A selection at or beyond the grid's row limit fills nothing, and the fields keep what they
    // showed before.
    if (firstRow_ >= grid.GridRowLimit()) return;
    proc.step([&] { forms::Form1->selectItemRow(firstRow_); });

    // The item whose client handle the row shows.
    itItem_.reset();
    MyOPCItem.reset();
    proc.step([&] {
      // The cell text is converted to a number and compared as a double, so a cell "17" matches an
      // item whose m_ClientHdl is 17.
      const double handle = rt::Variant(grid.GridCellText(firstRow_, grid::GridColClientHandle)).toDouble();
      for (const std::shared_ptr<CItem>& item : must(CurrentGroup).m_Items) {
        if (static_cast<double>(item->m_ClientHdl) == handle) {
          itItem_ = item;
          MyOPCItem = item->m_Disp;
          break;
        }
      }
    });
    // No matching item: the message is shown, any pending error is cleared and nothing is filled.
    if (!itItem_) {
      ui::MsgBox(LanguageResources::MessageText(1239), ui::vbOKOnly);
      proc.clearErr();
      return;
    }
    opc::OPCItem& item = must(MyOPCItem);

    proc.step([&] { ActiveState.setValue(item.IsActive() ? ui::vbChecked : ui::vbUnchecked); });
    proc.step([&] { ItemName.setText(grid.GridCellText(firstRow_, grid::GridColItemID)); });
    proc.step([&] { GroupMember.setCaption(must(item.Parent()).Name()); });

    opc::Array<rt::Variant> values;
    opc::Array<int32_t> errors;
    // Set only if the property call finished, so values and errors from a failed call are never
    // read.
    bool euRead = false;
    proc.step([&] {
      MyOpcServer->GetItemProperties(item.ItemID(), 2, opc::Array<int32_t>{LowEU, HighEU}, values, errors);
      euRead = true;
    });

    proc.step([&] { AccessPath.setCaption(item.AccessPath()); });
    // An empty access path is shown as text 1349.
    if (AccessPath.Caption().isEmpty()) AccessPath.setCaption(LanguageResources::Text(1349));
    proc.step([&] { AccessRights.setCaption(Global::AccessRightsToString(item.AccessRights())); });
    proc.step([&] { ItemID.setCaption(item.ItemID()); });
    proc.step([&] { CanonicalDataType.setCaption(Global::VarTypeToString(item.CanonicalDataType())); });

    bool euShown = false;
    // Both limits need error 0 and a non-empty value; a low of 0 and a high of 100 shows "0, 100",
    // and EUType shows "1".
    if (euRead && values.size() >= 2 && errors(1) == 0 && errors(2) == 0 && !values(1).isEmpty() &&
        !values(2).isEmpty()) {
      proc.step([&] {
        const QString range = values(1).toString() + QStringLiteral(", ") + values(2).toString();
        EUType.setCaption(QStringLiteral("1"));
        EUInfo.setCaption(range);
        euShown = true;
      });
    }
    if (!euShown) {
      EUType.setCaption(LanguageResources::Text(1350));
      EUInfo.setCaption(LanguageResources::Text(1351));
    }

    // Only the low 16 bits of the quality are formatted.
    proc.step([&] { Quality.setCaption(Global::QualityToString(item.Quality() & 0xFFFF)); });
    proc.step([&] { ClientGroupHandle.setCaption(QString::number(item.ClientHandle())); });
    proc.step([&] { ServerGroupHandle.setCaption(QString::number(item.ServerHandle())); });
    // The TimeBias label shows the item's formatted time stamp.
    proc.step([&] { TimeBias.setCaption(Global::FormatTimeStamp(item.TimeStamp())); });

    const rt::Variant value = item.Value();
    // Array elements are listed one per line: [1, 2] gives "1\r\n2\r\n"; any other value is shown
    // as a single text.
    if (value.isArray()) {
      QString text;
      for (const rt::Variant& element : value.array().elements()) {
        try {
          text += element.toString() + CRLF;
        } catch (const rt::RuntimeError&) {
          // An element without a text form is left out.
        }
      }
      TextBox.setText(text);
    } else {
      proc.step([&] { TextBox.setText(value.toString()); });
    }
  });
}
