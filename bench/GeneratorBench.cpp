// The value generator's tick over 1,000 selected items with the headless window backend: collect
// the selected rows, advance the value, one SyncWrite of all items, and the result and value
// cells of every row; beside a bare loop that advances the value, makes the same SyncWrite and
// formats the 1,000 value texts into a vector.
#include "core/CGroup.h"
#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "dialogs/GenerateValue.h"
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

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

// The benchmark's access to the main window's connected objects and the generator's tick.
class Form1Probe {
 public:
  static void connect(Form1& f, const std::shared_ptr<opc::OPCServer>& server) {
    f.MyOpcServer = server;
    f.MyOPCGroups = server->OPCGroups();
  }
  static void tick(Form1& f) { f.Timer1_Timer(); }
};

namespace {

constexpr int Items = 1000;

// The program with its main window connected to a server of 1,000 writable items, all in one
// group shown in the grid and selected, and the generator dialog in its running state.
class Program {
 public:
  Program() {
    reg::setLocalFolder(dir_.filePath(QStringLiteral("registry")));
    qputenv("VINDLE_DATA_DIR", dir_.filePath(QStringLiteral("data")).toUtf8());
    rt::kit::reset();
    lang::LanguageResources::setLanguage(lang::Language::English);
    rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    ui::Headless::install();
    opc::World::install(opc::World::fromJson(QStringLiteral(R"({"local": {"servers": [{"progId": "Bench.Sim.1",
        "space": {"branches": [{"name": "Big", "generate": {"leaves": %1, "leafName": "Tag{00000}",
          "leaf": {"type": "I4", "kind": "memory", "value": 0}}}]}}]}})")
                                                 .arg(Items)
                                                 .toUtf8()));
    forms::Form1->Show();
    static_cast<rt::VirtualEventLoop&>(rt::EventLoop::instance()).drain();
    server_ = opc::OPCServer::create();
    server_->Connect(QStringLiteral("Bench.Sim.1"));
    Form1Probe::connect(*forms::Form1, server_);
    GroupList = std::make_shared<RecordList<CGroup>>();

    group_ = server_->OPCGroups()->Add(QStringLiteral("Bench"));
    group_->setIsActive(false);
    opc::Array<QString> ids(Items);
    opc::Array<int32_t> clients(Items), errors;
    for (int i = 1; i <= Items; ++i) {
      ids(i) = QStringLiteral("Big.Tag%1").arg(i, 5, 10, QLatin1Char('0'));
      clients(i) = i;
    }
    group_->OPCItems()->AddItems(Items, ids, clients, handles_, errors);
    auto g = std::make_shared<CGroup>();
    g->setName(group_->Name());
    g->setSrvHdl(group_->ServerHandle());
    g->setDisp(group_);
    for (int i = 1; i <= Items; ++i) {
      std::shared_ptr<opc::OPCItem> item = group_->OPCItems()->GetOPCItem(handles_(i));
      g->AddItem(ids(i), true, i, handles_(i), 0, item, 0, rt::VT_I4, rt::VT_I4, 0, QStringLiteral("RW"), QString(),
                 QString(), g->Name(), 0);
    }
    GroupList->Add(g);
    CurrentGroup = g;
    Form1& form = *forms::Form1;
    form.SetMyOPCGroup(group_);
    form.AddItemToListBox();
    form.DadOdeGrid.GridSetSelection(1, -1, Items, -1);

    // The dialog as Start leaves it: counting up by 1 between 0 and the largest number.
    GenerateValue& dialog = *forms::GenerateValue;
    dialog.startBtn.setEnabled(false);
    dialog.stopBtn.setEnabled(true);
    form.fromValue = 0;
    form.toValue = 2147483647;
    form.currValue = 0;
    form.diffValue = 1;
    form.increase = true;
    form.upDown = false;
    form.Random = false;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  ~Program() {
    ui::FormRefBase::resetAll();
    CurrentGroup.reset();
    GroupList.reset();
    group_.reset();
    server_.reset();
    opc::World::reset();
    MainWindowHooks::ReturnMyOPCServer = nullptr;
    MainWindowHooks::CancelAutoReload = nullptr;
    ui::Backend::install(nullptr);
  }

  const std::shared_ptr<opc::OPCGroup>& group() const { return group_; }
  const opc::Array<int32_t>& handles() const { return handles_; }

 private:
  QTemporaryDir dir_;
  std::shared_ptr<opc::OPCServer> server_;
  std::shared_ptr<opc::OPCGroup> group_;
  opc::Array<int32_t> handles_;
};

Program& program() {
  static Program p;
  return p;
}

void BM_GeneratorTick(benchmark::State& state) {
  program();
  Form1& form = *forms::Form1;
  for (auto _ : state) Form1Probe::tick(form);
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_GeneratorTick)->Unit(benchmark::kMillisecond);

// Baseline: advance the value, the same SyncWrite, and the value texts into a vector.
void BM_GeneratorTick_Baseline(benchmark::State& state) {
  Program& p = program();
  opc::Array<rt::Variant> values(Items);
  opc::Array<int32_t> errors;
  std::vector<QString> texts(Items);
  int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (int i = 1; i <= Items; ++i) values(i) = rt::Variant(value);
    p.group()->SyncWrite(Items, p.handles(), values, errors);
    for (int i = 1; i <= Items; ++i) texts[static_cast<size_t>(i - 1)] = values(i).toString();
    benchmark::DoNotOptimize(texts.data());
  }
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_GeneratorTick_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
