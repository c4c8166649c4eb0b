#include "navigator/ItemEntry.h"

#include "core/Global.h"
#include "core/Globals.h"
#include "core/MessageList.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/LaterWindows.h"
#include "navigator/frmnavigator.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>
#include <QStringList>

ui::FormRef<::ItemEntry> forms::ItemEntry{"ItemEntry"};

using lang::LanguageResources;
using mainwindow::must;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The item IDs typed into the box, one per line; blanks around an ID and empty lines do not count.
QStringList typedItemIDs(const QString& text) {
  QStringList ids;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
    const QString id = line.trimmed();
    if (!id.isEmpty()) ids << id;
  }
  return ids;
}

}  // namespace

ItemEntry::ItemEntry() : Form(QStringLiteral("ItemEntry")) {
  setCaption(QStringLiteral("mls_71"));
  setBorderStyle(ui::vbFixedDialog);
  Move(2400, 1800, 5250, 4200);
  lblItemIDs.Move(120, 120, 4900, 255);
  lblItemIDs.setCaption(QStringLiteral("mls_1812"));
  txtItemIDs.Move(120, 420, 4900, 2610);
  txtItemIDs.setMultiLine(true);
  txtItemIDs.setScrollBars(3);
  cmdButtons[0].Move(2640, 3180, 1140, 375);
  cmdButtons[0].setCaption(QStringLiteral("mls_1500"));
  cmdButtons[1].Move(3880, 3180, 1140, 375);
  cmdButtons[1].setCaption(QStringLiteral("mls_1501"));
  cmdButtons[1].setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  cmdButtons.wire([this](ui::CommandButton& c, int Index) {
    c.Click = [this, Index] { cmdButtons_Click(static_cast<int16_t>(Index)); };
  });
}

void ItemEntry::Form_Load() { LanguageFormHandle = LanguageResources::Forms().Add(*this, -1); }

