// The main window's load, close and unload, its registry settings, the mouse-pointer bracket of
// long commands, and the access of the other windows to the connected OPC objects.
#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/RegistryHandler.h"
#include "core/frmLogin.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/LaterWindows.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

#include <QDir>

namespace {

using lang::LanguageResources;

QString key(const char* subkey) {
  return QStringLiteral("%1\\%2").arg(QLatin1String(ProgramRegistryKey), QLatin1String(subkey));
}

QString read(const char* subkey, const QString& name, const QString& def) {
  return RegistryHandler::GetRegStringDefault(reg::HKEY_CURRENT_USER, key(subkey), name, def);
}

void write(const char* subkey, const QString& name, const QString& data) {
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key(subkey), name, data);
}

// A number read from its text: the leading number, as a 16-bit integer (6 beyond its range).
int16_t readInteger(const QString& text) { return rt::Variant(rt::Val(text)).toInteger(); }
// A window length: the leading number, as a single-precision number.
float readSingle(const QString& text) { return rt::Variant(rt::Val(text)).toSingle(); }

// The ten values of one file-dialog key, in their order.
struct DialogState {
  QString* itemPath;
  QString* itemFile;
  QString* itemFilter;
  int16_t* itemFilterIndex;
  QString* itemDefaultExt;
  QString* projectPath;
  QString* projectFile;
  QString* projectFilter;
  int16_t* projectFilterExt;
  QString* projectDefaultExt;
  const char* itemFilterDefault;
  const char* itemExtDefault;
  const char* projectFilterDefault;
  const char* projectExtDefault;
};

const DialogState openAndSave{&CurrentItemPath,
                              &CurrentItemFile,
                              &CurrentItemFilter,
                              &CurrentItemFilterIndex,
                              &CurrentItemDefaultExt,
                              &CurrentProjectPath,
                              &CurrentProjectFile,
                              &CurrentProjectFilter,
                              &CurrentProjectFilterExt,
                              &CurrentProjectDefaultExt,
                              "Itemfile (*.opi)|*.opi",
                              "opi",
                              "Projectfile (*.opp)|*.opp",
                              "opp"};
const DialogState print{&PrintItemPath,
                        &PrintItemFile,
                        &PrintItemFilter,
                        &PrintItemFilterIndex,
                        &PrintItemDefaultExt,
                        &PrintProjectPath,
                        &PrintProjectFile,
                        &PrintProjectFilter,
                        &PrintProjectFilterExt,
                        &PrintProjectDefaultExt,
                        "ItemPrintfile (*.csv)|*.csv",
                        "csv",
                        "ProjectPrintfile (*.csv)|*.csv",
                        "csv"};

void readDialogState(rt::Procedure& proc, const char* subkey, const DialogState& s) {
  const QString here = QDir::toNativeSeparators(QDir::currentPath());
  const QString title = QStringLiteral("OPC Vindle");
  proc.step([&] { *s.itemPath = read(subkey, QStringLiteral("CurrentItemPath"), here); });
  proc.step([&] { *s.itemFile = read(subkey, QStringLiteral("CurrentItemFile"), title); });
  proc.step(
      [&] { *s.itemFilter = read(subkey, QStringLiteral("CurrentItemFilter"), QLatin1String(s.itemFilterDefault)); });
  proc.step([&] {
    *s.itemFilterIndex = readInteger(read(subkey, QStringLiteral("CurrentItemFilterIndex"), QStringLiteral("1")));
  });
  proc.step([&] {
    *s.itemDefaultExt = read(subkey, QStringLiteral("CurrentItemDefaultExt"), QLatin1String(s.itemExtDefault));
  });
  proc.step([&] { *s.projectPath = read(subkey, QStringLiteral("CurrentProjectPath"), here); });
  proc.step([&] { *s.projectFile = read(subkey, QStringLiteral("CurrentProjectFile"), title); });
  proc.step([&] {
    *s.projectFilter = read(subkey, QStringLiteral("CurrentProjectFilter"), QLatin1String(s.projectFilterDefault));
  });
  proc.step([&] {
    *s.projectFilterExt = readInteger(read(subkey, QStringLiteral("CurrentProjectFilterExt"), QStringLiteral("1")));
  });
  proc.step([&] {
    *s.projectDefaultExt = read(subkey, QStringLiteral("CurrentProjectDefaultExt"), QLatin1String(s.projectExtDefault));
  });
}

