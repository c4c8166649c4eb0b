// The main window's load, close and unload (its registry settings: Settings.cpp), the
// mouse-pointer bracket of long commands, and the access of the other windows to the connected
// OPC objects.
#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/RegistryHandler.h"
#include "core/frmLogin.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;

}  // namespace

// ---- Load ---------------------------------------------------------------------------------------

void Form1::Form_Load() {
  rt::Procedure proc("ItmWrite", "Sub Form_Load");
  proc.run([&] {
    if (MainWindowUnloaded) return;  // a load after the unload in the same run does nothing
    MousePointerHourglass();
    proc.resumeNext();

    // The windows below reach the connected server and the reload cancel through these.
    MainWindowHooks::ReturnMyOPCServer = []() -> std::shared_ptr<opc::OPCServer> {
      return forms::Form1.isLoaded() ? forms::Form1->ReturnMyOPCServer() : nullptr;
    };
    MainWindowHooks::CancelAutoReload = [] {
      if (forms::Form1.isLoaded()) forms::Form1->lossRecovery_.cancelled();
    };
    MainWindowHooks::StopSplashTimer = [] {
      if (forms::Form1.isLoaded()) forms::Form1->Timer4.setEnabled(false);
    };
    // A server call that fails while the connected server is lost tells of the loss where it is
    // met: the server is the recovery's at once (a closing window only lets it go).
    rt::setLossCheck(
        [] { return forms::Form1.isLoaded() && !MainWindowUnloaded && forms::Form1->connectedServerLost(); });

    proc.step([&] {
      const ui::AppObject& app = ui::App();
      lang::AppFacts facts;
      facts.Title = app.Title;
      facts.Path = app.Path;
      facts.EXEName = app.EXEName;
      facts.Major = app.Major;
      facts.Minor = app.Minor;
      facts.Revision = app.Revision;
      LanguageResources::Application().setApp(facts);
    });
    proc.step([&] { LanguageFormHandle = LanguageResources::Forms().Add(*this, -1); });

    proc.step([&] {
      ui::App().OleRequestPendingMsgText = LanguageResources::Text(2001);
      ui::App().OleServerBusyMsgText = LanguageResources::Text(2001);
    });

    proc.step([&] { CaptionInstanceText = QStringLiteral(" ") + LanguageResources::Text(1433); });
    proc.step([&] { NewDefinitionNodeText = LanguageResources::Text(1810); });
    proc.step([&] { RootNodeText = LanguageResources::Text(500); });
    proc.step([&] { LocalRootNodeText = LanguageResources::Text(501); });
    proc.step([&] { RemoteRootNodeText = LanguageResources::Text(505); });
    proc.step([&] { AddRemoteNodeText = LanguageResources::Text(1811); });
    WriteSyncMode = true;

    ++InstanceCounter;
    ProgramTitle = ui::App().Title;
    openProject_.close();

    NoLocalServers = false;
    MainWindowClosing = false;
    currValue = 0;

    for (ui::Timer* t : {&Timer1, &Timer2, &Timer3}) {
      proc.step([&] { t->setInterval(0); });
      proc.step([&] { t->setEnabled(false); });
    }
    proc.step([&] { Timer4.setInterval(250); });
    proc.step([&] { Timer4.setEnabled(true); });
    GeneratorWriteHold = false;
    setMousePointer(ui::vbDefault);

    readSettings();

    CurrentItemPathName.clear();

    proc.step([&] { IsRoot(); });
    proc.step([&] { GetAllServers(); });

    // The navigator and the network browser are loaded without being shown.
    proc.step([&] { mainwindow::windows::frmNavigator().loadedForm(); });
    proc.step([&] { mainwindow::windows::NetBrowser().loadedForm(); });

    MousePointerDefault();

    proc.step([&] { applyCommandLine(CommandLine); });
  });
}

// The command line names a project to open at start: one leading and one trailing double quote
// are removed; only a name ending in ".OPP" (any case) is opened, anything else is ignored.
void Form1::applyCommandLine(const QString& commandLine) {
  QString path = commandLine;
  if (path.isEmpty()) return;
  if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
  if (path.endsWith(QLatin1Char('"'))) path.chop(1);
  if (path.right(4).toUpper() != QLatin1String(".OPP")) return;
  mnuFileLoadProject_Click(path);
}

// ---- Close --------------------------------------------------------------------------------------

void Form1::Form_QueryUnload(int& Cancel, int UnloadMode) {
  auto args = [&] { return rt::argText({{"Cancel", Cancel}, {"UnloadMode", UnloadMode}}); };
  rt::Procedure proc("ItmWrite", "Sub Form_QueryUnload", args());
  proc.run([&] {
    // Work that a lost server's recovery keeps aside is offered first; when the connection was the
    // recovery's own, that offer was the question about it.
    const bool asked = lossRecovery_.mainWindowCloses();
    if (!MyOpcServer || asked) {
      Cancel = 0;
    } else {
      int answer = 0;
      proc.step([&] {
        answer = ui::MsgBox(LanguageResources::Text(1303), ui::vbYesNoCancel | ui::vbQuestion,
                            LanguageResources::MessageText(1122) + QLatin1Char(' ') + ui::App().Title);
      });
      MousePointerHourglass();
      if (answer == ui::vbYes) {
        proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1376)); });
        bool saved = false;
        proc.step([&] { saved = mnuFileSaveProjectAs_Click(); });
        if (!saved) {
          proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1378)); });
          MainWindowClosing = false;
          Cancel = -1;
        } else {
          proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1377)); });
          Cancel = 0;
        }
      } else if (answer == ui::vbNo) {
        MainWindowClosing = true;
        Cancel = 0;
      } else {
        Cancel = -1;
      }
    }
  });
  MousePointerDefault();
  proc.setArgs(args());
}

