// What the item-grid benchmarks share: the program with its main window connected to a server of
// MaxItems items, the arrays of successive data changes, and the bare baselines that only format
// the same values as texts and store them in a vector. Each benchmark program picks its window
// backend and event loop.
#pragma once

#include "core/Globals.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/Backend.h"
#include "platform/ui/FormRef.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// The benchmarks' access to the main window's private handler and connected objects.
class Form1Probe {
 public:
  static void connect(Form1& f, const std::shared_ptr<opc::OPCServer>& server) {
    f.MyOpcServer = server;
    f.MyOPCGroups = server->OPCGroups();
  }
  static void dataChange(Form1& f, const opc::Array<int32_t>& handles, const opc::Array<rt::Variant>& values,
                         const opc::Array<int32_t>& qualities, const opc::Array<double>& stamps) {
    f.MyOPCGroup_DataChange(0, handles.size(), handles, values, qualities, stamps);
  }
};

namespace gridbench {

constexpr int MaxItems = 50000;
constexpr int32_t Good = 192;
constexpr double Epoch = 45292.5;  // 2024-01-01 12:00
constexpr double MillisecondDays = 1.0 / 86400000.0;

// The program with its main window, connected to a server of MaxItems items; one group per size,
// each filled once, made on first use.
class Program {
 public:
  // installWindows installs the event loop and the window backend; settle lets the shown main
  // window finish what it posted.
  Program(const std::function<void()>& installWindows, const std::function<void()>& settle) {
    reg::setLocalFolder(dir_.filePath(QStringLiteral("registry")));
    qputenv("VINDLE_DATA_DIR", dir_.filePath(QStringLiteral("data")).toUtf8());
    rt::kit::reset();
    lang::LanguageResources::setLanguage(lang::Language::English);
    installWindows();
    opc::World::install(opc::World::fromJson(QStringLiteral(R"({"local": {"servers": [{"progId": "Bench.Sim.1",
        "space": {"branches": [{"name": "Big", "generate": {"leaves": %1, "leafName": "Tag{00000}",
          "leaf": {"type": "R8", "kind": "constant", "value": 1.5}}}]}}]}})")
                                                 .arg(MaxItems)
                                                 .toUtf8()));
    forms::Form1->Show();
    settle();
    server_ = opc::OPCServer::create();
    server_->Connect(QStringLiteral("Bench.Sim.1"));
    Form1Probe::connect(*forms::Form1, server_);
    GroupList = std::make_shared<RecordList<CGroup>>();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  ~Program() {
    // Before the window layer and the event loop go.
    ui::FormRefBase::resetAll();
    CurrentGroup.reset();
    GroupList.reset();
    groups_.clear();
    server_.reset();
    opc::World::reset();
    MainWindowHooks::ReturnMyOPCServer = nullptr;
    MainWindowHooks::CancelAutoReload = nullptr;
    ui::Backend::install(nullptr);
  }

  // A group of n items (client handles 1 to n), current and shown in the grid.
  std::shared_ptr<CGroup> show(int n) {
    std::shared_ptr<CGroup>& g = groups_[n];
    if (!g) g = makeGroup(n);
    CurrentGroup = g;
    forms::Form1->AddItemToListBox();
    return g;
  }

 private:
  std::shared_ptr<CGroup> makeGroup(int n) {
    std::shared_ptr<opc::OPCGroup> opcGroup = server_->OPCGroups()->Add(QStringLiteral("Bench%1").arg(n));
    opcGroup->setIsActive(false);
    opc::Array<QString> ids(n);
    opc::Array<int32_t> clients(n), handles, errors;
    for (int i = 1; i <= n; ++i) {
      ids(i) = QStringLiteral("Big.Tag%1").arg(i, 5, 10, QLatin1Char('0'));
      clients(i) = i;
    }
    opcGroup->OPCItems()->AddItems(n, ids, clients, handles, errors);
    opc::Array<rt::Variant> values;
    opcGroup->SyncRead(opc::OPCDevice, n, handles, values, errors);  // the items hold their values
    auto g = std::make_shared<CGroup>();
    g->setName(opcGroup->Name());
    g->setSrvHdl(opcGroup->ServerHandle());
    g->setDisp(opcGroup);
    for (int i = 1; i <= n; ++i) {
      std::shared_ptr<opc::OPCItem> item = opcGroup->OPCItems()->GetOPCItem(handles(i));
      g->AddItem(ids(i), true, i, handles(i), 0, item, 0, rt::VT_R8, rt::VT_R8, 0, QStringLiteral("R"), QString(),
                 QString(), g->Name(), 0);
    }
    GroupList->Add(g);
    return g;
  }

  QTemporaryDir dir_;
  std::shared_ptr<opc::OPCServer> server_;
  std::map<int, std::shared_ptr<CGroup>> groups_;
};

// The arrays of two successive updates of n items: every value differs from the one before.
struct Updates {
  explicit Updates(int n, bool distinctStamps)
      : handles(n), qualities(n), stamps{opc::Array<double>(n), opc::Array<double>(n)} {
    for (int k = 0; k < 2; ++k) values[k] = opc::Array<rt::Variant>(n);
    for (int i = 1; i <= n; ++i) {
      handles(i) = i;
      qualities(i) = Good;
      for (int k = 0; k < 2; ++k) {
        values[k](i) = rt::Variant(double(i) * 0.25 + k * 0.5);
        stamps[k](i) = Epoch + (k * 100 + (distinctStamps ? i : 0)) * MillisecondDays;
      }
    }
  }
  opc::Array<int32_t> handles;
  opc::Array<rt::Variant> values[2];
  opc::Array<int32_t> qualities;
  opc::Array<double> stamps[2];
};

// Baseline of a data change of state.range(0) items: the same values formatted as texts and
// stored, nothing else.
inline void dataChangeBaseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Updates updates(n, false);
  std::vector<QString> texts(static_cast<size_t>(n));
  int k = 0;
  for (auto _ : state) {
    const opc::Array<rt::Variant>& values = updates.values[k];
    for (int i = 1; i <= n; ++i) texts[static_cast<size_t>(i - 1)] = values(i).toString();
    benchmark::DoNotOptimize(texts.data());
    k = 1 - k;
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Baseline of filling the grid with state.range(0) items: the values the fill shows, formatted
// as texts and stored.
inline void fillBaseline(benchmark::State& state, Program& program) {
  const int n = static_cast<int>(state.range(0));
  std::shared_ptr<CGroup> g = program.show(n);
  std::vector<QString> texts(static_cast<size_t>(n));
  for (auto _ : state) {
    size_t i = 0;
    for (const std::shared_ptr<CItem>& item : g->m_Items) texts[i++] = item->m_Disp->Value().toString();
    benchmark::DoNotOptimize(texts.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace gridbench