void writeDialogState(const char* subkey, const DialogState& s) {
  write(subkey, QStringLiteral("CurrentItemPath"), *s.itemPath);
  write(subkey, QStringLiteral("CurrentItemFile"), *s.itemFile);
  write(subkey, QStringLiteral("CurrentItemFilter"), *s.itemFilter);
  write(subkey, QStringLiteral("CurrentItemFilterIndex"), QString::number(*s.itemFilterIndex));
  write(subkey, QStringLiteral("CurrentItemDefaultExt"), *s.itemDefaultExt);
  write(subkey, QStringLiteral("CurrentProjectPath"), *s.projectPath);
  write(subkey, QStringLiteral("CurrentProjectFile"), *s.projectFile);
  write(subkey, QStringLiteral("CurrentProjectFilter"), *s.projectFilter);
  write(subkey, QStringLiteral("CurrentProjectFilterExt"), QString::number(*s.projectFilterExt));
  write(subkey, QStringLiteral("CurrentProjectDefaultExt"), *s.projectDefaultExt);
}

// Loads the program's window `name` without showing it (nothing when the program has none).
void loadWindow(const char* name) {
  if (ui::FormRefBase* ref = ui::FormRefBase::find(QString::fromLatin1(name))) ref->loadedForm();
}

QString headerName(const char* stem, int n) { return QStringLiteral("%1%2").arg(QLatin1String(stem)).arg(n); }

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
      if (forms::Form1.isLoaded()) forms::Form1->AutoReloadCanceled = true;
    };
    MainWindowHooks::StopSplashTimer = [] {
      if (forms::Form1.isLoaded()) forms::Form1->Timer4.setEnabled(false);
    };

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
    ProgramTitle = QStringLiteral("OPC Vindle");
    setCaption(ProgramTitle + CaptionInstanceText + QString::number(InstanceCounter));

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
    CurrentProjectPathName.clear();

    proc.step([&] { IsRoot(); });
    proc.step([&] { GetAllServers(); });

    // The navigator and the network browser are loaded without being shown.
    proc.step([&] { loadWindow("frmNavigator"); });
    proc.step([&] { loadWindow("NetBrowser"); });

    MousePointerDefault();

    proc.step([&] { applyCommandLine(CommandLine); });
  });
}

// Steps 9 to 11 of the load: the file dialogs, the window's place and size, the splitter, and the
// grid with its column layout. Every failing step is skipped.
void Form1::readSettings() {
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    readDialogState(proc, "OPENandSAVE", openAndSave);
    readDialogState(proc, "Print", print);

    proc.step([&] {
      setLeft(static_cast<int>(readSingle(read("Settings", QStringLiteral("MainLeft"), QStringLiteral("1000")))));
    });
    proc.step([&] {
      setTop(static_cast<int>(readSingle(read("Settings", QStringLiteral("MainTop"), QStringLiteral("1000")))));
    });
    proc.step([&] {
      setWidth(static_cast<int>(readSingle(read("Settings", QStringLiteral("MainWidth"), QStringLiteral("12400")))));
    });
    proc.step([&] {
      setHeight(static_cast<int>(readSingle(read("Settings", QStringLiteral("MainHeight"), QStringLiteral("7170")))));
    });
    proc.step([&] {
      imgSplitter.setLeft(
          static_cast<int>(readSingle(read("Settings", QStringLiteral("SliderPosition"), QStringLiteral("1750")))));
    });

    proc.step([&] { DadOdeGrid.invokeDispMethod(177); });
    proc.step([&] { ui::RevokeDragDrop(DadOdeGrid.hWnd()); });
    proc.step([&] { DadOdeGridInit(); });
    proc.step([&] { DadOdeGrid.GridColumnWidthAuto(-1, 1, -1, 12, true); });
    for (int n = 1; n <= 12; ++n)
      proc.step([&] {
        const QString text = read("Settings", headerName("HeaderWidth", n), QStringLiteral("1000"));
        DadOdeGrid.setGridColumnWidth(n, readInteger(text));
      });
    for (int n = 1; n <= 12; ++n)
      proc.step([&] {
        const QString text =
            read("Settings", headerName("HeaderHide", n), n <= 7 ? QStringLiteral("False") : QStringLiteral("True"));
        DadOdeGrid.setGridColumnHidden(n, rt::Variant(text).toBool());
      });
    proc.step([&] { DadOdeGrid.setGridColumnHidden(1, false); });
    proc.step([&] { DadOdeGrid.setGridColumnHidden(2, false); });
  });
}

// The command line names a project to open at start: one leading and one trailing double quote
// are removed; only a name ending in ".OPP" (any case) is opened, anything else is ignored.
void Form1::applyCommandLine(const QString& commandLine) {
  LoadProjectWithoutDialog = false;
  QString path = commandLine;
  if (path.isEmpty()) return;
  if (path.startsWith(QLatin1Char('"'))) path.remove(0, 1);
  if (path.endsWith(QLatin1Char('"'))) path.chop(1);
  if (path.right(4).toUpper() != QLatin1String(".OPP")) return;
  CurrentProjectPathName = path;
  LoadProjectWithoutDialog = true;
  mnuFileLoadProject_Click();
}

// ---- Close --------------------------------------------------------------------------------------

