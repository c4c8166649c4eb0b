/*
 * The group properties dialog builds its layout in code, fills it from the server group that Form1
 * returns and applies the user's edits back to that group and its record. Form_Load registers the
 * form with the language resources, fills both lists, collapses the extended rows and calls
 * LoadValues. OK and cmdDone run OKApply, which parses both numbers and checks the name's tree key
 * before changing anything. It then sets the active state, update rate, name and dead band in that
 * order. MyOPCGroup and LanguageFormHandle are held from load or activation until Form_Unload
 * releases them.
 */
#include "dialogs/GroupProperties.h"

#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "dialogs/GroupSettings.h"
#include "dialogs/NumberInput.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

ui::FormRef<::GroupProperties> forms::GroupProperties{"GroupProperties"};

using lang::LanguageResources;
using mainwindow::must;

namespace {

QString message(int32_t number) { return LanguageResources::MessageText(number); }

// Form heights of the two layouts: the frame is always 1080 shorter and the buttons sit 860 above
// the bottom, so the compact layout gives a frame of 2619 and buttons at 2839.
constexpr int CompactHeight = 3699;
constexpr int ExtendedHeight = 6240;
constexpr qsizetype LongestName = 126;  // a name of 127 characters or more is refused
constexpr int32_t NoSuchAction = 445;
constexpr int32_t InvalidRate = 20025;
constexpr int32_t NodeKeyTaken = 1226;  // the message: another node of the tree holds the name's key

// The Boolean text in the interface language, as the user's system writes it.
QString booleanText(bool value) { return value ? LanguageResources::Text(996) : LanguageResources::Text(997); }

}  // namespace

