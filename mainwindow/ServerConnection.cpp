// Connecting to the server of the selected tree node and disconnecting from it: the connect
// command with its progress display and its one failure message, the progress step, the
// disconnect that returns the window to the state it has after loading, and the Server menu's
// two handlers.
#include "core/Globals.h"
#include "core/Main.h"
#include "core/NodeTags.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/NavigatorServices.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/system/SystemErrorText.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListView.h"

namespace {

using lang::LanguageResources;
using mainwindow::must;

const QString CRLF = QStringLiteral("\r\n");
const QChar TAB = QLatin1Char('\t');

// The text of the one message of a failed connect; the same for every error number.
QString connectFailureText(const rt::ErrObject& error) {
  QString text = error.Description + TAB + QStringLiteral("&H") +
                 QString::number(static_cast<uint32_t>(error.Number), 16).toUpper() + CRLF;
  const QString systemText = sys::systemErrorText(error.Number);
  if (!systemText.isEmpty()) text += LanguageResources::Text(1329) + CRLF + TAB + u'\'' + systemText + u'\'';
  text += CRLF + CRLF + LanguageResources::MessageText(1517) + CRLF + CRLF + LanguageResources::MessageText(1165) +
          CRLF + CRLF + LanguageResources::MessageText(1166) + CRLF + CRLF;
  text += LanguageResources::MessageText(1167) + QStringLiteral(" '") + ConnectedServerName + QStringLiteral("' ") +
          LanguageResources::MessageText(1168) + QStringLiteral(" ") + CRLF;
  text += LanguageResources::MessageText(1169) + CRLF + CRLF + LanguageResources::MessageText(1170) + CRLF + CRLF;
  return text;
}

// Empties the navigator's tree (it is only hidden after a disconnect and browses anew later).
void clearNavigatorTree() {
  if (mainwindow::NavigatorServices* navigator = mainwindow::loadedNavigator()) navigator->ClearBrowseTree();
}

}  // namespace

// ---- Connect ------------------------------------------------------------------------------------

