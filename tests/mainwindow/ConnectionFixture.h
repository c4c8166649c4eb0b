// The fixture of the connection, node-selection and group-command tests: the program tests'
// shared set-up (tests/support/ProgramFixture.h), a small simulated world, and the main window
// shown as the program shows it.
#pragma once

#include "core/CGroup.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/ProgramKey.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Headless.h"
#include "platform/ui/UserDriver.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

namespace connectiontest {

inline const QString RemoteServersKey = reg::programKey(u"RemoteServers");

// Three local servers (a DA 2.0 server with two locales and "Security", a DA 1.0 server, and a
// server whose ProgID another test uses as a group name) and a network with one reachable and one
// unreachable computer.
inline QByteArray testWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Test.Sim.1", "da": 2, "locales": [1033, 1031], "security": true, "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "Ramp", "type": "I4", "kind": "ramp", "low": 0, "high": 100000, "periodMs": 100000000, "stepMs": 100},
       {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7}
     ]}},
    {"progId": "Test.Old.1", "da": 1, "localeId": 2057,
     "space": {"leaves": [{"name": "Level", "type": "R4", "kind": "constant", "value": 3}]}},
    {"progId": "Other.Server.1", "da": 2}
  ]},
  "network": {"ownDomain": "PLANT", "providers": [
    {"name": "Microsoft Windows Network", "domains": [
      {"name": "PLANT", "computers": [
        {"name": "SRV1", "servers": [{"progId": "Remote.Sim.1"}]},
        {"name": "SRV3", "reachable": false}
      ]}
    ]}
  ]}
})");
}

// The simulation server and the group that most tests make on it.
inline const QString Sim = QStringLiteral("Test.Sim.1");
inline const QString G1 = QStringLiteral("G1");
inline const QString G1Key = Sim + G1;
// The key of the simulation server's new-group node.
inline QString newGroupKey() { return Sim + lang::LanguageResources::Text(3012); }

class ConnectionTest : public programtest::ProgramTest {
 protected:
  // Installs the world, remembers the remote servers and shows the main window.
  void start(const QByteArray& world = testWorld(),
             const QStringList& remoteServers = {QStringLiteral("\\\\SRV1\\Remote.Sim.1"),
                                                 QStringLiteral("\\\\SRV1\\No.Such.1"),
                                                 QStringLiteral("\\\\SRV3\\Any.Server.1")}) {
    installWorld(world);
    for (const QString& name : remoteServers)
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, RemoteServersKey, name, {});
    showMainWindow();
  }

  Form1& form() { return *forms::Form1; }
  QString status() { return form().DadOdeStatusBar.Panels().Item(1)->Text(); }
  bool buttonEnabled(int index) { return form().DadOdeToolbar.Buttons().Item(index)->Enabled(); }
  opc::sim::SimServer& simServer(const QString& progId) { return *opc::World::current().server(progId); }

  // Connects without a group.
  void connectWithoutGroup(const QString& key) {
    expectNewGroupDialogCancelled();
    connectServer(key);
  }

  // Server > Disconnect, not saving the project.
  void disconnect() {
    headless().expectMsgBox(lang::LanguageResources::MessageText(1109)).answer(ui::vbNo);
    driver.menu(QStringLiteral("Form1.mnuServerDisconnect"));
    loop->drain();
  }

  // Adds items to a group at the server and records them, as the navigator's commit does.
  static void addItems(const QString& groupName, const QStringList& itemIds) {
    addItemsAtServer(groupName, itemIds,
                     [&groupName](CGroup& g, const QString& id, int32_t clientHandle, int32_t serverHandle,
                                  const std::shared_ptr<opc::OPCItem>& item) {
                       g.AddItem(id, true, clientHandle, serverHandle, 0, item, 0, item->CanonicalDataType(),
                                 item->CanonicalDataType(), 250, QStringLiteral("R"), QString(), QString(), groupName,
                                 0);
                     });
  }

  // Connects the simulation server with a group of two items and selects the group.
  void startWithGroup(const QString& name = G1, bool active = true) {
    start();
    expectNewGroupDialogCreates(name, active);
    connectServer(Sim);
    addItems(name, {QStringLiteral("Ramp"), QStringLiteral("Fixed")});
    clickNode(newGroupKey());  // the dialog made the new group current; this leaves it
    clickNode(Sim + name);
    loop->drain();
  }
  opc::OPCGroup& opcGroup(const QString& name = G1) { return *group(name)->Disp(); }
};

}  // namespace connectiontest
