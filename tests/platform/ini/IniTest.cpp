#include "platform/ini/Ini.h"

#include "platform/runtime/EventLoop.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

using namespace ini;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Without an event loop every write is saved at once; the tests of the deferred save install one.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override { previousLoop_ = rt::EventLoop::install(nullptr); }
  void TearDown() override { rt::EventLoop::install(std::move(previousLoop_)); }

  QString file(const char* name = "test.ini") const { return dir.path() + "/" + name; }
  QString get(const std::optional<QString>& section, const std::optional<QString>& key, const QString& def = "?",
              int32_t size = 255) {
    QString out;
    const int32_t n = GetPrivateProfileStringA(section, key, def, out, size, file());
    EXPECT_EQ(n, out.size());
    return out;
  }

  QTemporaryDir dir;

 private:
  std::unique_ptr<rt::EventLoop> previousLoop_;
};

const QByteArray sample =
    "; a comment\r\n"
    "Stray=before any section\r\n"
    "[Server]\r\n"
    "Name=Velmora.Sim.1\r\n"
    "  Spaced Key  =   spaced value   \r\n"
    "Double=\"  in quotes  \"\r\n"
    "Single='single'\r\n"
    "Nested=\"\"x\"\"\r\n"
    "Unmatched=\"abc'\r\n"
    "Lone=\"\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    ";Commented=1\r\n"
    "Name=second of the same name\r\n"
    "Equals=a=b\r\n"
    "\r\n"
    "[ groups ]\n"  // a line ending in LF only
    "Count=2\n"
    "[Server]\r\n"
    "Later=in a second section of the same name\r\n";

