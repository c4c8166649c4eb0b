// Files that are not what they seem, opened as a project or as an item list: a FIFO, a link to
// /dev/zero, a folder and a file that cannot be read are named as files that cannot be opened,
// and nothing changes; a link to a regular file is read as that file; links that lead round in a
// loop and a name or path too long are named as such, however the path is given; a large file that
// is neither takes memory near its size while it is read, and none once it is said what it is not.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/CItem.h"
#include "program/Program.h"
#include "tests/support/AccessRights.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/StuckReaderGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace filekindstest {
namespace {

using connectiontest::G1;
using connectiontest::Sim;
using lang::LanguageResources;

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

enum class Kind { Fifo, ZeroLink, Folder, Unreadable };
enum class Reader { Project, ItemList };

const QByteArray project =
    "[Server]\r\nName=Test.Sim.1\r\n[Groups]\r\nGroupCount=1\r\nGroup1=A\r\n[A]\r\n"
    "ItemCount=1\r\nRevisedUpdateRate=1000\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n"
    "ColumnHide=0 0 0 0 0 0 0 0 0 0 0 0\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\n";
const QByteArray itemList =
    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=1\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\n";

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

class FileKindsTest : public connectiontest::ConnectionTest {
 protected:
  QString path(const QString& name) { return QDir(files_.path()).filePath(name); }

  // The state the reader starts from: for a project the server shown, not connected (as the
  // command line opens one); for an item list the group G1 with Ramp and Fixed, selected.
  void begin(Reader reader) {
    if (reader == Reader::Project) {
      start();
      showNode(Sim);
    } else {
      startWithGroup();
    }
  }
  // Opens the file with the reader; `answers` scripts what follows the choice of the file.
  void open(Reader reader, const QString& file, const std::function<void()>& answers = {}) {
    if (reader == Reader::Project) {
      if (answers) answers();
      form().mnuFileLoadProject_Click(file);
    } else {
      headless().expectFileDialog().title(text(102)).file(file);
      if (answers) answers();
      driver.menu(QStringLiteral("Form1.mnuFileLoadItems"));
    }
    loop->drain();
  }
  QStringList itemIds(const QString& groupName) {
    QStringList ids;
    if (const std::shared_ptr<CGroup> g = group(groupName))
      for (const std::shared_ptr<CItem>& item : g->m_Items) ids << item->m_Name;
    return ids;
  }

  QTemporaryDir files_;
  void TearDown() override {
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }
};

struct KindCase {
  Kind kind;
  Reader reader;
};
std::string nameOf(const KindCase& c) {
  const char* kinds[] = {"Fifo", "ZeroLink", "Folder", "Unreadable"};
  return std::string(kinds[int(c.kind)]) + (c.reader == Reader::Project ? "AsProject" : "AsItemList");
}
void PrintTo(const KindCase& c, std::ostream* os) { *os << nameOf(c); }

class FileKindTest : public FileKindsTest, public ::testing::WithParamInterface<KindCase> {};

// The message names the file; the load ends before anything changes, and the file stays as it
// was. Should a reader open the FIFO or read the device after all, the guard makes the test fail
// (the FIFO then reads as an empty file, the device ends the test program) instead of hanging.
TEST_P(FileKindTest, IsNamedAsAFileThatCannotBeOpened) {
  const KindCase& c = GetParam();
  begin(c.reader);
  const QString file = path(c.reader == Reader::Project ? QStringLiteral("p.opp") : QStringLiteral("l.opi"));
  switch (c.kind) {
    case Kind::Fifo:
      ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
      break;
    case Kind::ZeroLink:
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file));
      break;
    case Kind::Folder:
      ASSERT_TRUE(QDir().mkdir(file));
      break;
    case Kind::Unreadable:
      writeFile(file, c.reader == Reader::Project ? project : itemList);
      QFile::setPermissions(file, QFileDevice::WriteOwner);
      break;
  }
  const testsupport::StuckReaderGuard guard(c.kind == Kind::Fifo ? file : QString());
  std::optional<testsupport::AccessRightsBind> bind;
  if (c.kind == Kind::Unreadable) bind.emplace();  // binds the super-user too

  open(c.reader, file, [&] {
    headless()
        .expectMsgBox(message(1815) + QLatin1Char(' ') + file)
        .title(message(1814))
        .style(ui::vbOKOnly | ui::vbExclamation);
  });
  bind.reset();

  if (c.reader == Reader::Project) {
    EXPECT_FALSE(form().ReturnMyOPCServer());
    EXPECT_FALSE(group(QStringLiteral("A")));
  } else {
    EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed"}));
    EXPECT_EQ(CurrentItemPathName, file);  // the dialog's state is kept
  }
  const QFileInfo info(file);
  switch (c.kind) {
    case Kind::Fifo:
      EXPECT_FALSE(info.isFile());
      EXPECT_TRUE(info.exists());
      break;
    case Kind::ZeroLink:
      EXPECT_EQ(info.symLinkTarget(), QStringLiteral("/dev/zero"));
      break;
    case Kind::Folder:
      EXPECT_TRUE(info.isDir());
      break;
    case Kind::Unreadable:
      EXPECT_EQ(info.size(), (c.reader == Reader::Project ? project : itemList).size());
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FileKindTest,
    ::testing::Values(KindCase{Kind::Fifo, Reader::Project}, KindCase{Kind::Fifo, Reader::ItemList},
                      KindCase{Kind::ZeroLink, Reader::Project}, KindCase{Kind::ZeroLink, Reader::ItemList},
                      KindCase{Kind::Folder, Reader::Project}, KindCase{Kind::Folder, Reader::ItemList},
                      KindCase{Kind::Unreadable, Reader::Project}, KindCase{Kind::Unreadable, Reader::ItemList}),
    [](const auto& info) { return nameOf(info.param); });

