// Writing values from the write dialog, with the headless window backend: one synchronous write
// of one hexadecimal text to 10,000 selected items (collect the selected rows, convert the text
// for each row, one SyncWrite, rewrite each row's cells), beside a bare loop that only converts
// the 10,000 texts to their decimal values with Qt's own number parsing (no layer of ours; it has
// no server to write to and no grid).
#include "bench/BenchProgram.h"
#include "dialogs/WriteValue.h"

#include <benchmark/benchmark.h>

#include <QStringView>

#include <cstdint>

#include <vector>

namespace {

constexpr int Items = 10000;
const QString HexText = QStringLiteral("W#16#002A");

// The program with its main window showing a group of Items writable int16 items, all selected,
// and the write dialog open (modeless) in hexadecimal notation.
class Program : public bench::Program {
 public:
  Program()
      : bench::Program(bench::headless(),
                       bench::bigWorld(Items, QStringLiteral(R"({"type": "I2", "kind": "memory", "value": 1})"))) {
    connect(bench::SimServer);
    const bench::ItemGroup items = addItems(QStringLiteral("Bench"), Items, rt::VT_I2, QStringLiteral("RW"));
    CurrentGroup = items.group;
    Form1& form = *forms::Form1;
    form.SetMyOPCGroup(items.opcGroup);
    form.AddItemToListBox();
    form.DadOdeGrid.GridSetSelection(1, 2, Items, 2);

    WriteValue& dialog = *forms::WriteValue;
    dialog.Show(ui::vbModeless);
    dialog.WriteVal.setText(QStringLiteral("42"));
    dialog.Format[1].setValue(true);  // converts the box's text to HexText
    settle();
  }
};

Program& program() {
  static Program p;
  return p;
}

void BM_WriteSelectedItems(benchmark::State& state) {
  program();
  WriteValue& dialog = *forms::WriteValue;
  if (dialog.WriteVal.Text() != HexText) state.SkipWithError("the dialog does not show the hexadecimal text");
  for (auto _ : state) dialog.WriteSub();
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_WriteSelectedItems)->Unit(benchmark::kMillisecond);

// Baseline: the same text converted to its decimal value for every item, and kept: the digits
// after the last '#' read as a hexadecimal number by Qt, and the number made into text.
void BM_WriteSelectedItems_Baseline(benchmark::State& state) {
  std::vector<QString> values(Items);
  for (auto _ : state) {
    for (QString& value : values) {
      bool ok = false;
      const int number = QStringView(HexText).mid(HexText.lastIndexOf(QLatin1Char('#')) + 1).toInt(&ok, 16);
      value = ok ? QString::number(static_cast<int16_t>(number)) : QString();
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * Items);
}
BENCHMARK(BM_WriteSelectedItems_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
