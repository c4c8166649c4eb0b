/*
 * Tests the reg Store interface and, above all, how the file store keeps its data on disk. One
 * parameterized suite runs the same key and value rules against both the memory store and the file
 * store. The remaining tests pin the file store's behaviour: one text file per hive, with a lock
 * file beside it; exact round trips of awkward names and raw data; hand-edited and damaged files
 * kept aside as .bad copies; hives that are not regular files; and failed or broken-off writes.
 * They also cover locks held elsewhere, a link placed where the lock should be, several stores and
 * processes sharing one folder, and moving the local store to another folder.
 */
#include "platform/registry/Registry.h"
#include "tests/support/StuckReaderGuard.h"
#include "tests/support/UnixSocket.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

using namespace reg;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one read
// the same here.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT in a void helper returns from the helper only. The test is still marked failed but keeps
// running.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Appends one NUL byte, as strings are stored. For example sz("4") is the two bytes '4' and NUL.
QByteArray sz(const QByteArray& utf8) { return utf8 + QByteArray(1, '\0'); }

// ---- behaviour shared by every store ----------------------------------------------------------

struct StoreKind {
  const char* name;
  // Builds a store on the given folder. The memory store ignores the folder.
  std::function<std::unique_ptr<Store>(const QString& folder)> make;
};

class StoreTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  // Each test gets a fresh empty temporary folder and a new store, so the file store starts with
  // no hives.
  void SetUp() override { store = GetParam().make(dir.path()); }
  // dir is declared before store, so store is destroyed first, while its folder still exists.
  QTemporaryDir dir;
  std::unique_ptr<Store> store;
};

TEST_P(StoreTest, KeysIgnoreCaseAndKeepTheFirstSpelling) {
  ASSERT_TRUE(store->createKey(HKEY_CURRENT_USER, "Software\\Velmora"));
  EXPECT_TRUE(store->keyExists(HKEY_CURRENT_USER, "SOFTWARE\\VELMORA"));
  // A trailing backslash does not change which key is meant.
  EXPECT_TRUE(store->keyExists(HKEY_CURRENT_USER, "software\\velmora\\"));
  ASSERT_TRUE(store->createKey(HKEY_CURRENT_USER, "SOFTWARE\\velmora\\Sub"));
  // Listings keep the spelling used when the key was first made ("Software", "Velmora"), not the
  // later "SOFTWARE".
  EXPECT_EQ(store->subKeys(HKEY_CURRENT_USER, ""), QStringList{"Software"});
  EXPECT_EQ(store->subKeys(HKEY_CURRENT_USER, "software"), QStringList{"Velmora"});
  EXPECT_FALSE(store->keyExists(HKEY_LOCAL_MACHINE, "Software"));  // hives are apart
  EXPECT_FALSE(store->createKey(0x80000003u, "Software"));         // not one of the three hives
}

TEST_P(StoreTest, SubkeysAreListedByNameAndValuesInOrderOfCreation) {
  for (const char* k : {"beta", "Alpha", "gamma", "_under"})
    ASSERT_TRUE(store->createKey(HKEY_CURRENT_USER, QString("K\\") + k));
  // The expected order places "_under" after the letters, which matches comparing names in upper
  // case, where '_' sorts after 'Z'.
  EXPECT_EQ(store->subKeys(HKEY_CURRENT_USER, "K"), (QStringList{"Alpha", "beta", "gamma", "_under"}));

  ASSERT_TRUE(store->setString(HKEY_CURRENT_USER, "K", "z", "1"));
  ASSERT_TRUE(store->setDword(HKEY_CURRENT_USER, "K", "a", 2));
  ASSERT_TRUE(store->setString(HKEY_CURRENT_USER, "K", "M", "3"));
  ASSERT_TRUE(store->setString(HKEY_CURRENT_USER, "K", "Z", "4"));  // same value as "z": keeps place and name
  // The key is named in lowercase here, and values keep their order of creation.
  std::vector<Value> values = store->values(HKEY_CURRENT_USER, "k");
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0].name, "z");
  EXPECT_EQ(values[0].data, sz("4"));
  EXPECT_EQ(values[1].name, "a");
  EXPECT_EQ(values[1].type, REG_DWORD);
  EXPECT_EQ(values[2].name, "M");
  EXPECT_EQ(store->dword(HKEY_CURRENT_USER, "K", "A"), 2u);
  // string() returns nothing for a value whose type is not text, while dword() reads it.
  EXPECT_EQ(store->string(HKEY_CURRENT_USER, "K", "a"), std::nullopt);  // not a text
}

