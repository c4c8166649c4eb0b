// The vendor servers' command items: AddItemNewDefinition runs one command (adds the command item
// to the current group, reads it on a server of version 1 or writes one text to it on a server of
// version 2, removes it again); SetGetScope names the scope and object commands after the tree's
// selected node.
//
// Cost: one command is one add, one read or write and one removal on the server; building a
// command string is linear in the length of the selected node's path.
#include "core/Global.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "navigator/NavigatorTags.h"
#include "navigator/TreePath.h"
#include "navigator/frmNavigator.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <QScopeGuard>

using lang::LanguageResources;
using mainwindow::must;
using namespace navigator;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The root's text and the separator that the connection follows in a node's split path: the
// connection begins right after them.
const qsizetype ConnectionStart = RootKey.size() + SplitSeparator.size();

// The item ID of a command item, by the server's version; empty for an unknown version.
QString commandItemId(const QString& ItemNewDefinition, const QString& ItemBase, const QString& Action) {
  switch (ServerOPCVersion) {
    case 1:
      return ItemNewDefinition;
    case 2:
      return ItemBase + Action + QStringLiteral("(") + ItemNewDefinition + QStringLiteral(")");
    default:
      return {};
  }
}

}  // namespace

// ---- Running a command item -------------------------------------------------------------------------

