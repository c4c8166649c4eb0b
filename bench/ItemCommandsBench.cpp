// The main window's commands on many selected rows, with the headless window backend, in a group
// of N items (10,000 and 70,000) shown in the grid, each as the menu runs it:
//
// - Item > Deactivate with every row selected, beside a bare loop that does the same per row on
//   plain records (the row's server handle read from its text and found in a QHash, the record
//   switched, its quality text marked and stored back as the row's text);
// - Item > Remove on the first 10,000 rows (the grid then shows the rest again), beside a bare
//   loop that finds the same 10,000 records by handle in a QHash, takes them out of a vector in
//   one pass and stores the remaining rows' item IDs and handles again;
// - File > Load item list, replacing the group's N items by the N items of a list, beside our own
//   OPC layer alone doing the same calls with no window (one Remove per item, one AddItems).
//
// Each timed run starts from the same state, made again with the timing paused.
#include "bench/BenchProgram.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/ui/Headless.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace {

constexpr int MaxItems = 70000;
constexpr int RemovedRows = 10000;
const QString Marker = QStringLiteral("inactive ");

// The program connected to a server of 70,000 items; group() makes a group of the first n of
// them, selected in the main tree and shown in the grid as the group's node shows it.
class Program : public bench::Program {
 public:
  Program()
      : bench::Program(bench::headless(),
                       bench::bigWorld(MaxItems, QStringLiteral(R"({"type": "I4", "kind": "memory", "value": 0})"))) {
    connect(bench::SimServer);
  }

  // A new group of n items in place of the one before.
  void group(int n) {
    drop();
    const QString name = QStringLiteral("Bench%1").arg(++made_);
    items = addItems(name, n, rt::VT_I4, QStringLiteral("RW"));
    Form1& form = *forms::Form1;
    ui::TreeView& tree = form.DadOdeTreeView;
    tree.setSelectedItem(tree.Nodes().Add({}, ui::tvwLast, name, name));
    CurrentGroup = items.group;
    CurrentGroupName = name;
    form.SetMyOPCGroup(items.opcGroup);
    form.AddItemToListBox();
    settle();
  }

  // The group goes, at the server too.
  void drop() {
    if (!items.group) return;
    server()->OPCGroups()->Remove(rt::Variant(items.opcGroup->ServerHandle()));
    GroupList->Clear();
    forms::Form1->DadOdeTreeView.Nodes().Clear();
    CurrentGroup.reset();
    items = {};
  }

  bench::ItemGroup items;

 private:
  int made_ = 0;
};

Program& program() {
  static Program p;
  return p;
}

Form1& form() { return *forms::Form1; }

void BM_DeactivateAllRows(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Program& p = program();
  p.group(n);
  const QString quality = p.items.group->m_Items.Item(1)->m_Quality;
  for (auto _ : state) {
    state.PauseTiming();
    for (const std::shared_ptr<CItem>& item : p.items.group->m_Items) {
      item->m_MemoryStatus = true;
      item->m_Quality = quality;
      item->m_Disp->setIsActive(true);
    }
    form().AddItemToListBox();
    form().DadOdeGrid.GridSetSelection(1, -1, n, -1);
    state.ResumeTiming();
    form().mnuItemCase(6);
  }
  if (p.items.group->m_Items.Item(n)->m_MemoryStatus) state.SkipWithError("the last row was not deactivated");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeactivateAllRows)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the same per-row work on plain records.
void BM_DeactivateAllRows_Baseline(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  struct Record {
    int32_t handle;
    bool active;
    QString quality;
  };
  std::vector<Record> records(static_cast<size_t>(n));
  QStringList handleTexts, qualityTexts;
  for (int i = 0; i < n; ++i) {
    records[size_t(i)] = {i + 1000, true, QStringLiteral("Good")};
    handleTexts << QString::number(i + 1000);
    qualityTexts << QStringLiteral("Good");
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) {
      records[size_t(i)].active = true;
      records[size_t(i)].quality = QStringLiteral("Good");
      qualityTexts[i] = records[size_t(i)].quality;
    }
    state.ResumeTiming();
    QHash<int32_t, Record*> byHandle;
    byHandle.reserve(n);
    for (Record& r : records) byHandle.insert(r.handle, &r);
    for (int row = 0; row < n; ++row) {
      Record* r = byHandle.value(handleTexts[row].toInt());
      r->active = false;
      if (!qualityTexts[row].contains(Marker, Qt::CaseInsensitive)) {
        r->quality = Marker + r->quality;
        qualityTexts[row] = r->quality;
      }
    }
    benchmark::DoNotOptimize(records.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DeactivateAllRows_Baseline)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond);

