// What the benchmark programs share: the whole program set up as it runs, in a temporary folder
// of its own, with the event loop and window backend the benchmark picks.
//
// bench::Program points the registry and the data folder into its temporary folder, resets the
// error kit, picks English, installs the event loop and the window backend, installs the simulated
// world and shows the main window. connect() connects the main window to one of the world's
// servers; addItems() adds a group of the world's generated items and records them as the program
// does. The destructor takes it all down in the order it needs: the windows, the current group and
// the group list, the server, the world, the main window's hooks, then the window backend (a
// derived program's own members go just before, while the group list still holds its groups).
//
// Costs: the set-up is one program start plus the world's own making; connect() is one connect;
// addItems() is one AddItems call (and one SyncRead when asked) and one record per item, so O(n).
// None of it runs inside a timed loop unless a benchmark means to measure it.
#pragma once

#include "core/CGroup.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Headless.h"
#include "tests/support/Form1Probe.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <utility>

namespace bench {

// The server of the worlds that bigWorld makes.
inline const QString SimServer = QStringLiteral("Bench.Sim.1");

// A world of one server, SimServer, whose branch "Big" holds `leaves` generated leaves (Tag00001,
// Tag00002, ...), each as the JSON object `leaf` describes.
inline QByteArray bigWorld(int leaves, const QString& leaf) {
  return QStringLiteral(R"({"local": {"servers": [{"progId": "%1",
        "space": {"branches": [{"name": "Big", "generate": {"leaves": %2, "leafName": "Tag{00000}",
          "leaf": %3}}]}}]}})")
      .arg(SimServer)
      .arg(leaves)
      .arg(leaf)
      .toUtf8();
}

// How a benchmark program runs its windows.
struct Windows {
  std::function<void()> install;  // installs the event loop and the window backend
  std::function<void()> settle;   // lets the shown windows finish what they posted
};

// The virtual event loop and the headless window backend; settling drains the loop.
inline Windows headless() {
  return {[] {
            rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
            ui::Headless::install();
          },
          [] { static_cast<rt::VirtualEventLoop&>(rt::EventLoop::instance()).drain(); }};
}

// Whether addItems reads the items' values from the device before recording them.
enum class Read { No, Device };

// A group that addItems made: the OPC layer's group, the program's record of it, and the items'
// server handles (client handles are 1 to n).
struct ItemGroup {
  std::shared_ptr<opc::OPCGroup> opcGroup;
  std::shared_ptr<CGroup> group;
  opc::Array<int32_t> handles;
};

// The program with its main window shown (see above).
class Program {
 public:
  Program(Windows windows, const QByteArray& world) : windows_(std::move(windows)) {
    reg::setLocalFolder(dir_.filePath(QStringLiteral("registry")));
    qputenv("VINDLE_DATA_DIR", dir_.filePath(QStringLiteral("data")).toUtf8());
    rt::kit::reset();
    lang::LanguageResources::setLanguage(lang::Language::English);
    windows_.install();
    opc::World::install(opc::World::fromJson(world));
    forms::Form1->Show();
    settle();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  ~Program() {
    // Before the window layer and the event loop go.
    ui::FormRefBase::resetAll();
    CurrentGroup.reset();
    GroupList.reset();
    server_.reset();
    opc::World::reset();
    MainWindowHooks::ReturnMyOPCServer = nullptr;
    MainWindowHooks::CancelAutoReload = nullptr;
    ui::Backend::install(nullptr);
  }

  // A file name in the program's temporary folder.
  QString filePath(const QString& name) const { return dir_.filePath(name); }

  // Lets the windows finish what they posted.
  void settle() const { windows_.settle(); }

  // Connects the main window to the world's server progId, with an empty group list.
  void connect(const QString& progId) {
    server_ = opc::OPCServer::create();
    server_->Connect(progId);
    Form1Probe::connect(*forms::Form1, server_);
    GroupList = std::make_shared<RecordList<CGroup>>();
  }

  const std::shared_ptr<opc::OPCServer>& server() const { return server_; }

  // An inactive group `name` of the items Big.Tag00001 to Big.Tag<n> of the connected server,
  // added in one call and recorded in the group list, each with the data type `type` (requested
  // as the server's) and the access rights `rights`.
  ItemGroup addItems(const QString& name, int n, int32_t type, const QString& rights, Read read = Read::No) {
    ItemGroup made;
    made.opcGroup = server_->OPCGroups()->Add(name);
    made.opcGroup->setIsActive(false);
    opc::Array<QString> ids(n);
    opc::Array<int32_t> clients(n), errors;
    for (int i = 1; i <= n; ++i) {
      ids(i) = QStringLiteral("Big.Tag%1").arg(i, 5, 10, QLatin1Char('0'));
      clients(i) = i;
    }
    made.opcGroup->OPCItems()->AddItems(n, ids, clients, made.handles, errors);
    opc::Array<rt::Variant> values;  // freed at the end, after the records: bench_memory's figure depends on it
    if (read == Read::Device) made.opcGroup->SyncRead(opc::OPCDevice, n, made.handles, values, errors);
    auto g = std::make_shared<CGroup>();
    g->setName(made.opcGroup->Name());
    g->setSrvHdl(made.opcGroup->ServerHandle());
    g->setDisp(made.opcGroup);
    for (int i = 1; i <= n; ++i) {
      std::shared_ptr<opc::OPCItem> item = made.opcGroup->OPCItems()->GetOPCItem(made.handles(i));
      g->AddItem(ids(i), true, i, made.handles(i), 0, item, 0, type, type, 0, rights, QString(), QString(), g->Name(),
                 0);
    }
    GroupList->Add(g);
    made.group = g;
    return made;
  }

 private:
  QTemporaryDir dir_;
  Windows windows_;
  std::shared_ptr<opc::OPCServer> server_;
};

}  // namespace bench
