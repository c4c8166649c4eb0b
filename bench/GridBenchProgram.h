// What the item-grid benchmarks share: the program (a bench::Program) with its main window
// connected to a server of MaxItems items, the arrays of successive data changes, the sizes they
// are measured at, and the bare baselines that only format the same values as texts and store them
// in a vector. Each benchmark program picks its window backend and event loop.
#pragma once

#include "bench/BenchProgram.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace gridbench {

constexpr int MaxItems = 50000;
constexpr int32_t Good = 192;
constexpr double Epoch = 45292.5;  // 2024-01-01 12:00
constexpr double MillisecondDays = 1.0 / 86400000.0;

// The program with its main window, connected to a server of MaxItems items; one group per size,
// each filled once, made on first use.
class Program : public bench::Program {
 public:
  explicit Program(bench::Windows windows)
      : bench::Program(
            std::move(windows),
            bench::bigWorld(MaxItems, QStringLiteral(R"({"type": "R8", "kind": "constant", "value": 1.5})"))) {
    connect(bench::SimServer);
  }

  // A group of n items (client handles 1 to n), current and shown in the grid.
  std::shared_ptr<CGroup> show(int n) {
    std::shared_ptr<CGroup>& g = groups_[n];
    if (!g)
      g = addItems(QStringLiteral("Bench%1").arg(n), n, rt::VT_R8, QStringLiteral("R"), bench::Read::Device).group;
    CurrentGroup = g;
    forms::Form1->AddItemToListBox();
    return g;
  }

 private:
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

// The data changes both grid programs measure: {items, whether every item has its own time stamp}.
inline void dataChangeSizes(benchmark::internal::Benchmark* b) {
  b->Args({1000, 0})->Args({10000, 0})->Args({50000, 0})->Args({10000, 1});
}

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
// The same baseline's sizes.
inline void dataChangeBaselineSizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(50000); }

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
