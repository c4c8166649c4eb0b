// Saving and opening a project of 100 groups of 100 items against the simulated server, each
// beside a bare baseline with no layer of ours. The save's baseline makes the same sections and
// keys into one text and writes it as a plain write does (a new file beside the old one, sync,
// rename over it); the open's baseline reads the same file and parses it into a QHash of sections
// and keys, then looks up every key the open reads. The open also connects, creates every group
// and adds its items in one call per group, which the baseline does not (there is no server
// without our OPC layer).
#include "bench/BenchProgram.h"
#include "mainwindow/SharedState.h"
#include "platform/ini/Ini.h"
#include "platform/ui/TreeView.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

#include <unistd.h>
#include <cstdio>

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
    if (form.OpenProjectFile(project) != Form1::ProjectOpened::Loaded)
      throw std::runtime_error("the project did not open");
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

// The sections of an INI file and their keys, in the file's order (read plainly).
using Sections = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;
Sections plainSections(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("the saved project cannot be read");
  Sections sections;
  for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1Char('['))) {
      sections.push_back({line.mid(1, line.size() - 2), {}});
    } else if (!sections.empty()) {
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      sections.back().second.push_back({line.left(eq), line.mid(eq + 1)});
    }
  }
  return sections;
}

// Baseline: the sections and keys of the file the save writes, made into one text and written
// plainly: a new file beside the old one, written, synced and renamed over it.
void BM_ProjectSave_Baseline(benchmark::State& state) {
  Program& p = program();
  const QString file = p.filePath(QStringLiteral("saved.opp"));
  rt::Variant name(file);
  if (!forms::Form1->FunctionSaveGroups(name)) state.SkipWithError("the save failed");
  const Sections sections = plainSections(file);
  const QString target = p.filePath(QStringLiteral("bare.opp"));
  const QString temporary = target + QStringLiteral(".new");
  for (auto _ : state) {
    QString text;
    for (const auto& [section, keys] : sections) {
      text += QLatin1Char('[') + section + QStringLiteral("]\r\n");
      for (const auto& [key, value] : keys) text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
      text += QStringLiteral("\r\n");
    }
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toLatin1()) < 0 || !out.flush() ||
        ::fsync(out.handle()) != 0) {
      state.SkipWithError("the plain write failed");
      break;
    }
    out.close();
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
      state.SkipWithError("the plain rename failed");
      break;
    }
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

// Baseline: the same file read and parsed plainly into a QHash of sections and keys, then every
// key the open reads looked up.
void BM_ProjectOpen_Baseline(benchmark::State& state) {
  Program& p = program();
  for (auto _ : state) {
    QFile f(p.project);
    if (!f.open(QIODevice::ReadOnly)) {
      state.SkipWithError("the project cannot be read");
      break;
    }
    QHash<QString, QHash<QString, QString>> keys;
    QHash<QString, QString>* section = nullptr;
    for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      if (line.startsWith(QLatin1Char('['))) {
        section = &keys[line.mid(1, line.size() - 2).toLower()];
      } else if (section) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        section->insert(line.left(eq).toLower(), line.mid(eq + 1));
      }
    }
    auto r = [&](const QString& s, const QString& k) {
      benchmark::DoNotOptimize(keys.value(s.toLower()).value(k.toLower(), QStringLiteral("x")));
    };
    r(QStringLiteral("Server"), QStringLiteral("Name"));
    for (int g = 1; g <= Groups; ++g) r(QStringLiteral("Groups"), QStringLiteral("Group%1").arg(g));
    for (int g = 1; g <= Groups; ++g) {
      const QString s = Program::group(g);
      for (const char* k :
           {"ItemCount", "RevisedUpdateRate", "PercentDeadband", "MemoryGroupStatus", "ColumnWidth", "ColumnHide"})
        r(s, QLatin1String(k));
      for (int i = 1; i <= Items; ++i) r(s, QStringLiteral("Item%1").arg(i));
    }
  }
  state.SetItemsProcessed(state.iterations() * Groups * Items);
}
BENCHMARK(BM_ProjectOpen_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
