// Menu commands of the main window: File > Load project, the project save commands, View >
// Refresh, and the Help entries for the language window and the About window.
#include "core/Globals.h"
#include "core/LngSwitch.h"
#include "core/frmAbout.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;

}  // namespace

// ---- File ---------------------------------------------------------------------------------------

// The file commands run with the busy pointer and the current group's updates suspended. Those
// that work from memory (the saves, the prints) run whatever the suspension met; one that calls the
// server asks nothing once the suspension has met the lost server: the recovery tells of the loss.
void Form1::RunSuspended(const std::function<void()>& command, bool callsServer) {
  MousePointerHourglass();
  const rt::LostServerWatch lostServer;
  GroupStatusMemory(false);
  if (!callsServer || !lostServer.met()) command();
  GroupStatusMemory(true);
  MousePointerDefault();
}

// A project is opened only into a fresh connection: a connected server is let go first, after the
// offer to save its project. Only a load that completes makes the file the open project.
void Form1::mnuFileLoadProject_Click(const QString& path) {
  rt::Procedure proc("ItmWrite", "Sub mnuFileLoadProject_Click");
  proc.run([&] {
    // Work that a lost server's recovery keeps aside is offered before another project comes.
    lossRecovery_.projectOpens();
    auto status = [&](const QString& text) { DadOdeStatusBar.Panels().Item(1)->setText(text); };
    // The connected server is let go before the file is chosen.
    const bool letGo = MyOpcServer != nullptr;
    if (MyOpcServer) {
      const int answer = ui::MsgBox(LanguageResources::MessageText(1123), ui::vbYesNoCancel | ui::vbQuestion,
                                    LanguageResources::MessageText(1124));
      if (answer == ui::vbCancel) return;
      if (answer == ui::vbYes) {
        status(LanguageResources::Text(1376));
        if (!mnuFileSaveProject_Click()) {
          status(LanguageResources::Text(1378));
          return;
        }
        status(LanguageResources::Text(1380) + QStringLiteral(" ") + CurrentProjectFile);
        status(LanguageResources::Text(1379) + QStringLiteral(" ") + ConnectedServerName);
        ServerDisconnect();
        status(LanguageResources::Text(1381));
      } else {
        status(LanguageResources::Text(1379) + QStringLiteral(" ") + ConnectedServerName);
        ServerDisconnect();
        status(LanguageResources::Text(1001));
      }
    }
    // The project named on the command line is opened without the dialog.
    QString file = path;
    if (file.isEmpty()) {
      const std::optional<QString> chosen = ChooseProjectFile();
      if (!chosen) {
        // The status said that a project loads once the server was let go; with nothing let go it
        // stays as it was.
        if (letGo) showLoadEnded();
        return;
      }
      file = *chosen;
    }
    const ProjectOpened result = LoadProject(file);
    if (loadComplete(result)) {
      openProject_.loaded(file);
      // A file without groups says so, as its load did.
      if (result == ProjectOpened::WithoutGroups) showStatus(LanguageResources::Text(1415));
    } else {
      openProject_.close();
    }
    // A load that the server's loss cut short (its calls met the loss, the loss was noticed while it
    // ran, or the server answers with a loss now: handed to the recovery) is for the recovery to
    // repeat whole.
    if (!loadComplete(result) && MyOpcServer && (result == ProjectOpened::CutByLoss || handLostServerToRecovery()))
      lossRecovery_.projectCutShort(file);
  });
}

Form1::ProjectOpened Form1::LoadProject(const QString& path) {
  MousePointerHourglass();
  DadOdeTreeView.setVisible(false);
  ui::SetForegroundWindow(hWnd());
  const ProjectOpened result = OpenProjectFile(path);
  DadOdeTreeView.setVisible(true);
  ui::SetForegroundWindow(hWnd());
  MousePointerDefault();
  return result;
}

bool Form1::mnuFileSaveProject_Click() {
  bool saved = false;
  RunSuspended([&] { saved = SaveGroups(); });
  return saved;
}

bool Form1::mnuFileSaveProjectAs_Click() {
  bool saved = false;
  RunSuspended([&] { saved = SaveGroupsAs(); });
  return saved;
}

bool Form1::SaveProjectAsCommand() {
  bool saved = false;
  RunSuspended([&] { saved = SaveGroupsAs(); });
  return saved;
}

// Printing suspends the current group only when there is one.
void Form1::mnuFileLoadItems_Click() {
  RunSuspended([this] { LoadItems(false); }, true);
}

void Form1::mnuFileLoadItemsAppend_Click() {
  RunSuspended([this] { LoadItems(true); }, true);
}

void Form1::mnuFileSaveItemsAs_Click() {
  RunSuspended([this] { SaveItemsAs(); });
}

void Form1::mnuFilePrintItems_Click() {
  MousePointerHourglass();
  if (CurrentGroup) {
    GroupStatusMemory(false);
    PrintItems();
    GroupStatusMemory(true);
  }
  MousePointerDefault();
}

void Form1::mnuFilePrintItemsToFile_Click() {
  RunSuspended([this] { PrintItemsToFile(); });
}

void Form1::mnuFilePrintProjectToFile_Click() {
  RunSuspended([this] { PrintProjectToFile(); });
}

// ---- View ---------------------------------------------------------------------------------------

void Form1::mnuViewRefresh_Click() {
  MousePointerHourglass();
  ReadAsync();
  MousePointerDefault();
}

// ---- Help ---------------------------------------------------------------------------------------

void Form1::mnuSPRACHE_Click() { forms::LngSwitch->Show(ui::vbModeless); }

void Form1::mnuHelpAboutOPCVindle_Click() {
  MousePointerHourglass();
  forms::frmAbout->Show(ui::vbModal);
  MousePointerDefault();
}
