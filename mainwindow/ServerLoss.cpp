// Supervision of the connected server and the recovery after its loss.
//
// The server's shutdown request and the watchdog (a read of the server's time every 5 s) notice a
// lost server; both write the reason into the reason box and arm the one-shot timer, so that the
// recovery runs outside the OPC event. The recovery saves the user's work to a temporary project,
// disconnects, waits for the server to come back (the configuration service's "RTServerState" in
// the registry, then a trial connection on an object of its own) and opens the project again.
// The wait yields to the event loop in slices of 10 ms and 1 s, so the windows stay usable; it
// ends when the trial succeeds, when the user cancels in the reason box or connects a server
// himself, when the main window closes, or after 1001 checks (about 17 minutes). The temporary
// project is deleted only once the user has had the offer to keep it.
//
// The recovery lets go of every object of the connection, so it begins only when no message box
// or modal window is open: the procedure that opened it would go on afterwards with what was let
// go. Modal windows are closed, innermost first, as the disconnect would close them; a box waits
// for the user's answer, and the calls of the procedure that goes on after it end quietly on the
// lost server.
#include "core/Globals.h"
#include "core/Main.h"
#include "core/MyMessageBox.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/registry/ServiceKey.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/EventLoop.h"
#include "platform/system/FileSystemObject.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace {

using lang::LanguageResources;

const QString CRLF = QStringLiteral("\r\n");
// The state of the configuration service in which the server may be connected.
constexpr int32_t ServiceRunning = 3;
// Checks of the service's state while waiting, about one a second.
constexpr int32_t WaitPasses = 1001;
// While another procedure is under way the recovery looks again this often.
constexpr int RecoveryRetryMs = 100;

void pumpMessages() { rt::EventLoop::instance().doEvents(); }

// `times` slices of 10 ms, the pending messages handled after each.
void sleepAndPump(int times) {
  for (int i = 0; i < times; ++i) {
    rt::EventLoop::instance().sleep(10);
    pumpMessages();
  }
}

// The reason box, loaded when it is not (the disconnect unloads it).
MyMessageBox& reasonBox() { return *forms::MyMessageBox; }

void showWaiting(const QString& reason, ui::Form* owner) {
  reasonBox().ReasonText.setText(reason + CRLF + CRLF + LanguageResources::Text(1518));
  reasonBox().cmdOK.setCaption(LanguageResources::Text(1501));
  reasonBox().Show(ui::vbModeless, owner);
}

// A trial connection to the server on an object of its own, disconnected again at once; true
// when the server took it (a call refused only because a message is being handled counts too).
bool trialConnect(const QString& progId, const QString& node) {
  const std::shared_ptr<opc::OPCServer> trial = opc::OPCServer::create();
  try {
    trial->Connect(progId + QChar(0), node + QChar(0));
  } catch (const rt::RuntimeError& e) {
    return e.Number == rt::err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL;
  }
  try {
    trial->Disconnect();
  } catch (const rt::RuntimeError&) {
  }
  return true;
}

void deleteQuietly(const QString& path) {
  if (path.isEmpty()) return;
  try {
    sys::FileSystemObject().DeleteFile(path);
  } catch (const rt::RuntimeError&) {
  }
}

}  // namespace

// ---- Notice -------------------------------------------------------------------------------------

void Form1::MyOPCServer_ServerShutDown(const QString& Reason) {
  ui::SetForegroundWindow(hWnd());
  ui::SetActiveWindow(hWnd());
  forms::MyMessageBox->ReasonText.setText(Reason);
  TimerMyMessageBox.setInterval(1);
  TimerMyMessageBox.setEnabled(true);
}

void Form1::ServerWatchdog_Timer() {
  if (ui::InSendMessage()) return;
  const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer();
  if (!server) return;  // nothing to watch
  try {
    (void)server->CurrentTime();
  } catch (const rt::RuntimeError& e) {
    if (e.Number == rt::err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL) return;
    // The system's own text of the disconnection, in the interface language as its other texts.
    const QString description = rt::isLostServer(e) ? rt::standardDescription(e.Number) : e.Description;
    MyOPCServer_ServerShutDown(description + CRLF + QString::number(e.Number));
  }
}

// ---- Recovery -----------------------------------------------------------------------------------

void Form1::closeWaitingModalWindow() {
  const std::vector<ui::Form*> modal = ui::modalForms();
  if (modal.empty()) return;
  ui::Form& innermost = *modal.back();
  if (innermost.isLoaded() && innermost.Visible() && innermost.innermostModal()) innermost.unload();
}

