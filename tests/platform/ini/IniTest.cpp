#include "platform/ini/Ini.h"

#include "platform/runtime/EventLoop.h"
#include "tests/support/NamesOfOneHash.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/StuckReaderGuard.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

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

// A value written as readableValue gives it reads back as it was, whatever its ends; a value the
// reader would leave alone is written as it is.
TEST_F(IniTest, ReadableValuesReadBackAsTheyWere) {
  const QStringList values = {" lead",    "trail ",           "\tboth\t", "\"quoted\"", "'single'", "\"", " ",
                              "\vform\f", "\u00a0nbsp\u3000", "plain",    "a \"b\" c",  "'x\"",     ""};
  for (qsizetype i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(values[i].toStdString());
    const QString key = QStringLiteral("Key%1").arg(i);
    ASSERT_EQ(WritePrivateProfileStringA(QString("S"), key, readableValue(values[i]), file()), 1);
    EXPECT_EQ(get(QString("S"), key), values[i]);
  }
  EXPECT_EQ(readableValue("plain"), "plain");
  EXPECT_EQ(readableValue("\u00a0nbsp\u3000"), "\u00a0nbsp\u3000");  // not cut by the reader
  EXPECT_EQ(readableValue(" lead"), "\" lead\"");
}

// Awkward names and values read back as they were written, at once and from the file read afresh:
// blanks and tabs at either end (a name loses them, as it is looked up without them), U+FEFF at
// either end, inside, alone and after a blank, characters that are no blanks here, and a lone
// surrogate, which UTF-8 cannot hold (written, kept and looked up as U+FFFD).
TEST_F(IniTest, AwkwardNamesAndValuesReadBackAsWritten) {
  const QString bom(QChar(0xFEFF));
  const QString lone(QChar(0xD800));
  const QString replaced(QChar(0xFFFD));
  const struct {
    QString given;
    QString name;   // the name as the section's key list shows it
    QString value;  // the value as it reads back
  } cases[] = {
      {" " + bom + "After a blank", bom + "After a blank", " " + bom + "After a blank"},
      {bom + "First", bom + "First", bom + "First"},
      {"Last" + bom, "Last" + bom, "Last" + bom},
      {"In" + bom + "side", "In" + bom + "side", "In" + bom + "side"},
      {bom, bom, bom},
      {bom + bom + "Twice", bom + bom + "Twice", bom + bom + "Twice"},
      {"\t " + bom + "Tabbed \t", bom + "Tabbed", "\t " + bom + "Tabbed \t"},
      {" Lead", "Lead", " Lead"},
      {"Trail\t", "Trail", "Trail\t"},
      {"\tTab\tinside\t", "Tab\tinside", "\tTab\tinside\t"},
      {"\u00a0No blank\u3000", "\u00a0No blank\u3000", "\u00a0No blank\u3000"},
      {"A" + lone + "B", "A" + replaced + "B", "A" + replaced + "B"},
  };
  QStringList names;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    ASSERT_EQ(WritePrivateProfileStringA(QString("S"), c.given, readableValue(c.given), file()), 1);
    ASSERT_EQ(WritePrivateProfileStringA(c.given, QString("Key"), readableValue(c.given), file()), 1);
    EXPECT_EQ(get(QString("S"), c.given), c.value);
    EXPECT_EQ(get(c.given, QString("Key")), c.value);
    EXPECT_EQ(profileName(c.given), c.name);
    names << c.name;
  }
  const QChar nul(u'\0');
  const QString listed = names.join(nul) + nul;
  EXPECT_EQ(get(QString("S"), std::nullopt, "?", 4096), listed);
  // The file read afresh (a copy of it has never been read) holds the same.
  const QString copy = file("copy.ini");
  writeFile(copy, readAll(file()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given.toStdString());
    QString out;
    GetPrivateProfileStringA(QString("S"), c.given, "?", out, 4096, copy);
    EXPECT_EQ(out, c.value);
    GetPrivateProfileStringA(c.given, QString("Key"), "?", out, 4096, copy);
    EXPECT_EQ(out, c.value);
  }
  QString out;
  GetPrivateProfileStringA(QString("S"), std::nullopt, "?", out, 4096, copy);
  EXPECT_EQ(out, listed);
  // Written again by the name given, each key keeps its one line.
  for (const auto& c : cases) ASSERT_EQ(WritePrivateProfileStringA(QString("S"), c.given, QString("2"), copy), 1);
  GetPrivateProfileStringA(QString("S"), std::nullopt, "?", out, 4096, copy);
  EXPECT_EQ(out, listed);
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
  writeFile(file(),
            "[N]\r\na=42\r\nb=  -17  \r\nc=12abc\r\nd=abc\r\ne=\r\nf=\"99\"\r\ng=0x1F\r\nh=+8\r\n"
            "i=4294967295\r\nj=0xFFFFFFFF\r\nk=4294967298\r\nl=-4294967298\r\nm=0x100000002\r\n"
            "n=99999999999999999999999\r\no=0000000000004294967295x\r\n"
            "p=-4294967294\r\nq=-2147483649\r\nr=-2147483648\r\ns=-0x80000001\r\nt=-4294967295\r\nu=-0\r\n");
  // 32 bits are read as a signed number; a number of more than 32 bits, of either sign, reads as
  // missing (the default), never as its low 32 bits.
  const struct {
    const char* key;
    int32_t expected;
  } cases[] = {{"a", 42}, {"b", -17},       {"c", 12}, {"d", 0},  {"e", -5}, {"f", 99},      {"g", 31}, {"h", 8},
               {"i", -1}, {"j", -1},        {"k", -5}, {"l", -5}, {"m", -5}, {"n", -5},      {"o", -1}, {"p", -5},
               {"q", -5}, {"r", INT32_MIN}, {"s", -5}, {"t", -5}, {"u", 0},  {"missing", -5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(GetPrivateProfileIntA("N", c.key, -5, file()), c.expected);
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
  writeFile(file(), "; settings\n[A]\nx = 1\n; about y\ny=2\n\n\n[B]\nz=3");
  EXPECT_EQ(WritePrivateProfileStringA(QString("A"), QString("X"), QString("10"), file()), 1);
  EXPECT_EQ(WritePrivateProfileStringA(QString("A"), QString("w"), QString("new"), file()), 1);
  EXPECT_EQ(readAll(file()), "; settings\n[A]\nx=10\n; about y\ny=2\nw=new\r\n\n\n[B]\nz=3");
  EXPECT_EQ(WritePrivateProfileStringA(QString("B"), QString("last"), QString("4"), file()), 1);
  EXPECT_EQ(readAll(file()), "; settings\n[A]\nx=10\n; about y\ny=2\nw=new\r\n\n\n[B]\nz=3\r\nlast=4\r\n");
}

// A file written on a Windows system, in its code page: the lines a write does not touch keep
// their bytes, and their texts are read as Windows-1252.
TEST_F(IniTest, AFileInAWindowsCodePageKeepsItsBytes) {
  const QByteArray before =
      "; Gr\xFC\xDF"
      "e \x80 \x93quoted\x94\r\n"
      "[Stra\xDF"
      "e]\r\n"
      "Name=M\xFC"
      "ller\r\n"
      "Utf8=K\xC3\xB6ln\r\n"
      "Count=1\r\n"
      "Broken=\xC3(\r\n";
  writeFile(file(), before);
  EXPECT_EQ(get(QString("Straße"), QString("Name")), "Müller");
  EXPECT_EQ(get(QString("Straße"), QString("Utf8")), "Köln");  // a line in UTF-8 stays UTF-8
  EXPECT_EQ(get(QString("Straße"), QString("Broken")), "Ã(");
  EXPECT_EQ(WritePrivateProfileStringA(QString("Straße"), QString("Count"), QString("2"), file()), 1);
  EXPECT_EQ(WritePrivateProfileStringA(QString("Straße"), QString("Neu"), QString("Öl €"), file()), 1);
  QByteArray after = before;
  after.replace("Count=1", "Count=2");
  EXPECT_EQ(readAll(file()), after + "Neu=\xC3\x96l \xE2\x82\xAC\r\n");
  writeFile(file(), readAll(file()) + "; touched\r\n");  // read afresh
  EXPECT_EQ(get(QString("Straße"), QString("Name")), "Müller");
  EXPECT_EQ(get(QString("Straße"), QString("Neu")), "Öl €");
}

// A key name that could not be read back as itself is refused; line breaks in names are blanks
// on writing and on looking up alike.
TEST_F(IniTest, NamesThatCannotStandInTheFileAreRefused) {
  writeFile(file(), "[S]\r\nk=1\r\n");
  for (const char* key : {"a=b", "[T", ";c", "  ;c", "\n[T", "x\n=y"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString(key), QString("v"), file()), 0);
    EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString(key), std::nullopt, file()), 0);
  }
  EXPECT_EQ(readAll(file()), "[S]\r\nk=1\r\n");

  EXPECT_EQ(WritePrivateProfileStringA(QString("Two\r\nLines"), QString("a\nb"), QString("1"), file()), 1);
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("  k  "), QString("w"), file()), 1);
  EXPECT_EQ(readAll(file()), "[S]\r\nk=w\r\n\r\n[Two  Lines]\r\na b=1\r\n");
  const QChar nul(u'\0');
  EXPECT_EQ(get(QString("Two\r\nLines"), QString("a\nb")), "1");
  EXPECT_EQ(get(QString("Two  Lines"), QString("a b")), "1");
  EXPECT_EQ(get(QString("two\n\nlines"), std::nullopt), QString("a b") + nul);
  EXPECT_EQ(GetPrivateProfileIntA("Two\r\nLines", "a\rb", -1, file()), 1);
  EXPECT_EQ(WritePrivateProfileStringA(QString("Two\r\nLines"), QString("a\nb"), std::nullopt, file()), 1);
  EXPECT_EQ(get(QString("Two  Lines"), QString("a b")), "?");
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

