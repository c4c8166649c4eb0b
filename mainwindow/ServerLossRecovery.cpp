// The recovery after the connected server's loss (see the header for its states).
#include "mainwindow/ServerLossRecovery.h"

#include "core/Globals.h"
#include "core/Main.h"
#include "core/MyMessageBox.h"
#include "core/RegistryHandler.h"
#include "files/ProjectFormat.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/registry/ServiceKey.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/system/FileSystemObject.h"
#include "platform/ui/App.h"
#include "platform/ui/Control.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace mainwindow {
namespace {

using lang::LanguageResources;

const QString CRLF = QStringLiteral("\r\n");
// The state of the configuration service in which the server may be connected.
constexpr int32_t ServiceRunning = 3;
// Checks of the service's state while waiting, one a second.
constexpr int32_t WaitPasses = 1001;
constexpr int PassMs = 1000;
// The reason box's first showing before the save, and its showing before the first pass.
constexpr int BeforeSaveMs = 110;
constexpr int BeforeWaitMs = 5010;
// While a box or a modal window is open the recovery looks again this often.
constexpr int RetryMs = 100;

MyMessageBox& reasonBox() { return *forms::MyMessageBox; }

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

bool mainWindowGone() { return MainWindowClosing || MainWindowUnloaded; }

bool modalOpen() { return ui::Control::modalDepth() > 0; }

}  // namespace

// ---- Events -------------------------------------------------------------------------------------

void ServerLossRecovery::noticed(const QString& reason) {
  switch (state_) {
    case State::Idle:
      reason_ = reason;
      reasonBox().ReasonText.setText(reason);  // loads the box without showing it
      state_ = State::Noticed;
      arm(1);
      break;
    case State::Reopening:
      // The reopen goes on to its end quietly; then the same work waits for the server again.
      reason_ = reason;
      reasonBox().ReasonText.setText(reason);
      lostDuringReopen_ = true;
      break;
    case State::Noticed:
    case State::Saving:
    case State::Waiting:
    case State::Offering:
      break;  // this recovery is the one for it
  }
}

void ServerLossRecovery::cancelled() {
  form_.AutoReloadCanceled = true;
  if (state_ == State::Waiting) arm(1);
}

void ServerLossRecovery::userReleasesConnection() {
  if (state_ == State::Noticed || state_ == State::Saving) reset();
}

void ServerLossRecovery::reset() {
  form_.TimerMyMessageBox.setEnabled(false);
  form_.TimerMyMessageBox.setInterval(0);
  if (forms::MyMessageBox.isLoaded()) forms::MyMessageBox.unload();
  deleteQuietly(tempPath_);
  tempPath_.clear();
  reason_.clear();
  caption_.clear();
  serverName_.clear();
  passes_ = 0;
  lostDuringReopen_ = false;
  state_ = State::Idle;
}

void ServerLossRecovery::arm(int ms) {
  form_.TimerMyMessageBox.setEnabled(false);
  form_.TimerMyMessageBox.setInterval(ms);
  form_.TimerMyMessageBox.setEnabled(true);
}

// ---- Ticks --------------------------------------------------------------------------------------

void ServerLossRecovery::tick() {
  form_.TimerMyMessageBox.setEnabled(false);
  form_.TimerMyMessageBox.setInterval(0);
  if (mainWindowGone()) {
    reset();
    return;
  }
  switch (state_) {
    case State::Idle:
    case State::Reopening:
    case State::Offering:
      return;
    case State::Noticed:
      // The recovery lets go of every object of the connection, so it begins only when no other
      // procedure is under way: a modal window is closed as the disconnect would close it, a box
      // waits for the user's answer.
      form_.ServerWatchdog.setEnabled(false);
      form_.ServerWatchdog.setInterval(0);
      if (modalOpen()) {
        Form1::closeWaitingModalWindow();
        arm(RetryMs);
        return;
      }
      form_.AutoReloadCanceled = false;
      showReasonBox();
      state_ = State::Saving;
      arm(BeforeSaveMs);
      return;
    case State::Saving:
      if (modalOpen()) {
        arm(RetryMs);
        return;
      }
      save();
      return;
    case State::Waiting:
      if (modalOpen()) {  // the user's own command goes first
        arm(PassMs);
        return;
      }
      pass();
      return;
  }
}

void ServerLossRecovery::showReasonBox() {
  reasonBox().ReasonText.setText(reason_ + CRLF + CRLF + LanguageResources::Text(1518));
  reasonBox().cmdOK.setCaption(LanguageResources::Text(1501));
  reasonBox().Show(ui::vbModeless, state_ == State::Noticed ? nullptr : &form_);
  ui::SetForegroundWindow(reasonBox().hWnd());
}

