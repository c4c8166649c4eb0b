/*
 * Provides the dialog that creates one OPC group on the connected server, and the creation routine
 * that the project reader also uses. AddNewGroup_Func checks the input, sets the server
 * collection's defaults, adds the group, reads back what the server made of it, and appends a
 * CGroup record that becomes CurrentGroup. The two create buttons call it, then ask Form1 for a
 * tree node. If no node can be inserted, takeBackGroup removes the group again and restores the
 * previous current group. MyOpcServer and MyOPCGroups are refreshed from Form1 on load and on
 * every activation, and released on unload.
 */
#include "dialogs/AddNewGroup.h"

#include "dialogs/GroupSettings.h"

#include "core/Globals.h"
#include "files/ProjectFormat.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"

ui::FormRef<::AddNewGroup> forms::AddNewGroup{"AddNewGroup"};

using lang::LanguageResources;

namespace {

QString message(int32_t number) { return LanguageResources::MessageText(number); }

// The window heights of the two layouts. The frame always ends 1150 above the window's bottom and
// the buttons start 900 above it, so the compact frame is 2350 high with buttons at 2600, and the
// extended one is 2850 with buttons at 3100.
constexpr int CompactHeight = 3500;
constexpr int ExtendedHeight = 4000;
constexpr int32_t HourglassPointer = 11;
constexpr int32_t DefaultPointer = 0;
// The longest group name AddNewGroup_Func accepts before it shortens the caller's text, and the
// longest update-rate text it accepts at all.
constexpr qsizetype LongestName = 127;
constexpr qsizetype LongestRateText = 9;

// The result that an error of the server's own makes of the table below.
constexpr int32_t GroupNotCreated = rt::hresult(0xFFFD0108);
constexpr int32_t ServerFailure = rt::hresult(0x80044100);

// One value of the group's section in the project being opened (the missing-value mark when it is
// missing, which converts to no number and no truth value).
QString projectValue(const ini::Snapshot& file, const QString& section, const QString& key) {
  QString buffer;
  // The buffer holds at most 250 characters. The call returns how many it wrote, and only that
  // many are kept.
  const int32_t n = file.GetPrivateProfileStringA(section, key, project::FileCorrupted, buffer, 250);
  return buffer.left(n);
}

}  // namespace