// Only a regular file is read or written: a FIFO (which would block the open) and a link to a
// device (/dev/zero never ends) read as files that cannot be read, and are not written; a link to
// a regular file is read and written as that file.
TEST_F(IniTest, OnlyRegularFilesAreReadOrWritten) {
  const QString fifo = file("fifo.ini");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = file("zero.ini");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString null = file("null.ini");
  ASSERT_TRUE(QFile::link("/dev/null", null));
  const QString folder = file("folder.ini");
  ASSERT_TRUE(QDir().mkdir(folder));
  testsupport::StuckReaderGuard guard(fifo);
  for (const QString& path : {fifo, zero, null, folder}) {
    SCOPED_TRACE(path.toStdString());
    QString out;
    EXPECT_EQ(GetPrivateProfileStringA(QString("S"), QString("k"), "default", out, 255, path), 7);
    EXPECT_EQ(out, "default");
    EXPECT_EQ(GetPrivateProfileIntA("S", "k", -5, path), -5);
    EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("v"), path), 0);
  }
  EXPECT_EQ(QFileInfo(fifo).isFile(), false);
  EXPECT_EQ(QFileInfo(zero).symLinkTarget(), "/dev/zero");
  EXPECT_EQ(QFileInfo(null).symLinkTarget(), "/dev/null");

  writeFile(file(), "[S]\r\nk=1\r\n");
  const QString link = file("link.ini");
  ASSERT_TRUE(QFile::link(file(), link));
  QString out;
  GetPrivateProfileStringA(QString("S"), QString("k"), "?", out, 255, link);
  EXPECT_EQ(out, "1");
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("2"), link), 1);
  EXPECT_EQ(get(QString("S"), QString("k")), "2");
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A large file is kept once, as its bytes: 128 MiB, most of it one line of NUL bytes (sparse on
// disk), then a section, is read with a peak of memory near its size. Released, the file is no
// longer held, and the next call reads it again.
TEST_F(IniTest, ALargeFileTakesMemoryNearItsSizeAndIsReleasedWhole) {
  constexpr qint64 size = 128LL << 20;
  {
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
    ASSERT_TRUE(f.seek(size));
    ASSERT_GT(f.write("\n[Server]\r\nName=Far\r\n"), 0);
  }
  ASSERT_TRUE(testsupport::resetPeakResident());
  const long long before = testsupport::residentBytes();
  EXPECT_EQ(get(QString("server"), QString("NAME")), "Far");
  EXPECT_LT(testsupport::peakResidentBytes() - before, size * 3 / 2);
  EXPECT_EQ(testsupport::descriptorsOn(file()), 1);  // kept, as every file read
  release(file());
  EXPECT_EQ(testsupport::descriptorsOn(file()), 0);
  EXPECT_EQ(get(QString("Server"), QString("Name")), "Far");
}

// Many small sections, as a crafted file may hold them: 4 MiB of "[a]" and "k" lines, 524,288
// sections, and a last one. Read through the profile functions or as a snapshot of the open file,
// their index takes memory in proportion to them (some tens of bytes for a section, not a block of
// its own for each), and all of it is given back when the file is released or the snapshot goes.
TEST_F(IniTest, ManySectionsTakeMemoryInProportionAndAreReleasedWhole) {
  constexpr qint64 sections = 1 << 19;
  constexpr qint64 size = sections * 8;  // "[a]\r\nk\r\n"
  writeFile(file(), QByteArray("[a]\r\nk\r\n").repeated(sections) + "[Last]\r\nName=Far\r\n");
  const struct {
    const char* reader;
    std::function<void()> readAndLetGo;
  } readers[] = {
      {"profile functions",
       [&] {
         EXPECT_EQ(get(QString("LAST"), QString("name")), "Far");
         EXPECT_EQ(get(QString("a"), QString("K")), "");
         EXPECT_EQ(get(QString("A"), std::nullopt), QString("k") + QChar(u'\0'));
         release(file());
       }},
      {"snapshot of the open file",
       [&] {
         const int fd = ::open(QFile::encodeName(file()).constData(), O_RDONLY | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         const std::optional<Snapshot> snapshot = Snapshot::ofOpenFile(fd);
         ::close(fd);
         ASSERT_TRUE(snapshot);
         QString out;
         EXPECT_EQ(snapshot->GetPrivateProfileStringA(QString("last"), QString("NAME"), "?", out, 255), 3);
         EXPECT_EQ(out, "Far");
         EXPECT_EQ(snapshot->GetPrivateProfileStringA(QString("A"), std::nullopt, "?", out, 255), 2);
       }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.reader);
    ASSERT_TRUE(testsupport::resetPeakResident());
    const long long before = testsupport::residentBytes();
    r.readAndLetGo();
    testsupport::returnFreedMemory();
    EXPECT_LT(testsupport::peakResidentBytes() - before, size * 24);
    EXPECT_LT(testsupport::residentBytes() - before, size / 4);
  }
  EXPECT_EQ(get(QString("Last"), QString("Name")), "Far");
}

// Names longer than a lookup takes at once (64 KiB), with characters of two bytes across its
// steps, in UTF-8 and in Windows-1252: found without regard to case, the first of a name counts,
// a name that differs only at its end is another, and a rewritten key keeps its spelling.
TEST_F(IniTest, LongNamesAreFoundAsShortOnes) {
  const QString section = "s" + QString(40000, QChar(0xF6));  // ö
  const QString key = "k" + QString(40000, QChar(0xE4));      // ä
  const QByteArray cp1252Key(70000, '\xE4');                  // ä, not UTF-8
  writeFile(file(), "[" + section.toUtf8() + "]\r\n" + key.toUtf8() + "=first\r\n" + key.toUpper().toUtf8() +
                        "=second\r\n" + key.toUtf8() + "x=other\r\n" + cp1252Key + "=cp\r\n");
  const struct {
    QString section, key, expected;
  } cases[] = {
      {section, key, "first"},
      {section.toUpper(), key.toUpper(), "first"},
      {section, key + "x", "other"},
      {section, key.chopped(1), "?"},
      {section, key + "y", "?"},
      {section.chopped(1), key, "?"},
      {section, QString(70000, QChar(0xC4)), "cp"},  // Ä
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.section.size() << "/" << c.key.size() << ": " << c.expected.toStdString());
    EXPECT_EQ(get(c.section, c.key, "?", 16), c.expected);
  }
  EXPECT_EQ(WritePrivateProfileStringA(section.toUpper(), key.toUpper(), QString("third"), file()), 1);
  EXPECT_TRUE(readAll(file()).contains("]\r\n" + key.toUtf8() + "=third\r\n"));
  EXPECT_EQ(get(section, key, "?", 16), "third");
}

// 16,384 key names of one section and as many section names, all made to share one value of an
// unseeded hash (tests/support/NamesOfOneHash.h), in a file of 5 MB: read as any file of its size
// is (comparing each name with the others of its hash takes over half an hour, beyond the tests'
// time limit), each name finds its own line, and as many other names of the same hash, which the
// file lacks, are missing.
TEST_F(IniTest, NamesMadeToShareAHashAreFoundAsAnyOthers) {
  using testsupport::fnv1a;
  const QStringList names = testsupport::namesOfOneHash(15);
  ASSERT_EQ(names.size(), 32768);
  ASSERT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
  for (const QString& n : names) {
    ASSERT_EQ(n.toUpper(), n);
    ASSERT_EQ(fnv1a(n), fnv1a(names[0])) << n.toStdString();
  }
  QByteArray keys = "[Keys]\r\n", sections;
  for (qsizetype i = 0; i < names.size(); i += 2) {  // every other name: the others are missing
    const QByteArray name = names[i].toUtf8(), number = QByteArray::number(i);
    keys += name + "=" + number + "\r\n";
    sections += "[" + name + "]\r\nk=" + number + "\r\n";
  }
  writeFile(file(), keys + sections);
  for (qsizetype i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(i);
    const QString expected = i % 2 == 0 ? QString::number(i) : QString("?");
    ASSERT_EQ(get(QString("keys"), names[i]), expected);
    ASSERT_EQ(get(names[i], QString("K")), expected);
  }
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

// A snapshot answers every lookup as the profile functions do on the same file: names without
// regard to case or surrounding blanks, quotes, defaults, the first of a key or section named
// twice, lists, numbers, and a file that cannot be read.
TEST_F(IniTest, ASnapshotAnswersAsTheProfileFunctions) {
  writeFile(file(), sample);
  writeFile(file("numbers.ini"), "[N]\r\na=42\r\nc=12abc\r\ne=\r\ng=0x1F\r\nk=4294967298\r\n");
  const QString fifo = file("fifo.ini");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  testsupport::StuckReaderGuard guard(fifo);
  const std::optional<QString> none;
  const struct {
    std::optional<QString> section;
    std::optional<QString> key;
    const char* def;
    int32_t size;
  } lookups[] = {
      {QString("SERVER"), QString(" nAmE "), "?", 255},
      {QString("Server"), QString("Double"), "?", 255},
      {QString("Server"), QString("Single"), "?", 255},
      {QString("Server"), QString("NoEquals"), "?", 255},
      {QString("Server"), QString("Later"), "?", 255},
      {QString("Server"), QString("Missing"), "dflt  ", 255},
      {QString("Missing"), QString("Name"), "dflt", 255},
      {QString("Server"), QString("Name"), "?", 6},
      {QString("Server"), QString("Name"), "?", 0},
      {QString("Server"), none, "?", 1000},
      {QString("Server"), none, "?", 16},
      {none, none, "?", 255},
      {QString("N"), QString("a"), "?", 255},
      {QString("Server\nName"), QString("k"), "?", 255},
      {QString::fromUtf16(u"S\xD800"), QString::fromUtf16(u"k\xDC00"), "?", 255},
  };
  for (const QString& path : {file(), file("numbers.ini"), file("missing.ini"), fifo, QString()}) {
    const Snapshot snapshot(path);
    for (const auto& l : lookups) {
      SCOPED_TRACE(testing::Message() << path.toStdString() << ": " << l.section.value_or("null").toStdString() << "/"
                                      << l.key.value_or("null").toStdString() << " size " << l.size);
      QString fromFile = "x", fromSnapshot = "y";
      const int32_t n = GetPrivateProfileStringA(l.section, l.key, l.def, fromFile, l.size, path);
      EXPECT_EQ(snapshot.GetPrivateProfileStringA(l.section, l.key, l.def, fromSnapshot, l.size), n);
      EXPECT_EQ(fromSnapshot, fromFile);
    }
    for (const char* key : {"a", "c", "e", "g", "k", "missing"}) {
      SCOPED_TRACE(key);
      EXPECT_EQ(snapshot.GetPrivateProfileIntA("N", key, -5), GetPrivateProfileIntA("N", key, -5, path));
    }
  }
  QString out;
  EXPECT_EQ(Snapshot(file()).GetPrivateProfileStringA(QString("Server"), QString("Name"), "?", out, 255), 13);
  EXPECT_EQ(out, "Velmora.Sim.1");
  EXPECT_EQ(Snapshot(file("numbers.ini")).GetPrivateProfileIntA("n", "G", -5), 31);
}

// A snapshot is the file as it was when it was made; the next one sees a change made on disk.
TEST_F(IniTest, ASnapshotIsTheFileAsItWasWhenMade) {
  writeFile(file(), "[S]\r\nk=1\r\n");
  const Snapshot before(file());
  writeFile(file(), "[S]\r\nk=22\r\nnew=yes\r\n");
  QString out;
  before.GetPrivateProfileStringA(QString("S"), QString("k"), "?", out, 255);
  EXPECT_EQ(out, "1");
  before.GetPrivateProfileStringA(QString("S"), QString("new"), "?", out, 255);
  EXPECT_EQ(out, "?");
  const Snapshot after(file());
  after.GetPrivateProfileStringA(QString("S"), QString("k"), "?", out, 255);
  EXPECT_EQ(out, "22");
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("333"), file()), 1);
  after.GetPrivateProfileStringA(QString("S"), QString("k"), "?", out, 255);
  EXPECT_EQ(out, "22");
  EXPECT_EQ(Snapshot(file()).GetPrivateProfileIntA("S", "k", -1), 333);
  QFile::remove(file());
  EXPECT_EQ(Snapshot(file()).GetPrivateProfileIntA("S", "k", -1), -1);
  EXPECT_EQ(after.GetPrivateProfileIntA("S", "k", -1), 22);
}