void Form1::TimerMyMessageBox_Timer() {
  // A loss noticed while an earlier one is still being handled waits for its end.
  if (recoveryRunning_) return;
  // A box or a modal window open: another procedure is under way (see above).
  if (ui::Control::modalDepth() > 0) {
    ServerWatchdog.setEnabled(false);
    ServerWatchdog.setInterval(0);
    closeWaitingModalWindow();
    TimerMyMessageBox.setInterval(RecoveryRetryMs);
    return;
  }
  // One recovery at a time: the timers stay off until it ends.
  TimerMyMessageBox.setEnabled(false);
  TimerMyMessageBox.setInterval(0);
  ServerWatchdog.setEnabled(false);
  ServerWatchdog.setInterval(0);
  recoveryRunning_ = true;
  auto releaseGroup = [this] {
    if (!MyOPCGroup) return;
    std::shared_ptr<opc::OPCGroup> released = std::move(MyOPCGroup);
    connectMyOPCGroupEvents(released);  // no group now: only disconnects the released one
  };

  // The reason the server gave, and a fresh start for the box's Cancel.
  const QString reason = reasonBox().ReasonText.Text();
  AutoReloadCanceled = false;

  showWaiting(reason, nullptr);

  // The main window closed while the recovery yielded: nothing is left to reload into.
  auto mainWindowGone = [] { return MainWindowClosing || MainWindowUnloaded; };

  // The temporary project: a new file of this user's only, in the temporary folder.
  sleepAndPump(11);
  QString tempPath;
  try {
    tempPath = sys::FileSystemObject().CreateTempFile();
  } catch (const rt::RuntimeError&) {
  }
  pumpMessages();
  if (forms::MyMessageBox.isLoaded()) ui::SetForegroundWindow(reasonBox().hWnd());

  // What the reload needs later; the lost server's objects are let go.
  const QString caption = Caption();
  const QString serverName = ConnectedServerName;
  WorkOPCServer.reset();
  releaseGroup();

  auto finish = [&] {
    deleteQuietly(tempPath);
    recoveryRunning_ = false;
  };

  // The groups go to the temporary project; without it there is nothing to wait for. A project
  // whose load the loss cut short goes there whole, as its file holds it.
  bool saved = false;
  if (!mainWindowGone() && !interruptedProject_.isEmpty() && !tempPath.isEmpty()) {
    try {
      sys::FileSystemObject().CopyFile(interruptedProject_, tempPath);
      saved = true;
    } catch (const rt::RuntimeError&) {
      // The groups made so far are saved instead.
    }
  }
  rt::Variant fileName(tempPath);
  if (mainWindowGone() || (!saved && !FunctionSaveGroups(fileName))) {
    if (mainWindowGone()) {
      forms::MyMessageBox.unload();
    } else {
      SaveBeforeDisconnect(QString());
      ServerDisconnect();
    }
    finish();
    return;
  }

  // The disconnect unloads the box: shown again, now owned by the main window.
  ServerDisconnect();
  showWaiting(reason, this);
  ui::SetForegroundWindow(reasonBox().hWnd());

  // Half a second for the box to be painted before the wait begins.
  sleepAndPump(501);

  // The wait: once a second the service's state, and a trial connect once it runs again.
  enum class End { ServerBack, Cancelled, UserConnected, TimedOut, WindowGone } end = End::TimedOut;
  for (int32_t pass = 0; pass < WaitPasses; ++pass) {
    pumpMessages();
    if (mainWindowGone()) {
      end = End::WindowGone;
      break;
    }
    if (AutoReloadCanceled) {
      end = End::Cancelled;
      break;
    }
    // The user connected a server himself (or opened a project): his connection stays.
    if (MyOpcServer) {
      end = End::UserConnected;
      break;
    }
    if (RegistryHandler::GetRegDWord(reg::HKEY_LOCAL_MACHINE, reg::ServiceKey, reg::ServiceStateValue) ==
        ServiceRunning) {
      if (ServerList)
        for (const std::shared_ptr<CServer>& server : *ServerList)
          if (server && server->Name == serverName) {
            ConnectedServerName = server->Name;
            ConnectedProgID = server->ProgID;
            ConnectedServerNode = server->ServerNode;
            ConnectedKorvaneServer = server->KorvaneServer;
            break;
          }
      if (trialConnect(ConnectedProgID, ConnectedServerNode)) {
        end = End::ServerBack;
        break;
      }
    }
    rt::EventLoop::instance().sleep(1000);
  }

  // The box goes, whatever ended the wait.
  forms::MyMessageBox.unload();

  // Reload the work, or offer the temporary project, by how the wait ended.
  switch (end) {
    case End::ServerBack: {
      const QString remembered = CurrentProjectPathName;
      CurrentProjectPathName = tempPath;
      LoadProjectWithoutDialog = true;
      ReloadGroupNode.reset();
      mnuFileLoadProject_Click();
      const bool reloaded = projectLoaded_;
      CurrentProjectPathName = remembered;
      if (!reloaded) {
        // The work is not back: the temporary project is its only copy.
        setCaption(caption);
        SaveBeforeDisconnect(tempPath);
        break;
      }
      setCaption(ProgramTitle + QStringLiteral(" - ") + CurrentProjectPathName);
      if (ReloadGroupNode && MyOPCGroup) {
        const ui::NodeRef node = ReloadGroupNode;
        node->setSelected(true);
        DadOdeTreeView_NodeClick(node);
      }
      break;
    }
    case End::Cancelled:
    case End::TimedOut:
      setCaption(caption);
      SaveBeforeDisconnect(tempPath);
      break;
    case End::UserConnected:
      SaveBeforeDisconnect(tempPath);
      break;
    case End::WindowGone:
      break;
  }

  // The temporary project is deleted once it is no longer the only copy.
  finish();
}

// ---- Save question ------------------------------------------------------------------------------

// Asked until the user declines or the temporary project has been copied: a cancelled dialog or a
// failed copy asks again, since the temporary project is deleted afterwards.
void Form1::SaveBeforeDisconnect(const QString& path) {
  rt::Procedure proc("ItmWrite", "Sub SaveBeforeDisconnect");
  proc.run([&] {
    MousePointerHourglass();
    for (;;) {
      int answer = ui::vbNo;
      proc.step([&] {
        answer = ui::MsgBox(LanguageResources::MessageText(1109), ui::vbYesNo | ui::vbQuestion, ui::App().Title);
      });
      if (answer != ui::vbYes) break;
      if (path.isEmpty()) {
        proc.step([&] { SaveProjectAsCommand(); });
        break;
      }
      ProjectMode = false;
      proc.step([&] { SaveTempFileAs(path); });
      if (ProjectMode && !CurrentProjectPathName.isEmpty()) break;
    }
    MousePointerDefault();
  });
}
