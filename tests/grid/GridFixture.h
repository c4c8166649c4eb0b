// The fixture of the grid and group-dialog tests: a virtual event loop, the headless backend with
// a script, the user driver, a private registry and data folder, English texts, a small simulated
// world, and the main window as the program shows it. Groups are made through the new-group
// dialog; items are recorded as the navigator's commit records them.
#pragma once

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
#include "platform/runtime/EventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Headless.h"
#include "platform/ui/UserDriver.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// Texts in the failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The tests' access to the main window's private event handlers and connected objects.
class Form1Probe {
 public:
  static void dataChange(Form1& f, const opc::Array<int32_t>& handles, const opc::Array<rt::Variant>& values,
                         const opc::Array<int32_t>& qualities, const opc::Array<double>& stamps) {
    f.MyOPCGroup_DataChange(0, handles.size(), handles, values, qualities, stamps);
  }
  static void readComplete(Form1& f, int32_t transactionId, const opc::Array<int32_t>& handles,
                           const opc::Array<rt::Variant>& values, const opc::Array<int32_t>& qualities,
                           const opc::Array<double>& stamps, const opc::Array<int32_t>& errors) {
    f.MyOPCGroup_AsyncReadComplete(transactionId, handles.size(), handles, values, qualities, stamps, errors);
  }
  static void cancelComplete(Form1& f, int32_t cancelId) { f.MyOPCGroup_AsyncCancelComplete(cancelId); }
  static std::shared_ptr<opc::OPCGroup> eventGroup(Form1& f) { return f.MyOPCGroup; }
};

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

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previousRegistry_ = reg::localFolder();
    reg::setLocalFolder(dir_.filePath(QStringLiteral("registry")));
    qputenv("VINDLE_DATA_DIR", dir_.filePath(QStringLiteral("data")).toUtf8());
    rt::kit::reset();
    lang::LanguageResources::reset();
    lang::LanguageResources::setLanguage(lang::Language::English);
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    loop = static_cast<rt::VirtualEventLoop*>(&rt::EventLoop::instance());
    headless_ = &ui::Headless::install();
    resetProgramState();
  }

  void TearDown() override {
    resetProgramState();
    ui::FormRefBase::resetAll();
    EXPECT_EQ(headless_->report(), QString());
    opc::World::reset();
    MainWindowHooks::ReturnMyOPCServer = nullptr;
    MainWindowHooks::CancelAutoReload = nullptr;
    ui::Backend::install(nullptr);
    rt::EventLoop::install(std::move(previousLoop_));
    lang::LanguageResources::reset();
    rt::kit::reset();
    qunsetenv("VINDLE_DATA_DIR");
    reg::setLocalFolder(previousRegistry_);
  }

  // The program-wide state as at the start of a run.
  static void resetProgramState() {
    GroupList.reset();
    CurrentGroup.reset();
    CurrentGroupName.clear();
    ServerList.reset();
    CurrentServer.reset();
    CurrentOPCItem.reset();
    LastAddedNode.reset();
    ConnectedProgID.clear();
    ConnectedServerName.clear();
    ConnectedServerNode.clear();
    ConnectedKorvaneServer = false;
    ServerOPCVersion = 0;
    NextItemClientHandle = 1;
    LastGroupClientHandle = 1;
    ProjectMode = false;
    LoadProjectWithoutDialog = false;
    CurrentProjectPathName.clear();
    NewGroupNodeText.clear();
    MainWindowClosing = false;
    MainWindowUnloaded = false;
    CurrentProgressBar = nullptr;
    CurrentProgressBarFrame = nullptr;
    CurrentProgressBarFrameFrame = nullptr;
    GroupShownInGrid = false;
    NoLocalServers = false;
    LastTreeMouseButton = 0;
    NavigatorBrowsed = false;
    InstanceCounter = 0;
  }

  // Installs the world and shows the main window.
  void start(const QByteArray& world = testWorld()) {
    opc::World::install(opc::World::fromJson(world, QStringLiteral("test")));
    forms::Form1->Show();
    loop->drain();
  }

  // Connects the server; the new-group dialog that follows is closed without a group.
  void connect(const QString& progId = Sim) {
    headless().expectForm(QStringLiteral("AddNewGroup")).act([this](ui::Form&) {
      driver.click(QStringLiteral("AddNewGroup.Cancel"));
    });
    clickNode(progId);
    driver.menu(QStringLiteral("Form1.mnuServerConnect"));
    loop->drain();
  }
  // Connects the server and creates one group in the dialog that follows.
  void connectWithGroup(const QString& groupName, bool active = true, const QString& progId = Sim) {
    headless().expectForm(QStringLiteral("AddNewGroup")).act([this, groupName, active](ui::Form&) {
      driver.type(QStringLiteral("AddNewGroup.GroupName"), groupName);
      driver.check(QStringLiteral("AddNewGroup.ActiveState"), active ? 1 : 0);
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
    });
    clickNode(progId);
    driver.menu(QStringLiteral("Form1.mnuServerConnect"));
    loop->drain();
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
    std::shared_ptr<CGroup> g = group(groupName);
    ASSERT_TRUE(g);
    const auto n = static_cast<int32_t>(itemIds.size());
    opc::Array<QString> ids(n);
    opc::Array<int32_t> clientHandles(n), serverHandles, errors;
    for (int32_t i = 1; i <= n; ++i) {
      ids(i) = itemIds.at(i - 1);
      clientHandles(i) = NextItemClientHandle++;
    }
    std::shared_ptr<opc::OPCItems> items = g->Disp()->OPCItems();
    items->AddItems(n, ids, clientHandles, serverHandles, errors);
    for (int32_t i = 1; i <= n; ++i) {
      ASSERT_EQ(errors(i), 0) << ids(i).toStdString();
      std::shared_ptr<opc::OPCItem> item = items->GetOPCItem(serverHandles(i));
      if (!active) item->setIsActive(false);
      g->AddItem(ids(i), active, clientHandles(i), serverHandles(i), 0, item, 0, item->CanonicalDataType(),
                 item->CanonicalDataType(), 0, Global::AccessRightsToString(item->AccessRights()), QString(),
                 Global::QualityToString(item->Quality()), groupName, 0);
    }
  }

  // The group record of that name, or nothing.
  static std::shared_ptr<CGroup> group(const QString& name) {
    if (!GroupList) return nullptr;
    for (const auto& g : *GroupList)
      if (g->Name() == name) return g;
    return nullptr;
  }

  // The user clicks a tree node (opening the nodes above it first).
  void clickNode(const QString& key) {
    showNode(key);
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("click"), key);
  }
  void dblClickNode(const QString& key) {
    showNode(key);
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("move"), key);
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("dblclick"), key);
  }
  void showNode(const QString& key) {
    ui::NodeRef n = node(key);
    ASSERT_TRUE(n) << key.toStdString();
    QStringList closed;
    for (ui::NodeRef p = n->Parent(); p; p = p->Parent())
      if (!p->Expanded()) closed.prepend(p->Key());
    for (const QString& k : closed) driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("expand"), k);
  }
  // Shows a group of the connected server in the grid: a click on the server's node leaves the
  // group shown (or made) last, and a click on the group's node shows it.
  void showGroup(const QString& name) {
    clickNode(ConnectedServerName);
    clickNode(ConnectedServerName + name);
    loop->drain();
  }

  Form1& form() { return *forms::Form1; }
  ui::Headless& headless() { return *headless_; }
  ui::NodeRef node(const QString& key) { return form().DadOdeTreeView.Nodes().find(key); }
  QString cell(int row, int col) { return form().DadOdeGrid.GridCellText(row, col); }
  int rowLimit() { return form().DadOdeGrid.GridRowLimit(); }
  QString panel(int index) { return form().DadOdeStatusBar.Panels().Item(index)->Text(); }
  opc::sim::SimServer& simServer(const QString& progId = Sim) { return *opc::World::current().server(progId); }
  opc::Faults& faults() { return opc::World::current().faults(); }

  ui::UserDriver driver;
  rt::VirtualEventLoop* loop = nullptr;

 private:
  QTemporaryDir dir_;
  QString previousRegistry_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
  ui::Headless* headless_ = nullptr;
};

}  // namespace gridtest
