// The value generator's tick over 1,000 selected items with the headless window backend: collect
// the selected rows, advance the value, one SyncWrite of all items, and the result and value
// cells of every row; beside a bare loop that advances the value, makes the same SyncWrite and
// formats the 1,000 value texts into a vector.
#include "bench/BenchProgram.h"
#include "dialogs/GenerateValue.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Items = 1000;

// The program with its main window connected to a server of 1,000 writable items, all in one
// group shown in the grid and selected, and the generator dialog in its running state.
class Program : public bench::Program {
 public:
  Program()
      : bench::Program(bench::headless(),
                       bench::bigWorld(Items, QStringLiteral(R"({"type": "I4", "kind": "memory", "value": 0})"))) {
    connect(bench::SimServer);
    items_ = addItems(QStringLiteral("Bench"), Items, rt::VT_I4, QStringLiteral("RW"));
    CurrentGroup = items_.group;
    Form1& form = *forms::Form1;
    form.SetMyOPCGroup(items_.opcGroup);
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

  const std::shared_ptr<opc::OPCGroup>& group() const { return items_.opcGroup; }
  const opc::Array<int32_t>& handles() const { return items_.handles; }

 private:
  bench::ItemGroup items_;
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