AddNewGroup::AddNewGroup() : Form(QStringLiteral("AddNewGroup")) {
  setCaption(QStringLiteral("mls_514"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(4770);
  // The window opens in the compact layout. Form_Load and Form_Activate apply it again through
  // ExtendedInformation_Click.
  setHeight(CompactHeight);

  ui::Frame& frame = Frames[0];
  frame.Move(120, 60, 4410, CompactHeight - 1150);
  frame.setCaption(QStringLiteral("mls_514"));

  ui::Label& nameLabel = Labels[0];
  nameLabel.setContainer(&frame);
  nameLabel.Move(120, 330, 1500, 255);
  nameLabel.setCaption(QStringLiteral("mls_515"));
  GroupName.setContainer(&frame);
  GroupName.Move(1740, 285, 2520, 315);

  ActiveState.setContainer(&frame);
  ActiveState.Move(120, 750, 4140, 255);
  ActiveState.setCaption(QStringLiteral("mls_516"));
  ActiveState.setValue(ui::vbChecked);

  ui::Label& rateLabel = Labels[1];
  rateLabel.setContainer(&frame);
  rateLabel.Move(120, 1215, 1500, 255);
  rateLabel.setCaption(QStringLiteral("mls_517"));
  UpdateCombo.setContainer(&frame);
  UpdateCombo.Move(1740, 1170, 2520, 315);
  UpdateCombo.setStyle(ui::vbComboDropDown);

  Label2.setContainer(&frame);
  Label2.Move(120, 1665, 1500, 255);
  Label2.setCaption(QStringLiteral("mls_773"));
  LanguageCombo.setContainer(&frame);
  LanguageCombo.Move(1740, 1620, 2520, 315);
  LanguageCombo.setStyle(ui::vbComboDropDownList);

  // The lowest row of the frame: shown only by the extended layout's taller frame.
  Label1.setContainer(&frame);
  Label1.Move(120, 2445, 1500, 255);
  Label1.setCaption(QStringLiteral("mls_1105"));
  DeadbandCombo.setContainer(&frame);
  DeadbandCombo.Move(1740, 2400, 2520, 315);
  DeadbandCombo.setStyle(ui::vbComboDropDown);

  const int buttonsTop = CompactHeight - 900;
  ExtendedInformation.Move(120, buttonsTop, 1260, 375);
  ExtendedInformation.setCaption(QStringLiteral("mls_518"));
  cmdDone.Move(1440, buttonsTop, 975, 375);
  cmdDone.setCaption(QStringLiteral("mls_1500"));
  cmdDone.setToolTipText(QStringLiteral("Create one Group"));
  cmdDone.setDefault(true);
  Cancel.Move(2475, buttonsTop, 975, 375);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setToolTipText(QStringLiteral("Cancel your action"));
  Cancel.setCancel(true);
  CreateMultible.Move(3510, buttonsTop, 1020, 375);
  CreateMultible.setCaption(QStringLiteral("mls_1502"));
  CreateMultible.setToolTipText(QStringLiteral("Create multiple Groups"));

  // Event handlers are wired last, after every control is placed.
  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  ExtendedInformation.Click = [this] { ExtendedInformation_Click(); };
  DeadbandCombo.LostFocus = [this] { DeadbandCombo_LostFocus(); };
  cmdDone.Click = [this] { cmdDone_Click(); };
  CreateMultible.Click = [this] { CreateMultible_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
}

AddNewGroup::~AddNewGroup() = default;

// ---- Window events ------------------------------------------------------------------------------

void AddNewGroup::Form_Load() {
  rt::Procedure proc("AddGroup", "Sub Form_Load");
  proc.run([&] {
    // The handle registered here is what Form_Unload removes and what AddNewGroup_Func reads the
    // language index from, so this step must come first.
    proc.step([&] { LanguageFormHandle = LanguageResources::Forms().Add(*this, -1); });
    proc.step([&] {
      // Both stay null when Form1 is not loaded. AddNewGroup_Func then returns without creating
      // anything.
      MyOPCGroups = forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCGroups() : nullptr;
      MyOpcServer = forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCServer() : nullptr;
    });
    proc.step([&] { dialogs::fillDeadbands(DeadbandCombo); });
    proc.step([&] { dialogs::fillUpdateRates(UpdateCombo); });
    proc.step([&] {
      LanguageCombo.Clear();
      for (const char* language : {"English", "Deutsch", "English"})
        LanguageCombo.AddItem(QString::fromLatin1(language));
      LanguageCombo.setListIndex(0);
    });
    proc.step([&] { ActiveState.setValue(ui::vbChecked); });
    proc.step([&] { GroupName.setText(QString()); });
    proc.step([&] { ExtendedInformation.setValue(ui::vbUnchecked); });
    // Unchecking alone does not relayout the window, so the click handler is called directly to
    // apply the compact size.
    proc.step([&] { ExtendedInformation_Click(); });
  });
}

void AddNewGroup::Form_Activate() {
  rt::Procedure proc("AddGroup", "Sub Form_Activate");
  proc.run([&] {
    proc.step([&] {
      // Read again on every activation, so a reused dialog always works with Form1's current
      // server and group collection.
      MyOPCGroups = forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCGroups() : nullptr;
      MyOpcServer = forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCServer() : nullptr;
    });
    proc.step([&] { ActiveState.setValue(ui::vbChecked); });
    proc.step([&] { GroupName.setText(QString()); });
    proc.step([&] { ExtendedInformation.setValue(ui::vbUnchecked); });
    proc.step([&] { ExtendedInformation_Click(); });
    // Each activation starts with an empty name, the group active, and the compact layout, with
    // the caret in the name box.
    proc.step([&] { GroupName.setSelStart(0); });
    proc.step([&] { GroupName.SetFocus(); });
    proc.step([&] { ui::SetActiveWindow(hWnd()); });
  });
}

void AddNewGroup::Form_Unload(int& /*Cancel*/) {
  // Releases the server references so they are not held while the window is unloaded. The language
  // registration is removed only if Form_Load made one.
  MyOPCGroup.reset();
  MyOPCGroups.reset();
  MyOpcServer.reset();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

void AddNewGroup::ExtendedInformation_Click() {
  const bool extended = ExtendedInformation.Value() == ui::vbChecked;
  const int height = extended ? ExtendedHeight : CompactHeight;
  setHeight(height);
  Frames[0].setHeight(height - 1150);
  for (ui::Control* c : std::initializer_list<ui::Control*>{&ExtendedInformation, &cmdDone, &Cancel, &CreateMultible})
    c->setTop(height - 900);
  // The dead band row lies below the compact frame's edge.
  Label1.setVisible(extended);
  DeadbandCombo.setVisible(extended);
  // Collapsing puts the dead band back to the first list entry. AddNewGroup_Func reads the combo's
  // text whether the row is visible or not.
  if (!extended) DeadbandCombo.setListIndex(0);
}

void AddNewGroup::DeadbandCombo_LostFocus() {
  rt::Procedure proc("AddGroup", "Sub DeadbandCombo_LostFocus");
  // Checks the typed dead band when the user leaves the box, using message 1186 as the text
  // checkDeadband shows.
  proc.run([&] { dialogs::checkDeadband(DeadbandCombo, message(1186)); });
}

void AddNewGroup::Cancel_Click() { unload(); }

// ---- The create buttons ------------------------------------------------------------------------

void AddNewGroup::removeGroupWithoutNode(const QString& name, const std::shared_ptr<CGroup>& previousGroup,
                                         const std::shared_ptr<opc::OPCGroup>& previousOPCGroup) {
  LastAddedNode.reset();
  // Runs before the message box, so the group is already gone while the user reads it.
  takeBackGroup(name, previousGroup, previousOPCGroup);
  ui::MsgBox(message(1191), ui::vbOKOnly, message(1192));
}

void AddNewGroup::takeBackGroup(const QString& name, const std::shared_ptr<CGroup>& previousGroup,
                                const std::shared_ptr<opc::OPCGroup>& previousOPCGroup) {
  // The group that the creation appended last, with the name it returned.
  std::shared_ptr<CGroup> record = GroupList ? GroupList->Last() : nullptr;
  // Only a last record with exactly the created name is taken back. Any other last record, or an
  // empty list, leaves everything as it is.
  if (record && record->Name() == name) {
    // Removes the last position, where Last() found the record just compared.
    GroupList->Remove(GroupList->Count());
    try {
      if (record->Disp()) {
        if (const std::shared_ptr<opc::OPCGroups> groups = forms::Form1->ReturnMyOPCGroups())
          groups->Remove(record->Disp()->ServerHandle());
      }
    } catch (const rt::RuntimeError&) {
      // The server lost the group already.
    }
    // CurrentGroup is restored only if it still points at the record being removed.
    if (CurrentGroup == record) CurrentGroup = previousGroup;
    if (previousOPCGroup) forms::Form1->SetMyOPCGroup(previousOPCGroup);
  }
}

void AddNewGroup::cmdDone_Click() {
  rt::Procedure proc("AddGroup", "Sub cmdDone_Click");
  // Captured before creation, because AddNewGroup_Func makes the new record current and sets
  // Form1's OPC group.
  const std::shared_ptr<CGroup> previousGroup = CurrentGroup;
  const std::shared_ptr<opc::OPCGroup> previousOPCGroup =
      forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCGroup() : nullptr;
  QString created;
  // The handler needs the name the server returned, so `created` is declared outside the run block
  // and filled before the node step.
  proc.onError([&](const rt::RuntimeError& e) {
    // No new-group node to insert before, or a node with the group's key already: the group
    // would have no node the user can reach.
    if (e.Number != rt::err::ElementNotFound && e.Number != rt::err::KeyNotUnique) return rt::ErrorAction::Pass;
    // The dialog is unloaded before the group is taken back, the same way a successful Done closes
    // it.
    LastAddedNode.reset();
    unload();
    removeGroupWithoutNode(created, previousGroup, previousOPCGroup);
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    QString name = GroupName.Text();
    // Watches for a lost server connection during creation. An empty result caused by that loss
    // gets no second message here.
    const rt::LostServerWatch lostServer;
    created = AddNewGroup_Func(name);
    if (created.isEmpty() && lostServer.met()) return;  // the loss's own message follows
    if (created.isEmpty()) {
      ui::MsgBox(message(1188) + QStringLiteral("\n\n") + message(1189), ui::vbOKOnly, message(1190));
      LastAddedNode.reset();
      return;
    }
    // Only this step can raise the two errors the handler turns into a take-back. Any other error
    // is passed on.
    proc.step([&] { LastAddedNode = forms::Form1->addGroupNode(created); });
    LastAddedNode.reset();
    unload();
  });
}

void AddNewGroup::CreateMultible_Click() {
  rt::Procedure proc("AddGroup", "Sub CreateMultible_Click");
  proc.run([&] {
    // The same flow as Done, except the window stays open. Any error from inserting the node takes
    // the group back, not just the two that Done handles.
    const std::shared_ptr<CGroup> previousGroup = CurrentGroup;
    const std::shared_ptr<opc::OPCGroup> previousOPCGroup =
        forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCGroup() : nullptr;
    QString name = GroupName.Text();
    const QString created = AddNewGroup_Func(name);
    if (created.isEmpty()) {
      LastAddedNode.reset();
      return;
    }
    LastAddedNode.reset();
    try {
      LastAddedNode = forms::Form1->addGroupNode(created);
    } catch (const rt::RuntimeError&) {
      // Without its node the user could not reach the group.
      removeGroupWithoutNode(created, previousGroup, previousOPCGroup);
    }
    LastAddedNode.reset();
  });
}

// ---- Group creation ------------------------------------------------------------------------------

QString AddNewGroup::AddNewGroup_Func(QString& NewGroup, const ini::Snapshot* projectFile) {
  QString result;
  rt::Procedure proc("AddNewGroup", "Function AddNewGroup_Func", rt::argText({{"NewGroup", NewGroup}}));
  std::shared_ptr<CGroup> record;
  std::shared_ptr<opc::OPCGroups> addedTo;  // the collection the server's group was added to
  bool appended = false;

  // Every case but the default shows one message and leaves the procedure. The cleanup after run()
  // still removes a group the server made but that got no record. Errors not listed are passed to
  // the caller.
  proc.onError([&](const rt::RuntimeError& e) {
    const QString title = message(1108) + QStringLiteral(" '") + NewGroup + QStringLiteral("'");
    switch (e.Number) {
      case GroupNotCreated:
        ui::MsgBox(message(1001), ui::vbOKOnly, title);
        return rt::ErrorAction::Leave;
      case rt::err::E_FAIL:
      case ServerFailure:
      case opc::result::OPC_E_DUPLICATENAME: {
        QString serverText;
        try {
          // The server's own text for the code is preferred. If that call fails too, the error's
          // description is shown instead.
          serverText = mainwindow::must(MyOpcServer).GetErrorString(e.Number);
        } catch (const rt::RuntimeError&) {
          serverText = e.Description;
        }
        ui::MsgBox(serverText, ui::vbOKOnly, title);
        return rt::ErrorAction::Leave;
      }
      case rt::err::Overflow:
      case rt::err::TypeMismatch:
        ui::MsgBox(message(1249), ui::vbOKOnly, message(1250));
        return rt::ErrorAction::Leave;
      case rt::err::PermissionDenied:
        ui::MsgBox(e.Description + QStringLiteral("\n\n") + message(1142), ui::vbOKOnly, title);
        return rt::ErrorAction::Leave;
      default:
        return rt::ErrorAction::Pass;
    }
  });

  proc.run([&] {
    // The cursor and the window's enabled state are restored after run(), on every way out.
    setMousePointer(HourglassPointer);
    setEnabled(false);

    if (UpdateCombo.Text().size() > LongestRateText) {
      ui::MsgBox(message(1254) + QStringLiteral("\n\n") + message(1255) + QLatin1Char(' ') + ui::App().Title +
                     QLatin1Char('.'),
                 ui::vbOKOnly, message(1256));
      // A rate text that is too long stops creation. The name is not checked, and the result stays
      // "".
      return;
    }
    if (NewGroup.size() > LongestName) {
      // Shortens the caller's variable, so the project reader and setArgs below both see the
      // shortened name.
      NewGroup.truncate(LongestName);
      ui::MsgBox(message(1247) + QStringLiteral("\n\n") + message(1255) + QLatin1Char(' ') + ui::App().Title +
                     QStringLiteral(".\n\n") + message(1257),
                 ui::vbOKOnly, message(1258));
    }

    // The group's settings: from the project being loaded, or from the dialog.
    bool wishedActive = true;
    int32_t requestedRate = 0;
    float deadband = 0;
    proc.step([&] {
      if (!projectFile) {
        wishedActive = ActiveState.Value() != ui::vbUnchecked;
        requestedRate = rt::Variant(UpdateCombo.Text()).toLong();
        deadband = rt::Variant(DeadbandCombo.Text()).toSingle();
      } else {
        // The project's keys are read from the section named after the group, which uses the name
        // as already shortened.
        wishedActive = rt::Variant(projectValue(*projectFile, NewGroup, project::key::MemoryGroupStatus)).toBool();
        requestedRate = rt::Variant(projectValue(*projectFile, NewGroup, project::key::RevisedUpdateRate)).toLong();
        deadband = rt::Variant(projectValue(*projectFile, NewGroup, project::key::PercentDeadband)).toSingle();
      }
    });
    int32_t localeId = 0;
    proc.step([&] {
      const int32_t languageIndex = mainwindow::must(LanguageFormHandle).LanguageIndex();
      // Language index 0 gives 1031 and index 1 gives 1033. Any other index gives 0. The same
      // value goes to the server and into the record.
      localeId = languageIndex == 0 ? 1031 : languageIndex == 1 ? 1033 : 0;
    });

    // Null when Form1 was not loaded as the window loaded or was last activated. No group is made,
    // and no message is shown.
    if (!MyOPCGroups) return;

    // The collection's defaults: each failure is told and the next default is set.
    auto reported = [&](int32_t textNumber) {
      // The handler answers Next, so one failed default is reported with its error number and the
      // remaining defaults are still set.
      return [&, textNumber](const rt::RuntimeError& e) {
        ui::MsgBox(message(textNumber) + QLatin1Char(' ') + QString::number(e.Number), ui::vbOKOnly,
                   message(1260) + QLatin1Char(' ') + e.Description);
        return rt::ErrorAction::Next;
      };
    };
    proc.step([&] { mainwindow::must(MyOpcServer).setLocaleID(localeId); }, reported(lang::MessageNo(1259)));
    proc.step([&] { MyOPCGroups->setDefaultGroupIsActive(wishedActive); }, reported(lang::MessageNo(1261)));
    proc.step([&] { MyOPCGroups->setDefaultGroupUpdateRate(requestedRate); }, reported(lang::MessageNo(1262)));
    proc.step([&] { MyOPCGroups->setDefaultGroupDeadband(deadband); }, reported(lang::MessageNo(1263)));
    proc.step([&] { MyOPCGroups->setDefaultGroupLocaleID(localeId); }, reported(lang::MessageNo(1264)));
    proc.step([&] { MyOPCGroups->setDefaultGroupTimeBias(0); }, reported(lang::MessageNo(1265)));
    // Clears the last default's error, so it is not taken as a failure of the steps that follow.
    proc.clearErr();

    proc.step([&] {
      // The collection is kept so the cleanup below removes a group from the same collection it
      // was added to.
      addedTo = mainwindow::must(MyOpcServer).OPCGroups();
      MyOPCGroup = mainwindow::must(addedTo).Add(rt::Variant(NewGroup));
    });
    // What a read that fails leaves is what the user asked for.
    int32_t revisedRate = requestedRate;
    QString name = NewGroup;
    int32_t serverHandle = 0;
    proc.step([&] { revisedRate = mainwindow::must(MyOPCGroup).UpdateRate(); });
    proc.step([&] { name = mainwindow::must(MyOPCGroup).Name(); });
    proc.step([&] { serverHandle = mainwindow::must(MyOPCGroup).ServerHandle(); });
    proc.step([&] { LastGroupClientHandle = mainwindow::must(MyOPCGroup).ClientHandle(); });

    // The server may revise the rate. For example, a request of 100 answered with 250 shows both
    // values in milliseconds. Equal rates show nothing.
    if (revisedRate != requestedRate) {
      ui::MsgBox(message(1240) + QStringLiteral("\n\n") + message(1241) + QStringLiteral(" \t") +
                     QString::number(requestedRate) + QStringLiteral("ms\n") + message(1242) + QStringLiteral("\t\t") +
                     QString::number(revisedRate) + QStringLiteral("ms\n\n") + message(1243),
                 ui::vbOKOnly | ui::vbInformation, message(1244));
    }

    record = std::make_shared<CGroup>();
    record->setName(name);
    record->setSrvHdl(serverHandle);
    record->setClientHdl(LastGroupClientHandle);
    ui::Grid& grid = forms::Form1->DadOdeGrid;
    // Columns 1 to 12 of Form1's grid are copied into the record. A hidden column is stored as -1,
    // a shown one as 0.
    for (int32_t c = 1; c <= 12; ++c) {
      proc.step([&] {
        record->setColumnWidth(c, grid.GridColumnWidth(c));
        record->setColumnHide(c, grid.GridColumnHidden(c) ? -1 : 0);
      });
    }
    record->setDisp(MyOPCGroup);
    record->setPercentDeadband(deadband);
    record->setRequestedUpdateRate(requestedRate);
    record->setRevisedUpdateRate(revisedRate);
    record->setMemoryGroupStatus(wishedActive ? -1 : 0);
    // The record keeps the wished state as -1 or 0, while the server group itself is switched
    // inactive.
    proc.step([&] { mainwindow::must(MyOPCGroup).setIsActive(false); });
    record->setLCID(localeId);

    proc.step([&] {
      // appended and result are set in the same step as Add, so a failed Add leaves the result ""
      // and lets the cleanup remove the server group.
      mainwindow::must(GroupList).Add(record);
      appended = true;
      result = name;
    });
    proc.step([&] { CurrentGroup = record; });
    proc.step([&] { forms::Form1->SetMyOPCGroup(CurrentGroup->Disp()); });
  });

  // Every way out: a group that the server made but that got no record is taken away again.
  if (MyOPCGroup && !appended) {
    try {
      mainwindow::must(addedTo).Remove(MyOPCGroup->ServerHandle());
    } catch (const rt::RuntimeError&) {
      // The server lost it already.
    }
  }
  // Records the argument again, now with the possibly shortened name.
  proc.setArgs(rt::argText({{"NewGroup", NewGroup}}));
  record.reset();
  // MyOPCGroup only lives for one call. The next call starts without a leftover group, so the
  // cleanup test above holds.
  MyOPCGroup.reset();
  setMousePointer(DefaultPointer);
  setEnabled(true);
  return result;
}
