// The item grid on the user-interface thread, with the headless window backend: one data change
// of N items whose values all change (N = 1,000, 10,000, 50,000), and filling the grid with
// 10,000 items; each beside a bare baseline that does the same with plain Qt and standard
// containers (gridbench::BareGrid): the data change finds each row, stores its value and time stamp
// and marks it for repaint; the fill stores each row's texts and raw values. The headless backend
// paints nothing, so neither side makes the texts of the value and time-stamp cells.
//
// The data change is the main window's handler as the OPC component calls it: find each item by
// client handle, write its row's cells (value, time stamp, client handle, group name every time;
// the attribute cells when their text changed). The events carry one time stamp per event, as a
// server's update does; the "distinct stamps" runs give every item its own.
//
// GridQtBench.cpp runs the same with the Qt backend offscreen, repaint included.
#include "bench/GridBenchProgram.h"

#include <benchmark/benchmark.h>

namespace {

using gridbench::Program;
using gridbench::Updates;

Program& program() {
  static Program p(bench::headless());
  return p;
}

void BM_GridDataChange(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  program().show(n);
  Updates updates(n, state.range(1) != 0);
  Form1& form = *forms::Form1;
  int k = 0;
  for (auto _ : state) {
    Form1Probe::dataChange(form, updates.handles, updates.values[k], updates.qualities, updates.stamps[k]);
    k = 1 - k;
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(state.range(1) ? "distinct stamps" : "one stamp per update");
}
BENCHMARK(BM_GridDataChange)->Apply(gridbench::dataChangeSizes)->Unit(benchmark::kMillisecond);

// Baseline: the same values stored in the bare grid, rows marked for repaint.
void BM_GridDataChange_Baseline(benchmark::State& state) { gridbench::dataChangeBaseline(state, program()); }
BENCHMARK(BM_GridDataChange_Baseline)->Apply(gridbench::dataChangeBaselineSizes)->Unit(benchmark::kMillisecond);

// Filling the grid with 10,000 items (the refill that selecting the group's node runs).
void BM_GridFill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  program().show(n);
  Form1& form = *forms::Form1;
  for (auto _ : state) form.AddItemToListBox();
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GridFill)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the bare grid filled with the same 10,000 items.
void BM_GridFill_Baseline(benchmark::State& state) { gridbench::fillBaseline(state, program()); }
BENCHMARK(BM_GridFill_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