void Form1::ServerConnect(bool offerNewGroup) {
  bool failed = false;
  {
    rt::Procedure proc("ItmWrite", "Sub ServerConnect");
    // Up to the connection itself every error ends in the one failure message below, a lost
    // server's too.
    proc.goOnPastLostServer();
    proc.onError([&](const rt::RuntimeError&) {
      failed = true;
      return rt::ErrorAction::Leave;
    });
    proc.run([&] {
      // Connected already: say so and select the connected server's node, with the commands
      // of that node (a selection by code runs no node click).
      if (MyOpcServer) {
        const QString node = MyOpcServer->ServerNode();
        const QString name = MyOpcServer->ServerName();
        const QString host = node.isEmpty() ? LanguageResources::Text(1461) : node;
        const QString nodeKey = node.isEmpty() ? name : QStringLiteral("\\\\") + node + u'\\' + name;
        ui::MsgBox(LanguageResources::MessageText(1163) + u' ' + name + u' ' + LanguageResources::MessageText(1164) +
                       u' ' + host + u'!',
                   ui::vbOKOnly, LanguageResources::MessageText(600));
        DadOdeTreeView.Nodes().Item(nodeKey)->setSelected(true);
        IsRoot();
        IsConnectedServer();
        return;
      }

      // The record of the selected server node. A selection that names no record connects
      // nothing (the command is offered only on server nodes).
      const QString selectedKey = must(DadOdeTreeView.SelectedItem()).Key();
      std::shared_ptr<CServer> record;
      for (const std::shared_ptr<CServer>& server : must(ServerList)) {
        if (server->Name == selectedKey) {
          record = server;
          break;
        }
      }
      if (!record) return;
      ConnectedServerName = record->Name;
      ConnectedProgID = record->ProgID;
      ConnectedServerNode = record->ServerNode;
      ConnectedKorvaneServer = record->KorvaneServer;

      // A server without a ProgID cannot be connected.
      if (ConnectedProgID.isEmpty()) return;

      // Progress display while the connection is made.
      CurrentProgressBarFrame = &DizIzaProgressBarFrame;
      CurrentProgressBarFrameFrame = &DizIzaProgressBarFrameFrame;
      CurrentProgressBar = &DizIzaProgressBar;
      CurrentProgressBarFrame->setCaption(LanguageResources::Text(900) + QStringLiteral(" '") + ConnectedServerName +
                                          QStringLiteral("' !"));
      CurrentProgressBar->setMin(0);
      CurrentProgressBar->setMax(60);
      CurrentProgressBar->setValue(0);
      CurrentProgressBarFrameFrame->setVisible(true);
      CurrentProgressBarFrame->setVisible(true);
      CurrentProgressBar->setVisible(true);  // the disconnect hides the bar itself too
      Timer3.setInterval(1000);
      Timer3.setEnabled(true);
      CurrentProgressBarFrameFrame->Refresh();
      DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1328) + QStringLiteral(" '") +
                                                ConnectedServerName + QStringLiteral("' !"));
      DadOdeStatusBar.Refresh();

      // The connection.
      MyOpcServer = opc::OPCServer::create();
      MyOpcServer->ServerShutDown = [this](const QString& Reason) { MyOPCServer_ServerShutDown(Reason); };
      MyOpcServer->Connect(ConnectedProgID + QChar(0), ConnectedServerNode + QChar(0));

      // Connected: the work shown is this connection's, of no project file until a load or a save
      // makes one; the progress display goes and the watchdog starts.
      openProject_.close();
      Timer3.setEnabled(false);
      CurrentProgressBarFrameFrame->setVisible(false);
      CurrentProgressBarFrame->setVisible(false);
      ServerWatchdog.setInterval(5000);
      ServerWatchdog.setEnabled(true);

      // A server that answers the locale query speaks OPC DA 2.0 and gets the interface's locale.
      proc.resumeNext();
      if (proc.step([&] { MyOpcServer->QueryAvailableLocaleIDs(); })) {
        ServerOPCVersion = 2;
        proc.step([&] {
          const int32_t languageIndex = must(LanguageFormHandle).LanguageIndex();
          if (languageIndex == 0)
            MyOpcServer->setLocaleID(1031);
          else if (languageIndex == 1)
            MyOpcServer->setLocaleID(1033);
        });
      } else {
        ServerOPCVersion = 1;
      }
      proc.clearErr();

      // The change of user is offered only by servers that have "Security".
      mnuHelpChangeUser.setEnabled(proc.step([&] { MyOpcServer->CallByName(QStringLiteral("Security")); }));
      proc.clearErr();

      // The connection's set-up; a failure from here on ends the command quietly.
      proc.quietEnd();
      proc.step([&] { GroupList = std::make_shared<RecordList<CGroup>>(); });
      proc.step([&] { MyOPCGroups = MyOpcServer->OPCGroups(); });
      mnuServerConnect.setTag(ConnectedServerName);
      proc.step([&] {
        ui::Node& serverNode = must(DadOdeTreeView.SelectedItem());
        serverNode.setExpandedImage(10);
        serverNode.setSelectedImage(10);
      });
      NewGroupNodeText = LanguageResources::Text(3012);
      proc.step([&] {
        LastAddedNode = DadOdeTreeView.Nodes().Add(ConnectedServerName, ui::tvwChild,
                                                   ConnectedServerName + NewGroupNodeText, NewGroupNodeText, 11, 11);
        LastAddedNode->setTag(NodeTags::newGroup(NewGroupNodeText));
      });
      proc.step([&] { IsRoot(); });
      proc.step([&] { IsConnectedServer(); });
      proc.step([&] { DadOdeToolbar.Buttons().Item(4)->setEnabled(true); });
      proc.step([&] { DadOdeToolbar.Buttons().Item(6)->setEnabled(false); });
      proc.step([&] {
        DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1424) + QStringLiteral(" '") +
                                                  ConnectedServerName);
      });
      DadOdeStatusBar.Refresh();
      proc.step([&] { DadOdeTreeView.Nodes().Item(ConnectedServerName)->setExpanded(true); });
      proc.step([&] { must(must(DadOdeTreeView.SelectedItem()).Child()).setSelected(true); });
      if (offerNewGroup) proc.step([&] { mainwindow::showModal(mainwindow::windows::AddNewGroup()); });
    });

    if (failed) {
      const rt::ErrObject error = proc.err();
      ui::MsgBox(connectFailureText(error), ui::vbOKOnly | ui::vbInformation,
                 LanguageResources::MessageText(1809) + QStringLiteral(" '") + ConnectedServerName + u'\'');
      mnuServerConnect.setTag(QString());
      if (MyOpcServer) {
        MyOpcServer->ServerShutDown = nullptr;
        MyOpcServer.reset();
      }
      WorkOPCGroup.reset();
      ServerDisconnect();
    }
  }

  // Every way out.
  Timer3.setEnabled(false);
  if (CurrentProgressBarFrame) CurrentProgressBarFrame->setVisible(false);
  if (CurrentProgressBarFrameFrame) CurrentProgressBarFrameFrame->setVisible(false);
}

// ---- Progress step ------------------------------------------------------------------------------

// The bar never stays full: at its end the maximum grows by 20.
void Form1::Timer3_Timer() {
  rt::Procedure proc("ItmWrite", "Sub Timer3_Timer");
  proc.run([&] {
    if (DizIzaProgressBar.Max() > DizIzaProgressBar.Value()) {
      proc.step([&] { DizIzaProgressBar.setValue(DizIzaProgressBar.Value() + 1); });
    } else {
      proc.step([&] { DizIzaProgressBar.setMax(DizIzaProgressBar.Max() + 20); });
    }
    proc.step([&] { DizIzaProgressBarFrame.Refresh(); });
    proc.step([&] { DizIzaProgressBar.Refresh(); });
  });
}

