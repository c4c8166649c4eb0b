// Item > Add on a server that refuses the same call of the navigator's first browse every time, with
// the headless window backend, at a root of 50,000 leaves: every GetItemID refused (each leaf listed
// under its name), or every ShowBranches refused (the first level browsed flat). Each timed run is
// one Item > Add as the menu runs it: the navigator shows (and is cancelled), after whatever browse
// the command makes first. The first two Item > Add (the first browse, and the browse again) run
// before the timing. The baseline is the same Item > Add on the server refusing nothing.
#include "bench/BenchProgram.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "navigator/frmNavigator.h"
#include "platform/ui/Headless.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Leaves = 50000;

// The program connected to a server of 50,000 leaves at its root; the group G1, selected in the
// main tree, receives no items.
class Program : public bench::Program {
 public:
  Program()
      : bench::Program(bench::headless(), QStringLiteral(R"({"local": {"servers": [{"progId": "%1",
          "space": {"generate": {"leaves": %2, "leafName": "Tag{00000}",
            "leaf": {"type": "R8", "kind": "constant", "value": 1.5}}}}]}})")
                                              .arg(bench::SimServer)
                                              .arg(Leaves)
                                              .toUtf8()) {
    connect(bench::SimServer);
    auto group = std::make_shared<CGroup>();
    std::shared_ptr<opc::OPCGroup> opcGroup = server()->OPCGroups()->Add(QStringLiteral("G1"));
    group->setName(opcGroup->Name());
    group->setDisp(opcGroup);
    group->setIsSubscribed(-1);
    group->setMemoryGroupStatus(-1);
    GroupList->Add(group);
    ui::TreeView& tree = forms::Form1->DadOdeTreeView;
    tree.setSelectedItem(tree.Nodes().Add({}, ui::tvwLast, QStringLiteral("G1"), group->Name()));
    CurrentGroup = group;
    CurrentGroupName = group->Name();
    forms::Form1->SetMyOPCGroup(opcGroup);
  }

  // From now on the server refuses every call of `member` (none when it is empty); the navigator
  // starts as after the connect, and the first two Item > Add are made (the first browse, and the
  // browse again of a first level the server did not give whole).
  void refuseEvery(const QString& member) {
    opc::Faults& faults = opc::World::current().faults();
    faults.clear();
    if (!member.isEmpty()) faults.failCall(bench::SimServer, member, rt::err::E_FAIL, QString(), 1, 0);
    forms::frmNavigator->ClearBrowseTree();
    NavigatorBrowsed = false;
    itemAdd();
    itemAdd();
  }

  // Item > Add: the navigator shows, and the user cancels it. False when it did not show.
  bool itemAdd() {
    bool shown = false;
    ui::Headless::current()->expectForm(QStringLiteral("frmNavigator")).act([&shown](ui::Form&) {
      shown = true;
      forms::frmNavigator->cmdButtons_Click(1);
    });
    int32_t add = 1;
    forms::Form1->mnuItemCase(add);
    settle();
    return shown;
  }
};

Program& program() {
  static Program p;
  return p;
}

void itemAdds(benchmark::State& state, const QString& member) {
  Program& p = program();
  p.refuseEvery(member);
  for (auto _ : state) {
    if (!p.itemAdd()) state.SkipWithError("the navigator did not show");
  }
}

// Baseline: the same Item > Add on the server refusing nothing, whose first level was listed whole
// by the first Item > Add.
void BM_ItemAdd_NothingRefused_50000Leaves(benchmark::State& state) { itemAdds(state, QString()); }
BENCHMARK(BM_ItemAdd_NothingRefused_50000Leaves)->Unit(benchmark::kMillisecond);

// Every GetItemID refused: each leaf of the first level is listed under its name.
void BM_ItemAdd_EveryItemIDRefused_50000Leaves(benchmark::State& state) {
  itemAdds(state, QStringLiteral("GetItemID"));
}
BENCHMARK(BM_ItemAdd_EveryItemIDRefused_50000Leaves)->Unit(benchmark::kMillisecond);

// Every ShowBranches refused: the first level is browsed flat.
void BM_ItemAdd_EveryShowBranchesRefused_50000Leaves(benchmark::State& state) {
  itemAdds(state, QStringLiteral("ShowBranches"));
}
BENCHMARK(BM_ItemAdd_EveryShowBranchesRefused_50000Leaves)->Unit(benchmark::kMillisecond);

}  // namespace