void Form1::Form_QueryUnload(int& Cancel, int UnloadMode) {
  auto args = [&] { return rt::argText({{"Cancel", Cancel}, {"UnloadMode", UnloadMode}}); };
  rt::Procedure proc("ItmWrite", "Sub Form_QueryUnload", args());
  proc.run([&] {
    if (!MyOpcServer) {
      Cancel = 0;
    } else {
      int answer = 0;
      proc.step([&] {
        answer = ui::MsgBox(LanguageResources::Text(1303), ui::vbYesNoCancel | ui::vbQuestion,
                            LanguageResources::MessageText(1122) + QStringLiteral(" OPC Vindle"));
      });
      MousePointerHourglass();
      if (answer == ui::vbYes) {
        proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1376)); });
        proc.step([&] { mnuFileSaveProjectAs_Click(); });
        if (CurrentProjectPathName.isEmpty() || !ProjectMode) {
          proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1378)); });
          MainWindowClosing = false;
          ProjectMode = false;
          Cancel = -1;
        } else {
          proc.step([&] { DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1377)); });
          Cancel = 0;
        }
      } else if (answer == ui::vbNo) {
        MainWindowClosing = true;
        ProjectMode = false;
        Cancel = 0;
      } else {
        ProjectMode = false;
        Cancel = -1;
      }
    }
  });
  MousePointerDefault();
  proc.setArgs(args());
}

void Form1::Form_Unload(int& Cancel) {
  rt::Procedure proc("ItmWrite", "Sub Form_Unload", rt::argText({{"Cancel", Cancel}}));
  proc.run([&] {
    MainWindowClosing = true;
    proc.step([&] {
      for (ui::Timer* t : {&Timer1, &Timer2, &Timer3, &Timer4, &MyAsyncRefresh, &ServerWatchdog}) t->setEnabled(false);
    });
    if (MyOpcServer) proc.step([&] { MyOpcServer->OPCGroups()->RemoveAll(); });
    GroupList.reset();
    MousePointerHourglass();

    if (WindowState() == ui::vbNormal) proc.step([&] { writeWindowSettings(); });

    MousePointerHourglass();
    proc.step([&] { writeFileDialogSettings(); });

    proc.resumeNext();
    proc.step([&] { writeRemoteServers(true); });
    proc.toKit();

    MousePointerHourglass();
    if (MyOpcServer) proc.step([&] { MyOpcServer->Disconnect(); });

    LastAddedNode.reset();
    ServerList.reset();
    CurrentServer.reset();
    CurrentProgressBar = nullptr;
    CurrentProgressBarFrame = nullptr;
    CurrentProgressBarFrameFrame = nullptr;
    CurrentGroup.reset();
    GroupList.reset();
    CurrentOPCBrowser.reset();
    CurrentOPCItem.reset();
    if (MyOPCGroup) {
      std::shared_ptr<opc::OPCGroup> released = std::move(MyOPCGroup);
      connectMyOPCGroupEvents(released);  // no group now: only disconnects the released one
    }
    MyOPCGroups.reset();
    if (MyOpcServer) MyOpcServer->ServerShutDown = nullptr;
    MyOpcServer.reset();
    WorkOPCGroup.reset();
    WorkOPCServer.reset();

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

// Position, size, splitter and the grid's column layout (only in the normal window state).
void Form1::writeWindowSettings() {
  write("Settings", QStringLiteral("MainLeft"), rt::singleToString(static_cast<float>(Left())));
  write("Settings", QStringLiteral("MainTop"), rt::singleToString(static_cast<float>(Top())));
  write("Settings", QStringLiteral("MainWidth"), rt::singleToString(static_cast<float>(Width())));
  write("Settings", QStringLiteral("MainHeight"), rt::singleToString(static_cast<float>(Height())));
  write("Settings", QStringLiteral("SliderPosition"), rt::singleToString(static_cast<float>(imgSplitter.Left())));
  for (int n = 1; n <= 12; ++n) {
    MousePointerHourglass();
    write("Settings", headerName("HeaderHide", n),
          DadOdeGrid.GridColumnHidden(n) ? QStringLiteral("True") : QStringLiteral("False"));
  }
  for (int n = 1; n <= 12; ++n) {
    MousePointerHourglass();
    write("Settings", headerName("HeaderWidth", n),
          QString::number(rt::Variant(DadOdeGrid.GridColumnWidth(n)).toInteger()));
  }
}

void Form1::writeFileDialogSettings() {
  writeDialogState("OPENandSAVE", openAndSave);
  writeDialogState("Print", print);
}

// The registry list of remote servers: one empty value per server of another computer, named by
// its CServer Name. The unload and Server > Delete server delete the key first.
void Form1::writeRemoteServers(bool deleteKeyFirst) {
  const QString remote = key("RemoteServers");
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