// Builds the compact layout only; ExtendedInformation_Click resizes the form and frame and moves
// the buttons whenever the layout changes.
GroupProperties::GroupProperties() : Form(QStringLiteral("GroupProperties")) {
  setCaption(QStringLiteral("mls_602"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(5400);
  setHeight(CompactHeight);

  ui::Frame& frame = Frames[0];
  frame.Move(120, 60, 5040, CompactHeight - 1080);
  frame.setCaption(QStringLiteral("mls_514"));

  // One row of the frame: caption and field.
  int top = 300;
  // Each row moves top down by 420, with the caption 30 below its field; the first row puts the
  // field at 300 and the caption at 330, and the next row starts at 720.
  auto row = [&](ui::Control& caption, ui::Control& field, int height = 255) {
    caption.setContainer(&frame);
    caption.Move(120, top + 30, 2280, 255);
    field.setContainer(&frame);
    field.Move(2460, top, 2400, height);
    top += 420;
  };
  row(Labels[0], GroupName, 315);
  Labels[0].setCaption(QStringLiteral("mls_769"));
  // The check box takes a whole row without a caption label, so it is placed by hand and top is
  // advanced the same way row does it.
  ActiveState.setContainer(&frame);
  ActiveState.Move(120, top, 4740, 255);
  ActiveState.setCaption(QStringLiteral("mls_776"));
  top += 420;
  row(Label1, UpdateCombo, 315);
  Label1.setCaption(QStringLiteral("mls_771"));
  UpdateCombo.setStyle(ui::vbComboDropDown);
  row(Label3, RevisedUpdateRate);
  Label3.setCaption(QStringLiteral("mls_772"));
  row(Label2, Language);
  Label2.setCaption(QStringLiteral("mls_773"));
  // The extended rows.
  row(Label9, DeadbandCombo, 315);
  Label9.setCaption(QStringLiteral("mls_1105"));
  DeadbandCombo.setStyle(ui::vbComboDropDown);
  // Labels and captions are paired by index, so both arrays must keep the same length and order.
  const std::pair<ui::Label*, ui::Label*> facts[] = {{&Label10, &MySubscribed},     {&Label8, &MyPublic},
                                                     {&Label4, &ClientGroupHandle}, {&Label5, &ServerGroupHandle},
                                                     {&Label6, &TimeBias},          {&Label7, &RequestedUpdateRate}};
  const char* captions[] = {"mls_603", "mls_604", "mls_605", "mls_606", "mls_607", "mls_608"};
  for (size_t i = 0; i < std::size(facts); ++i) {
    row(*facts[i].first, *facts[i].second);
    facts[i].first->setCaption(QString::fromLatin1(captions[i]));
  }
  // Placeholders until LoadValues writes the server's values.
  for (ui::Label* value : {&RevisedUpdateRate, &Language, &MySubscribed, &MyPublic, &ClientGroupHandle,
                           &ServerGroupHandle, &TimeBias, &RequestedUpdateRate})
    value->setCaption(QStringLiteral("0"));

  ExtendedInformation.setCaption(QStringLiteral("mls_518"));
  OK.setCaption(QStringLiteral("mls_1500"));
  OK.setDefault(true);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);
  cmdDone.setCaption(QStringLiteral("mls_1502"));
  // 3699 − 860 = 2839, the same offset ExtendedInformation_Click uses when the layout changes.
  const int buttonsTop = CompactHeight - 860;
  ExtendedInformation.Move(120, buttonsTop, 1500, 375);
  OK.Move(1800, buttonsTop, 1050, 375);
  Cancel.Move(2940, buttonsTop, 1050, 375);
  cmdDone.Move(4080, buttonsTop, 1080, 375);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int& c) { Form_Unload(c); };
  ExtendedInformation.Click = [this] { ExtendedInformation_Click(); };
  DeadbandCombo.LostFocus = [this] { DeadbandCombo_LostFocus(); };
  OK.Click = [this] { OK_Click(); };
  cmdDone.Click = [this] { cmdDone_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
}

GroupProperties::~GroupProperties() = default;

// ---- Window events ------------------------------------------------------------------------------

void GroupProperties::Form_Load() {
  rt::Procedure proc("GroupProperties", "Sub Form_Load");
  proc.run([&] {
    // The registration runs as its own step of the procedure, apart from the filling that follows.
    proc.step([&] { LanguageFormHandle = LanguageResources::Forms().Add(*this, -1); });
    dialogs::fillDeadbands(DeadbandCombo);
    dialogs::fillUpdateRates(UpdateCombo);
    // Starts collapsed, so the extended rows are hidden before any value is shown.
    ExtendedInformation.setValue(ui::vbUnchecked);
    ExtendedInformation_Click();
    LoadValues();
  });
}

// Every activation collapses the layout again and takes the group from Form1 only while Form1 is
// loaded; otherwise MyOPCGroup is cleared, and OKApply then applies nothing.
void GroupProperties::Form_Activate() {
  ExtendedInformation.setValue(ui::vbUnchecked);
  ExtendedInformation_Click();
  MyOPCGroup = forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCGroup() : nullptr;
}

// The handle is reset after its removal, so a later unload does not remove the same key again.
void GroupProperties::Form_Unload(int& /*Cancel*/) {
  MyOPCGroup.reset();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

void GroupProperties::ExtendedInformation_Click() {
  rt::Procedure proc("GroupProperties", "Sub ExtendedInformation_Click");
  proc.run([&] {
    // Same offsets as the constructor: an extended height of 6240 gives a frame of 5160 and
    // buttons at 5380.
    const bool extended = ExtendedInformation.Value() == ui::vbChecked;
    const int height = extended ? ExtendedHeight : CompactHeight;
    setHeight(height);
    Frames[0].setHeight(height - 1080);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&ExtendedInformation, &cmdDone, &Cancel, &OK})
      c->setTop(height - 860);
    for (ui::Control* c : std::initializer_list<ui::Control*>{
             &Label9, &DeadbandCombo, &Label10, &MySubscribed, &Label8, &MyPublic, &Label4, &ClientGroupHandle, &Label5,
             &ServerGroupHandle, &Label6, &TimeBias, &Label7, &RequestedUpdateRate})
      c->setVisible(extended);
    // Opening the extended rows reloads the dead band from the server and replaces any text typed
    // there; without a group the text stays as it is.
    if (extended && MyOPCGroup)
      proc.step([&] { DeadbandCombo.setText(rt::Variant(MyOPCGroup->DeadBand()).toString()); });
  });
}

void GroupProperties::DeadbandCombo_LostFocus() {
  rt::Procedure proc("GroupProperties", "Sub DeadbandCombo_LostFocus");
  // Checked when the list loses focus, with message 1252 as the lead of the refusal.
  proc.run([&] { dialogs::checkDeadband(DeadbandCombo, message(1252)); });
}

void GroupProperties::OK_Click() {
  if (!OKApply()) return;  // the input was refused: the dialog stays open
  unload();
}

void GroupProperties::cmdDone_Click() {
  // The fields are reloaded after a successful apply, so a rate the server revised shows at once
  // while the dialog stays open.
  if (!OKApply()) return;
  LoadValues();
}

void GroupProperties::Cancel_Click() { unload(); }

// ---- Fill ----------------------------------------------------------------------------------------

