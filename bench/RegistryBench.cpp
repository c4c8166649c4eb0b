// 1,000 registry writes as the program makes them (create or open the key, set a text value,
// close), each written through to the hive's file, beside bare baselines.
#include "platform/registry/ProgramKey.h"
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Writes = 1000;
const QString KeyPath = reg::programKey(u"Settings");

QString valueName(int i) { return QStringLiteral("Value%1").arg(i); }
QByteArray valueData(int i) { return QStringLiteral("setting %1").arg(i).toUtf8() + QByteArray(1, '\0'); }

void writeThousand(reg::HKEY hive) {
  for (int i = 0; i < Writes; ++i) {
    reg::HKEY key = 0;
    reg::RegCreateKeyExA(hive, KeyPath, reg::REG_OPTION_NON_VOLATILE, reg::KEY_WRITE, &key);
    reg::RegSetValueExA(key, valueName(i), reg::REG_SZ, valueData(i));
    reg::RegCloseKey(key);
  }
}

// Into this computer's registry: every write replaces the hive's file durably.
void BM_Registry1000Writes(benchmark::State& state) {
  QTemporaryDir dir;
  reg::setLocalFolder(dir.path());
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(dir.path() + "/HKEY_CURRENT_USER.txt");
    state.ResumeTiming();
    writeThousand(reg::HKEY_CURRENT_USER);
  }
  state.SetItemsProcessed(state.iterations() * Writes);
}
BENCHMARK(BM_Registry1000Writes)->Unit(benchmark::kMillisecond);

// The same calls into a store held in memory: the cost of the functions without the files.
void BM_Registry1000Writes_Memory(benchmark::State& state) {
  std::unique_ptr<reg::Store> store;
  reg::setRemoteResolver([&](const QString&) { return store.get(); });
  for (auto _ : state) {
    store = reg::makeMemoryStore();
    reg::HKEY hive = 0;
    reg::RegConnectRegistryA(QStringLiteral("MEMORY"), reg::HKEY_CURRENT_USER, &hive);
    writeThousand(hive);
    reg::RegCloseKey(hive);
  }
  reg::setRemoteResolver(nullptr);
  state.SetItemsProcessed(state.iterations() * Writes);
}
BENCHMARK(BM_Registry1000Writes_Memory)->Unit(benchmark::kMillisecond);

// Baseline: 1,000 inserts into a hash.
void BM_Registry1000Writes_HashBaseline(benchmark::State& state) {
  for (auto _ : state) {
    QHash<QString, QByteArray> values;
    for (int i = 0; i < Writes; ++i) values.insert(valueName(i), valueData(i));
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations() * Writes);
}
BENCHMARK(BM_Registry1000Writes_HashBaseline)->Unit(benchmark::kMillisecond);

// Baseline: the bare file work of a durable registry write, 1,000 times: a file growing as the
// hive's does is written next to the old one, synced, renamed over it, and the folder synced.
void BM_Registry1000Writes_FileBaseline(benchmark::State& state) {
  QTemporaryDir dir;
  const QByteArray folder = QFile::encodeName(dir.path());
  const QByteArray path = folder + "/file.txt";
  const QByteArray temp = path + ".new";
  for (auto _ : state) {
    QByteArray text;
    for (int i = 0; i < Writes; ++i) {
      text += "\"" + valueName(i).toUtf8() + "\"=\"" + valueData(i).chopped(1) + "\"\n";
      const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (::write(fd, text.constData(), size_t(text.size())) != text.size()) state.SkipWithError("cannot write");
      ::fsync(fd);
      ::close(fd);
      ::rename(temp.constData(), path.constData());
      const int d = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::fsync(d);
      ::close(d);
    }
  }
  state.SetItemsProcessed(state.iterations() * Writes);
}
BENCHMARK(BM_Registry1000Writes_FileBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
