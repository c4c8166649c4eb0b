// The item grid on the user-interface thread, with the Qt Widgets backend offscreen: the same data
// changes and fill as GridBench.cpp, each followed by the view's share of the work, and beside
// bare baselines: the data change's formats the same values, stores the texts and repaints a bare
// table view of the same size and columns showing them.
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

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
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

// The Qt event loop and the Qt Widgets backend; settling handles the posted events.
bench::Windows qtWindows() {
  return {[] {
            rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
            ui::qt::QtBackend::install();
          },
          [] { QCoreApplication::processEvents(); }};
}

Program& program() {
  std::unique_ptr<Program>& p = programSlot();
  if (!p) p = std::make_unique<Program>(qtWindows());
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
BENCHMARK(BM_GridQtDataChange)->Apply(gridbench::dataChangeSizes)->Unit(benchmark::kMillisecond);

// Baseline: the same values formatted as texts and stored, nothing else.
void BM_GridDataChange_Baseline(benchmark::State& state) { gridbench::dataChangeBaseline(state); }
BENCHMARK(BM_GridDataChange_Baseline)->Apply(gridbench::dataChangeBaselineSizes)->Unit(benchmark::kMillisecond);

// The bare table of the repainted baseline: the value column shows the baseline's texts, every
// other column the text the grid's first item row shows in it.
class BareTable : public QAbstractTableModel {
 public:
  BareTable(const std::vector<QString>& values, std::vector<QString> fixed, int valueColumn)
      : values_(values), fixed_(std::move(fixed)), valueColumn_(valueColumn) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(values_.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(fixed_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (index.column() == valueColumn_) return values_[static_cast<size_t>(index.row())];
    return fixed_[static_cast<size_t>(index.column())];
  }
  // Every cell may have changed.
  void changed() { emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1)); }

 private:
  const std::vector<QString>& values_;
  std::vector<QString> fixed_;
  int valueColumn_;
};

// A bare table view of the grid's size, column widths and row height over BareTable; each
// iteration runs `store` (which writes the value texts) and then tells the view that every row
// changed and repaints it.
template <typename Store>
void bareTableRun(benchmark::State& state, QTableView* grid, std::vector<QString>& texts, Store store) {
  // The grid's first row holds its column headings; its second row is the first item's.
  QAbstractItemModel* shown = grid->model();
  std::vector<QString> fixed;
  for (int c = 0; c < shown->columnCount(); ++c) fixed.push_back(shown->index(1, c).data().toString());
  BareTable model(texts, fixed, 1);
  QTableView view;
  view.setModel(&model);
  view.verticalHeader()->hide();
  view.verticalHeader()->setDefaultSectionSize(grid->rowHeight(1));
  for (int c = 0; c < shown->columnCount(); ++c) view.setColumnWidth(c, grid->columnWidth(c));
  view.resize(grid->size());
  view.show();
  repaint();
  PaintCounter counter(view.viewport(), grid->rowHeight(1));
  for (auto _ : state) {
    store();
    model.changed();
    repaint();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
  report(state, &view, counter, "bare table view");
}

// Baseline with the view's share: the same values formatted as texts and stored, then the bare
// table view repainted.
void BM_GridQtDataChange_Baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTableView* grid = shownGrid(state, n);
  if (!grid) return;
  gridbench::Updates updates(n, false);
  std::vector<QString> texts(static_cast<size_t>(n));
  int k = 0;
  bareTableRun(state, grid, texts, [&] {
    const opc::Array<rt::Variant>& values = updates.values[k];
    for (int i = 1; i <= n; ++i) texts[static_cast<size_t>(i - 1)] = values(i).toString();
    k = 1 - k;
  });
}
BENCHMARK(BM_GridQtDataChange_Baseline)->Apply(gridbench::dataChangeBaselineSizes)->Unit(benchmark::kMillisecond);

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

// Baseline with the view's share: the same texts stored, then the bare table view repainted.
void BM_GridQtFill_Baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTableView* grid = shownGrid(state, n);
  if (!grid) return;
  std::shared_ptr<CGroup> g = program().show(n);
  std::vector<QString> texts(static_cast<size_t>(n));
  bareTableRun(state, grid, texts, [&] {
    size_t i = 0;
    for (const std::shared_ptr<CItem>& item : g->m_Items) texts[i++] = item->m_Disp->Value().toString();
  });
}
BENCHMARK(BM_GridQtFill_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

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
