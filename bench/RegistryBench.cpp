// 1,000 registry writes as the program makes them (create or open the key, set a text value,
// close), each written through to the hive's file, beside bare baselines.
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

constexpr int Writes = 1000;
const QString KeyPath = QStringLiteral("SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle\\Settings");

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

// Baseline: 1,000 atomic, synced replacements of a file growing as the hive's does.
void BM_Registry1000Writes_FileBaseline(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/file.txt";
  for (auto _ : state) {
    QByteArray text;
    for (int i = 0; i < Writes; ++i) {
      text += "\"" + valueName(i).toUtf8() + "\"=\"" + valueData(i).chopped(1) + "\"\n";
      QSaveFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write(text);
      file.flush();
      ::fsync(file.handle());
      file.commit();
    }
  }
  state.SetItemsProcessed(state.iterations() * Writes);
}
BENCHMARK(BM_Registry1000Writes_FileBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