QString frmNavigator::AddItemNewDefinition(const QString& ItemNewDefinition, const QString& ItemBase,
                                           const QString& OriginalName, const QString& Action) {
  QString result;
  rt::Procedure proc("frmnavigator", "Function AddItemNewDefinition",
                     QStringLiteral("(ItemNewDefinition=") + ItemNewDefinition + QStringLiteral(")"));
  // Until the command item is added, error 70 (the server denies the group) is told to the user;
  // every other error goes to the kit.
  proc.onError([](const rt::RuntimeError& e) {
    if (e.Number != rt::err::PermissionDenied) return rt::ErrorAction::Pass;
    ui::MsgBox(e.Description + CRLF + CRLF + LanguageResources::MessageText(1107), ui::vbOKOnly,
               LanguageResources::MessageText(1108) + QStringLiteral(" '") + NewGroupNodeText + QStringLiteral("'"));
    return rt::ErrorAction::Leave;
  });
  LastCommandResult = -1;
  // A lost server, met by any call of the command (its removal's too), takes the command item with
  // it: the server's group went with the connection, so its record goes on every way out, and the
  // work the recovery keeps holds no command item.
  const rt::LostServerWatch lostServer;
  std::shared_ptr<CGroup> recordGroup;
  std::shared_ptr<CItem> record;
  const auto dropRecordOfLostServer = qScopeGuard([&] {
    if (record && lostServer.met())
      recordGroup->m_Items.RemoveIf([&record](const std::shared_ptr<CItem>& item) { return item == record; });
  });
  proc.run([&] {
    // The group the command item goes to.
    Global::RedimItemArrays(1);
    const std::shared_ptr<CGroup> group = lookUpGroup(CurrentGroupName);
    if (!group) {
      ui::MsgBox(LanguageResources::MessageText(1297), ui::vbOKOnly);
      return;
    }

    // The group's subscription stays off; the main window switches it on again later.
    if (CurrentGroup->IsSubscribed() != 0) {
      must(WorkOPCGroup).setIsSubscribed(false);
      CurrentGroup->setIsSubscribed(0);
    }

    // The batch entry; the client handle is used up also when the add fails.
    const QString itemId = commandItemId(ItemNewDefinition, ItemBase, Action);
    Global::BatchItemIDs[1] = itemId;
    Global::BatchMemoryStatus[1] = false;
    Global::BatchClientHandles[1] = NextItemClientHandle++;
    Global::BatchAccessPaths[1] = QString();
    Global::BatchRequestedDataTypes[1] = rt::VT_BSTR;
    Global::BatchLineHighs[1] = 250;

    // A browser to find the command's item by.
    if (!CurrentOPCBrowser) CurrentOPCBrowser = must(NavigatorServer).CreateBrowser();

    // From here on a failing call is skipped; the outcome is judged by the per-item
    // results. A lost server ends the command there, quietly: the recovery tells of the loss.
    proc.resumeNext();
    proc.endAtLostServer();
    WorkOPCGroup = forms::Form1->ReturnMyOPCGroup();
    opc::Array<int32_t> serverHandles;
    opc::Array<int32_t> errors;
    const bool added = proc.step([&] {
      must(must(WorkOPCGroup).OPCItems())
          .AddItems(1, opc::Array<QString>{itemId}, opc::Array<int32_t>{Global::BatchClientHandles[1]}, serverHandles,
                    errors, opc::Array<int16_t>{Global::BatchRequestedDataTypes[1]});
    }) && errors.size() >= 1 &&
                       serverHandles.size() >= 1 && errors(1) == 0;
    if (errors.size() >= 1) Global::BatchErrors[1] = errors(1);
    if (!added) {
      LastCommandResult = errors.size() >= 1 && errors(1) != 0 ? errors(1) : -1;
      ui::MsgBox(LanguageResources::MessageText(1812), ui::vbOKOnly, LanguageResources::MessageText(1813));
      return;
    }
    Global::BatchServerHandles[1] = serverHandles(1);
    std::shared_ptr<opc::OPCItem>& item = Global::BatchOPCItems[1];
    proc.step([&] { item = must(must(WorkOPCGroup).OPCItems()).GetOPCItem(Global::BatchServerHandles[1]); });
    proc.step([&] { Global::BatchCanonTypes[1] = must(item).CanonicalDataType(); });
    proc.step([&] { Global::BatchItemAccessPaths[1] = must(item).AccessPath(); });
    proc.step([&] { Global::BatchAccessRights[1] = Global::AccessRightsToString(must(item).AccessRights()); });
    proc.step([&] { Global::BatchQualities[1] = Global::QualityToString(must(item).Quality()); });
    proc.step([&] { Global::BatchTimeStamps[1] = must(item).TimeStamp(); });
    proc.step([&] { Global::BatchGroupNames[1] = must(must(item).Parent()).Name(); });
    proc.step([&] {
      CurrentGroup->AddItem(Global::BatchItemIDs[1], Global::BatchMemoryStatus[1], Global::BatchClientHandles[1],
                            Global::BatchServerHandles[1], Global::BatchErrors[1], Global::BatchOPCItems[1],
                            Global::BatchRequestedDataTypes[1], Global::BatchCanonTypes[1], Global::BatchCanonTypes[1],
                            Global::BatchLineHighs[1], Global::BatchAccessRights[1], Global::BatchItemAccessPaths[1],
                            Global::BatchQualities[1], Global::BatchGroupNames[1], Global::BatchTimeStamps[1]);
      recordGroup = CurrentGroup;
      record = CurrentGroup->m_Items.Last();
    });

    // Read (version 1) or write (version 2).
    opc::Array<rt::Variant> values(1);
    opc::Array<int32_t> handles{Global::BatchServerHandles[1]};
    if (ServerOPCVersion == 1) {
      errors = {};
      const bool read = proc.step([&] { must(WorkOPCGroup).SyncRead(opc::OPCCache, 1, handles, values, errors); });
      const bool refused = errors.size() >= 1 && errors(1) != 0;
      // A refused item is told with the server's reason, whether or not the call itself raised.
      if (!read || refused) {
        for (int32_t i = 1; i <= errors.size(); ++i) {
          if (errors(i) == 0) continue;
          QString reason;
          proc.step([&] { reason = must(NavigatorServer).GetErrorString(errors(i)); });
          ui::MsgBox(LanguageResources::MessageText(1295) + CRLF + reason, ui::vbOKOnly);
        }
      }
      LastCommandResult = read && !refused ? 0 : (refused ? errors(1) : -1);
      proc.step([&] { result = values.size() >= 1 ? values(1).toString() : QString(); });
    } else if (ServerOPCVersion == 2) {
      values(1) = rt::Variant(OriginalName);
      errors = {};
      const bool written = proc.step([&] { must(WorkOPCGroup).SyncWrite(1, handles, values, errors); });
      const bool refused = errors.size() >= 1 && errors(1) != 0;
      if (written && !refused && errors.size() >= 1) {
        LastCommandResult = 0;
        result = OriginalName;
      } else {
        LastCommandResult = refused ? errors(1) : -1;
        // The server's text of the item's error; a call that failed as a whole left none, and
        // gives its own.
        QString reason = written ? QString() : proc.err().Description;
        if (refused) proc.step([&] { reason = must(NavigatorServer).GetErrorString(errors(1)); });
        ui::MsgBox(reason, ui::vbOKOnly, LanguageResources::MessageText(1296));
      }
    }

    // The command item goes again. A removal that met the lost server says nothing: the record
    // goes with the command.
    values = {};
    WorkOPCGroup.reset();
    const bool removed = DelItem(CurrentGroup->Name(), itemId, Global::BatchServerHandles[1]);
    if (!removed && !lostServer.met())
      ui::MsgBox(LanguageResources::MessageText(1175), ui::vbOKOnly, LanguageResources::MessageText(1176));
  });
  // Every way out. A command that met the lost server has no outcome to give: its callers go no
  // further.
  WorkOPCGroup.reset();
  Global::EraseItemArrays();
  if (lostServer.met()) {
    result.clear();
    LastCommandResult = -1;
  }
  return result;
}