// A snapshot of an open file is the file that was opened, also when another file has been put at
// its path since (where a snapshot by name reads the new one); a descriptor that cannot be read
// gives nothing.
TEST_F(IniTest, ASnapshotOfAnOpenFileIsTheFileOpened) {
  writeFile(file(), "[S]\r\nk=1\r\n");
  const int fd = ::open(QFile::encodeName(file()).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  writeFile(file("other.ini"), "[S]\r\nk=2\r\n");
  ASSERT_EQ(::rename(QFile::encodeName(file("other.ini")).constData(), QFile::encodeName(file()).constData()), 0);
  const std::optional<Snapshot> opened = Snapshot::ofOpenFile(fd);
  ::close(fd);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetPrivateProfileIntA("S", "k", -1), 1);
  EXPECT_EQ(Snapshot(file()).GetPrivateProfileIntA("S", "k", -1), 2);

  const int folder = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  EXPECT_FALSE(Snapshot::ofOpenFile(folder));
  ::close(folder);
}

// ---- with the program's event loop ------------------------------------------------------------

class IniDeferredTest : public IniTest {
 protected:
  void SetUp() override {
    IniTest::SetUp();
    rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
  }
  rt::VirtualEventLoop& loop() { return static_cast<rt::VirtualEventLoop&>(rt::EventLoop::instance()); }
};

