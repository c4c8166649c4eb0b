// The row height of an item line, in a project and in an item list: a height that the grid's row
// and the group's record can take (0 for the grid's default height, up to 32767 twips) is loaded,
// shown, kept when the user leaves the group and comes back, and saved so that it loads again as
// kept; any other (every height below 0, and one beyond what the record keeps) is named as a value
// that does not fit, and nothing of it reaches the grid.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/CItem.h"
#include "platform/ini/Ini.h"
#include "tests/support/SavedFiles.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace rowheighttest {
namespace {

using connectiontest::G1;
using connectiontest::Sim;
using lang::LanguageResources;

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

using testsupport::value;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

enum class Reader { Project, ItemList };

struct HeightCase {
  const char* name;
  const char* height;           // as the item line holds it
  std::optional<int32_t> fits;  // the height loaded; nothing: the file is refused
};

void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.name; }

const HeightCase heights[] = {
    {"Zero", "0", 0},
    {"One", "1", 1},
    {"Largest", "32767", 32767},
    {"MinusOne", "-1", std::nullopt},
    {"MinusFive", "-5", std::nullopt},
    {"Lowest32Bit", "-2147483648", std::nullopt},
    {"JustAboveLargest", "32768", std::nullopt},
    {"Highest32Bit", "2147483647", std::nullopt},
};

using Param = std::tuple<Reader, HeightCase>;

class RowHeightTest : public connectiontest::ConnectionTest, public ::testing::WithParamInterface<Param> {
 protected:
  QString path(const QString& name) { return QDir(files_.path()).filePath(name); }
  bool isProject() const { return std::get<0>(GetParam()) == Reader::Project; }

  // The file with one item, Fixed, of that row height: a project of one group A, or an item list.
  QByteArray fileWith(const QByteArray& height) const {
    const QByteArray line = "Item1=Fixed\tTrue\t0\t2\t2\t" + height + "\r\n";
    if (isProject())
      return "[Server]\r\nName=Test.Sim.1\r\n[Groups]\r\nGroupCount=1\r\nGroup1=A\r\n[A]\r\nItemCount=1\r\n"
             "RevisedUpdateRate=1000\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n"
             "ColumnHide=0 0 0 0 0 0 0 0 0 0 0 0\r\n" +
             line;
    return "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=1\r\n" + line;
  }
  // The group that the file fills.
  QString groupName() const { return isProject() ? QStringLiteral("A") : G1; }
  QString groupKey() const { return Sim + groupName(); }

  // Opens the file: the project with File > Load project (not connected), the item list with File
  // > Load items into G1, replacing its items. `answers` scripts what follows the file dialog.
  void open(const QString& file, const std::function<void()>& answers = {}) {
    headless().expectFileDialog().title(text(isProject() ? 100 : 102)).file(file);
    if (answers) answers();
    driver.menu(isProject() ? QStringLiteral("Form1.mnuFileLoadProject") : QStringLiteral("Form1.mnuFileLoadItems"));
    loop->drain();
  }
  // Saves the project or the item list under a new name.
  void saveAs(const QString& file) {
    headless().expectFileDialog().title(text(isProject() ? 101 : 103)).file(file);
    driver.menu(isProject() ? QStringLiteral("Form1.mnuFileSaveProjectAs")
                            : QStringLiteral("Form1.mnuFileSaveItemsAs"));
    loop->drain();
  }
  QStringList itemIds() {
    QStringList ids;
    if (const std::shared_ptr<CGroup> g = group(groupName()))
      for (const std::shared_ptr<CItem>& item : g->m_Items) ids << item->m_Name;
    return ids;
  }
  int32_t loadedHeight() { return group(groupName())->m_Items.Item(1)->m_LineHigh; }

  QTemporaryDir files_;
  void TearDown() override {
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }
};

std::string nameOf(const Param& p) {
  return std::string(std::get<0>(p) == Reader::Project ? "Project" : "ItemList") + std::get<1>(p).name;
}

TEST_P(RowHeightTest, AHeightThatFitsIsKeptAndAnyOtherIsNamed) {
  const HeightCase& c = std::get<1>(GetParam());
  if (isProject()) {
    start();
    showNode(Sim);
  } else {
    startWithGroup();
  }
  const QString file = path(isProject() ? QStringLiteral("p.opp") : QStringLiteral("l.opi"));
  writeFile(file, fileWith(c.height));

  if (!c.fits) {
    open(file, [&] {
      if (isProject())
        headless().expectMsgBox(message(1162)).title(message(1150)).style(ui::vbOKOnly | ui::vbExclamation);
      else
        headless()
            .expectMsgBox(message(1151) + ' ' + file + ' ' + message(1996))
            .title(message(1153))
            .style(ui::vbOKOnly | ui::vbCritical);
    });
    // The project's load ends before the group gets its items; the item list leaves the group as
    // it was. The group is shown again without a word.
    EXPECT_EQ(itemIds(), isProject() ? QStringList() : QStringList({"Ramp", "Fixed"}));
    clickNode(Sim);
    clickNode(groupKey());
    loop->drain();
    EXPECT_EQ(form().DadOdeGrid.GridRowLimit() - 1, itemIds().size());
    return;
  }

  open(file);
  ASSERT_EQ(itemIds(), QStringList({"Fixed"}));
  EXPECT_EQ(loadedHeight(), *c.fits);
  // Shown: the item's row of its own height, or of the grid's default one.
  clickNode(groupKey());
  loop->drain();
  ui::Grid& grid = form().DadOdeGrid;
  EXPECT_EQ(grid.GridRowHeight(1), *c.fits != 0 ? *c.fits : 250);
  // Left and shown again: the record keeps a row of 26 twips or more as it is, any other as 250.
  const int32_t kept = *c.fits >= 26 ? *c.fits : 250;
  clickNode(Sim);
  EXPECT_EQ(loadedHeight(), kept);
  clickNode(groupKey());
  loop->drain();
  EXPECT_EQ(grid.GridRowHeight(1), kept);

  // Saved and loaded again.
  const QString saved = path(isProject() ? QStringLiteral("saved.opp") : QStringLiteral("saved.opi"));
  saveAs(saved);
  EXPECT_EQ(value(saved, isProject() ? QStringLiteral("A") : QStringLiteral("Items"), QStringLiteral("Item1")),
            QStringLiteral("Fixed\tTrue\t0\t2\t2\t%1").arg(kept));
  if (isProject()) disconnect();
  open(saved);
  ASSERT_EQ(itemIds(), QStringList({"Fixed"}));
  EXPECT_EQ(loadedHeight(), kept);
}

INSTANTIATE_TEST_SUITE_P(Heights, RowHeightTest,
                         ::testing::Combine(::testing::Values(Reader::Project, Reader::ItemList),
                                            ::testing::ValuesIn(heights)),
                         [](const auto& info) { return nameOf(info.param); });

}  // namespace
}  // namespace rowheighttest
