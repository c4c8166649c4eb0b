// The address-space navigator on the user-interface thread, with the headless window backend, in
// an address space of 1,000,000 leaves (100 generated branches of 10,000 leaves below "Big"):
// opening one branch of 10,000 leaves (the browse of its level: names, item IDs, the vendor
// property of every leaf) and listing it in the leaf list, and committing 10,000 picked items to
// a group in one call. Each beside a bare baseline: the same number of rows made and stored in
// plain containers, and the OPC layer's own AddItems with the read-back of every item.
#include "bench/BenchProgram.h"
#include "navigator/frmNavigator.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int Leaves = 10000;
constexpr int Blocks = 100;

QString blockKey(int block) { return QStringLiteral("Big.Block%1").arg(block, 3, 10, QLatin1Char('0')); }

class Program : public bench::Program {
 public:
  Program()
      : bench::Program(bench::headless(), QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Bench.Big.1",
        "space": {"branches": [{"name": "Big", "generate": {"branches": 100, "branchName": "Block{000}",
          "leaves": 10000, "leafName": "Tag{00000}", "leaf": {"type": "R8", "kind": "constant", "value": 1.5}}}]}}]}})")) {
    connect(QStringLiteral("Bench.Big.1"));

    // The group that receives the items, selected in the main tree as the add-items command
    // leaves it.
    group = std::make_shared<CGroup>();
    std::shared_ptr<opc::OPCGroup> opcGroup = server()->OPCGroups()->Add(QStringLiteral("Bench"));
    opcGroup->setIsActive(false);
    group->setName(opcGroup->Name());
    group->setDisp(opcGroup);
    GroupList->Add(group);
    ui::TreeView& tree = forms::Form1->DadOdeTreeView;
    tree.setSelectedItem(tree.Nodes().Add({}, ui::tvwLast, QStringLiteral("BenchGroup"), group->Name()));

    nav().Activate();
    browseAnew();
  }

  static frmNavigator& nav() { return *forms::frmNavigator; }

  // A new browse from the root, with "Big" opened: its 100 blocks are unbrowsed.
  void browseAnew() {
    nav().SetServer(server());
    nav().NavigatorTreeView.Nodes().Item(QStringLiteral("Big"))->setExpanded(true);
    next = 1;
  }

  std::shared_ptr<CGroup> group;
  int next = 1;
};

Program& program() {
  static Program p;
  return p;
}

// Opening one block of 10,000 leaves (browsed now) and selecting it (its leaves listed).
void BM_NavigatorOpenAndListLevelOf10000(benchmark::State& state) {
  Program& p = program();
  frmNavigator& nav = Program::nav();
  for (auto _ : state) {
    if (p.next > Blocks) {
      state.PauseTiming();
      p.browseAnew();
      state.ResumeTiming();
    }
    const ui::NodeRef block = nav.NavigatorTreeView.Nodes().Item(blockKey(p.next++));
    block->setExpanded(true);
    nav.NavigatorTreeView.setSelectedItem(block);
    nav.NavigatorTreeView_NodeClick(block);
    if (nav.NavigatorListView.ListItems().Count() != Leaves) state.SkipWithError("the level was not listed");
  }
  state.SetItemsProcessed(state.iterations() * Leaves);
}
BENCHMARK(BM_NavigatorOpenAndListLevelOf10000)->Unit(benchmark::kMillisecond);

// Baseline: 10,000 rows of four texts (name, item ID, base, alias-of) made, stored in a list under
// the level's key, and copied into a second list with a key per row, nothing else.
void BM_Baseline_MakeAndStoreLevelOf10000(benchmark::State& state) {
  for (auto _ : state) {
    QHash<QString, std::vector<std::array<QString, 4>>> cache;
    std::vector<std::array<QString, 4>>& rows = cache[QStringLiteral("Connections\\Big\\Block001")];
    for (int i = 1; i <= Leaves; ++i) {
      const QString name = QStringLiteral("Tag%1").arg(i, 5, 10, QLatin1Char('0'));
      rows.push_back({name, QStringLiteral("Big.Block001.") + name, QString(), QString()});
    }
    QHash<QString, std::array<QString, 4>> listed;
    for (const auto& row : rows) listed.insert(QStringLiteral("x") + row[1], row);
    benchmark::DoNotOptimize(listed.size());
  }
  state.SetItemsProcessed(state.iterations() * Leaves);
}
BENCHMARK(BM_Baseline_MakeAndStoreLevelOf10000)->Unit(benchmark::kMillisecond);

opc::Array<QString> blockItemIds(int block) {
  opc::Array<QString> ids(Leaves);
  for (int i = 1; i <= Leaves; ++i) ids(i) = blockKey(block) + QStringLiteral(".Tag%1").arg(i, 5, 10, QLatin1Char('0'));
  return ids;
}

// Empties the group: a new OPC group in place of the one that holds the items, and no records.
void emptyGroup(Program& p) {
  p.server()->OPCGroups()->Remove(rt::Variant(p.group->Disp()->ServerHandle()));
  std::shared_ptr<opc::OPCGroup> fresh = p.server()->OPCGroups()->Add(QStringLiteral("Bench"));
  fresh->setIsActive(false);
  p.group->setDisp(fresh);
  p.group->m_Items.Clear();
}

// OK with 10,000 entries in the add list: one AddItems call, every item read back and recorded.
void BM_NavigatorCommit10000(benchmark::State& state) {
  Program& p = program();
  frmNavigator& nav = Program::nav();
  const opc::Array<QString> ids = blockItemIds(1);
  for (auto _ : state) {
    state.PauseTiming();
    emptyGroup(p);
    nav.addList.Clear();
    for (const QString& id : ids) nav.addList.AddItem(id);
    state.ResumeTiming();
    nav.cmdButtons_Click(0);
    if (p.group->m_Items.Count() != Leaves) state.SkipWithError("the items were not added");
  }
  state.SetItemsProcessed(state.iterations() * Leaves);
}
BENCHMARK(BM_NavigatorCommit10000)->Unit(benchmark::kMillisecond);

// Baseline: the OPC layer alone: the same AddItems call and the read-back of each item's
// properties, no window, no records.
void BM_Baseline_OpcAddItems10000(benchmark::State& state) {
  Program& p = program();
  const opc::Array<QString> ids = blockItemIds(1);
  opc::Array<int32_t> clients(Leaves);
  opc::Array<int16_t> types(Leaves);
  for (int i = 1; i <= Leaves; ++i) {
    clients(i) = i;
    types(i) = rt::VT_BSTR;
  }
  for (auto _ : state) {
    state.PauseTiming();
    emptyGroup(p);
    state.ResumeTiming();
    std::shared_ptr<opc::OPCItems> items = p.group->Disp()->OPCItems();
    opc::Array<int32_t> handles, errors;
    items->AddItems(Leaves, ids, clients, handles, errors, types);
    int64_t sum = 0;
    for (int i = 1; i <= Leaves; ++i) {
      std::shared_ptr<opc::OPCItem> item = items->GetOPCItem(handles(i));
      sum += item->CanonicalDataType() + item->AccessRights() + item->Quality() + item->AccessPath().size();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * Leaves);
}
BENCHMARK(BM_Baseline_OpcAddItems10000)->Unit(benchmark::kMillisecond);

}  // namespace
