// Supervision of the connected server: the server's shutdown request and the watchdog (a read of
// the server's time every 5 s) notice a lost server and hand it to the recovery
// (mainwindow/ServerLossRecovery.h), which runs on the one-shot timer outside the OPC event; and
// the question whether to save before the connection is given up.
#include "core/Globals.h"
#include "core/MyMessageBox.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"

namespace {

using lang::LanguageResources;

const QString CRLF = QStringLiteral("\r\n");

}  // namespace

// ---- Notice -------------------------------------------------------------------------------------

void Form1::MyOPCServer_ServerShutDown(const QString& Reason) { lossNoticed(Reason, 0); }

void Form1::lossNoticed(const QString& reason, int32_t code) {
  ui::SetForegroundWindow(hWnd());
  ui::SetActiveWindow(hWnd());
  lossRecovery_.noticed(reason, code);
}

std::optional<std::pair<QString, int32_t>> Form1::serverLoss(const std::shared_ptr<opc::OPCServer>& server) {
  if (!server) return std::nullopt;
  try {
    (void)server->CurrentTime();
  } catch (const rt::RuntimeError& e) {
    if (e.Number == rt::err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL) return std::nullopt;
    // The system's own text of the disconnection, in the interface language as its other texts.
    const QString description =
        e.Number == rt::err::RPC_E_DISCONNECTED ? rt::standardDescription(e.Number) : e.Description;
    return std::make_pair(description + CRLF + QString::number(e.Number), e.Number);
  }
  return std::nullopt;
}

void Form1::ServerWatchdog_Timer() {
  if (ui::InSendMessage()) return;
  if (const auto loss = serverLoss(ReturnMyOPCServer())) lossNoticed(loss->first, loss->second);
}

bool Form1::handLostServerToRecovery() {
  const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer();
  // An object whose connect has not succeeded (yet) has no server to lose.
  if (!server || !server->isConnected()) return false;
  if (lossRecovery_.knowsLost(server)) return true;
  const auto loss = serverLoss(server);
  // The read may have run the loop: only the connection it asked is handed over.
  if (!loss || ReturnMyOPCServer() != server) return false;
  lossNoticed(loss->first, loss->second);
  return lossRecovery_.knowsLost(server);
}

bool Form1::connectedServerLost() {
  if (!MainWindowClosing) return handLostServerToRecovery();
  // The window closes: the lost server is let go without a word, and no recovery starts.
  const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer();
  if (!server || !server->isConnected()) return false;
  return lossRecovery_.knowsLost(server) || serverLoss(server).has_value();
}

void Form1::disconnectAfterError(const QString& text, const QString& title) {
  const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer();
  // A lost server is not said to be closed: the recovery's window tells of the loss.
  if (handLostServerToRecovery()) return;
  if (!text.isEmpty()) {
    ui::MsgBox(text, ui::vbOKOnly, title);
    // The message waited for the user: a server lost meanwhile is the recovery's all the same.
    if (handLostServerToRecovery()) return;
  }
  // A connection made meanwhile is not the failed command's.
  if (ReturnMyOPCServer() == server) ServerDisconnect();
}

// ---- Recovery -----------------------------------------------------------------------------------

void Form1::TimerMyMessageBox_Timer() { lossRecovery_.tick(); }

// ---- Save question ------------------------------------------------------------------------------

// Asked until the user declines or the temporary project has been copied: a cancelled dialog or a
// failed copy asks again, since the temporary project is deleted afterwards.
void Form1::SaveBeforeDisconnect(const QString& path, const QString& workFile) {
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
      bool copied = false;
      proc.step([&] { copied = SaveTempFileAs(path, workFile); });
      if (copied) break;
    }
    MousePointerDefault();
  });
}
