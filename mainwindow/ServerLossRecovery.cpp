// The recovery after the connected server's loss (see the header for its states).
#include "mainwindow/ServerLossRecovery.h"

#include "core/Globals.h"
#include "core/Main.h"
#include "core/MyMessageBox.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/registry/ServiceKey.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/EventLoop.h"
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

void unloadReasonBox() {
  if (forms::MyMessageBox.isLoaded()) forms::MyMessageBox.unload();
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

bool mainWindowGone() { return MainWindowClosing || MainWindowUnloaded; }

bool modalOpen() { return ui::Control::modalDepth() > 0; }

// A command waits on the loop for its server call (or another wait): it still holds the objects of
// the connection.
bool commandUnderWay() { return rt::EventLoop::commandWaiting(); }

// Closes the innermost modal window, as the disconnect would close it, when no box is open over
// it (a box waits for the user's answer).
void closeWaitingModalWindow() {
  const std::vector<ui::Form*> modal = ui::modalForms();
  if (modal.empty()) return;
  ui::Form& innermost = *modal.back();
  if (innermost.isLoaded() && innermost.Visible() && innermost.innermostModal()) innermost.unload();
}

}  // namespace

// ---- Events -------------------------------------------------------------------------------------

void ServerLossRecovery::noticed(const QString& reason, int32_t code) {
  switch (state_) {
    case State::Idle:
      // Only a connection that is there can be recovered.
      if (!form_.ReturnMyOPCServer()) return;
      lost_ = form_.ReturnMyOPCServer();
      reason_ = reason;
      noteLossCode(code);
      reasonBox().ReasonText.setText(reason);  // loads the box without showing it
      state_ = State::Noticed;
      arm(1);
      break;
    case State::Reopening:
      // The reopen goes on to its end quietly; then its connection goes, and the same work waits for
      // the server again.
      if (form_.ReturnMyOPCServer()) lost_ = form_.ReturnMyOPCServer();
      reason_ = reason;
      noteLossCode(code);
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

// Before the work was kept the lost connection went: with nothing kept aside the recovery ends
// without a trace, as the work went with the connection.
void ServerLossRecovery::connectionReleased() {
  cutProject_.clear();
  rt::setNoticedLossCode(0);
  if (state_ == State::Noticed || state_ == State::Saving) reset();
}

bool ServerLossRecovery::knowsLost(const std::shared_ptr<opc::OPCServer>& server) const {
  return server && state_ != State::Idle && lost_.lock() == server;
}

bool ServerLossRecovery::lostConnectionThere() const { return knowsLost(form_.ReturnMyOPCServer()); }

// While the lost connection lasts (or the reopen's, on the same server), the code its calls answer
// with ends every procedure that meets it as the lost server's error: no error window, no
// disconnect of its own.
void ServerLossRecovery::noteLossCode(int32_t code) {
  if (code != 0) lossCode_ = code;
  rt::setNoticedLossCode(lossCode_);
}

void ServerLossRecovery::releaseLostConnection() {
  if (lostConnectionThere()) form_.ServerDisconnect();
  rt::setNoticedLossCode(0);
}

void ServerLossRecovery::projectOpens() {
  if (state_ == State::Waiting) offer();
}

bool ServerLossRecovery::mainWindowCloses() {
  switch (state_) {
    case State::Idle:
    case State::Offering:
      return false;
    case State::Waiting:
      offer();
      return false;
    case State::Noticed:
    case State::Saving:
      // Nothing kept aside yet: the close asks about the connection's groups, which are the work.
      return false;
    case State::Reopening:
      offer();
      return true;
  }
  return false;
}

void ServerLossRecovery::projectCutShort(const QString& path) {
  if (form_.ReturnMyOPCServer()) cutProject_ = path;
}

void ServerLossRecovery::reset() {
  form_.TimerMyMessageBox.setEnabled(false);
  form_.TimerMyMessageBox.setInterval(0);
  unloadReasonBox();
  if (!tempPath_.isEmpty()) ini::release(tempPath_);
  deleteQuietly(tempPath_);
  tempPath_.clear();
  reason_.clear();
  userPath_.clear();
  serverName_.clear();
  passes_ = 0;
  lost_.reset();
  lostDuringReopen_ = false;
  cutProject_.clear();
  lossCode_ = 0;
  rt::setNoticedLossCode(0);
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
  // Before the work is kept the lost connection went: see connectionReleased().
  if ((state_ == State::Noticed || state_ == State::Saving) && !lostConnectionThere()) return reset();
  switch (state_) {
    case State::Idle:
    case State::Reopening:
    case State::Offering:
      return;
    case State::Noticed:
      form_.ServerWatchdog.setEnabled(false);
      form_.ServerWatchdog.setInterval(0);
      // The recovery lets go of every object of the connection, so it begins only when no other
      // procedure is under way: a command that waits for a server call goes on to its end (it meets
      // the lost server as it would before the notice), a modal window is closed as the disconnect
      // would close it, a box waits for the user's answer.
      if (commandUnderWay()) {
        arm(RetryMs);
        return;
      }
      if (modalOpen()) {
        closeWaitingModalWindow();
        arm(RetryMs);
        return;
      }
      form_.AutoReloadCanceled = false;
      showReasonBox();
      state_ = State::Saving;
      arm(BeforeSaveMs);
      return;
    case State::Saving:
      if (commandUnderWay() || modalOpen()) {
        arm(RetryMs);
        return;
      }
      save();
      return;
    case State::Waiting:
      if (commandUnderWay() || modalOpen()) {  // the user's own command goes first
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

// The work goes to the temporary project; then the lost connection is let go.
void ServerLossRecovery::save() {
  if (!keepWork()) {
    // The work cannot be kept (a message has said why), or the recovery ended meanwhile.
    if (state_ != State::Saving) return;
    // Nothing to wait with: the ordinary save offer, and the disconnect.
    state_ = State::Offering;
    unloadReasonBox();
    form_.SaveBeforeDisconnect(QString());
    if (state_ != State::Offering) return;
    if (!mainWindowGone()) releaseLostConnection();
    reset();
    return;
  }
  wait();
}

// With the work kept aside, the lost connection goes and the server is waited for. The disconnect
// unloads the box: shown again, now owned by the main window.
void ServerLossRecovery::wait() {
  state_ = State::Waiting;
  releaseLostConnection();
  if (state_ != State::Waiting) return;
  showReasonBox();
  passes_ = 0;
  arm(form_.AutoReloadCanceled ? 1 : BeforeWaitMs);
}

// Writes the whole work to a new temporary project, with the user's project file and the server
// as they are now. False when no file holds the work; also when the recovery ended
// while a message of the save was open (the file written meanwhile is deleted).
bool ServerLossRecovery::keepWork() {
  userPath_ = form_.openProject().path();
  serverName_ = ConnectedServerName;
  QString path;
  try {
    path = sys::FileSystemObject().CreateTempFile();
  } catch (const rt::RuntimeError&) {
  }
  bool kept = false;
  // A project whose open the loss cut short goes there whole, as its file holds it.
  if (!cutProject_.isEmpty() && !path.isEmpty()) {
    try {
      sys::FileSystemObject().CopyFile(cutProject_, path);
      kept = true;
      // The work is that file's: the reopen that completes opens it.
      userPath_ = cutProject_;
    } catch (const rt::RuntimeError&) {
      // The groups made so far are kept instead.
    }
  }
  if (!kept) kept = form_.saveTemporaryProject(path);
  if (state_ != State::Saving || mainWindowGone()) {
    deleteQuietly(path);
    if (state_ == State::Saving) reset();
    return false;
  }
  if (!kept) {
    deleteQuietly(path);
    return false;
  }
  tempPath_ = path;
  return true;
}

// One pass of the wait. The user's own connection comes first, whether he also pressed Cancel or
// not: it stays, and so does what it has open.
void ServerLossRecovery::pass() {
  if (form_.ReturnMyOPCServer() || form_.AutoReloadCanceled) return offer();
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
  if (++passes_ >= WaitPasses) return offer();
  arm(PassMs);
}

// The temporary project opened as a project is opened, without the dialog.
void ServerLossRecovery::reopen() {
  unloadReasonBox();
  state_ = State::Reopening;
  lostDuringReopen_ = false;
  form_.ReloadGroupNode.reset();
  // The same server: lost again, its calls answer as they did.
  rt::setNoticedLossCode(lossCode_);
  const Form1::ProjectOpened result = form_.LoadProject(tempPath_);
  if (state_ != State::Reopening) return;  // the main window closed meanwhile
  if (mainWindowGone()) return reset();

  // Lost again while it opened (noticed, met by the open before the notice, or answering the
  // watchdog's read with a loss, whatever its code): the half made connection goes at once, as the
  // whole work is kept aside, and the work waits for the server again as after the first loss.
  const std::shared_ptr<opc::OPCServer> connection = form_.ReturnMyOPCServer();
  if (!lostDuringReopen_ && !Form1::loadComplete(result) && connection) {
    const auto loss = Form1::serverLoss(connection);
    // The read may have run the loop: what it found counts only while nothing else has happened.
    if (state_ != State::Reopening) return;
    if (mainWindowGone()) return reset();
    if (loss && form_.ReturnMyOPCServer() == connection) {
      reason_ = loss->first;
      reasonBox().ReasonText.setText(reason_);
      if (loss->second != 0) lossCode_ = loss->second;
      lostDuringReopen_ = true;
    }
  }
  if (lostDuringReopen_ || result == Form1::ProjectOpened::CutByLoss) {
    if (connection) lost_ = connection;
    lostDuringReopen_ = false;
    form_.AutoReloadCanceled = false;
    return wait();
  }
  rt::setNoticedLossCode(0);
  // Every group of the work made again, with every item (or the server back, and the work without
  // groups).
  if (!Form1::loadComplete(result)) return offerThenRelease();
  reopened();
}

// The work is back: the first active group is selected as a left click selects it, and the window
// names the user's project, not the temporary one.
void ServerLossRecovery::reopened() {
  if (form_.ReloadGroupNode && form_.ReturnMyOPCGroup()) {
    const ui::NodeRef node = form_.ReloadGroupNode;
    LastTreeMouseButton = static_cast<int16_t>(ui::vbLeftButton);
    node->setSelected(true);
    form_.DadOdeTreeView_NodeClick(node);
  }
  if (state_ != State::Reopening) return;
  if (!userPath_.isEmpty()) {
    form_.openProject().loaded(userPath_);
  } else {
    // Work of no project file (never saved, or its save failed): no project to name.
    form_.openProject().close();
    form_.showStatus(LanguageResources::Text(1424) + QStringLiteral(" '") + ConnectedServerName);
  }
  reset();
}

// The wait ended without the server, or the user ends the recovery: the box goes and the temporary
// project is offered before it is deleted.
void ServerLossRecovery::offer() {
  state_ = State::Offering;
  unloadReasonBox();
  form_.SaveBeforeDisconnect(tempPath_, userPath_);
  if (state_ != State::Offering) return;
  end();
}

// A reopen that did not complete: the whole work is offered, then, as the question says, the half
// made connection is let go, and with it the open project.
void ServerLossRecovery::offerThenRelease() {
  state_ = State::Offering;
  const std::shared_ptr<opc::OPCServer> halfMade = form_.ReturnMyOPCServer();
  unloadReasonBox();
  form_.SaveBeforeDisconnect(tempPath_, userPath_);
  if (state_ != State::Offering) return;
  if (halfMade && form_.ReturnMyOPCServer() == halfMade && !mainWindowGone()) form_.ServerDisconnect();
  if (state_ == State::Offering) end();
}

// The one rule after the recovery: with no connection of the user's own, or no open project, the
// idle caption; else the caption stays what the open project has made it.
void ServerLossRecovery::end() {
  if (!mainWindowGone() && (!form_.ReturnMyOPCServer() || !form_.openProject().isOpen())) form_.openProject().close();
  reset();
}

}  // namespace mainwindow