void GroupProperties::LoadValues() {
  rt::Procedure proc("GroupProperties", "Sub LoadValues");
  proc.run([&] {
    // Without a current group there is nothing to fill or apply, so both apply buttons are
    // disabled and the fields keep their placeholders.
    if (!CurrentGroup) {
      ui::MsgBox(message(1253), ui::vbOKOnly);
      // Nothing to apply to: only Cancel is left.
      OK.setEnabled(false);
      cmdDone.setEnabled(false);
      return;
    }
    // The group is fetched again on every fill instead of relying on the one taken at activation.
    MyOPCGroup = forms::Form1->ReturnMyOPCGroup();
    opc::OPCGroup& group = must(MyOPCGroup);
    ActiveState.setValue(group.IsActive() ? ui::vbChecked : ui::vbUnchecked);
    Language.setCaption(Global::LCIDToString(group.LocaleID()));
    GroupName.setText(group.Name());
    UpdateCombo.setText(QString::number(group.UpdateRate()));
    DeadbandCombo.setText(rt::Variant(group.DeadBand()).toString());

    // Only the public flag is read with errors resumed: NoSuchAction from that read shows text
    // 1352 instead, and any other error leaves the caption as it was; toKit ends this mode before
    // the remaining reads.
    proc.resumeNext();
    proc.clearErr();
    proc.step([&] { MyPublic.setCaption(booleanText(group.IsPublic())); });
    if (proc.err().Number == NoSuchAction) MyPublic.setCaption(LanguageResources::Text(1352));
    proc.toKit();

    MySubscribed.setCaption(group.IsSubscribed() ? LanguageResources::Text(998) : LanguageResources::Text(999));
    ClientGroupHandle.setCaption(QString::number(group.ClientHandle()));
    ServerGroupHandle.setCaption(QString::number(group.ServerHandle()));
    TimeBias.setCaption(QString::number(group.TimeBias()));
    // The requested rate comes from the record and the revised rate from the server, so the two
    // differ when the server changed the rate.
    RequestedUpdateRate.setCaption(QString::number(CurrentGroup->RequestedUpdateRate()));
    RevisedUpdateRate.setCaption(QString::number(group.UpdateRate()));
    // The whole name is selected, so typing replaces it.
    GroupName.setSelStart(0);
    GroupName.setSelLength(static_cast<int>(GroupName.Text().size()));
  });
}

// ---- Apply ---------------------------------------------------------------------------------------

bool GroupProperties::OKApply() {
  // Only the two refusals before any change set this false; an error that the handler below
  // answers with Leave still returns true.
  bool accepted = true;
  rt::Procedure proc("GroupProperties", "Sub OKApply");
  // NoSuchAction goes to Form1's server message box; Overflow and TypeMismatch get message 1249
  // and InvalidRate gets message 1251, both under the title 1250. Any other error is passed on.
  proc.onError([&](const rt::RuntimeError& e) {
    switch (e.Number) {
      case NoSuchAction:
        forms::Form1->ServerMessageBox(e.Number);
        return rt::ErrorAction::Leave;
      case rt::err::Overflow:
      case rt::err::TypeMismatch:
        ui::MsgBox(message(1249), ui::vbOKOnly, message(1250));
        return rt::ErrorAction::Leave;
      case InvalidRate:
        ui::MsgBox(message(1251), ui::vbOKOnly, message(1250));
        return rt::ErrorAction::Leave;
      default:
        return rt::ErrorAction::Pass;
    }
  });
  proc.run([&] {
    // Without a record or a server group nothing is applied, and accepted stays true.
    if (!CurrentGroup || !MyOPCGroup) return;
    // The numbers are checked before anything is applied.
    const std::optional<int32_t> rate = dialogs::longOf(UpdateCombo.Text());
    const std::optional<float> deadband = dialogs::singleOf(DeadbandCombo.Text());
    if (!rate || !deadband) {
      ui::MsgBox(message(1249), ui::vbOKOnly, message(1250));
      accepted = false;
      return;
    }
    // A taken tree key is refused up front as well, so a name that would clash never leaves the
    // other settings half applied.
    if (const ui::NodeRef holder = nodeHoldingKeyOf(GroupName.Text())) {
      ui::MsgBox(message(NodeKeyTaken).arg(GroupName.Text(), holder->Text()), ui::vbOKOnly, message(1246));
      accepted = false;
      return;
    }
    opc::OPCGroup& group = *MyOPCGroup;

    // The active state goes first and stays applied even if a later setting fails.
    CheckState();

    // The server may revise the rate: if it answers 250 for a request of 100, both values are
    // reported, and the caption and record take 250.
    group.setUpdateRate(*rate);
    // The record keeps the rate as requested; LoadValues later shows it as RequestedUpdateRate.
    CurrentGroup->setRequestedUpdateRate(*rate);
    const int32_t revised = group.UpdateRate();
    if (revised != *rate) {
      ui::MsgBox(message(1240) + QStringLiteral("\n\n") + message(1241) + QStringLiteral(" \t") + UpdateCombo.Text() +
                     QStringLiteral("ms\n") + message(1242) + QStringLiteral("\t\t") + QString::number(revised) +
                     QStringLiteral("ms\n\n") + message(1243),
                 ui::vbOKOnly | ui::vbInformation, message(1244));
    }
    RevisedUpdateRate.setCaption(QString::number(revised));
    CurrentGroup->setRevisedUpdateRate(revised);

    const QString newName = GroupName.Text();
    const ui::NodeRef selected = forms::Form1->DadOdeTreeView.SelectedItem();
    // The rename is tried only when the name differs from the selected node's text; with no node
    // selected, any name is tried.
    if (!selected || newName != selected->Text()) {
      // More than 126 characters is refused, so a 127-character name gets message 1247.
      if (newName.size() > LongestName) {
        ui::MsgBox(message(1247), ui::vbOKOnly, message(1248));
      } else {
        bool taken = false;
        // An exact match against any group's name, this one included, refuses the rename.
        for (const std::shared_ptr<CGroup>& other : must(GroupList))
          if (other->Name() == newName) taken = true;
        if (taken)
          ui::MsgBox(message(106) + QStringLiteral(" '") + newName + QStringLiteral("' ") + message(1245), ui::vbOKOnly,
                     message(1246));
        else
          renameGroup(newName);
      }
    }

    // The dead band goes last, and the record stores the value the server reports back, not the
    // typed one.
    group.setDeadBand(*deadband);
    CurrentGroup->setPercentDeadband(group.DeadBand());
  });
  return accepted;
}

