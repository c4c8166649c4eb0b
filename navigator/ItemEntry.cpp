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

#include <QStringList>

ui::FormRef<::ItemEntry> forms::ItemEntry{"ItemEntry"};

using lang::LanguageResources;

ItemEntry::ItemEntry() : Form(QStringLiteral("ItemEntry")) {
  setCaption(QStringLiteral("mls_71"));
  setBorderStyle(ui::vbFixedDialog);
  Move(2400, 1800, 5250, 4200);
  lblItemIDs.Move(120, 120, 4900, 255);
  lblItemIDs.setCaption(QStringLiteral("mls_1812"));
  txtItemIDs.Move(120, 420, 4900, 2610);
  txtItemIDs.setMultiLine(true);
  txtItemIDs.setScrollBars(3);
  cmdOK.Move(2640, 3180, 1140, 375);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  cmdCancel.Move(3880, 3180, 1140, 375);
  cmdCancel.setCaption(QStringLiteral("mls_1501"));
  cmdCancel.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void ItemEntry::Form_Load() { LanguageFormHandle = LanguageResources::Forms().Add(*this, -1); }

void ItemEntry::Form_Unload(int& /*Cancel*/) {
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

void ItemEntry::cmdCancel_Click() { unload(); }

// What the navigator's commit does: the group named GroupName becomes current, every item ID gets
// the next client handle, one AddItems call adds them, the refused ones are listed with the
// server's reason and the accepted ones recorded in the group.
void ItemEntry::cmdOK_Click() {
  rt::Procedure proc("frmnavigator", "Sub cmdButtons_Click", QStringLiteral("(Index=0)"));
  proc.run([&] {
    QStringList ids;
    for (const QString& line : txtItemIDs.Text().split(QLatin1Char('\n'))) {
      const QString id = line.trimmed();
      if (!id.isEmpty()) ids << id;
    }
    if (ids.isEmpty()) {
      unload();
      return;
    }

    std::shared_ptr<CGroup> group;
    if (GroupList) {
      for (const std::shared_ptr<CGroup>& g : *GroupList) {
        if (g->Name() == GroupName) {
          group = g;
          break;
        }
      }
    }
    if (!group) {
      ui::MsgBox(LanguageResources::MessageText(1277), ui::vbOKOnly);
      return;
    }
    CurrentGroup = group;
    CurrentGroupName = group->Name();
    forms::Form1->SetMyOPCGroup(group->Disp());
    opc::OPCGroup& opcGroup = mainwindow::must(group->Disp());
    if (group->IsSubscribed() == 0) {
      opcGroup.setIsSubscribed(true);
      opcGroup.setIsActive(false);
    }

    const auto n = static_cast<int32_t>(ids.size());
    opc::Array<QString> itemIds(n);
    opc::Array<int32_t> clientHandles(n), serverHandles, errors;
    for (int32_t i = 1; i <= n; ++i) {
      itemIds(i) = ids.at(i - 1);
      clientHandles(i) = NextItemClientHandle++;
    }
    const std::shared_ptr<opc::OPCItems> items = opcGroup.OPCItems();
    items->AddItems(n, itemIds, clientHandles, serverHandles, errors);

    MessageList& refused = *forms::MessageList;
    refused.MsgListView.ListItems().Clear();
    const std::shared_ptr<opc::OPCServer> server = forms::Form1->ReturnMyOPCServer();
    QStringList stayed;
    for (int32_t i = 1; i <= n; ++i) {
      if (errors(i) != 0) {
        stayed << itemIds(i);
        ui::ListItemRef row = refused.MsgListView.ListItems().Add(0, {}, itemIds(i));
        row->setSubItems(1, mainwindow::must(server).GetErrorString(errors(i)));
        row->setSubItems(2, opcGroup.Name());
        continue;
      }
      const std::shared_ptr<opc::OPCItem> item = items->GetOPCItem(serverHandles(i));
      group->AddItem(itemIds(i), true, clientHandles(i), serverHandles(i), 0, item, 0, item->CanonicalDataType(),
                     item->CanonicalDataType(), 0, Global::AccessRightsToString(item->AccessRights()),
                     item->AccessPath(), Global::QualityToString(item->Quality() & 0xFFFF), opcGroup.Name(),
                     item->TimeStamp());
    }
    if (refused.MsgListView.ListItems().Count() > 0) {
      refused.Show(ui::vbModal);
      if (forms::MessageList.isLoaded()) forms::MessageList->MsgListView.ListItems().Clear();
    }
    unload();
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
    ItemEntry& entry = *forms::ItemEntry;
    entry.GroupName = GrpName;
    entry.txtItemIDs.setText(QString());
    entry.Show(ui::vbModal);
  });
}