TEST_P(StoreTest, DeletesKeysWithTheirSubkeysAndValues) {
  ASSERT_TRUE(store->setString(HKEY_CURRENT_USER, "A\\B\\C", "v", "x"));
  ASSERT_TRUE(store->setString(HKEY_CURRENT_USER, "A", "keep", "y"));
  // Deleting a key removes its whole subtree but leaves the parent and the parent's values.
  EXPECT_TRUE(store->deleteKey(HKEY_CURRENT_USER, "a\\b"));
  EXPECT_FALSE(store->keyExists(HKEY_CURRENT_USER, "A\\B\\C"));
  EXPECT_EQ(store->string(HKEY_CURRENT_USER, "A", "keep"), "y");
  EXPECT_FALSE(store->deleteKey(HKEY_CURRENT_USER, "A\\B"));  // gone already
  EXPECT_FALSE(store->deleteKey(HKEY_CURRENT_USER, ""));      // the hive itself stays
  EXPECT_TRUE(store->deleteValue(HKEY_CURRENT_USER, "A", "KEEP"));
  EXPECT_FALSE(store->deleteValue(HKEY_CURRENT_USER, "A", "keep"));
  // Once its only value is gone, the key is still there with an empty value list.
  EXPECT_TRUE(store->values(HKEY_CURRENT_USER, "A").empty());
}

