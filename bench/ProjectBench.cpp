// Saving and opening a project of 100 groups of 100 items against the simulated server, beside a
// bare baseline that writes (and reads) the same keys through the profile functions only. The
// open includes connecting, creating every group and adding its items in one call per group.
#include "bench/BenchProgram.h"
#include "mainwindow/SharedState.h"
#include "platform/ini/Ini.h"
#include "platform/ui/TreeView.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>

#include <stdexcept>

namespace {

constexpr int Groups = 100;
constexpr int Items = 100;
const QString Server = QStringLiteral("Bench.Sim.1");

// The program with its main window, the server's node selected; a project of Groups x Items
// written once by the program itself.
class Program : public bench::Program {
 public:
  Program()
      : bench::Program(bench::headless(), QStringLiteral(R"({"local": {"servers": [{"progId": "Bench.Sim.1",
        "minUpdateRate": 100, "space": {"leaves": [%1]}}]}})")
                                              .arg(leaves())
                                              .toUtf8()) {
    project = filePath(QStringLiteral("bench.opp"));
    writeProject(project);
    open();  // the program's own groups, for the save
  }

  // Opens the project as the command line does (a connected server is disconnected first).
  void open() {
    Form1& form = *forms::Form1;
    if (form.ReturnMyOPCServer()) form.ServerDisconnect();
    form.DadOdeTreeView.setSelectedItem(form.DadOdeTreeView.Nodes().find(Server));
    CurrentProjectPathName = project;
    ProjectMode = true;
    bool flag = true;
    if (!form.OpenProjectFile(flag)) throw std::runtime_error("the project did not open");
    settle();
  }

  static QString leaves() {
    QStringList list;
    for (int i = 1; i <= Items; ++i)
      list << QStringLiteral(R"({"name": "Tag%1", "type": "R8", "kind": "constant", "value": 1.5})").arg(i);
    return list.join(QLatin1Char(','));
  }
  // The keys of a project, in the writer's order, through the profile functions.
  static void writeProject(const QString& file) {
    auto w = [&](const QString& s, const QString& k, const QString& v) {
      ini::WritePrivateProfileStringA(s, k, v, file);
    };
    w(QStringLiteral("Server"), QStringLiteral("Name"), Server);
    w(QStringLiteral("Groups"), QStringLiteral("GroupCount"), QString::number(Groups));
    for (int g = 1; g <= Groups; ++g) w(QStringLiteral("Groups"), QStringLiteral("Group%1").arg(g), group(g));
    for (int g = 1; g <= Groups; ++g) {
      const QString s = group(g);
      w(s, QStringLiteral("ItemCount"), QString::number(Items));
      w(s, QStringLiteral("RevisedUpdateRate"), QStringLiteral("1000"));
      w(s, QStringLiteral("LCID"), QStringLiteral("1033"));
      w(s, QStringLiteral("PercentDeadband"), QStringLiteral("0"));
      w(s, QStringLiteral("MemoryGroupStatus"), QStringLiteral("0"));
      w(s, QStringLiteral("ColumnWidth"),
        QStringLiteral("1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000"));
      w(s, QStringLiteral("ColumnHide"), QStringLiteral("0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1"));
      for (int i = 1; i <= Items; ++i)
        w(s, QStringLiteral("Item%1").arg(i), QStringLiteral("Tag%1\tTrue\t0\t5\t5\t250").arg(i));
    }
    ini::flush(file);
  }
  static void readProject(const QString& file) {
    QString buffer;
    auto r = [&](const QString& s, const QString& k) {
      benchmark::DoNotOptimize(ini::GetPrivateProfileStringA(s, k, QStringLiteral("x"), buffer, 250, file));
    };
    r(QStringLiteral("Server"), QStringLiteral("Name"));
    for (int g = 1; g <= Groups; ++g) r(QStringLiteral("Groups"), QStringLiteral("Group%1").arg(g));
    for (int g = 1; g <= Groups; ++g) {
      const QString s = group(g);
      for (const char* k :
           {"ItemCount", "RevisedUpdateRate", "PercentDeadband", "MemoryGroupStatus", "ColumnWidth", "ColumnHide"})
        r(s, QLatin1String(k));
      for (int i = 1; i <= Items; ++i) r(s, QStringLiteral("Item%1").arg(i));
    }
  }
  static QString group(int g) { return QStringLiteral("Group %1").arg(g); }

  QString project;
};

Program& program() {
  static Program p;
  return p;
}

void BM_ProjectSave(benchmark::State& state) {
  Program& p = program();
  const QString file = p.filePath(QStringLiteral("saved.opp"));
  for (auto _ : state) {
    rt::Variant name(file);
    if (!forms::Form1->FunctionSaveGroups(name)) state.SkipWithError("the save failed");
  }
  state.SetItemsProcessed(state.iterations() * Groups * Items);
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

void BM_ProjectSave_Baseline(benchmark::State& state) {
  Program& p = program();
  int n = 0;
  for (auto _ : state) {
    const QString file = p.filePath(QStringLiteral("bare%1.opp").arg(++n));
    Program::writeProject(file);
    state.PauseTiming();
    QFile::remove(file);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * Groups * Items);
}
BENCHMARK(BM_ProjectSave_Baseline)->Unit(benchmark::kMillisecond);

void BM_ProjectOpen(benchmark::State& state) {
  Program& p = program();
  for (auto _ : state) p.open();
  state.SetItemsProcessed(state.iterations() * Groups * Items);
}
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond);

void BM_ProjectOpen_Baseline(benchmark::State& state) {
  Program& p = program();
  for (auto _ : state) Program::readProject(p.project);
  state.SetItemsProcessed(state.iterations() * Groups * Items);
}
BENCHMARK(BM_ProjectOpen_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
