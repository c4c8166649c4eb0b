#include "program/Program.h"

#include "core/Globals.h"
#include "core/LngSwitch.h"
#include "core/Main.h"
#include "core/MessageList.h"
#include "core/MyMessageBox.h"
#include "core/MyTraceLevel.h"
#include "core/ProgramWindows.h"
#include "core/frmAbout.h"
#include "core/frmLogin.h"
#include "core/frmSplash.h"
#include "definition/New20DefinitionForm.h"
#include "dialogs/AddNewGroup.h"
#include "dialogs/AvailablePropertiesDialog.h"
#include "dialogs/DadOdeOptions.h"
#include "dialogs/GenerateValue.h"
#include "dialogs/GroupProperties.h"
#include "dialogs/ItemProperties.h"
#include "dialogs/WriteValue.h"
#include "discovery/AddRemoteServers.h"
#include "discovery/MyOPCServerForm.h"
#include "discovery/NetBrowser.h"
#include "discovery/NetBrowserAbout.h"
#include "discovery/QueryRegistry.h"
#include "discovery/ServerProperties.h"
#include "mainwindow/GeneratorServices.h"
#include "mainwindow/GroupCreationServices.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/NavigatorServices.h"
#include "mainwindow/ServerInfoServices.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "navigator/AddModify.h"
#include "navigator/AliasCreateOnly.h"
#include "navigator/DadOdeProp1.h"
#include "navigator/NewDefinitionForm.h"
#include "navigator/frmNavigator.h"
#include "platform/opc/World.h"
#include "platform/ui/Programs.h"

#include "navigator/BrowseState.h"

#include <array>

namespace {

// The program-wide values of the windows above the main window, as a run starts with them.
void resetWindowState() {
  resetBrowseState();
  resetNetBrowserState();
  AvailablePropertiesDialogVariable.clear();
}

// Every executable holds this list of windows, and with it their reset in the program's one reset.
const bool windowStateResetAdded = (addSharedStateReset(&resetWindowState), true);

// The main window, and the secondary windows in the order the program unloads them when a server
// is disconnected and when the main window closes. The navigator comes last: it only hides until
// the main window closes.
const bool programWindowsGiven = (Global::setProgramWindows({
                                      &forms::Form1,
                                      {
                                          &forms::LngSwitch,
                                          &forms::MessageList,
                                          &forms::AddNewGroup,
                                          &forms::AddModify,
                                          &forms::AddRemoteServers,
                                          &forms::AliasCreateOnly,
                                          &forms::AvailablePropertiesDialog,
                                          &forms::DadOdeOptions,
                                          &forms::DadOdeProp1,
                                          &forms::frmAbout,
                                          &forms::frmSplash,
                                          &forms::GenerateValue,
                                          &forms::GroupProperties,
                                          &forms::ItemProperties,
                                          &forms::MyMessageBox,
                                          &forms::MyOPCServerForm,
                                          &forms::NetBrowserAbout,
                                          &forms::New20DefinitionForm,
                                          &forms::NewDefinitionForm,
                                          &forms::QueryRegistry,
                                          &forms::ServerProperties,
                                          &forms::WriteValue,
                                          &forms::NetBrowser,
                                          &forms::frmNavigator,
                                      },
                                  }),
                                  true);

}  // namespace

void Program::Start(const QString& commandLine) {
  resetSharedState();
  CommandLine = commandLine;
  Global::Main();
}

bool Program::Close() { return forms::Form1.isLoaded() && forms::Form1->userClose(); }

ui::Form* Program::MainWindow() { return forms::Form1.isLoaded() ? forms::Form1.peek() : nullptr; }

void Program::Register() {
  ui::registerProgram(QStringLiteral("opcvindle"), [](const QString& commandLine) {
    // Every start is a run of its own: the program-wide state (reset by Start) and the world as a
    // new process has them.
    opc::World::reset();
    opc::World::installDefault();
    Start(commandLine);
  });
}

std::span<ui::FormRefBase* const> Program::Windows() {
  static const std::array<ui::FormRefBase*, 27> windows{
      &forms::frmSplash,
      &forms::Form1,
      &forms::frmAbout,
      &forms::LngSwitch,
      &forms::MyMessageBox,
      &forms::MessageList,
      &forms::frmLogin,
      &forms::MyTraceLevel,
      &forms::AddNewGroup,
      &forms::WriteValue,
      &forms::frmNavigator,
      &forms::NetBrowser,
      &forms::NetBrowserAbout,
      &forms::AddRemoteServers,
      &forms::ServerProperties,
      &forms::MyOPCServerForm,
      &forms::QueryRegistry,
      &forms::GroupProperties,
      &forms::DadOdeOptions,
      &forms::ItemProperties,
      &forms::AvailablePropertiesDialog,
      &forms::GenerateValue,
      &forms::NewDefinitionForm,
      &forms::DadOdeProp1,
      &forms::AddModify,
      &forms::New20DefinitionForm,
      &forms::AliasCreateOnly,
  };
  return windows;
}

// The windows that lower folders reach through their interfaces or as typed references: each is
// given here, where every window is known, so that a window renamed or removed is an error when
// the program is built.

ui::FormRefBase& mainwindow::windows::AddNewGroup() { return forms::AddNewGroup; }
ui::FormRefBase& mainwindow::windows::AddRemoteServers() { return forms::AddRemoteServers; }
ui::FormRefBase& mainwindow::windows::DadOdeOptions() { return forms::DadOdeOptions; }
ui::FormRefBase& mainwindow::windows::GenerateValue() { return forms::GenerateValue; }
ui::FormRefBase& mainwindow::windows::GroupProperties() { return forms::GroupProperties; }
ui::FormRefBase& mainwindow::windows::ItemProperties() { return forms::ItemProperties; }
ui::FormRefBase& mainwindow::windows::MyOPCServerForm() { return forms::MyOPCServerForm; }
ui::FormRefBase& mainwindow::windows::NetBrowser() { return forms::NetBrowser; }
ui::FormRefBase& mainwindow::windows::QueryRegistry() { return forms::QueryRegistry; }
ui::FormRefBase& mainwindow::windows::ServerProperties() { return forms::ServerProperties; }
ui::FormRefBase& mainwindow::windows::WriteValue() { return forms::WriteValue; }
ui::FormRefBase& mainwindow::windows::frmNavigator() { return forms::frmNavigator; }

mainwindow::NavigatorServices& mainwindow::navigator() { return forms::frmNavigator.get(); }

mainwindow::NavigatorServices* mainwindow::loadedNavigator() {
  return forms::frmNavigator.isLoaded() ? forms::frmNavigator.peek() : nullptr;
}

mainwindow::ServerInfoServices& mainwindow::serverInfo() { return forms::MyOPCServerForm.get(); }

mainwindow::GeneratorServices* mainwindow::loadedGenerator() {
  return forms::GenerateValue.isLoaded() ? forms::GenerateValue.peek() : nullptr;
}

mainwindow::GroupCreationServices& mainwindow::groupCreation() { return forms::AddNewGroup.get(); }

ui::FormRefBase& navigator::New20DefinitionWindow() { return forms::New20DefinitionForm; }
