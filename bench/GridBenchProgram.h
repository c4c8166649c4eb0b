// What the item-grid benchmarks share: the program (a bench::Program) with its main window
// connected to a server of MaxItems items, the arrays of successive data changes, the sizes they
// are measured at, and the bare baselines: a grid of plain Qt and standard containers that stores
// the same items and values and makes the texts of the cells a view shows (BareGrid). Each
// benchmark program picks its window backend and event loop.
#pragma once

#include "bench/BenchProgram.h"
#include "core/Global.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QVariant>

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

// The bare grid of the baselines: what the main window's grid keeps, in plain Qt and standard
// containers, with no layer of ours. A fill stores each row's fixed texts (item ID, data type,
// access rights, quality, group name) and its raw value, time stamp and handles; a data change
// finds the row by client handle (a QHash), stores the value (a QVariant) and the time stamp, and
// marks the row for repaint once (a flag and a list of dirty rows, which a view takes when it
// repaints). The value, time-stamp and handle texts are made only when a view asks for a cell, as
// the grid makes them only for the rows it paints.
class BareGrid {
 public:
  // One item as the fill gets it.
  struct Item {
    QString id, type, rights, quality, group;
    int32_t clientHandle = 0, serverHandle = 0;
    QVariant value;
    double stamp = 0;
  };
  static constexpr int Columns = 12;

  void fill(const std::vector<Item>& items) {
    rows_.clear();
    rowOf_.clear();
    dirty_.clear();
    rows_.reserve(items.size());
    rowOf_.reserve(static_cast<qsizetype>(items.size()));
    for (const Item& item : items) {
      Row& row = rows_.emplace_back();
      row.cells.resize(Columns);
      row.cells[0] = item.id;
      row.cells[3] = item.type;
      row.cells[4] = item.rights;
      row.cells[5] = item.quality;
      row.cells[8] = item.group;
      row.clientHandle = item.clientHandle;
      row.serverHandle = item.serverHandle;
      row.value = item.value;
      row.stamp = item.stamp;
      rowOf_.insert(item.clientHandle, static_cast<int>(rows_.size()));
    }
  }
  // One data change: client handles, values and time stamps, index i of each for item i.
  void change(const std::vector<int32_t>& handles, const std::vector<QVariant>& values,
              const std::vector<double>& stamps) {
    for (size_t i = 0; i < handles.size(); ++i) {
      const auto found = rowOf_.constFind(handles[i]);
      if (found == rowOf_.cend()) continue;
      Row& row = rows_[static_cast<size_t>(found.value() - 1)];
      row.value = values[i];
      row.stamp = stamps[i];
      if (!row.dirty) {
        row.dirty = true;
        dirty_.push_back(found.value());
      }
    }
  }
  // The rows marked since the last call (a view's repaint takes them).
  std::vector<int> takeDirty() {
    for (int r : dirty_) rows_[static_cast<size_t>(r - 1)].dirty = false;
    return std::exchange(dirty_, {});
  }
  int rows() const { return static_cast<int>(rows_.size()); }
  // The text of row r, column c (both 0-based), made when asked for the made ones.
  QString text(int r, int c) const {
    const Row& row = rows_[static_cast<size_t>(r)];
    switch (c) {
      case 1:
        return row.value.toString();
      case 6:
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>((row.stamp - 25569.0) * 86400000.0), QTimeZone::utc())
            .toString(QStringLiteral("MM/dd/yyyy hh:mm:ss.zzz"));
      case 9:
        return QString::number(row.clientHandle);
      case 10:
        return QString::number(row.serverHandle);
      default:
        return row.cells[static_cast<size_t>(c)];
    }
  }

 private:
  struct Row {
    std::vector<QString> cells;
    int32_t clientHandle = 0, serverHandle = 0;
    QVariant value;
    double stamp = 0;
    bool dirty = false;
  };
  QHash<int32_t, int> rowOf_;
  std::vector<Row> rows_;
  std::vector<int> dirty_;
};

// The items of the group of n that Program::show makes, copied into the bare grid's plain form
// (before any measuring).
inline std::vector<BareGrid::Item> bareItems(const CGroup& group) {
  std::vector<BareGrid::Item> items;
  for (const std::shared_ptr<CItem>& item : group.m_Items) {
    BareGrid::Item& bare = items.emplace_back();
    bare.id = item->m_Name;
    bare.type = Global::VarTypeToString(item->m_CanonType);
    bare.rights = item->m_AccessRights;
    bare.quality = item->m_Quality;
    bare.group = item->m_GroupName;
    bare.clientHandle = item->m_ClientHdl;
    bare.serverHandle = item->m_SrvHdl;
    bare.value = QVariant(item->m_Disp->Value().toDouble());
    bare.stamp = item->m_dblTimeStamp;
  }
  return items;
}

// The plain form of the arrays of Updates, for the bare baselines.
struct BareUpdates {
  explicit BareUpdates(int n) : handles(static_cast<size_t>(n)) {
    const Updates updates(n, false);
    for (int k = 0; k < 2; ++k) {
      values[k].resize(static_cast<size_t>(n));
      stamps[k].resize(static_cast<size_t>(n));
    }
    for (int i = 1; i <= n; ++i) {
      handles[static_cast<size_t>(i - 1)] = updates.handles(i);
      for (int k = 0; k < 2; ++k) {
        values[k][static_cast<size_t>(i - 1)] = QVariant(updates.values[k](i).toDouble());
        stamps[k][static_cast<size_t>(i - 1)] = updates.stamps[k](i);
      }
    }
  }
  std::vector<int32_t> handles;
  std::vector<QVariant> values[2];
  std::vector<double> stamps[2];
};

// Baseline of a data change of state.range(0) items with the headless backend, which paints
// nothing: the bare store of the same values, nothing formatted.
inline void dataChangeBaseline(benchmark::State& state, Program& program) {
  const int n = static_cast<int>(state.range(0));
  const BareUpdates updates(n);
  BareGrid grid;
  grid.fill(bareItems(*program.show(n)));
  int k = 0;
  for (auto _ : state) {
    grid.change(updates.handles, updates.values[k], updates.stamps[k]);
    k = 1 - k;
  }
  benchmark::DoNotOptimize(grid.rows());
  state.SetItemsProcessed(state.iterations() * n);
}
// The same baseline's sizes.
inline void dataChangeBaselineSizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(10000)->Arg(50000); }

// Baseline of filling the grid with state.range(0) items: the bare grid filled with the same
// items (their texts and raw values stored, nothing formatted).
inline void fillBaseline(benchmark::State& state, Program& program) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<BareGrid::Item> items = bareItems(*program.show(n));
  BareGrid grid;
  for (auto _ : state) grid.fill(items);
  benchmark::DoNotOptimize(grid.rows());
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace gridbench
