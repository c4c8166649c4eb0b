// The fixture of the connection, node-selection and group-command tests: a virtual event loop,
// the headless backend with a script, the user driver, a private registry and data folder,
// English texts, a small simulated world, and the main window shown as the program shows it.
#pragma once

#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/RegistryHandler.h"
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

#include <functional>
#include <memory>

namespace connectiontest {

inline const QString RemoteServersKey = QStringLiteral("SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle\\RemoteServers");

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

class ConnectionTest : public ::testing::Test {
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
    CurrentOPCBrowser.reset();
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

  // Installs the world, remembers the remote servers and shows the main window.
  void start(const QByteArray& world = testWorld(),
             const QStringList& remoteServers = {QStringLiteral("\\\\SRV1\\Remote.Sim.1"),
                                                 QStringLiteral("\\\\SRV1\\No.Such.1"),
                                                 QStringLiteral("\\\\SRV3\\Any.Server.1")}) {
    opc::World::install(opc::World::fromJson(world, QStringLiteral("test")));
    for (const QString& name : remoteServers)
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, RemoteServersKey, name, {});
    forms::Form1->Show();
    loop->drain();
  }

  Form1& form() { return *forms::Form1; }
  ui::Headless& headless() { return *headless_; }
  ui::NodeRef node(const QString& key) { return form().DadOdeTreeView.Nodes().find(key); }
  QString status() { return form().DadOdeStatusBar.Panels().Item(1)->Text(); }
  bool buttonEnabled(int index) { return form().DadOdeToolbar.Buttons().Item(index)->Enabled(); }
  opc::sim::SimServer& simServer(const QString& progId) { return *opc::World::current().server(progId); }

  // The user's actions on the tree: a click (left or right) and a double-click, which acts on
  // the node under the mouse pointer.
  void clickNode(const QString& key) {
    showNode(key);
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("click"), key);
  }
  // Opens the closed nodes above the node, as the user does by their plus buttons.
  void showNode(const QString& key) {
    ui::NodeRef n = node(key);
    ASSERT_TRUE(n) << key.toStdString();
    QStringList closed;
    for (ui::NodeRef p = n->Parent(); p; p = p->Parent())
      if (!p->Expanded()) closed.prepend(p->Key());
    for (const QString& k : closed) driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("expand"), k);
  }
  void rightClickNode(const QString& key) {
    showNode(key);
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("rclick"), key);
  }
  void dblClickNode(const QString& key) {
    showNode(key);
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("move"), key);
    driver.item(QStringLiteral("Form1.DadOdeTreeView"), QStringLiteral("dblclick"), key);
  }

  // The new-group dialog that follows a connect: closed without a group, or used to create one.
  void expectNewGroupDialogCancelled() {
    headless().expectForm(QStringLiteral("AddNewGroup")).act([this](ui::Form&) {
      driver.click(QStringLiteral("AddNewGroup.Cancel"));
    });
  }
  void expectNewGroupDialogCreates(const QString& name, bool active = true) {
    headless().expectForm(QStringLiteral("AddNewGroup")).act([this, name, active](ui::Form&) {
      driver.type(QStringLiteral("AddNewGroup.GroupName"), name);
      driver.check(QStringLiteral("AddNewGroup.ActiveState"), active ? 1 : 0);
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
    });
  }

  // Selects the server node and chooses Server > Connect.
  void connect(const QString& key) {
    clickNode(key);
    driver.menu(QStringLiteral("Form1.mnuServerConnect"));
    loop->drain();
  }
  // Connects without a group.
  void connectWithoutGroup(const QString& key) {
    expectNewGroupDialogCancelled();
    connect(key);
  }

  // Server > Disconnect, not saving the project.
  void disconnect() {
    headless().expectMsgBox(lang::LanguageResources::MessageText(1109)).answer(ui::vbNo);
    driver.menu(QStringLiteral("Form1.mnuServerDisconnect"));
    loop->drain();
  }

  // The record of a group by name, or nothing.
  static std::shared_ptr<CGroup> group(const QString& name) {
    if (!GroupList) return nullptr;
    for (const auto& g : *GroupList)
      if (g->Name() == name) return g;
    return nullptr;
  }

  // Adds items to a group at the server and records them, as the navigator's commit does.
  static void addItems(const QString& groupName, const QStringList& itemIds) {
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
      g->AddItem(ids(i), true, clientHandles(i), serverHandles(i), 0, item, 0, item->CanonicalDataType(),
                 item->CanonicalDataType(), 250, QStringLiteral("R"), QString(), QString(), groupName, 0);
    }
  }

  ui::UserDriver driver;
  rt::VirtualEventLoop* loop = nullptr;

 private:
  QTemporaryDir dir_;
  QString previousRegistry_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
  ui::Headless* headless_ = nullptr;
};

}  // namespace connectiontest
