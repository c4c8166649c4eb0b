// Memory per item: the heap that one group of 50,000 items takes in the whole program, from the
// OPC layer's items and the simulated server's state to the program's records and the grid's
// rows, after the grid shows the group and one data change has changed every value.
//
// Measured once per process on a fresh program (the heap in use by malloc before and after), so
// that no earlier run has left room to reuse; the repetitions report the same figure.
#include "bench/GridBenchProgram.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

using gridbench::MaxItems;
using gridbench::Program;
using gridbench::Updates;

size_t heapInUse() {
  malloc_trim(0);
  return mallinfo2().uordblks;
}

// Bytes per item of one group of MaxItems items, shown and updated once.
double measureBytesPerItem() {
  static Program program(bench::headless());
  // The arrays of the update exist before the first figure: they are the server's, not the items'.
  Updates updates(MaxItems, false);
  const size_t before = heapInUse();
  program.show(MaxItems);
  Form1Probe::dataChange(*forms::Form1, updates.handles, updates.values[0], updates.qualities, updates.stamps[0]);
  const size_t after = heapInUse();
  return static_cast<double>(after - before) / MaxItems;
}

void BM_MemoryPerItem(benchmark::State& state) {
  static const double bytes = measureBytesPerItem();
  for (auto _ : state) benchmark::DoNotOptimize(bytes);
  state.counters["bytes_per_item"] = bytes;
}
BENCHMARK(BM_MemoryPerItem)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