void Form1::Form_Unload(int& Cancel) {
  rt::Procedure proc("ItmWrite", "Sub Form_Unload", rt::argText({{"Cancel", Cancel}}));
  // A server lost before the watchdog noticed has nothing to remove or disconnect.
  proc.goOnPastLostServer();
  proc.run([&] {
    MainWindowClosing = true;
    proc.step([&] {
      for (ui::Timer* t : {&Timer1, &Timer2, &Timer3, &Timer4, &MyAsyncRefresh, &ServerWatchdog}) t->setEnabled(false);
    });
    MousePointerHourglass();

    if (WindowState() == ui::vbNormal) proc.step([&] { writeWindowSettings(); });

    MousePointerHourglass();
    proc.step([&] { writeFileDialogSettings(); });

    proc.resumeNext();
    proc.step([&] { writeRemoteServers(true); });
    proc.toKit();

    MousePointerHourglass();
    releaseConnection(proc);
    // No recovery for a window that closes; its temporary project goes. (Its end comes after the
    // connection's, which goes quietly when the recovery knows it is lost.)
    lossRecovery_.reset();

    MousePointerHourglass();
    proc.step([&] { Global::UnloadAllForms(); });
    proc.step([&] {
      if (forms::frmLogin.isLoaded()) forms::frmLogin.peek()->unload();
    });
    MousePointerDefault();

    if (LanguageFormHandle) {
      proc.step([&] { LanguageResources::Forms().Remove(LanguageFormHandle->Key()); });
      LanguageFormHandle.reset();
    }
  });
  MousePointerDefault();
  MainWindowUnloaded = true;
}

// The registry list of remote servers: one empty value per server of another computer, named by
// its CServer Name. The unload and Server > Delete server delete the key first.
void Form1::writeRemoteServers(bool deleteKeyFirst) {
  const QString remote = RemoteServersKey();
  if (deleteKeyFirst) reg::RegDeleteKeyA(reg::HKEY_CURRENT_USER, remote);
  if (deleteKeyFirst) MousePointerHourglass();
  if (!ServerList) return;
  for (const std::shared_ptr<CServer>& server : *ServerList)
    if (server && !server->ServerNode.isEmpty())
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, remote, server->Name, QString());
}

// ---- File > Exit -----------------------------------------------------------------------------------

void Form1::mnuFileExit_Click() { unload(ui::vbFormCode); }

// ---- Mouse pointer -------------------------------------------------------------------------------

void Form1::MousePointerHourglass() {
  setMousePointer(ui::vbHourglass);
  DadOdeTreeView.setMousePointer(ui::vbHourglass);
  DadOdeGrid.setMousePointer(ui::vbHourglass);
  DadOdeToolbar.setMousePointer(ui::vbHourglass);
  DadOdeStatusBar.setMousePointer(ui::vbHourglass);
}

void mainwindow::showModal(ui::FormRefBase& window) {
  // The hourglass comes back however the window ends, unless the main window has gone with it.
  struct NotBusyMeanwhile {
    Form1* main = forms::Form1.peek();
    bool busy = main && main->isLoaded() && main->MousePointer() == ui::vbHourglass;
    NotBusyMeanwhile() {
      if (busy) main->MousePointerDefault();
    }
    ~NotBusyMeanwhile() {
      if (busy && forms::Form1.peek() == main && main->isLoaded()) main->MousePointerHourglass();
    }
  } notBusy;
  window.loadedForm().Show(ui::vbModal);
}

void Form1::MousePointerDefault() {
  setMousePointer(ui::vbDefault);
  DadOdeTreeView.setMousePointer(ui::vbDefault);
  DadOdeGrid.setMousePointer(ui::vbDefault);
  DadOdeToolbar.setMousePointer(ui::vbDefault);
  DadOdeStatusBar.setMousePointer(ui::vbDefault);
}

// ---- The connected objects ---------------------------------------------------------------------------

std::shared_ptr<opc::OPCServer> Form1::ReturnMyOPCServer() { return MyOpcServer; }

std::shared_ptr<opc::OPCGroups> Form1::ReturnMyOPCGroups() { return MyOPCGroups; }

std::shared_ptr<opc::OPCGroup> Form1::ReturnMyOPCGroup() { return MyOPCGroup; }

void Form1::SetMyOPCGroup(const std::shared_ptr<opc::OPCGroup>& PrivateOPCGroup) {
  if (!PrivateOPCGroup) return;
  std::shared_ptr<opc::OPCGroup> previous = MyOPCGroup;
  MyOPCGroup = PrivateOPCGroup;
  connectMyOPCGroupEvents(previous);
}

void Form1::ServerMessageBox(int32_t ErrorNumber) {
  if (!MyOpcServer) rt::raise(rt::err::ObjectNotSet);
  ui::MsgBox(MyOpcServer->GetErrorString(ErrorNumber), ui::vbOKOnly, LanguageResources::MessageText(1143));
}