TEST_F(IniTest, ReadsValuesAsTheProfileFunctionsDo) {
  writeFile(file(), sample);
  const struct {
    const char* section;
    const char* key;
    const char* def;
    int32_t size;
    QString expected;
  } cases[] = {
      {"Server", "Name", "?", 255, "Velmora.Sim.1"},
      {"SERVER", "nAmE", "?", 255, "Velmora.Sim.1"},
      {"  Server ", " Name  ", "?", 255, "Velmora.Sim.1"},
      {"Server", "Spaced Key", "?", 255, "spaced value"},
      {"Server", "Double", "?", 255, "  in quotes  "},
      {"Server", "Single", "?", 255, "single"},
      {"Server", "Nested", "?", 255, "\"x\""},
      {"Server", "Unmatched", "?", 255, "\"abc'"},
      {"Server", "Lone", "?", 255, "\""},
      {"Server", "Empty", "?", 255, ""},
      {"Server", "NoEquals", "?", 255, ""},
      {"Server", "Equals", "?", 255, "a=b"},
      {"Server", ";Commented", "?", 255, "?"},
      {"Server", "Later", "?", 255, "?"},  // only the first section of a name counts
      {"groups", "Count", "?", 255, "2"},
      {"Server", "Stray", "?", 255, "?"},
      {"Server", "Missing", "dflt", 255, "dflt"},
      {"Missing", "Name", "dflt", 255, "dflt"},
      {"Server", "Missing", "dflt   ", 255, "dflt"},  // trailing blanks of the default go
      {"Server", "Missing", "  dflt", 255, "  dflt"},
      {"Server", "Name", "?", 6, "Velmo"},  // nSize counts the NUL
      {"Server", "Name", "?", 14, "Velmora.Sim.1"},
      {"Server", "Name", "?", 13, "Velmora.Sim."},
      {"Server", "Name", "?", 1, ""},
      {"Server", "Name", "?", 0, ""},
      {"Server", "Missing", "default", 4, "def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section << "/" << c.key << " size " << c.size);
    EXPECT_EQ(get(QString(c.section), QString(c.key), c.def, c.size), c.expected);
  }
  QString out = "x";
  EXPECT_EQ(GetPrivateProfileStringA(QString("Server"), QString("Name"), "d", out, 255, file("missing.ini")), 1);
  EXPECT_EQ(out, "d");
}

TEST_F(IniTest, ListsSectionsAndKeysSeparatedByNul) {
  writeFile(file(), sample);
  const QChar nul(u'\0');
  EXPECT_EQ(get(std::nullopt, std::nullopt), QString("Server") + nul + "groups" + nul + "Server" + nul);
  EXPECT_EQ(get(QString("GROUPS"), std::nullopt), QString("Count") + nul);
  EXPECT_EQ(get(QString("Server"), std::nullopt, "?", 16), QString("Name") + nul + "Spaced Ke");  // cut to nSize - 2
  EXPECT_EQ(get(QString("Missing"), std::nullopt), "");
  const QString keys = get(QString("Server"), std::nullopt, "?", 1000);
  EXPECT_EQ(keys.split(nul, Qt::SkipEmptyParts),
            (QStringList{"Name", "Spaced Key", "Double", "Single", "Nested", "Unmatched", "Lone", "Empty", "NoEquals",
                         "Name", "Equals"}));
}

TEST_F(IniTest, ReadsTheLeadingNumber) {
  writeFile(file(), "[N]\r\na=42\r\nb=  -17  \r\nc=12abc\r\nd=abc\r\ne=\r\nf=\"99\"\r\ng=0x1F\r\nh=+8\r\n");
  const struct {
    const char* key;
    int32_t expected;
  } cases[] = {{"a", 42}, {"b", -17}, {"c", 12}, {"d", 0}, {"e", -1}, {"f", 99}, {"g", 31}, {"h", 8}, {"missing", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileIntA("N", c.key, -1, file()), c.expected);
  }
}

TEST_F(IniTest, WritesAppendNewSectionsAndKeysAndKeepTheirPlaces) {
  const struct {
    std::optional<QString> section, key, value;
    QByteArray file;
  } steps[] = {
      {"Server", "Name", "Sim.1", "[Server]\r\nName=Sim.1\r\n"},
      {"Server", "Count", "2", "[Server]\r\nName=Sim.1\r\nCount=2\r\n"},
      {"Group1", "Rate", "1000", "[Server]\r\nName=Sim.1\r\nCount=2\r\n\r\n[Group1]\r\nRate=1000\r\n"},
      {"server", "NAME", " Sim.2 ", "[Server]\r\nName= Sim.2 \r\nCount=2\r\n\r\n[Group1]\r\nRate=1000\r\n"},
      {"Server", "Added", "x", "[Server]\r\nName= Sim.2 \r\nCount=2\r\nAdded=x\r\n\r\n[Group1]\r\nRate=1000\r\n"},
      {"Server", "Count", std::nullopt, "[Server]\r\nName= Sim.2 \r\nAdded=x\r\n\r\n[Group1]\r\nRate=1000\r\n"},
      {"Server", "Missing", std::nullopt, "[Server]\r\nName= Sim.2 \r\nAdded=x\r\n\r\n[Group1]\r\nRate=1000\r\n"},
      {"Group1", std::nullopt, std::nullopt, "[Server]\r\nName= Sim.2 \r\nAdded=x\r\n\r\n"},
      {"Two", "Line", "one\r\ntwo", "[Server]\r\nName= Sim.2 \r\nAdded=x\r\n\r\n[Two]\r\nLine=one  two\r\n"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.file.constData());
    EXPECT_EQ(WritePrivateProfileStringA(s.section, s.key, s.value, file()), 1);
    EXPECT_EQ(readAll(file()), s.file);
  }
  EXPECT_EQ(get(QString("two"), QString("line")), "one  two");
  EXPECT_EQ(get(QString("Server"), QString("Name")), "Sim.2");
}

TEST_F(IniTest, RewritingAFileWrittenElsewhereKeepsItsLines) {
  writeFile(file(), "; settings\n[A]\nx = 1\n; about y\ny=2\n\n\n[B]\nz=3\n");
  EXPECT_EQ(WritePrivateProfileStringA(QString("A"), QString("X"), QString("10"), file()), 1);
  EXPECT_EQ(WritePrivateProfileStringA(QString("A"), QString("w"), QString("new"), file()), 1);
  EXPECT_EQ(readAll(file()), "; settings\r\n[A]\r\nx=10\r\n; about y\r\ny=2\r\nw=new\r\n\r\n\r\n[B]\r\nz=3\r\n");
}

TEST_F(IniTest, NamesThatReadBackDifferentlyAreReadAsTheFileSays) {
  // Whatever a key name holds, this program reads what a fresh read of the file gives.
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("a=b"), QString("c"), file()), 1);
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("[T"), QString("v"), file()), 1);
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("  k  "), QString("w"), file()), 1);
  const QChar nul(u'\0');
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "as written" : "read afresh");
    EXPECT_EQ(get(QString("S"), QString("a")), "b=c");
    EXPECT_EQ(get(QString("S"), QString("a=b")), "?");
    EXPECT_EQ(get(QString("S"), QString("k")), "w");
    EXPECT_EQ(get(std::nullopt, std::nullopt), QString("S") + nul + "T=v" + nul);
    writeFile(file(), readAll(file()) + "; touched\r\n");
  }
  EXPECT_EQ(readAll(file()), "[S]\r\na=b=c\r\nk=w\r\n[T=v\r\n; touched\r\n; touched\r\n");
}

TEST_F(IniTest, NullArgumentsAndFailures) {
  EXPECT_EQ(WritePrivateProfileStringA(std::nullopt, QString("k"), QString("v"), file()), 0);
  EXPECT_FALSE(QFile::exists(file()));
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), std::nullopt, file()), 1);  // nothing to delete
  EXPECT_FALSE(QFile::exists(file()));
  EXPECT_EQ(WritePrivateProfileStringA(std::nullopt, std::nullopt, std::nullopt, file()), 1);

  const QString nowhere = dir.path() + "/no/such/folder/x.ini";
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("v"), nowhere), 0);
  QString out;
  EXPECT_EQ(GetPrivateProfileStringA(QString("S"), QString("k"), "gone", out, 255, nowhere), 4);  // not kept
  EXPECT_EQ(out, "gone");
}