void BM_RemoveRows(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Program& p = program();
  for (auto _ : state) {
    state.PauseTiming();
    p.group(n);
    form().DadOdeGrid.GridSetSelection(1, -1, RemovedRows, -1);
    state.ResumeTiming();
    form().mnuItemCase(2);
    state.PauseTiming();
    p.settle();
    if (p.items.group->m_Items.Count() != n - RemovedRows) state.SkipWithError("the rows were not removed");
    p.drop();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * RemovedRows);
}
BENCHMARK(BM_RemoveRows)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Baseline: the records of the first 10,000 rows found by handle and taken out in one pass, the
// remaining rows' texts stored again.
void BM_RemoveRows_Baseline(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  struct Record {
    QString name;
    int32_t handle;
    bool gone;
  };
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<Record>> records;
    QStringList handleTexts;
    for (int i = 0; i < n; ++i) {
      records.push_back(std::make_shared<Record>(Record{QStringLiteral("Big.Tag%1").arg(i + 1), i + 1000, false}));
      handleTexts << QString::number(i + 1000);
    }
    std::vector<QString> names, handles;
    state.ResumeTiming();
    QHash<int32_t, Record*> byHandle;
    byHandle.reserve(n);
    for (const auto& r : records) byHandle.insert(r->handle, r.get());
    for (int row = 0; row < RemovedRows && row < n; ++row) byHandle.value(handleTexts[row].toInt())->gone = true;
    std::erase_if(records, [](const auto& r) { return r->gone; });
    names.reserve(records.size());
    handles.reserve(records.size());
    for (const auto& r : records) {
      names.push_back(r->name);
      handles.push_back(QString::number(r->handle));
    }
    benchmark::DoNotOptimize(names.data());
    benchmark::DoNotOptimize(handles.data());
  }
  state.SetItemsProcessed(state.iterations() * RemovedRows);
}
BENCHMARK(BM_RemoveRows_Baseline)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond);

void BM_ItemListReplace(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Program& p = program();
  p.group(n);
  QString file = p.filePath(QStringLiteral("list%1.opi").arg(n));
  if (!form().FunctionSaveItems(file)) state.SkipWithError("the item list was not saved");
  for (auto _ : state) {
    ui::Headless::current()->expectFileDialog().file(file);
    form().LoadItems(false);
    state.PauseTiming();
    p.settle();  // the first read of the new items
    state.ResumeTiming();
  }
  if (CurrentGroup->m_Items.Count() != n || CurrentGroup->Disp()->OPCItems()->Count() != n)
    state.SkipWithError("the group does not hold the list's items");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ItemListReplace)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond);

// Our OPC layer alone: the group's items removed one call each, as the window removes them, and
// the list's items added in one call.
void BM_ItemListReplace_OpcBaseline(benchmark::State& state) {
  const auto n = static_cast<int>(state.range(0));
  Program& p = program();
  p.group(n);
  opc::Array<QString> ids(n);
  opc::Array<int32_t> clients(n);
  for (int i = 1; i <= n; ++i) {
    ids(i) = QStringLiteral("Big.Tag%1").arg(i, 5, 10, QLatin1Char('0'));
    clients(i) = i;
  }
  opc::Array<int32_t> handles = p.items.handles;
  for (auto _ : state) {
    opc::OPCItems& items = *p.items.opcGroup->OPCItems();
    opc::Array<int32_t> one(1), errors;
    for (int i = 1; i <= n; ++i) {
      one(1) = handles(i);
      items.Remove(1, one, errors);
    }
    items.AddItems(n, ids, clients, handles, errors);
    benchmark::DoNotOptimize(items.Count());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ItemListReplace_OpcBaseline)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond);

}  // namespace