// The name generator adds the StoreKind name to each test name, so every test is reported once for
// Memory and once for File.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest,
                         ::testing::Values(StoreKind{"Memory", [](const QString&) { return makeMemoryStore(); }},
                                           StoreKind{"File", [](const QString& f) { return makeFileStore(f); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the files ------------------------------------------------------------------------------

class FileStoreTest : public ::testing::Test {
 protected:
  // The path of a hive's file: the folder, the hive's name and ".txt".
  QString hiveFile(const char* hive = "HKEY_CURRENT_USER") const { return dir.path() + "/" + hive + ".txt"; }
  QTemporaryDir dir;
};

// Names and data that a line-based text form could get wrong.
const QStringList trickyNames = {"plain",
                                 "back\\slash",
                                 "a=b",
                                 "line\nbreak",
                                 "  leading",
                                 "trailing  ",
                                 "\"quoted\"",
                                 "@",
                                 "tab\there",
                                 "ünïcödé",
                                 QString("ctl\x01\x7f"),
                                 "100%",
                                 "[bracket]",
                                 ";semi",
                                 "\\\\Server\\Prog.ID.1"};

TEST_F(FileStoreTest, EverythingWrittenIsReadBackByAFreshStore) {
  {
    // Store a lives only inside this block. Store b below is created after a is gone, so b sees
    // nothing but what a wrote to the files.
    auto a = makeFileStore(dir.path());
    for (int i = 0; i < trickyNames.size(); ++i) {
      ASSERT_TRUE(a->setString(HKEY_CURRENT_USER, "Software\\Test", trickyNames[i], trickyNames[i] + " data"));
    }
    // An empty value name is the key's default value.
    ASSERT_TRUE(a->setString(HKEY_CURRENT_USER, "Software\\Test", "", "{default}"));
    ASSERT_TRUE(a->setDword(HKEY_CURRENT_USER, "Software\\Test", "dw", 0xDEADBEEF));
    ASSERT_TRUE(a->setValue(HKEY_CURRENT_USER, "Software\\Test", {"bin", REG_BINARY, QByteArray("\x00\xff\x10", 3)}));
    // Values set with setValue are stored byte for byte: text without a NUL, bytes that are not
    // valid UTF-8, empty data and a DWORD only two bytes long all come back unchanged, as the raw
    // table checks.
    ASSERT_TRUE(a->setValue(HKEY_CURRENT_USER, "Software\\Test", {"noNul", REG_SZ, "abc"}));
    ASSERT_TRUE(a->setValue(HKEY_CURRENT_USER, "Software\\Test", {"badUtf8", REG_SZ, QByteArray("\xc3\x28\0", 3)}));
    ASSERT_TRUE(a->setValue(HKEY_CURRENT_USER, "Software\\Test", {"empty", REG_NONE, QByteArray()}));
    ASSERT_TRUE(a->setValue(HKEY_CURRENT_USER, "Software\\Test", {"expand", REG_EXPAND_SZ, sz("%TEMP%")}));
    ASSERT_TRUE(a->setValue(HKEY_CURRENT_USER, "Software\\Test", {"shortDword", REG_DWORD, "ab"}));
    ASSERT_TRUE(a->createKey(HKEY_CURRENT_USER, "Software\\Empty key"));
    for (const char* k : {"100%", "x]y", " spaced ", "ü", "ctl\x01"}) {
      ASSERT_TRUE(a->setString(HKEY_CURRENT_USER, QString("Keys\\") + k, "v", k));
    }
    // An empty key path puts the value directly on the hive.
    ASSERT_TRUE(a->setString(HKEY_CURRENT_USER, "", "at the root", "r"));
    ASSERT_TRUE(a->setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Velmora", "TraceLevel", "3"));
  }
  auto b = makeFileStore(dir.path());
  const std::vector<Value> values = b->values(HKEY_CURRENT_USER, "software\\test");
  // Eight values follow the tricky names: the default, dw, bin, noNul, badUtf8, empty, expand and
  // shortDword.
  ASSERT_EQ(values.size(), size_t(trickyNames.size()) + 8);
  // The tricky names were set first and order of creation is kept, so index i holds
  // trickyNames[i].
  for (int i = 0; i < trickyNames.size(); ++i) {
    EXPECT_EQ(values[size_t(i)].name, trickyNames[i]);
    EXPECT_EQ(values[size_t(i)].type, REG_SZ);
    EXPECT_EQ(values[size_t(i)].data, sz((trickyNames[i] + " data").toUtf8()));
  }
  EXPECT_EQ(b->string(HKEY_CURRENT_USER, "Software\\Test", ""), "{default}");
  EXPECT_EQ(b->dword(HKEY_CURRENT_USER, "Software\\Test", "dw"), 0xDEADBEEFu);
  const struct {
    const char* name;
    uint32_t type;
    QByteArray data;
  } raw[] = {{"bin", REG_BINARY, QByteArray("\x00\xff\x10", 3)},
             {"noNul", REG_SZ, "abc"},
             {"badUtf8", REG_SZ, QByteArray("\xc3\x28\0", 3)},
             {"empty", REG_NONE, QByteArray()},
             {"expand", REG_EXPAND_SZ, sz("%TEMP%")},
             {"shortDword", REG_DWORD, "ab"}};
  for (const auto& r : raw) {
    SCOPED_TRACE(r.name);
    const std::optional<Value> v = b->value(HKEY_CURRENT_USER, "Software\\Test", r.name);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, r.type);
    EXPECT_EQ(v->data, r.data);
  }
  EXPECT_TRUE(b->keyExists(HKEY_CURRENT_USER, "Software\\Empty key"));
  // Sorted without case: the space before the digit, then c, x, and "ü" last after the ASCII
  // names.
  EXPECT_EQ(b->subKeys(HKEY_CURRENT_USER, "Keys"), (QStringList{" spaced ", "100%", "ctl\x01", "x]y", "ü"}));
  EXPECT_EQ(b->string(HKEY_CURRENT_USER, "Keys\\x]y", "v"), "x]y");
  EXPECT_EQ(b->string(HKEY_CURRENT_USER, "", "at the root"), "r");
  // The local-machine value is read with a path cased differently from the one it was written
  // with.
  EXPECT_EQ(b->string(HKEY_LOCAL_MACHINE, "Software\\Velmora", "TraceLevel"), "3");
  // A hive that was never written holds no keys.
  EXPECT_FALSE(b->keyExists(HKEY_CLASSES_ROOT, "Software"));
}

TEST_F(FileStoreTest, KeepsOneReadableTextFilePerHive) {
  auto s = makeFileStore(dir.path());
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle\\Settings", "Left", "120"));
  ASSERT_TRUE(s->setDword(HKEY_CURRENT_USER, "SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle\\Settings", "Count", 10));
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle\\Settings", "", "x"));
  const QByteArray text = readAll(hiveFile());
  // The file shows a bracketed header per key, "name"="text" lines, dwords as eight lowercase hex
  // digits (10 becomes 0000000a), and @ for the default value.
  EXPECT_TRUE(
      text.contains("\n[SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle\\Settings]\n"
                    "\"Left\"=\"120\"\n\"Count\"=dword:0000000a\n@=\"x\"\n"))
      << text.constData();
  EXPECT_FALSE(QFile::exists(hiveFile("HKEY_LOCAL_MACHINE")));  // nothing written there yet
  // Nothing else is left behind: no unfinished file, only the (empty) lock of the hive.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.txt"}));
}

TEST_F(FileStoreTest, AHandEditedFileIsReadAndItsUnreadableLinesAreKeptAside) {
  // The file has CRLF line endings, a comment line starting with ';', a line that is no entry,
  // spaces around "name" = value, a dword without zero padding and a hex: byte list.
  writeFile(hiveFile(),
            "; edited by hand\r\n"
            "[Software\\Hand]\r\n"
            "\"ok\"=\"yes\"\r\n"
            "this line means nothing\r\n"
            "  \"spaced\" = dword:1f  \r\n"
            "\"hex\"=hex:01,02\r\n");
  auto s = makeFileStore(dir.path());
  EXPECT_EQ(s->string(HKEY_CURRENT_USER, "Software\\Hand", "ok"), "yes");
  EXPECT_EQ(s->dword(HKEY_CURRENT_USER, "Software\\Hand", "spaced"), 0x1Fu);
  EXPECT_EQ(s->value(HKEY_CURRENT_USER, "Software\\Hand", "hex")->data, QByteArray("\x01\x02"));
  // The unreadable line is kept aside only once the file is written again, so this write comes
  // before the check on .bad.
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software\\Hand", "new", "1"));
  EXPECT_TRUE(readAll(hiveFile() + ".bad").contains("this line means nothing"));
}

// A hive whose file is no regular file: a FIFO (its open would wait for a writer for ever), a link
// to /dev/zero (it never ends), a folder, a socket (it cannot be opened at all). It reads as an
// empty hive, which is said once on standard error; what is written to it is kept in memory and
// read back, and what is there is never replaced. The other hives keep their files. Should the
// store read the FIFO or the device after all, the guard fails the test instead of letting it hang
// or fill the memory.
TEST_F(FileStoreTest, AHiveThatIsNoRegularFileIsKeptInMemoryOnly) {
  enum class Kind { Fifo, ZeroLink, Folder, Socket };
  const struct {
    Kind kind;
    const char* name;
  } cases[] = {{Kind::Fifo, "a FIFO"},
               {Kind::ZeroLink, "a link to /dev/zero"},
               {Kind::Folder, "a folder"},
               {Kind::Socket, "a socket"}};
  // Each case runs on a freshly emptied folder, so no lock or hive file from the case before
  // carries over.
  for (const auto& [kind, name] : cases) {
    SCOPED_TRACE(name);
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    const QString hive = hiveFile();
    switch (kind) {
      case Kind::Fifo:
        ASSERT_EQ(::mkfifo(QFile::encodeName(hive).constData(), 0600), 0);
        break;
      case Kind::ZeroLink:
        ASSERT_TRUE(QFile::link("/dev/zero", hive));
        break;
      case Kind::Folder:
        ASSERT_TRUE(QDir().mkdir(hive));
        break;
      case Kind::Socket:
        ASSERT_TRUE(testsupport::makeSocketFile(hive));
        break;
    }
    // Only the FIFO case hands its path to the guard.
    const testsupport::StuckReaderGuard guard(kind == Kind::Fifo ? hive : QString());
    // static because the message handler must be a captureless lambda to convert to a
    // QtMessageHandler function pointer, so it cannot capture a local list.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    auto s = makeFileStore(dir.path());
    EXPECT_TRUE(s->subKeys(HKEY_CURRENT_USER, "").isEmpty());
    EXPECT_TRUE(s->setString(HKEY_CURRENT_USER, "Software\\Vindle", "v", "1"));
    EXPECT_TRUE(s->setDword(HKEY_CURRENT_USER, "Software\\Vindle", "n", 2));
    EXPECT_EQ(s->string(HKEY_CURRENT_USER, "Software\\Vindle", "v"), "1");
    EXPECT_EQ(s->dword(HKEY_CURRENT_USER, "software\\vindle", "N"), 2u);
    EXPECT_TRUE(s->deleteValue(HKEY_CURRENT_USER, "Software\\Vindle", "v"));
    EXPECT_FALSE(s->value(HKEY_CURRENT_USER, "Software\\Vindle", "v"));
    EXPECT_TRUE(s->setString(HKEY_LOCAL_MACHINE, "Software", "other", "3"));
    // The old handler is put back before the checks, so any later messages go where they normally
    // would.
    qInstallMessageHandler(previous);

    // Reading, several writes and a delete on the same hive still produce only one warning.
    EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
    EXPECT_TRUE(warnings.value(0).contains(hive)) << warnings.value(0).toStdString();
    // The special node is checked untouched: still the FIFO, the link to /dev/zero, an empty
    // folder or the socket.
    const QFileInfo info(hive);
    switch (kind) {
      case Kind::Fifo:
        EXPECT_TRUE(info.exists() && !info.isFile() && !info.isDir() && !info.isSymLink());
        break;
      case Kind::ZeroLink:
        EXPECT_EQ(info.symLinkTarget(), "/dev/zero");
        break;
      case Kind::Folder:
        EXPECT_TRUE(info.isDir());
        EXPECT_TRUE(QDir(hive).isEmpty());
        break;
      case Kind::Socket:
        EXPECT_TRUE(testsupport::isSocketFile(hive));
        break;
    }
    // A fresh store reads the local-machine value from disk, so only the broken hive was kept in
    // memory.
    EXPECT_EQ(makeFileStore(dir.path())->string(HKEY_LOCAL_MACHINE, "Software", "other"), "3");
  }
}

TEST_F(FileStoreTest, AFailedWriteLeavesTheOldFileAndTheOldValues) {
  auto s = makeFileStore(dir.path());
  // 200 values of 20 characters make the file larger than 6000 bytes, so any rewrite is larger
  // than the 4096-byte limit set below.
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software\\Big", QString("value %1").arg(i), QString(20, 'x')));
  }
  const QByteArray before = readAll(hiveFile());
  ASSERT_GT(before.size(), 6000);

  // A full disk: no file may grow beyond 4 KB, so the new file breaks off half-way.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
  // makes the write fail with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old limit can be restored afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = s->setString(HKEY_CURRENT_USER, "Software\\Big", "one more", "y");
  // The limit and the signal handler are restored before any check, so a failing ASSERT below
  // cannot leave them in place.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(readAll(hiveFile()), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.txt"}));  // no unfinished file
  // The failed change is rolled back in the store's memory as well, not only on disk.
  EXPECT_FALSE(s->value(HKEY_CURRENT_USER, "Software\\Big", "one more"));       // not kept in memory either
  EXPECT_EQ(makeFileStore(dir.path())->values(HKEY_CURRENT_USER, "Software\\Big").size(), 200u);
  EXPECT_TRUE(s->setString(HKEY_CURRENT_USER, "Software\\Big", "one more", "y"));  // room again
}

TEST_F(FileStoreTest, AStrayFileOfABrokenOffWriteIsIgnoredAndRemoved) {
  auto a = makeFileStore(dir.path());
  ASSERT_TRUE(a->setString(HKEY_CURRENT_USER, "Software", "kept", "1"));
  // What a crash in the middle of a save leaves behind: a partial new file next to the store.
  writeFile(hiveFile() + ".Xy12Ab", "; OPC Vindle registry\n[Software]\n\"kept\"=\"2\"\n\"half");
  // A new file its writer still holds locked is not stale.
  writeFile(hiveFile() + ".Live01", "");
  // flock works on a descriptor opened read-only. This lock marks the file as still being written
  // by someone.
  const int live = ::open(QFile::encodeName(hiveFile() + ".Live01").constData(), O_RDONLY);
  ASSERT_GE(live, 0);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  auto b = makeFileStore(dir.path());
  // The partial file says "kept" is 2, yet the store still reads 1 from the hive file.
  EXPECT_EQ(b->string(HKEY_CURRENT_USER, "Software", "kept"), "1");
  EXPECT_TRUE(b->setString(HKEY_CURRENT_USER, "Software", "next", "3"));
  ::close(live);
  EXPECT_EQ(makeFileStore(dir.path())->string(HKEY_CURRENT_USER, "Software", "next"), "3");
  // By the end the unlocked stray file is gone, while the one still locked at the time of the
  // write remains.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"HKEY_CURRENT_USER.lock", "HKEY_CURRENT_USER.txt", "HKEY_CURRENT_USER.txt.Live01"}));
}

// Hostile hive texts: keys deeper or longer than a hive holds. Each is damage: the rest of the
// file is read, and the first write keeps the file aside before it drops those lines.
TEST_F(FileStoreTest, KeysTooDeepOrTooLongAreDamage) {
  // Builds a path of depth copies of name joined by backslashes. For example chain(3) is
  // "k\\k\\k".
  auto chain = [](int depth, const QString& name = "k") {
    QStringList parts;
    for (int i = 0; i < depth; ++i) parts << name;
    return parts.join('\\');
  };
  const struct {
    const char* title;
    QString path;
    bool kept;
  } cases[] = {
      {"30,000 deep", chain(30000), false},
      {"one deeper than allowed", chain(513), false},
      {"as deep as allowed", chain(512), true},
      {"a path too long", chain(2, QString(20000, 'n')), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    // A good key comes before the bad one, showing that the lines after damage are still read.
    writeFile(hiveFile(), "[Software]\n\"ok\"=\"1\"\n[" + c.path.toUtf8() + "]\n\"deep\"=\"x\"\n");
    auto s = makeFileStore(dir.path());
    EXPECT_EQ(s->string(HKEY_CURRENT_USER, "Software", "ok"), "1");
    EXPECT_EQ(s->string(HKEY_CURRENT_USER, c.path, "deep").has_value(), c.kept);
    ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software", "next", "2"));
    EXPECT_EQ(QFile::exists(hiveFile() + ".bad"), !c.kept);
    // When the key is damage, the rewrite leaves its line out of the file, so "deep" disappears
    // from the text.
    EXPECT_EQ(readAll(hiveFile()).contains("deep"), c.kept);
    // Such a key cannot be made either, in any store.
    auto memory = makeMemoryStore();
    // The memory store applies the same depth and length limits as the file store.
    for (Store* store : {s.get(), memory.get()}) {
      EXPECT_EQ(store->setString(HKEY_CURRENT_USER, c.path, "v", "1"), c.kept);
      EXPECT_EQ(store->createKey(HKEY_CURRENT_USER, c.path), c.kept);
    }
  }
}

TEST_F(FileStoreTest, EachDamageKeepsItsOwnCopy) {
  // A value name twice in one key: the later value counts, the file is damaged.
  const QByteArray twice = "[Software]\n\"a\"=\"first\"\n\"A\"=\"second\"\n";
  writeFile(hiveFile(), twice);
  auto s = makeFileStore(dir.path());
  EXPECT_EQ(s->string(HKEY_CURRENT_USER, "Software", "a"), "second");
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software", "b", "1"));
  // The .bad copy holds the damaged text exactly as it was before the rewrite.
  EXPECT_EQ(readAll(hiveFile() + ".bad"), twice);
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software", "c", "1"));  // nothing damaged any more
  // A write with nothing damaged makes no further copy.
  EXPECT_FALSE(QFile::exists(hiveFile() + ".bad.2"));

  // The file is changed behind the store's back. The store reads it again, finds the new damage,
  // and since .bad already exists, writes the copy to .bad.2 and leaves the first untouched.
  const QByteArray garbled = readAll(hiveFile()) + "garbled line\n";
  writeFile(hiveFile(), garbled);
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software", "d", "1"));
  EXPECT_EQ(readAll(hiveFile() + ".bad"), twice);
  EXPECT_EQ(readAll(hiveFile() + ".bad.2"), garbled);
}

// A lock held by another program that does not let go (stopped, or hanging): writes fail after
// a bounded wait, the first one says so once, and the lock is used again once it is free.
TEST_F(FileStoreTest, ALockHeldByAnotherProgramIsReportedOnceAndWritesGoOn) {
  auto s = makeFileStore(dir.path());
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software", "before", "1"));
  // flock locks belong to an open file description. Opening the lock file separately and locking
  // it therefore conflicts with the store, even inside this one process.
  const int other = ::open(QFile::encodeName(dir.path() + "/HKEY_CURRENT_USER.lock").constData(), O_RDWR);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
  // Each write gives up after a bounded wait. All five fail, but only the first produces a
  // warning.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(s->setString(HKEY_CURRENT_USER, "Software", QString("w%1").arg(i), "x"));
  // Each hive has its own lock, so another hive can still be written.
  EXPECT_TRUE(s->setString(HKEY_LOCAL_MACHINE, "Software", "other hive", "1"));
  qInstallMessageHandler(previous);
  EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
  EXPECT_TRUE(warnings.value(0).contains("HKEY_CURRENT_USER.lock"));
  // Reading does not need the hive's lock.
  EXPECT_EQ(s->string(HKEY_CURRENT_USER, "Software", "before"), "1");  // reading goes on
  ::close(other);
  // Once the other holder lets go, writes succeed again without recreating the store.
  EXPECT_TRUE(s->setString(HKEY_CURRENT_USER, "Software", "after", "1"));
  EXPECT_EQ(makeFileStore(dir.path())->string(HKEY_CURRENT_USER, "Software", "after"), "1");
}

// The hive's lock is the owner's alone, and a symbolic link in its place (set by another user
// to make the program create or lock a file of the link's choosing) is not followed: the change
// fails and the link's target is never made.
TEST_F(FileStoreTest, TheLockIsTheOwnersAndALinkInItsPlaceIsNotFollowed) {
  auto s = makeFileStore(dir.path());
  ASSERT_TRUE(s->setString(HKEY_CURRENT_USER, "Software", "before", "1"));
  // The lock file created by the first write can be read and written by its owner only.
  EXPECT_EQ(QFile::permissions(dir.path() + "/HKEY_CURRENT_USER.lock"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

  const QString target = dir.path() + "/elsewhere";
  // The link points to a file that does not exist, so creating or locking through the link would
  // make it appear.
  ASSERT_TRUE(QFile::link(target, dir.path() + "/HKEY_LOCAL_MACHINE.lock"));
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
  const bool written = s->setString(HKEY_LOCAL_MACHINE, "Software", "v", "x");
  qInstallMessageHandler(previous);
  EXPECT_FALSE(written);
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_TRUE(warnings.value(0).contains("HKEY_LOCAL_MACHINE.lock")) << warnings.join('\n').toStdString();
  // The failed change is not on disk, and the current-user hive is unaffected.
  EXPECT_FALSE(makeFileStore(dir.path())->string(HKEY_LOCAL_MACHINE, "Software", "v"));
  EXPECT_EQ(makeFileStore(dir.path())->string(HKEY_CURRENT_USER, "Software", "before"), "1");
}

TEST_F(FileStoreTest, AFolderThatCannotBeCreatedRefusesWrites) {
  // /dev/null is not a folder, so nothing can be created beneath it.
  auto s = makeFileStore("/dev/null/registry");
  EXPECT_FALSE(s->setString(HKEY_CURRENT_USER, "Software", "v", "x"));
  EXPECT_FALSE(s->createKey(HKEY_CURRENT_USER, "Software"));
  // A failed create does not leave the key behind in memory either.
  EXPECT_FALSE(s->keyExists(HKEY_CURRENT_USER, "Software"));
}

TEST_F(FileStoreTest, TwoStoresOnOneFolderKeepEachOthersValues) {
  auto a = makeFileStore(dir.path());
  auto b = makeFileStore(dir.path());
  ASSERT_TRUE(a->setString(HKEY_CURRENT_USER, "Software", "seen", "0"));
  // b has read the file at this point, so the changes below must reach b after it has already
  // loaded.
  ASSERT_EQ(b->string(HKEY_CURRENT_USER, "Software", "seen"), "0");  // b has read the file
  for (int i = 0; i < 30; ++i) {
    // a and b write in turn, and each write must keep the values the other store wrote.
    ASSERT_TRUE(a->setDword(HKEY_CURRENT_USER, "Software\\A", QString::number(i), uint32_t(i)));
    ASSERT_TRUE(b->setDword(HKEY_CURRENT_USER, "Software\\B", QString::number(i), uint32_t(i)));
  }
  // A change that leaves the file's size as it was, made within the same clock tick.
  ASSERT_TRUE(a->setDword(HKEY_CURRENT_USER, "Software\\A", "0", 5));
  EXPECT_EQ(b->dword(HKEY_CURRENT_USER, "Software\\A", "0"), 5u);
  // b deletes a value that a created. All three stores below must agree on the result.
  ASSERT_TRUE(b->deleteValue(HKEY_CURRENT_USER, "Software", "seen"));
  auto fresh = makeFileStore(dir.path());
  for (Store* s : {a.get(), b.get(), fresh.get()}) {
    EXPECT_EQ(s->values(HKEY_CURRENT_USER, "Software\\A").size(), 30u);
    EXPECT_EQ(s->dword(HKEY_CURRENT_USER, "Software\\A", "0"), 5u);
    EXPECT_EQ(s->values(HKEY_CURRENT_USER, "Software\\B").size(), 30u);
    EXPECT_FALSE(s->value(HKEY_CURRENT_USER, "Software", "seen"));
  }
}

TEST_F(FileStoreTest, WritersInSeveralProcessesLoseNothing) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Each writer process gets the temporary folder through this environment variable.
  env.insert("VINDLE_REGISTRY_DIR", dir.path());
  std::vector<std::unique_ptr<QProcess>> writers;
  // Three processes with prefixes p, q and r, each given the count 25.
  for (const char* prefix : {"p", "q", "r"}) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    // The children's output is forwarded, so it appears in the test's log.
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(REGISTRY_WRITER, {prefix, "25"});
    writers.push_back(std::move(p));
  }
  for (auto& p : writers) {
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
  }
  const std::vector<Value> values = makeFileStore(dir.path())->values(HKEY_CURRENT_USER, "Software\\Shared");
  // 3 writers times 25 values is 75, so no process lost another's values.
  EXPECT_EQ(values.size(), 75u);
}

TEST_F(FileStoreTest, TheLocalStoreMovesToTheFolderItIsGiven) {
  // The old folder is saved so it can be put back at the end.
  const QString previous = localFolder();
  setLocalFolder(dir.path());
  EXPECT_EQ(localFolder(), dir.path());
  ASSERT_TRUE(localStore().setString(HKEY_LOCAL_MACHINE, "Software", "v", "here"));
  // The write goes to the hive file in the new folder.
  EXPECT_TRUE(QFile::exists(hiveFile("HKEY_LOCAL_MACHINE")));
  QTemporaryDir other;
  setLocalFolder(other.path());
  // After a move to an empty folder, the value is gone, so the local store reads only from its
  // current folder.
  EXPECT_FALSE(localStore().value(HKEY_LOCAL_MACHINE, "Software", "v"));
  setLocalFolder(previous);
}

}  // namespace
