// Browsing one level of 10,000 leaves in an address space of a million leaves (100 generated
// branches of 10,000 leaves): moving there and listing the names, and the same with the item ID
// of every leaf as the navigator asks for it; beside a bare baseline that only makes the names.
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/EventLoop.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <vector>

namespace {

constexpr int Leaves = 10000;

const char* const World = R"({"local": {"servers": [{"progId": "Bench.Big.1", "space": {"branches": [
    {"name": "Big", "generate": {"branches": 100, "branchName": "Block{000}", "leaves": 10000, "leafName": "Tag{00000}",
                                 "leaf": {"type": "R4", "kind": "ramp"}}}]}}]}})";

class Setup {
 public:
  Setup() {
    previousFolder_ = reg::localFolder();
    reg::setLocalFolder(dir_.path());
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    opc::World::install(opc::World::fromJson(World));
    server = opc::OPCServer::create();
    server->Connect("Bench.Big.1");
    browser = server->CreateBrowser();
  }
  ~Setup() {
    browser.reset();
    server.reset();
    opc::World::reset();
    rt::EventLoop::install(std::move(previousLoop_));
    reg::setLocalFolder(previousFolder_);
  }
  std::shared_ptr<opc::OPCServer> server;
  std::shared_ptr<opc::OPCBrowser> browser;

 private:
  QTemporaryDir dir_;
  QString previousFolder_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
};

void BM_OpcBrowseLevelOf10000(benchmark::State& state) {
  Setup s;
  int block = 1;
  for (auto _ : state) {
    s.browser->MoveTo(opc::Array<QString>{"Big", QStringLiteral("Block%1").arg(block, 3, 10, QLatin1Char('0'))});
    block = block % 100 + 1;
    s.browser->ShowLeafs();
    int64_t chars = 0;
    for (const auto& name : *s.browser) chars += name.size();
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * Leaves);
}
BENCHMARK(BM_OpcBrowseLevelOf10000)->Unit(benchmark::kMillisecond);

void BM_OpcBrowseLevelOf10000_WithItemIds(benchmark::State& state) {
  Setup s;
  int block = 1;
  for (auto _ : state) {
    s.browser->MoveTo(opc::Array<QString>{"Big", QStringLiteral("Block%1").arg(block, 3, 10, QLatin1Char('0'))});
    block = block % 100 + 1;
    s.browser->ShowLeafs();
    const std::vector<QString> names(s.browser->begin(), s.browser->end());
    int64_t chars = 0;
    for (const auto& name : names) chars += s.browser->GetItemID(name).size();
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(state.iterations() * Leaves);
}
BENCHMARK(BM_OpcBrowseLevelOf10000_WithItemIds)->Unit(benchmark::kMillisecond);

// Baseline: the 10,000 names made into a list, nothing else.
void BM_Baseline_MakeTenThousandNames(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<QString> names;
    for (int i = 1; i <= Leaves; ++i) names.push_back(QStringLiteral("Tag%1").arg(i, 5, 10, QLatin1Char('0')));
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * Leaves);
}
BENCHMARK(BM_Baseline_MakeTenThousandNames)->Unit(benchmark::kMillisecond);

}  // namespace
