// The item grid on the user-interface thread, with the Qt Widgets backend offscreen: the same data
// changes and fill as GridBench.cpp, each followed by the view's share of the work, and beside
// bare baselines: the same work on the bare grid of plain Qt and standard containers
// (gridbench::BareGrid), then a bare table view of the same size and columns told of the changed
// rows and repainted; its model makes the texts of the cells it paints, as the grid does.
//
// The view's share is what the event loop would run next: the backend takes the grid's dirty rows
// and marks those on screen (flush), then the pending layouts and the update request are handled,
// which paints the marked region of the main window. Every run counts the paint events of the
// grid's viewport and how many rows they covered, to show that each iteration did paint.
#include "bench/GridQtProgram.h"
#include "platform/ui/qt/QtBackend.h"

#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QObject>
#include <QPaintEvent>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using gridbench::Program;
using gridbench::qtProgram;
using gridbench::Updates;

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
  qtProgram().show(n);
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

// Baseline: the same values stored in the bare grid, rows marked for repaint (no view).
void BM_GridDataChange_Baseline(benchmark::State& state) { gridbench::dataChangeBaseline(state, qtProgram()); }
BENCHMARK(BM_GridDataChange_Baseline)->Apply(gridbench::dataChangeBaselineSizes)->Unit(benchmark::kMillisecond);

// A bare table model over the bare grid: each cell's text is made when the view asks for it.
class BareTable : public QAbstractTableModel {
 public:
  explicit BareTable(const gridbench::BareGrid& grid) : grid_(grid) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : grid_.rows(); }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : gridbench::BareGrid::Columns;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return grid_.text(index.row(), index.column());
  }
  // The rows from..to (0-based) may have changed.
  void changed(int from, int to) { emit dataChanged(index(from, 0), index(to, columnCount() - 1)); }
  // Every row may have changed (a fill).
  void refilled() {
    beginResetModel();
    endResetModel();
  }

 private:
  const gridbench::BareGrid& grid_;
};

// A bare table view of the grid's size, column widths and row height over the bare grid; each
// iteration runs `work` (which changes or fills the bare grid), then tells the view which rows
// changed (the span of the dirty rows, or every row after a fill) and repaints it.
template <typename Work>
void bareTableRun(benchmark::State& state, QTableView* grid, gridbench::BareGrid& bare, bool fill, Work work) {
  BareTable model(bare);
  QTableView view;
  view.setModel(&model);
  view.verticalHeader()->hide();
  view.verticalHeader()->setDefaultSectionSize(grid->rowHeight(1));
  for (int c = 0; c < gridbench::BareGrid::Columns && c < grid->model()->columnCount(); ++c)
    view.setColumnWidth(c, grid->columnWidth(c));
  view.resize(grid->size());
  view.show();
  repaint();
  PaintCounter counter(view.viewport(), grid->rowHeight(1));
  for (auto _ : state) {
    work();
    if (fill) {
      model.refilled();
    } else {
      const std::vector<int> dirty = bare.takeDirty();
      if (!dirty.empty()) {
        const auto [low, high] = std::minmax_element(dirty.begin(), dirty.end());
        model.changed(*low - 1, *high - 1);
      }
    }
    repaint();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bare.rows()));
  report(state, &view, counter, "bare table view");
}

// Baseline with the view's share: the same values stored in the bare grid, then the bare table
// view told of the changed rows and repainted (which makes the texts of the rows on screen).
void BM_GridQtDataChange_Baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTableView* grid = shownGrid(state, n);
  if (!grid) return;
  const gridbench::BareUpdates updates(n);
  gridbench::BareGrid bare;
  bare.fill(gridbench::bareItems(*qtProgram().show(n)));
  int k = 0;
  bareTableRun(state, grid, bare, false, [&] {
    bare.change(updates.handles, updates.values[k], updates.stamps[k]);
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

// Baseline: the bare grid filled with the same 10,000 items.
void BM_GridFill_Baseline(benchmark::State& state) { gridbench::fillBaseline(state, qtProgram()); }
BENCHMARK(BM_GridFill_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline with the view's share: the bare grid filled with the same items, then the bare table
// view reset and repainted.
void BM_GridQtFill_Baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  QTableView* grid = shownGrid(state, n);
  if (!grid) return;
  const std::vector<gridbench::BareGrid::Item> items = gridbench::bareItems(*qtProgram().show(n));
  gridbench::BareGrid bare;
  bare.fill(items);
  bareTableRun(state, grid, bare, true, [&] { bare.fill(items); });
}
BENCHMARK(BM_GridQtFill_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return gridbench::runOffscreen(argc, argv); }