// ---- Disconnect ---------------------------------------------------------------------------------

void Form1::ServerDisconnect() {
  {
    rt::Procedure proc("ItmWrite", "Sub ServerDisconnect");
    // A lost server is let go like any other.
    proc.goOnPastLostServer();
    proc.run([&] {
      // No watchdog for a server being let go.
      proc.step([&] { ServerWatchdog.setEnabled(false); });
      proc.step([&] { ServerWatchdog.setInterval(0); });

      // The group and item commands are disabled. A server known to be lost is not asked to
      // deactivate the group: it would only answer with the loss.
      if (!lossRecovery_.knowsLost(MyOpcServer)) proc.step([&] { GroupStatus(false); });
      proc.step([&] { SetAllToFalse(); });

      // The navigator's tree belongs to the connection.
      NavigatorBrowsed = false;
      proc.step([&] { clearNavigatorTree(); });

      // The remote servers are remembered for the next start.
      proc.step([&] { writeRemoteServers(false); });

      // The connection is let go.
      if (MyOpcServer) mnuHelpChangeUser.setEnabled(false);
      releaseConnection(proc);

      // The navigator keeps nothing of the connection.
      proc.step([&] {
        if (mainwindow::NavigatorServices* navigator = mainwindow::loadedNavigator()) navigator->ClearLeafList();
      });
      proc.step([&] { clearNavigatorTree(); });
      proc.step([&] {
        if (mainwindow::NavigatorServices* navigator = mainwindow::loadedNavigator()) navigator->ClearStatusText();
      });
      AliasBranchItemID.clear();

      // The grid is emptied and every other window closed.
      proc.step([&] { DadOdeGridRemoveItems(); });
      MousePointerHourglass();
      proc.step([&] { Global::UnloadAllForms(); });

      // Connect, the server's properties and their toolbar buttons wait for a new selection.
      mnuServerConnect.setTag(QString());
      mnuServerConnect.setEnabled(false);
      mnuServerProperties.setEnabled(false);
      for (int button : {4, 6, 9}) proc.step([&] { DadOdeToolbar.Buttons().Item(button)->setEnabled(false); });

      // No progress bar; the status bar says that no server is connected.
      DizIzaProgressBarFrameFrame.setVisible(false);
      DizIzaProgressBar.setVisible(false);
      DizIzaProgressBarFrame.setVisible(false);
      proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1001)); });
      // The item count was the server's: the next server's groups write their own.
      proc.step([&] { DadOdeStatusBar.Panels().Item(3)->setText(QString()); });

      // No open project: the caption after loading.
      openProject_.close();

      // The tree as after loading.
      NavigatorBrowsed = false;
      proc.step([&] { GetAllServers(); });
      GroupShownInGrid = false;
      proc.step([&] { IsRoot(); });
    });
  }
  // The pointer is restored even when a step above failed.
  MousePointerDefault();
}

void Form1::releaseConnection(rt::Procedure& proc) {
  if (MyOpcServer) {
    // A server that is gone already has nothing to remove: one whose calls answer with the loss, or
    // one whose loss the recovery has noticed, whatever its calls answer.
    const bool knownLost = lossRecovery_.knowsLost(MyOpcServer);
    const auto gone = [knownLost](const rt::RuntimeError& e) {
      return knownLost || rt::noticeIfLostServer(e) ? rt::ErrorAction::Next : rt::ErrorAction::Pass;
    };
    proc.step([&] { MyOpcServer->OPCGroups()->RemoveAll(); }, gone);
    proc.step([&] { MyOpcServer->Disconnect(); }, gone);
    MyOpcServer->ServerShutDown = nullptr;
  }
  MyOpcServer.reset();
  MyOPCGroups.reset();
  if (MyOPCGroup) {
    std::shared_ptr<opc::OPCGroup> released = std::move(MyOPCGroup);
    connectMyOPCGroupEvents(released);  // no group now: only disconnects the released one
  }
  WorkOPCGroup.reset();
  WorkOPCServer.reset();
  releaseConnectionGlobals();
  lossRecovery_.connectionReleased();
}

// ---- Server menu ----------------------------------------------------------------------------------

void Form1::mnuServerConnect_Click() {
  MousePointerHourglass();
  ServerConnect();
  MousePointerDefault();
}

void Form1::mnuServerDisconnect_Click() {
  MousePointerHourglass();
  const int answer =
      ui::MsgBox(LanguageResources::MessageText(1109), ui::vbYesNoCancel | ui::vbQuestion, ui::App().Title);
  if (answer == ui::vbYes) {
    if (SaveProjectAsCommand()) ServerDisconnect();
  } else if (answer == ui::vbNo) {
    ServerDisconnect();
  }
  MousePointerDefault();
}