// A link to a regular file is read as the file: the project opens its group with its item, the
// item list adds its item.
class LinkTest : public FileKindsTest, public ::testing::WithParamInterface<Reader> {};

TEST_P(LinkTest, ALinkToARegularFileIsRead) {
  const Reader reader = GetParam();
  begin(reader);
  const bool isProject = reader == Reader::Project;
  const QString target = path(isProject ? QStringLiteral("real.opp") : QStringLiteral("real.opi"));
  writeFile(target, isProject ? project : itemList);
  const QString link = path(isProject ? QStringLiteral("link.opp") : QStringLiteral("link.opi"));
  ASSERT_TRUE(QFile::link(target, link));
  open(reader, link);
  if (isProject) {
    EXPECT_EQ(itemIds(QStringLiteral("A")), QStringList({"Fixed"}));
    EXPECT_EQ(status(), text(1422) + ' ' + link + ' ' + text(1423));
  } else {
    EXPECT_EQ(itemIds(G1), QStringList({"Fixed"}));
    EXPECT_EQ(status(), text(1410) + ' ' + link + ' ' + text(1411));
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, LinkTest, ::testing::Values(Reader::Project, Reader::ItemList),
                         [](const auto& info) { return info.param == Reader::Project ? "Project" : "ItemList"; });

// A large file that is neither a project nor an item list: 256 MiB of NUL bytes (sparse on disk,
// so the test stays quick), one line that names no server. The reader reads it once, with a peak
// of memory near the file's size, says that it is no project or no item list, and keeps nothing of
// it: the file is no longer open, and the memory is back.
class LargeFileTest : public FileKindsTest, public ::testing::WithParamInterface<Reader> {};

TEST_P(LargeFileTest, IsSaidToBeNoneAndNotKept) {
  const Reader reader = GetParam();
  begin(reader);
  const bool isProject = reader == Reader::Project;
  const QString file = path(isProject ? QStringLiteral("large.opp") : QStringLiteral("large.opi"));
  constexpr qint64 size = 256LL << 20;
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
  }
  ASSERT_TRUE(testsupport::resetPeakResident());
  const long long before = testsupport::residentBytes();
  open(reader, file, [&] {
    if (isProject)
      headless().expectMsgBox(message(1144)).title(message(1154)).style(ui::vbOKOnly);
    else
      headless().expectMsgBox(message(1994)).title(message(1145)).style(ui::vbOKOnly);
  });
  EXPECT_LT(testsupport::peakResidentBytes() - before, size * 3 / 2);
  EXPECT_EQ(testsupport::descriptorsOn(file), 0);
  EXPECT_LT(testsupport::residentBytes() - before, size / 4);
  if (isProject) {
    EXPECT_FALSE(form().ReturnMyOPCServer());
  } else {
    EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, LargeFileTest, ::testing::Values(Reader::Project, Reader::ItemList),
                         [](const auto& info) { return info.param == Reader::Project ? "Project" : "ItemList"; });

// ---- Paths that cannot be looked up: links that lead round in a loop, a name or path too long ---

enum class Way { CommandLine, LoadProject, LoadItems };
enum class Cause {
  LinkLoop,     // two links that point at each other: the path cannot be followed to any file
  NameTooLong,  // a name of 256 bytes, one more than the file system takes
  PathTooLong,  // a path of more than 4096 bytes, in folders that are there
};

struct PathCase {
  Cause cause;
  Way way;
};
std::string nameOf(const PathCase& c) {
  const char* causes[] = {"LinkLoop", "NameTooLong", "PathTooLong"};
  const char* ways[] = {"CommandLine", "LoadProject", "LoadItems"};
  return std::string(causes[int(c.cause)]) + "By" + ways[int(c.way)];
}
void PrintTo(const PathCase& c, std::ostream* os) { *os << nameOf(c); }

class UnusablePathTest : public FileKindsTest, public ::testing::WithParamInterface<PathCase> {};

// The message names the cause and the path, whichever way the path came: the project on the
// command line or chosen for File > Load project, the item list chosen for File > Load items.
// Nothing is loaded.
TEST_P(UnusablePathTest, IsNamedForItsCause) {
  const auto [cause, way] = GetParam();
  const QString ext = way == Way::LoadItems ? QStringLiteral(".opi") : QStringLiteral(".opp");
  QString file;
  int messageNo = 0;
  switch (cause) {
    case Cause::LinkLoop: {
      file = path(QStringLiteral("loop") + ext);
      const QString back = path(QStringLiteral("back") + ext);
      ASSERT_TRUE(QFile::link(back, file));
      ASSERT_TRUE(QFile::link(file, back));
      messageNo = 1999;
      break;
    }
    case Cause::NameTooLong:
      file = path(QString(256 - 4, QLatin1Char('n')) + ext);
      messageNo = 1980;
      break;
    case Cause::PathTooLong: {
      QString folder = files_.path();
      while (folder.size() < 4000) folder += QLatin1Char('/') + QString(200, QLatin1Char('f'));
      ASSERT_TRUE(QDir().mkpath(folder));
      file = folder + QLatin1Char('/') + QString(200, QLatin1Char('n')) + ext;
      messageNo = 1980;
      break;
    }
  }
  auto expectMessage = [&] {
    headless()
        .expectMsgBox(message(messageNo) + QLatin1Char(' ') + file)
        .title(message(1814))
        .style(ui::vbOKOnly | ui::vbExclamation);
  };
  switch (way) {
    case Way::CommandLine:
      installWorld(connectiontest::testWorld());
      expectMessage();
      Program::Start(file);
      loop->drain();
      break;
    case Way::LoadProject:
      begin(Reader::Project);
      headless().expectFileDialog().title(text(100)).file(file);
      expectMessage();
      driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
      loop->drain();
      break;
    case Way::LoadItems:
      begin(Reader::ItemList);
      open(Reader::ItemList, file, expectMessage);
      break;
  }
  if (way == Way::LoadItems) {
    EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed"}));
  } else {
    EXPECT_FALSE(form().ReturnMyOPCServer());
  }
  if (cause == Cause::LinkLoop) {
    EXPECT_TRUE(QFileInfo(file).isSymLink());
  }
}

std::vector<PathCase> pathCases() {
  std::vector<PathCase> cases;
  for (const Cause cause : {Cause::LinkLoop, Cause::NameTooLong, Cause::PathTooLong})
    for (const Way way : {Way::CommandLine, Way::LoadProject, Way::LoadItems}) cases.push_back({cause, way});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Causes, UnusablePathTest, ::testing::ValuesIn(pathCases()),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
}  // namespace filekindstest