// Returns nothing in exactly the cases where OKApply does not try the rename or refuses it with
// its own message, so only one message appears.
ui::NodeRef GroupProperties::nodeHoldingKeyOf(const QString& newName) const {
  const ui::NodeRef selected = forms::Form1->DadOdeTreeView.SelectedItem();
  if (!selected || newName == selected->Text() || newName.size() > LongestName) return nullptr;
  // Another group's name has a refusal of its own.
  for (const std::shared_ptr<CGroup>& other : must(GroupList))
    if (other->Name() == newName) return nullptr;
  // The key joins the connected server's name and the new name; for server "S" and name "G1" it is
  // "SG1".
  const ui::NodeRef holder = forms::Form1->DadOdeTreeView.Nodes().find(ConnectedServerName + newName);
  // A key held by the group's own node is not a clash.
  return holder != selected ? holder : nullptr;
}

void GroupProperties::renameGroup(const QString& newName) {
  opc::OPCGroup& group = must(MyOPCGroup);
  // A lost server is passed on to the caller; any other refusal is shown and nothing local
  // changes.
  try {
    group.setName(newName);
  } catch (const rt::RuntimeError& e) {
    if (rt::noticeIfLostServer(e)) throw;
    // Refused: the record, the tree and the grid keep the old name.
    forms::Form1->ServerMessageBox(e.Number);
    return;
  }
  // The old name is read before the record is overwritten, and the name the server reports is
  // used, since it may differ from the typed one.
  const QString oldName = CurrentGroup->Name();
  const QString name = group.Name();
  CurrentGroup->setName(name);
  // CurrentGroupName follows only when it named this group.
  if (CurrentGroupName == oldName) CurrentGroupName = name;
  // Each item keeps its own copy of the group name, so every copy is updated.
  for (const std::shared_ptr<CItem>& item : CurrentGroup->m_Items) item->m_GroupName = name;
  forms::Form1->showGroupRenamed(oldName, name);
}

// Sets the server group active or inactive from the check box; the record takes -1 for active and
// 0 for inactive, and Form1 then shows the new state.
void GroupProperties::CheckState() {
  rt::Procedure proc("GroupProperties", "Sub CheckState");
  proc.run([&] {
    const bool active = ActiveState.Value() == ui::vbChecked;
    must(MyOPCGroup).setIsActive(active);
    must(CurrentGroup).setMemoryGroupStatus(active ? -1 : 0);
    forms::Form1->showGroupActive(active);
  });
}
