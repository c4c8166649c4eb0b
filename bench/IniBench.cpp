// Reading and writing an INI file of 10,000 keys through the profile functions, each beside a
// bare baseline that does the same file work directly; and reading a file of names made to share
// a hash, beside one of as many ordinary names.
#include "platform/ini/Ini.h"
#include "platform/runtime/EventLoop.h"
#include "tests/support/NamesOfOneHash.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>

namespace {

constexpr int Sections = 100;
constexpr int KeysPerSection = 100;  // 10,000 keys

QString sectionName(int s) { return QStringLiteral("Group%1").arg(s); }
QString keyName(int k) { return QStringLiteral("Item%1").arg(k); }
QString valueText(int s, int k) {
  return QStringLiteral("Velmora.Sim.Channel%1.Device%2.Tag%3").arg(s).arg(k % 7).arg(k);
}

// An event loop, as the program has; whatever the profile functions leave to it runs before the
// timing ends.
rt::VirtualEventLoop& installLoop() {
  if (!rt::EventLoop::installed()) rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
  return static_cast<rt::VirtualEventLoop&>(rt::EventLoop::instance());
}

// Gives the file a new modification time (stamp seconds after the epoch), so that the next read
// parses it again.
void changeOnDisk(const QString& path, int64_t stamp) {
  QFile f(path);
  f.open(QIODevice::ReadWrite);
  f.setFileTime(QDateTime::fromMSecsSinceEpoch(stamp * 1000), QFileDevice::FileModificationTime);
  f.close();
}

void writeThroughProfile(const QString& path) {
  for (int s = 0; s < Sections; ++s) {
    for (int k = 0; k < KeysPerSection; ++k) {
      ini::WritePrivateProfileStringA(sectionName(s), keyName(k), valueText(s, k), path);
    }
  }
}

void BM_IniWrite10k(benchmark::State& state) {
  rt::VirtualEventLoop& loop = installLoop();
  QTemporaryDir dir;
  const QString path = dir.path() + "/project.opp";
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(path);
    state.ResumeTiming();
    writeThroughProfile(path);
    loop.drain();  // as when the handler has returned: the file is saved
  }
  state.SetItemsProcessed(state.iterations() * Sections * KeysPerSection);
}
BENCHMARK(BM_IniWrite10k)->Unit(benchmark::kMillisecond);

// Baseline: the same lines written with QFile, line by line, then synced once.
void BM_IniWrite10k_Baseline(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/project.opp";
  for (auto _ : state) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) state.SkipWithError("cannot write");
    for (int s = 0; s < Sections; ++s) {
      file.write(("[" + sectionName(s) + "]\r\n").toUtf8());
      for (int k = 0; k < KeysPerSection; ++k) file.write((keyName(k) + "=" + valueText(s, k) + "\r\n").toUtf8());
    }
    file.flush();
    ::fsync(file.handle());
  }
  state.SetItemsProcessed(state.iterations() * Sections * KeysPerSection);
}
BENCHMARK(BM_IniWrite10k_Baseline)->Unit(benchmark::kMillisecond);

// A file of 10,000 keys, read key by key after it changed on disk (so it is parsed again).
void BM_IniRead10k(benchmark::State& state) {
  installLoop();
  QTemporaryDir dir;
  const QString path = dir.path() + "/project.opp";
  writeThroughProfile(path);
  ini::flush(path);
  int64_t stamp = 0;
  QString out;
  for (auto _ : state) {
    state.PauseTiming();
    changeOnDisk(path, ++stamp);
    state.ResumeTiming();
    for (int s = 0; s < Sections; ++s) {
      for (int k = 0; k < KeysPerSection; ++k) {
        ini::GetPrivateProfileStringA(sectionName(s), keyName(k), "", out, 255, path);
        benchmark::DoNotOptimize(out);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * Sections * KeysPerSection);
}
BENCHMARK(BM_IniRead10k)->Unit(benchmark::kMillisecond);

// The same reads once the file is parsed: what each further read costs.
void BM_IniRead10k_Parsed(benchmark::State& state) {
  installLoop();
  QTemporaryDir dir;
  const QString path = dir.path() + "/project.opp";
  writeThroughProfile(path);
  ini::flush(path);
  QString out;
  for (auto _ : state) {
    for (int s = 0; s < Sections; ++s) {
      for (int k = 0; k < KeysPerSection; ++k) {
        ini::GetPrivateProfileStringA(sectionName(s), keyName(k), "", out, 255, path);
        benchmark::DoNotOptimize(out);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * Sections * KeysPerSection);
}
BENCHMARK(BM_IniRead10k_Parsed)->Unit(benchmark::kMillisecond);

// Baseline: the file read with QFile, its lines put in a hash, and the 10,000 keys looked up.
void BM_IniRead10k_Baseline(benchmark::State& state) {
  installLoop();
  QTemporaryDir dir;
  const QString path = dir.path() + "/project.opp";
  writeThroughProfile(path);
  ini::flush(path);
  for (auto _ : state) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QString text = QString::fromUtf8(file.readAll());
    QHash<QString, QString> values;
    QString section;
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
      if (line.startsWith('[')) {
        section = line.mid(1, line.size() - 2);
      } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
        values.insert(section + '/' + line.left(eq), line.mid(eq + 1));
      }
    }
    for (int s = 0; s < Sections; ++s) {
      for (int k = 0; k < KeysPerSection; ++k)
        benchmark::DoNotOptimize(values.value(sectionName(s) + '/' + keyName(k)));
    }
  }
  state.SetItemsProcessed(state.iterations() * Sections * KeysPerSection);
}
BENCHMARK(BM_IniRead10k_Baseline)->Unit(benchmark::kMillisecond);

// A file of 16,384 keys whose names were made to share one value of an unseeded hash
// (tests/support/NamesOfOneHash.h), read key by key after it changed on disk; beside it (/0) the
// same names reversed, which share nothing: a file of as many ordinary names of the same size.
void BM_IniReadNamesOfOneHash(benchmark::State& state) {
  installLoop();
  QTemporaryDir dir;
  const QString path = dir.path() + "/crafted.ini";
  QStringList names = testsupport::namesOfOneHash(14);
  if (state.range(0) == 0) {
    for (QString& n : names) std::reverse(n.begin(), n.end());
  }
  {
    QByteArray text = "[Keys]\r\n";
    for (qsizetype i = 0; i < names.size(); ++i) text += names[i].toUtf8() + "=" + QByteArray::number(i) + "\r\n";
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) state.SkipWithError("cannot write");
  }
  int64_t stamp = 0;
  QString out;
  for (auto _ : state) {
    state.PauseTiming();
    changeOnDisk(path, ++stamp);
    state.ResumeTiming();
    for (const QString& n : std::as_const(names)) {
      ini::GetPrivateProfileStringA(QStringLiteral("Keys"), n, "", out, 255, path);
      benchmark::DoNotOptimize(out);
    }
  }
  state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(BM_IniReadNamesOfOneHash)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
