// The fixture of the grid and group-dialog tests: the program tests' shared set-up
// (tests/support/ProgramFixture.h), a small simulated world, and the main window as the program
// shows it. Groups are made through the new-group dialog; items are recorded as the navigator's
// commit records them.
#pragma once

#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "dialogs/AddNewGroup.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Headless.h"
#include "platform/ui/UserDriver.h"
#include "tests/support/Form1Probe.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace gridtest {

using lang::LanguageResources;

inline const QString Sim = QStringLiteral("Test.Sim.1");

inline QString text(int32_t number) { return LanguageResources::Text(number); }
inline QString message(int32_t number) { return LanguageResources::MessageText(number); }

// One local DA 2.0 server with items of every kind the grid shows; its Ramp counts up by one every
// 100 ms.
inline QByteArray testWorld() {
  return QStringLiteral(R"({
  "local": {"servers": [
    {"progId": "Test.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {"leaves": [
       {"name": "Ramp", "type": "I4", "kind": "ramp", "low": 0, "high": 1000, "periodMs": 100000, "stepMs": 100},
       {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7},
       {"name": "Byte", "type": "UI1", "kind": "constant", "value": 200},
       {"name": "Text", "type": "BSTR", "kind": "constant", "value": "hello"},
       {"name": "Long255", "type": "BSTR", "kind": "constant", "value": "%1"},
       {"name": "Long256", "type": "BSTR", "kind": "constant", "value": "%2"},
       {"name": "Triple", "type": "I2[]", "length": 3, "kind": "constant", "value": [1, 2, 3]},
       {"name": "Setpoint", "type": "R8", "kind": "memory", "value": 12.5},
       {"name": "WriteOnly", "type": "I4", "access": "W"}
     ]}}
  ]}
})")
      .arg(QString(255, QLatin1Char('a')), QString(256, QLatin1Char('b')))
      .toUtf8();
}

class GridTest : public programtest::ProgramTest {
 protected:
  // Installs the world and shows the main window.
  void start(const QByteArray& world = testWorld()) {
    installWorld(world);
    showMainWindow();
  }

  // Connects the server; the new-group dialog that follows is closed without a group.
  void connect(const QString& progId = Sim) {
    expectNewGroupDialogCancelled();
    connectServer(progId);
  }
  // Connects the server and creates one group in the dialog that follows.
  void connectWithGroup(const QString& groupName, bool active = true, const QString& progId = Sim) {
    expectNewGroupDialogCreates(groupName, active);
    connectServer(progId);
  }

  // Opens the new-group dialog by a double-click on the connected server's new-group node; `act`
  // runs while it is open.
  void openNewGroupDialog(std::function<void()> act) {
    headless().expectForm(QStringLiteral("AddNewGroup")).act([act = std::move(act)](ui::Form&) { act(); });
    dblClickNode(ConnectedServerName + NewGroupNodeText);
    loop->drain();
  }

  // Records items in a group, as the navigator's commit does: each gets the next client handle.
  static void addItems(const QString& groupName, const QStringList& itemIds, bool active = true) {
    addItemsAtServer(groupName, itemIds,
                     [&groupName, active](CGroup& g, const QString& id, int32_t clientHandle, int32_t serverHandle,
                                          const std::shared_ptr<opc::OPCItem>& item) {
                       if (!active) item->setIsActive(false);
                       g.AddItem(id, active, clientHandle, serverHandle, 0, item, 0, item->CanonicalDataType(),
                                 item->CanonicalDataType(), 0, Global::AccessRightsToString(item->AccessRights()),
                                 QString(), Global::QualityToString(item->Quality()), groupName, 0);
                     });
  }

  // Shows a group of the connected server in the grid: a click on the server's node leaves the
  // group shown (or made) last, and a click on the group's node shows it.
  void showGroup(const QString& name) {
    clickNode(ConnectedServerName);
    clickNode(ConnectedServerName + name);
    loop->drain();
  }

  Form1& form() { return *forms::Form1; }
  QString cell(int row, int col) { return form().DadOdeGrid.GridCellText(row, col); }
  int rowLimit() { return form().DadOdeGrid.GridRowLimit(); }
  QString panel(int index) { return form().DadOdeStatusBar.Panels().Item(index)->Text(); }
  opc::sim::SimServer& simServer(const QString& progId = Sim) { return *opc::World::current().server(progId); }
  opc::Faults& faults() { return opc::World::current().faults(); }
};

}  // namespace gridtest