void ItemEntry::Form_Unload(int& /*Cancel*/) {
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

// Both buttons first make the group that receives the items current and, unless its record is
// subscribed, subscribe its OPC group and keep it inactive (the main window restores its state
// when the window has closed). OK then adds the typed items; Cancel closes the window.
void ItemEntry::cmdButtons_Click(int16_t Index) {
  rt::Procedure proc("frmnavigator", "Sub cmdButtons_Click", rt::argText({{"Index", Index}}));
  proc.run([&] {
    // The group that receives the items.
    std::shared_ptr<CGroup> group;
    proc.step([&] { group = groupNamed(GroupName); },
              [](const rt::RuntimeError&) {
                Global::EraseItemArrays();
                ui::MsgBox(LanguageResources::MessageText(1278) + QStringLiteral(" ") + CRLF +
                               LanguageResources::MessageText(1279),
                           ui::vbOKOnly);
                return rt::ErrorAction::Pass;
              });
    if (!group) {
      txtItemIDs.setText(QString());
      Global::EraseItemArrays();
      unload();
      ui::MsgBox(LanguageResources::MessageText(1277), ui::vbOKOnly);
      return;
    }
    CurrentGroupName = group->Name();
    CurrentGroup = group;
    proc.step([&] { forms::Form1->SetMyOPCGroup(group->Disp()); });
    WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();

    // From here on a failing step is skipped.
    proc.resumeNext();
    if (group->IsSubscribed() == 0) {
      proc.step([&] { must(WorkOPCGroup).setIsSubscribed(true); });
      proc.step([&] { must(WorkOPCGroup).setIsActive(false); });
    }

    if (Index != 0) {  // Cancel
      txtItemIDs.setText(QString());
      Global::EraseItemArrays();
      WorkOPCGroup.reset();
      unload();
      return;
    }

    // OK. Nothing typed: the window stays open.
    const QStringList ids = typedItemIDs(txtItemIDs.Text());
    if (ids.isEmpty()) {
      Global::EraseItemArrays();
      ui::MsgBox(LanguageResources::MessageText(1276), ui::vbOKOnly);
      return;
    }

    // The batch: every item takes the next client handle, also one that the server refuses.
    const auto n = static_cast<int32_t>(ids.size());
    Global::RedimItemArrays(n);
    opc::Array<QString> itemIds(n);
    opc::Array<int32_t> clientHandles(n);
    opc::Array<int16_t> requestedTypes(n);
    for (int32_t i = 1; i <= n; ++i) {
      Global::BatchItemIDs[i] = ids.at(i - 1);
      Global::BatchMemoryStatus[i] = true;
      Global::BatchClientHandles[i] = NextItemClientHandle++;
      Global::BatchAccessPaths[i] = QString();
      Global::BatchLineHighs[i] = 250;
      Global::BatchRequestedDataTypes[i] = rt::VT_EMPTY;  // the server's canonical type
      itemIds(i) = Global::BatchItemIDs[i];
      clientHandles(i) = Global::BatchClientHandles[i];
      requestedTypes(i) = Global::BatchRequestedDataTypes[i];
    }

    // One call for all. When it fails as a whole, every item counts as refused, without a reason.
    WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();
    opc::Array<int32_t> serverHandles;
    opc::Array<int32_t> errors;
    bool added = proc.step([&] {
      must(WorkOPCGroup).OPCItems()->AddItems(n, itemIds, clientHandles, serverHandles, errors, requestedTypes);
    });
    added = added && serverHandles.size() >= n && errors.size() >= n;
    if (added) {
      for (int32_t i = 1; i <= n; ++i) {
        Global::BatchServerHandles[i] = serverHandles(i);
        Global::BatchErrors[i] = errors(i);
      }
    }

    // The refused items are listed with the server's reason and go back into the box; the accepted
    // ones are recorded in the group, in the order typed.
    const std::shared_ptr<opc::OPCServer> server = forms::Form1->ReturnMyOPCServer();
    bool refused = false;
    QStringList refusedIds;
    txtItemIDs.setText(QString());
    proc.step([&] { forms::MessageList->MsgListView.ListItems().Clear(); });
    for (int32_t i = 1; i <= n; ++i) {
      if (!added || Global::BatchErrors[i] != 0) {
        refused = true;
        refusedIds << Global::BatchItemIDs[i];
        ui::ListItemRef row;
        proc.step([&] { row = forms::MessageList->MsgListView.ListItems().Add(0, {}, Global::BatchItemIDs[i]); });
        if (added) proc.step([&] { must(row).setSubItems(1, must(server).GetErrorString(Global::BatchErrors[i])); });
        proc.step([&] { must(row).setSubItems(2, must(WorkOPCGroup).Name()); });
        continue;
      }
      std::shared_ptr<opc::OPCItem>& item = Global::BatchOPCItems[i];
      proc.step([&] { item = must(WorkOPCGroup).OPCItems()->GetOPCItem(Global::BatchServerHandles[i]); });
      proc.step([&] { Global::BatchCanonTypes[i] = must(item).CanonicalDataType(); });
      proc.step([&] { Global::BatchItemAccessPaths[i] = must(item).AccessPath(); });
      proc.step([&] { Global::BatchAccessRights[i] = Global::AccessRightsToString(must(item).AccessRights()); });
      proc.step([&] { Global::BatchQualities[i] = Global::QualityToString(must(item).Quality()); });
      proc.step([&] { Global::BatchTimeStamps[i] = must(item).TimeStamp(); });
      proc.step([&] { Global::BatchGroupNames[i] = must(must(item).Parent()).Name(); });
      proc.step([&] {
        must(CurrentGroup)
            .AddItem(Global::BatchItemIDs[i], Global::BatchMemoryStatus[i], Global::BatchClientHandles[i],
                     Global::BatchServerHandles[i], Global::BatchErrors[i], Global::BatchOPCItems[i],
                     Global::BatchRequestedDataTypes[i], Global::BatchCanonTypes[i], Global::BatchCanonTypes[i],
                     Global::BatchLineHighs[i], Global::BatchAccessRights[i], Global::BatchItemAccessPaths[i],
                     Global::BatchQualities[i], Global::BatchGroupNames[i], Global::BatchTimeStamps[i]);
      });
    }
    txtItemIDs.setText(refusedIds.join(CRLF));
    Global::EraseItemArrays();

    if (!refused) {
      WorkOPCGroup.reset();
      unload();
      return;
    }
    if (proc.cond([&] { return forms::MessageList->MsgListView.ListItems().Count() > 0; })) {
      proc.step([&] { forms::MessageList->Show(ui::vbModal); });
      proc.step([&] {
        if (forms::MessageList.isLoaded()) forms::MessageList->MsgListView.ListItems().Clear();
      });
    }
  });
}

// ---- The navigator's part ------------------------------------------------------------------------

void frmNavigator::SetServer(const std::shared_ptr<opc::OPCServer>& /*SrvDisp*/) {
  rt::Procedure proc("frmnavigator", "Sub SetServer", QStringLiteral("(SrvDisp=<OPCServer>)"));
  proc.run([&] {
    // The root of the browse tree: the navigator has taken the server.
    NavigatorTreeView.Nodes().Clear();
    NavigatorTreeView.Nodes().Add({}, ui::tvwLast, QStringLiteral("Connections"), QStringLiteral("Connections"));
  });
}

void frmNavigator::AddItemstoGroup(const QString& GrpName) {
  rt::Procedure proc("frmnavigator", "Sub AddItemstoGroup", rt::argText({{"GrpName", GrpName}}));
  proc.run([&] {
    CurrentGroupName = GrpName;
    // The progress display of the caller is not needed while the user types.
    if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(false);
    if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(false);
    ItemEntry& entry = *forms::ItemEntry;
    entry.GroupName = GrpName;
    entry.txtItemIDs.setText(QString());
    entry.Show(ui::vbModal);
  });
}
