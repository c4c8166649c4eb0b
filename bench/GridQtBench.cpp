// The item grid on the user-interface thread, with the Qt Widgets backend offscreen: the same data
// changes and fill as GridBench.cpp, each followed by the view's share of the work, and beside the
// same bare baselines.
//
// The view's share is what the event loop would run next: the backend takes the grid's dirty rows
// and marks those on screen (flush), then the pending layouts and the update request are handled,
// which paints the marked region of the main window. Every run counts the paint events of the
// grid's viewport and how many rows they covered, to show that each iteration did paint.
#include "bench/GridBenchProgram.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"
#include "platform/ui/qt/QtBackend.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QTableView>

#include <memory>
#include <string>

namespace {

using gridbench::Program;
using gridbench::Updates;

// Made on first use, after the QApplication; main ends it before the QApplication goes.
std::unique_ptr<Program>& programSlot() {
  static std::unique_ptr<Program> p;
  return p;
}

Program& program() {
  std::unique_ptr<Program>& p = programSlot();
  if (!p)
    p = std::make_unique<Program>(
        [] {
          rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
          ui::qt::QtBackend::install();
        },
        [] { QCoreApplication::processEvents(); });
  return *p;
}

// The view's share of an update (see above).
void repaint() {
  ui::qt::QtBackend::current()->flush();
  QCoreApplication::processEvents();
}

// Counts the paint events of a widget and the rows of the given height they cover.
class PaintCounter : public QObject {
 public:
  PaintCounter(QWidget* widget, int rowHeight) : widget_(widget), rowHeight_(rowHeight) {
    widget_->installEventFilter(this);
  }
  ~PaintCounter() override { widget_->removeEventFilter(this); }
  PaintCounter(const PaintCounter&) = delete;
  PaintCounter& operator=(const PaintCounter&) = delete;

  void reset() { paints_ = rows_ = 0; }
  int64_t paints() const { return paints_; }
  int64_t rows() const { return rows_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget_ && event->type() == QEvent::Paint) {
      ++paints_;
      rows_ += (static_cast<QPaintEvent*>(event)->rect().height() + rowHeight_ - 1) / rowHeight_;
    }
    return false;
  }

 private:
  QWidget* widget_;
  int rowHeight_;
  int64_t paints_ = 0, rows_ = 0;
};

// The grid's table, shown with a group of n items and painted once; nullptr (and the run marked
// as failed) when the grid has no visible table.
QTableView* shownGrid(benchmark::State& state, int n) {
  program().show(n);
  repaint();
  auto* table = qobject_cast<QTableView*>(ui::qt::QtBackend::current()->widget(forms::Form1->DadOdeGrid));
  if (!table || !table->isVisible() || table->rowAt(0) < 0) {
    state.SkipWithError("the grid's table is not shown");
    return nullptr;
  }
  return table;
}

// The rows on screen, the paints per iteration and the rows they covered per iteration.
void report(benchmark::State& state, QTableView* table, const PaintCounter& counter, const std::string& label) {
  const int top = table->rowAt(0);
  int bottom = table->rowAt(table->viewport()->height() - 1);
  if (bottom < 0) bottom = table->model()->rowCount() - 1;
  state.counters["rows_on_screen"] = bottom - top + 1;
  state.counters["paints"] =
      benchmark::Counter(static_cast<double>(counter.paints()), benchmark::Counter::kAvgIterations);
  state.counters["rows_painted"] =
      benchmark::Counter(static_cast<double>(counter.rows()), benchmark::Counter::kAvgIterations);
  state.SetLabel(label);
}

void BM_GridQtDataChange(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTableView* table = shownGrid(state, n);
  if (!table) return;
  Updates updates(n, state.range(1) != 0);
  Form1& form = *forms::Form1;
  PaintCounter counter(table->viewport(), table->rowHeight(table->rowAt(0)));
  int k = 0;
  for (auto _ : state) {
    Form1Probe::dataChange(form, updates.handles, updates.values[k], updates.qualities, updates.stamps[k]);
    repaint();
    k = 1 - k;
  }
  state.SetItemsProcessed(state.iterations() * n);
  report(state, table, counter, state.range(1) ? "distinct stamps" : "one stamp per update");
}
BENCHMARK(BM_GridQtDataChange)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({50000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

// Baseline: the same values formatted as texts and stored, nothing else.
void BM_GridDataChange_Baseline(benchmark::State& state) { gridbench::dataChangeBaseline(state); }
BENCHMARK(BM_GridDataChange_Baseline)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Filling the grid with 10,000 items (the refill that selecting the group's node runs), painted.
void BM_GridQtFill(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTableView* table = shownGrid(state, n);
  if (!table) return;
  Form1& form = *forms::Form1;
  PaintCounter counter(table->viewport(), table->rowHeight(table->rowAt(0)));
  for (auto _ : state) {
    form.AddItemToListBox();
    repaint();
  }
  state.SetItemsProcessed(state.iterations() * n);
  report(state, table, counter, "");
}
BENCHMARK(BM_GridQtFill)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the 10,000 values the fill shows, formatted as texts and stored.
void BM_GridFill_Baseline(benchmark::State& state) { gridbench::fillBaseline(state, program()); }
BENCHMARK(BM_GridFill_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      result = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    // The windows and the event loop go before the application does.
    programSlot().reset();
    rt::EventLoop::install(nullptr);
  }
  return result;
}
