// The fixture of the main window's tests: a virtual event loop, the headless backend with a
// script, the user driver, a private registry and data folder, English texts, a small simulated
// world, and the program started as the executable starts it (splash window, main window).
#pragma once

#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Program.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Headless.h"
#include "platform/ui/UserDriver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

// The tests' access to the main window's private procedures.
class Form1Probe {
 public:
  enum Proc {
    SetAllToFalse,
    IsRoot,
    IsServerToConnect,
    IsConnectedServer,
    IsNotConnectedServer,
    IsNewGroup,
    IsActivatedGroup,
    IsDeactivatedGroup
  };
  static void call(Form1& f, Proc p) {
    switch (p) {
      case SetAllToFalse:
        return f.SetAllToFalse();
      case IsRoot:
        return f.IsRoot();
      case IsServerToConnect:
        return f.IsServerToConnect();
      case IsConnectedServer:
        return f.IsConnectedServer();
      case IsNotConnectedServer:
        return f.IsNotConnectedServer();
      case IsNewGroup:
        return f.IsNewGroup();
      case IsActivatedGroup:
        return f.IsActivatedGroup();
      case IsDeactivatedGroup:
        return f.IsDeactivatedGroup();
    }
  }
  static void removeItems(Form1& f) { f.DadOdeGridRemoveItems(); }
};

namespace windowtest {

inline QString programKey(const char* subkey) {
  return QStringLiteral("SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle\\%1").arg(QLatin1String(subkey));
}

// Two local servers, one of the maker's (its ProgID holds "Velmora") and one of another maker.
inline QByteArray smallWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Velmora.OPC.Sim.1", "da": 2},
    {"progId": "Acme.DA.1", "da": 2}
  ]}
})");
}

inline QByteArray emptyWorld() { return QByteArrayLiteral(R"({"local": {"servers": []}})"); }

class WindowTest : public ::testing::Test {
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
    ui::FormRefBase::resetAll();
    EXPECT_EQ(headless_->report(), QString());
    resetProgramState();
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
    LastAddedNode.reset();
    ConnectedServerName.clear();
    NewGroupNodeText.clear();
    ProjectMode = false;
    LoadProjectWithoutDialog = false;
    CurrentProjectPathName.clear();
    MainWindowClosing = false;
    MainWindowUnloaded = false;
    GroupShownInGrid = false;
    NoLocalServers = false;
    LastTreeMouseButton = 0;
    InstanceCounter = 0;
    CommandLine.clear();
  }

  // Installs the world, writes registry values beforehand, and starts the program.
  void start(const QByteArray& world = smallWorld(), const QString& commandLine = QString()) {
    opc::World::install(opc::World::fromJson(world, QStringLiteral("test")));
    Program::Start(commandLine);
    loop->drain();
  }

  static void setValue(const char* subkey, const QString& name, const QString& data) {
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, programKey(subkey), name, data);
  }
  static QString value(const char* subkey, const QString& name) {
    std::optional<QString> v = reg::localStore().string(reg::HKEY_CURRENT_USER, programKey(subkey), name);
    return v ? *v : QStringLiteral("<missing>");
  }
  // The value names of a key, in order; nullopt when the key does not exist.
  static std::optional<QStringList> valueNames(const char* subkey) {
    if (!reg::localStore().keyExists(reg::HKEY_CURRENT_USER, programKey(subkey))) return std::nullopt;
    QStringList names;
    for (const reg::Value& v : reg::localStore().values(reg::HKEY_CURRENT_USER, programKey(subkey))) names << v.name;
    return names;
  }

  Form1& form() { return *forms::Form1; }
  ui::Headless& headless() { return *headless_; }
  ui::NodeRef node(const QString& key) { return form().DadOdeTreeView.Nodes().find(key); }
  ui::ButtonRef button(int index) { return form().DadOdeToolbar.Buttons().Item(index); }
  static QString text(int n) { return lang::LanguageResources::Text(n); }
  static QString message(int n) { return lang::LanguageResources::MessageText(n); }

  void closeWindow() {
    driver.close(QStringLiteral("Form1"));
    loop->drain();
  }

  ui::UserDriver driver;
  rt::VirtualEventLoop* loop = nullptr;

 private:
  // The registry writes each change through to its files: a folder in memory keeps that quick.
  static QString tempTemplate() {
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm + QStringLiteral("/vindle-window-XXXXXX")
                                                                 : QString();
  }
  QTemporaryDir dir_{tempTemplate().isEmpty() ? QDir::tempPath() + QStringLiteral("/vindle-window-XXXXXX")
                                              : tempTemplate()};
  QString previousRegistry_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
  ui::Headless* headless_ = nullptr;
};

}  // namespace windowtest