// Each write is on disk when it returns: a failure can be told to its caller.
TEST_F(IniDeferredTest, WritesAreOnDiskWhenTheCallReturns) {
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("first"), QString("1"), file()), 1);
  EXPECT_EQ(readAll(file()), "[S]\r\nfirst=1\r\n");
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("k%1").arg(i), QString::number(i), file()), 1);
  }
  EXPECT_TRUE(readAll(file()).endsWith("k98=98\r\nk99=99\r\n"));
  EXPECT_EQ(get(QString("S"), QString("k99")), "99");
  EXPECT_EQ(GetPrivateProfileIntA("S", "k42", -1, file()), 42);
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("first"), QString("2"), file()), 1);
  EXPECT_TRUE(readAll(file()).startsWith("[S]\r\nfirst=2\r\n"));
  EXPECT_TRUE(flush(file()));
  EXPECT_EQ(WritePrivateProfileStringA(std::nullopt, std::nullopt, std::nullopt, file()), 1);
  EXPECT_FALSE(loop().hasPending());  // nothing left to do later
}

TEST_F(IniDeferredTest, AFileDeletedAfterWritesStartsAfresh) {
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("old"), QString("1"), file()), 1);
  ASSERT_EQ(WritePrivateProfileStringA(QString("S"), QString("more"), QString("2"), file()), 1);
  ASSERT_TRUE(QFile::remove(file()));  // as a project is deleted before it is saved anew
  ASSERT_EQ(WritePrivateProfileStringA(QString("New"), QString("k"), QString("3"), file()), 1);
  EXPECT_EQ(readAll(file()), "[New]\r\nk=3\r\n");
}