TEST_F(IniTest, AChangeOnDiskIsSeenByTheNextCall) {
  writeFile(file(), "[S]\r\nk=1\r\n");
  EXPECT_EQ(get(QString("S"), QString("k")), "1");
  writeFile(file(), "[S]\r\nk=22\r\n");  // same moment, other size
  EXPECT_EQ(get(QString("S"), QString("k")), "22");
  writeFile(file(), "[S]\r\nk=33\r\n");  // same size: told apart by its time
  QFile touched(file());
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
  touched.close();
  EXPECT_EQ(get(QString("S"), QString("k")), "33");
  QFile::remove(file());
  EXPECT_EQ(get(QString("S"), QString("k")), "?");
}

// ---- saving later, on the event loop ----------------------------------------------------------

class IniDeferredTest : public IniTest {
 protected:
  void SetUp() override {
    IniTest::SetUp();
    rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
  }
  rt::VirtualEventLoop& loop() { return static_cast<rt::VirtualEventLoop&>(rt::EventLoop::instance()); }
};

TEST_F(IniDeferredTest, WritesAreSavedOnceTheHandlerHasReturned) {
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("first"), QString("1"), file()), 1);
  EXPECT_EQ(readAll(file()), "[S]\r\nfirst=1\r\n");  // a new file is there at once
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("k%1").arg(i), QString::number(i), file()), 1);
  }
  EXPECT_EQ(readAll(file()), "[S]\r\nfirst=1\r\n");
  EXPECT_EQ(get(QString("S"), QString("k99")), "99");  // this program reads its own writes
  EXPECT_EQ(GetPrivateProfileIntA("S", "k42", -1, file()), 42);
  loop().drain();
  EXPECT_TRUE(readAll(file()).endsWith("k98=98\r\nk99=99\r\n"));

  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("first"), QString("2"), file()), 1);
  EXPECT_TRUE(flush(file()));
  EXPECT_TRUE(readAll(file()).startsWith("[S]\r\nfirst=2\r\n"));
}

TEST_F(IniDeferredTest, UnsavedWritesAreSavedWhenTheLoopGoesAway) {
  writeFile(file(), "[S]\r\n");
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("v"), file()), 1);
  rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());  // the old loop is discarded
  EXPECT_EQ(readAll(file()), "[S]\r\nk=v\r\n");
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("w"), file()), 1);
  loop().drain();  // saving is asked of the new loop
  EXPECT_EQ(readAll(file()), "[S]\r\nk=w\r\n");
}

TEST_F(IniDeferredTest, AFileDeletedAfterUnsavedWritesStartsAfresh) {
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("old"), QString("1"), file()), 1);
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("pending"), QString("2"), file()), 1);
  ASSERT_TRUE(QFile::remove(file()));  // as a project is deleted before it is saved anew
  ASSERT_EQ(WritePrivateProfileStringA(QString("New"), QString("k"), QString("3"), file()), 1);
  loop().drain();
  EXPECT_EQ(readAll(file()), "[New]\r\nk=3\r\n");
}

TEST_F(IniDeferredTest, ASaveThatFailsLeavesTheOldFileAndIsTriedAgain) {
  QByteArray big = "[S]\r\n";
  for (int i = 0; i < 400; ++i) big += "key" + QByteArray::number(i) + "=some value\r\n";
  writeFile(file(), big);
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("added"), QString("1"), file()), 1);

  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 2048;  // a full disk: the new file breaks off half-way
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = flush(file());
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(readAll(file()), big);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.ini"});
  EXPECT_EQ(get(QString("S"), QString("added")), "1");
  EXPECT_TRUE(flush(file()));
  EXPECT_EQ(readAll(file()), big + "added=1\r\n");
}

TEST_F(IniDeferredTest, ManyKeysInSeveralSectionsSurviveAFreshRead) {
  for (int i = 0; i < 300; ++i) {
    for (const char* section : {"First", "Second", "Third"}) {
      ASSERT_EQ(WritePrivateProfileStringA(QString(section), QString("Key%1").arg(i),
                                           QString("%1-%2").arg(section).arg(i), file()),
                1);
    }
  }
  loop().drain();
  writeFile(file(), readAll(file()) + "\r\n");  // forces a fresh read
  for (int i = 0; i < 300; i += 7) {
    for (const char* section : {"First", "Second", "Third"}) {
      EXPECT_EQ(get(QString(section), QString("key%1").arg(i)), QString("%1-%2").arg(section).arg(i));
    }
  }
  EXPECT_EQ(get(QString("Third"), std::nullopt, "?", 100000).count(QChar(u'\0')), 300);
}

}  // namespace