// The work goes to the temporary project, unless it is there already from a loss during the
// reopen; then the connection is let go.
void ServerLossRecovery::save() {
  if (tempPath_.isEmpty()) {
    caption_ = form_.Caption();
    serverName_ = ConnectedServerName;
    try {
      tempPath_ = sys::FileSystemObject().CreateTempFile();
    } catch (const rt::RuntimeError&) {
    }
    // A project whose load the loss cut short goes there whole, as its file holds it.
    bool saved = false;
    if (!form_.interruptedProject_.isEmpty() && !tempPath_.isEmpty()) {
      try {
        sys::FileSystemObject().CopyFile(form_.interruptedProject_, tempPath_);
        saved = true;
      } catch (const rt::RuntimeError&) {
        // The groups made so far are saved instead.
      }
    }
    rt::Variant fileName(tempPath_);
    state_ = State::Offering;
    if (!saved && !form_.FunctionSaveGroups(fileName)) {
      // Nothing to wait with: the ordinary save offer, and the disconnect.
      if (forms::MyMessageBox.isLoaded()) forms::MyMessageBox.unload();
      if (mainWindowGone()) return reset();
      form_.SaveBeforeDisconnect(QString());
      form_.ServerDisconnect();
      reset();
      return;
    }
    if (mainWindowGone()) return reset();
  }

  // The disconnect unloads the box: shown again, now owned by the main window.
  state_ = State::Waiting;
  form_.ServerDisconnect();
  showReasonBox();
  passes_ = 0;
  arm(form_.AutoReloadCanceled ? 1 : BeforeWaitMs);
}

// One pass of the wait.
void ServerLossRecovery::pass() {
  if (form_.AutoReloadCanceled) return offer(true);
  // The user connected a server himself (or opened a project): his connection stays.
  if (form_.MyOpcServer) return offer(false);
  if (RegistryHandler::GetRegDWord(reg::HKEY_LOCAL_MACHINE, reg::ServiceKey, reg::ServiceStateValue) ==
      ServiceRunning) {
    if (ServerList)
      for (const std::shared_ptr<CServer>& server : *ServerList)
        if (server && server->Name == serverName_) {
          ConnectedServerName = server->Name;
          ConnectedProgID = server->ProgID;
          ConnectedServerNode = server->ServerNode;
          ConnectedKorvaneServer = server->KorvaneServer;
          break;
        }
    if (trialConnect(ConnectedProgID, ConnectedServerNode)) return reopen();
  }
  if (++passes_ >= WaitPasses) return offer(true);
  arm(PassMs);
}

// The temporary project opened as File > Load project opens a project.
void ServerLossRecovery::reopen() {
  if (forms::MyMessageBox.isLoaded()) forms::MyMessageBox.unload();
  state_ = State::Reopening;
  lostDuringReopen_ = false;
  const rt::LostServerWatch lostServer;
  const QString project = CurrentProjectPathName;
  CurrentProjectPathName = tempPath_;
  LoadProjectWithoutDialog = true;
  form_.ReloadGroupNode.reset();
  form_.mnuFileLoadProject_Click();
  CurrentProjectPathName = project;
  // The temporary project is whole: a load cut short is not the one to repeat.
  form_.interruptedProject_.clear();
  if (state_ != State::Reopening) return;  // the main window closed meanwhile
  if (mainWindowGone()) return reset();

  // Lost again while it opened: the same whole work waits for the server again.
  if (lostDuringReopen_ || (!form_.projectLoaded_ && lostServer.met() && form_.MyOpcServer)) {
    lostDuringReopen_ = false;
    state_ = State::Noticed;
    arm(1);
    return;
  }

  // A project without groups is back once its server is.
  const bool withoutGroups =
      ini::GetPrivateProfileIntA(project::key::Groups, project::key::GroupCount, -1, tempPath_) == 0;
  const bool reopened = form_.projectLoaded_ || (withoutGroups && form_.MyOpcServer);
  if (!reopened) return offer(true);  // the temporary project is the work's only copy

  // The group is selected as a left click selects it.
  if (form_.ReloadGroupNode && form_.MyOPCGroup) {
    const ui::NodeRef node = form_.ReloadGroupNode;
    LastTreeMouseButton = static_cast<int16_t>(ui::vbLeftButton);
    node->setSelected(true);
    form_.DadOdeTreeView_NodeClick(node);
  }
  if (state_ != State::Reopening) return;
  // The caption and the status bar name the user's project, not the temporary one.
  form_.showProjectLoaded(CurrentProjectPathName);
  reset();
}

// The wait ended without the server: the box goes and the temporary project is offered before it
// is deleted.
void ServerLossRecovery::offer(bool restoreCaption) {
  state_ = State::Offering;
  if (forms::MyMessageBox.isLoaded()) forms::MyMessageBox.unload();
  if (restoreCaption) form_.setCaption(caption_);
  form_.SaveBeforeDisconnect(tempPath_);
  if (state_ == State::Offering) reset();
}

}  // namespace mainwindow
