// A group of 10,000 items updated every 100 ms: what one update costs the simulation and the
// component (values made, changes found, the DataChange arrays filled and delivered), beside a
// bare baseline that does the same on plain arrays.
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/EventLoop.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int Items = 10000;
constexpr int UpdateRateMs = 100;

// stepMs: how often each item changes (100: every update; 1000: one update in ten).
QByteArray world(int stepMs) {
  return QStringLiteral(R"({"local": {"servers": [{"progId": "Bench.Sim.1", "minUpdateRate": 10, "space": {
      "branches": [{"name": "Big", "generate": {"leaves": %1, "leafName": "Tag{00000}",
        "leaf": {"type": "R8", "kind": "sine", "low": 0, "high": 100, "periodMs": 60000, "stepMs": %2}}}]}}]}})")
      .arg(Items)
      .arg(stepMs)
      .toUtf8();
}

void updateGroup(benchmark::State& state, int stepMs) {
  QTemporaryDir dir;
  const QString previousFolder = reg::localFolder();
  reg::setLocalFolder(dir.path());
  auto previousLoop = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
  auto* loop = static_cast<rt::VirtualEventLoop*>(&rt::EventLoop::instance());
  {
    opc::World::install(opc::World::fromJson(world(stepMs)));
    auto server = opc::OPCServer::create();
    server->Connect("Bench.Sim.1");
    auto groups = server->OPCGroups();
    groups->setDefaultGroupUpdateRate(UpdateRateMs);
    auto group = groups->Add("Bench");
    opc::Array<QString> ids(Items);
    opc::Array<int32_t> clients(Items), handles, errors;
    for (int i = 1; i <= Items; ++i) {
      ids(i) = QStringLiteral("Big.Tag%1").arg(i, 5, 10, QLatin1Char('0'));
      clients(i) = i;
    }
    group->OPCItems()->AddItems(Items, ids, clients, handles, errors);
    group->setIsSubscribed(true);
    int64_t delivered = 0;
    double sum = 0;
    group->DataChange = [&](int32_t, int32_t n, const opc::Array<int32_t>&, const opc::Array<rt::Variant>& v,
                            const opc::Array<int32_t>&, const opc::Array<double>&) {
      delivered += n;
      sum += v(1).rawDouble();
    };
    loop->advance(UpdateRateMs);  // the first update sends everything
    delivered = 0;
    for (auto _ : state) loop->advance(UpdateRateMs);
    benchmark::DoNotOptimize(sum);
    state.counters["changed/update"] = double(delivered) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * Items);
    server->Disconnect();
  }
  opc::World::reset();
  rt::EventLoop::install(std::move(previousLoop));
  reg::setLocalFolder(previousFolder);
}

// Every item changes on every update.
void BM_OpcGroupUpdate_AllChange(benchmark::State& state) { updateGroup(state, 100); }
BENCHMARK(BM_OpcGroupUpdate_AllChange)->Unit(benchmark::kMillisecond);

// One update in ten finds the items changed; the others find nothing to send.
void BM_OpcGroupUpdate_TenthChange(benchmark::State& state) { updateGroup(state, 1000); }
BENCHMARK(BM_OpcGroupUpdate_TenthChange)->Unit(benchmark::kMillisecond);

// Baseline: the same work on plain arrays, with no layer of ours. For each item: the step it is
// at, skipped when already sent; else its sine value at that step (the simulation's formula),
// compared with the value last sent and remembered; the changed items' handles, values,
// qualities and time stamps collected into fresh arrays and passed to a callback.
void baselineUpdate(benchmark::State& state, int stepMs) {
  constexpr double PeriodMs = 60000;
  constexpr int32_t Good = 192;
  struct Sent {
    int64_t step = -1;
    double value = 0;
    int32_t quality = 0;
    bool sent = false;
  };
  std::vector<Sent> sent(Items);
  int64_t delivered = 0;
  double sum = 0;
  const std::function<void(const std::vector<int32_t>&, const std::vector<double>&, const std::vector<int32_t>&,
                           const std::vector<double>&)>
      deliver = [&](const std::vector<int32_t>& h, const std::vector<double>& v, const std::vector<int32_t>&,
                    const std::vector<double>&) {
        delivered += static_cast<int64_t>(h.size());
        sum += v.front();
      };
  int64_t now = 0;
  auto update = [&] {
    now += UpdateRateMs;
    std::vector<int32_t> handles;
    std::vector<double> values;
    std::vector<int32_t> qualities;
    std::vector<double> stamps;
    const int64_t step = now / stepMs;
    const double stamp = 45292.5 + double(step * stepMs) / 86400000.0;
    for (int i = 0; i < Items; ++i) {
      Sent& s = sent[static_cast<size_t>(i)];
      if (s.sent && s.step == step) continue;
      s.step = step;
      const double t = double(step * stepMs) + double(i) * PeriodMs / 16.0;
      const double v = 50 + 50 * std::sin(2 * M_PI * t / PeriodMs);
      if (s.sent && s.quality == Good && s.value == v) continue;
      s.value = v;
      s.quality = Good;
      s.sent = true;
      handles.push_back(i + 1);
      values.push_back(v);
      qualities.push_back(Good);
      stamps.push_back(stamp);
    }
    if (!handles.empty()) deliver(handles, values, qualities, stamps);
  };
  update();  // the first update sends everything
  delivered = 0;
  for (auto _ : state) update();
  benchmark::DoNotOptimize(sum);
  state.counters["changed/update"] = double(delivered) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * Items);
}

void BM_Baseline_GroupUpdate_AllChange(benchmark::State& state) { baselineUpdate(state, 100); }
BENCHMARK(BM_Baseline_GroupUpdate_AllChange)->Unit(benchmark::kMillisecond);

void BM_Baseline_GroupUpdate_TenthChange(benchmark::State& state) { baselineUpdate(state, 1000); }
BENCHMARK(BM_Baseline_GroupUpdate_TenthChange)->Unit(benchmark::kMillisecond);

}  // namespace