// ---- Scope and object command strings ---------------------------------------------------------------

QString frmNavigator::SetGetScope(const QString& Scope, QString& MyNewStrDevice, QString& strDevice) {
  QString result;
  auto args = [&] {
    return QStringLiteral("(Scope=") + Scope + QStringLiteral(", MyNewStrDevice=") + MyNewStrDevice +
           QStringLiteral(", strDevice=") + strDevice + QStringLiteral(")");
  };
  rt::Procedure proc("frmnavigator", "Function SetGetScope", args());
  proc.run([&] {
    // The connection: the first name after the root in the split path.
    SeparatorSwitch separator(NavigatorTreeView, SplitSeparator);
    const ui::NodeRef node = NavigatorTreeView.SelectedItem();
    const QString P = must(node).FullPath();
    const qsizetype next = P.indexOf(SplitSeparator, ConnectionStart, Qt::CaseInsensitive);
    strDevice = next >= 0 ? P.mid(ConnectionStart, next - ConnectionStart) : P.mid(ConnectionStart);

    // The names below the connection, joined, up to the new-definition node.
    NavigatorTreeView.setPathSeparator(QString());
    const QString Q = node->FullPath().mid(RootKey.size());
    const QString R = Q.mid(strDevice.size());
    const qsizetype definition =
        NewDefinitionNodeText.isEmpty() ? -1 : R.indexOf(NewDefinitionNodeText, 0, Qt::CaseInsensitive);
    MyNewStrDevice = definition >= 0 ? R.left(definition) : R;
    if (MyNewStrDevice.contains(QStringLiteral("DBDB"), Qt::CaseInsensitive)) MyNewStrDevice = MyNewStrDevice.mid(2);

    // The command string.
    const bool zq = Q.contains(QStringLiteral("[ZQ:"));
    if (Scope == CommandGetScope) {
      result = strDevice + Scope + QStringLiteral("(") + MyNewStrDevice + QStringLiteral(")");
    } else if (Scope == CommandSetObject) {
      const QString number = QString::number(MyNumber);
      if (!zq) {
        result = strDevice + Scope + QStringLiteral("(") + MyNewStrDevice + MyValue + QStringLiteral(",1D;yesno)");
      } else if (MyNewStrDevice.contains(QStringLiteral("DB"), Qt::CaseInsensitive)) {
        result = strDevice + Scope + QStringLiteral("(") + MyNewStrDevice + QStringLiteral(",") + MyValue +
                 QStringLiteral(",") + number + QStringLiteral(";yes)");
      } else {
        // Timers, counters and the like are named by the value alone.
        if (MyNewStrDevice == QStringLiteral("T") || MyNewStrDevice == QStringLiteral("Z") ||
            MyNewStrDevice == QStringLiteral("N"))
          MyNewStrDevice.clear();
        if (MyValue.startsWith(u'N')) MyValue = QStringLiteral("Z") + MyValue.mid(1);
        result = strDevice + Scope + QStringLiteral("(") + MyNewStrDevice + MyValue + QStringLiteral(",") + number +
                 QStringLiteral(";no)");
      }
    } else if (Scope == CommandDelObject) {
      const ui::ListItemRef row = NavigatorListView.SelectedItem();
      if (must(row).Tag() == TagLeaf) {
        NavigatorTreeView.setPathSeparator(QString());
        if (zq) MyNewStrDevice = MyNewStrDevice.mid(must(node->Parent()).Text().size());
        result = strDevice + Scope + QStringLiteral("(") + MyNewStrDevice + QStringLiteral(")");
      }
    }
  });
  proc.setArgs(args());
  return result;
}
