// The fixture of the server status, server information and registry view tests: the program
// tests' shared set-up (tests/support/ProgramFixture.h), a small world with servers of the maker
// and of others on this computer and on the network, and the main window shown as the program
// shows it.
#pragma once

#include "core/Globals.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/World.h"
#include "platform/registry/ProgramKey.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Headless.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace serverinfotest {

using lang::LanguageResources;

inline const QString RemoteServersKey = reg::programKey(u"RemoteServers");

// This computer: a server of another maker with a changing item and one of the maker's own. The
// network: SRV1 with one server of the maker, which knows its bandwidth and has public groups (one
// without a name), and SRV3, switched off.
inline QByteArray testWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Test.Sim.1", "description": "Test simulation", "vendor": "Test Labs simulation",
     "version": "2.5.1234", "da": 2, "localeId": 1033, "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "Ramp", "type": "I4", "kind": "ramp", "low": 0, "high": 100000, "periodMs": 100000000, "stepMs": 100}
     ]}},
    {"progId": "Korvane.Test.1", "description": "Korvane test server", "vendor": "Korvane line server",
     "version": "1.0.12", "da": 2, "localeId": 1031}
  ]},
  "network": {"ownDomain": "PLANT", "providers": [
    {"name": "Microsoft Windows Network", "domains": [
      {"name": "PLANT", "computers": [
        {"name": "SRV1", "servers": [{"progId": "Korvane.Remote.1", "description": "Remote line server",
          "vendor": "Korvane remote server", "version": "3.1.7", "localeId": 1031, "bandwidth": 0,
          "publicGroups": ["Line A", "", "Line B"]}]},
        {"name": "SRV3", "reachable": false}
      ]}
    ]}
  ]}
})");
}

inline const QString Sim = QStringLiteral("Test.Sim.1");
inline const QString Korvane = QStringLiteral("Korvane.Test.1");
inline const QString RemoteKorvane = QStringLiteral("\\\\SRV1\\Korvane.Remote.1");
inline const QString Unreachable = QStringLiteral("\\\\SRV3\\Any.Server.1");

class ServerInfoTest : public programtest::ProgramTest {
 protected:
  // Installs the world, remembers the two remote servers and shows the main window. The server
  // record that building the tree leaves in hand (CurrentServer) is the maker's remote one.
  void start() {
    installWorld(testWorld());
    for (const QString& name : {Unreachable, RemoteKorvane})
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, RemoteServersKey, name, {});
    showMainWindow();
  }

  // Connects a server and creates one active group on it, or none.
  void connect(const QString& key, const QString& groupName = {}) {
    if (groupName.isEmpty())
      expectNewGroupDialogCancelled();
    else
      expectNewGroupDialogCreates(groupName);
    connectServer(key);
  }

  // Server > Disconnect, not saving the project.
  void disconnect() {
    headless().expectMsgBox(LanguageResources::MessageText(1109)).answer(ui::vbNo);
    driver.menu(QStringLiteral("Form1.mnuServerDisconnect"));
    loop->drain();
  }

  // Shows a window by a command of the main window; `inside` runs while it is open, then OK
  // closes it.
  void open(const QString& formName, const std::function<void()>& command, const std::function<void()>& inside,
            const QString& okButton = QStringLiteral("cmdOK")) {
    bool shown = false;
    headless().expectForm(formName).act([&](ui::Form&) {
      shown = true;
      inside();
      driver.click(formName + QLatin1Char('.') + okButton);
    });
    command();
    loop->drain();
    EXPECT_TRUE(shown) << formName.toStdString();
    EXPECT_FALSE(driver.isLoaded(formName));
  }

  opc::sim::SimServer& simServer(const QString& progId, const QString& computer = {}) {
    return *opc::World::current().server(progId, computer);
  }
};

}  // namespace serverinfotest