// A full disk: no file may grow beyond 2 KB. The write that cannot be made returns 0 and leaves
// the file as it was, whether it would have added a line at the end or rewritten the file.
TEST_F(IniDeferredTest, AWriteThatCannotBeSavedFailsAndLeavesTheFile) {
  QByteArray big = "[S]\r\n";
  for (int i = 0; i < 400; ++i) big += "key" + QByteArray::number(i) + "=some value\r\n";
  const struct {
    const char* title;
    const char* key;
  } cases[] = {{"a line added at the end", "added"}, {"a line changed", "key3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    writeFile(file(), big);
    EXPECT_EQ(get(QString("S"), QString("key3")), "some value");

    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t written = WritePrivateProfileStringA(QString("S"), QString(c.key), QString("1"), file());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(written, 0);
    EXPECT_EQ(readAll(file()), big);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.ini"});
    EXPECT_EQ(get(QString("S"), QString(c.key)), c.key == QString("key3") ? "some value" : "?");
    EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString(c.key), QString("1"), file()), 1);  // room again
    EXPECT_EQ(get(QString("S"), QString(c.key)), "1");
  }
}

// A lock that another program keeps (stopped, or hanging): the write fails after a bounded wait,
// the first one says so once, later ones fail at once, and the file is written again once free.
TEST_F(IniDeferredTest, ALockKeptByAnotherProgramFailsWritesAndIsReportedOnce) {
  writeFile(file(), "[S]\r\n");
  const int other = ::open(QFile::encodeName(file()).constData(), O_RDONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("v"), file()), 0);
  qInstallMessageHandler(previous);
  EXPECT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
  ::close(other);
  EXPECT_EQ(WritePrivateProfileStringA(QString("S"), QString("k"), QString("v"), file()), 1);
  EXPECT_EQ(readAll(file()), "[S]\r\nk=v\r\n");
}

// Several programs writing one file, into one section (lines added at the end) and into a
// section each (the file rewritten): every acknowledged write is there.
TEST_F(IniDeferredTest, WritersInSeveralProcessesLoseNothing) {
  writeFile(file(), "[Shared]\r\n");
  std::vector<std::unique_ptr<QProcess>> writers;
  for (const char* prefix : {"p", "q", "r"}) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(INI_WRITER, {file(), prefix, "40"});
    writers.push_back(std::move(p));
  }
  for (auto& p : writers) {
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
  }
  EXPECT_EQ(get(QString("Shared"), std::nullopt, "?", 100000).count(QChar(u'\0')), 120);
  for (const char* prefix : {"p", "q", "r"}) {
    EXPECT_EQ(get(QString(prefix), std::nullopt, "?", 100000).count(QChar(u'\0')), 40);
    EXPECT_EQ(GetPrivateProfileIntA(prefix, "k39", -1, file()), 39);
  }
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
