// Printing the grid and the delimited exports: the printed pages with header, footer and the
// grid's visible columns, the font afterwards and a cancelled print; the grid export and the
// project report with either separator, cells with commas and line breaks, a group without items;
// the refusals without anything to export, and files that cannot be written, which keep the old
// file whole; a name too long for any save of the File menu is named as such, and a save over a
// file whose name is nearly as long as the file system takes replaces it.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/CItem.h"
#include "grid/CellTexts.h"
#include "tests/support/SavedFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <signal.h>
#include <sys/resource.h>

namespace exportstest {
namespace {

using connectiontest::G1;
using connectiontest::Sim;
using lang::LanguageResources;

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

// The test world with a text item whose value holds a comma and a line break.
QByteArray world() {
  QByteArray w = connectiontest::testWorld();
  w.replace(R"({"name": "Fixed", "type": "I2", "kind": "constant", "value": 7})",
            R"({"name": "Fixed", "type": "I2", "kind": "constant", "value": 7},
       {"name": "Note", "type": "BSTR", "kind": "constant", "value": "left, right\r\nnext"})");
  return w;
}

using testsupport::bytesOf;

QStringList linesOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<unreadable>")};
  QString all = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(all.endsWith(QStringLiteral("\r\n")));
  all.chop(2);
  return all.split(QStringLiteral("\r\n"));
}

class ExportsTest : public connectiontest::ConnectionTest {
 protected:
  QString path(const QString& name) { return QDir(files_.path()).filePath(name); }

  // G1 with Ramp, Fixed and Note, shown in the grid with their values.
  void startWithItems() {
    start(world());
    expectNewGroupDialogCreates(G1, true);
    connectServer(Sim);
    addItems(G1, {QStringLiteral("Ramp"), QStringLiteral("Fixed"), QStringLiteral("Note")});
    clickNode(connectiontest::newGroupKey());
    clickNode(Sim + G1);
    loop->drain();
  }
  void exportGrid(const QString& file, int filterIndex) {
    headless().expectFileDialog().title(text(170)).file(file, filterIndex);
    driver.menu(QStringLiteral("Form1.mnuFilePrintItemsToFile"));
    loop->drain();
  }
  void exportReport(const QString& file, int filterIndex) {
    headless().expectFileDialog().title(text(171)).file(file, filterIndex);
    driver.menu(QStringLiteral("Form1.mnuFilePrintProjectToFile"));
    loop->drain();
  }

  QTemporaryDir files_;
  void TearDown() override {
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }
};

// ---- Printing ------------------------------------------------------------------------------------

TEST_F(ExportsTest, PrintsTheGridWithGroupAndPageNumbersThenShowsArial) {
  startWithItems();
  ui::Grid& grid = form().DadOdeGrid;
  grid.setGridColumnHidden(5, true);
  driver.menu(QStringLiteral("Form1.mnuFilePrintItems"));
  loop->drain();

  const std::vector<ui::GridPrintPage>& pages = grid.lastPrintJob();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].header, text(106) + QStringLiteral(" G1"));
  EXPECT_EQ(pages[0].footer, text(108) + QStringLiteral(" 1 / 1"));
  EXPECT_EQ(pages[0].firstRow, 1);
  EXPECT_EQ(pages[0].lastRow, 3);
  EXPECT_EQ(pages[0].cols, std::vector<int>({1, 2, 3, 4, 6, 7}));  // 5 hidden by the user, 8 to 12 by default
  const ui::GridPrintSettings& s = grid.printSettings();
  const double cm = 1 / 2.54;
  EXPECT_NEAR(s.leftMargin, 2 * cm, 1e-9);
  EXPECT_NEAR(s.rightMargin, cm, 1e-9);
  EXPECT_NEAR(s.topMargin, 2 * cm, 1e-9);
  EXPECT_NEAR(s.bottomMargin, 2 * cm, 1e-9);
  EXPECT_NEAR(s.headerMargin, cm, 1e-9);
  EXPECT_NEAR(s.footerMargin, cm, 1e-9);
  EXPECT_TRUE(s.gridLines && s.colHeadings && s.leftToRight && s.blackAndWhite);
  EXPECT_FALSE(s.rowHeadings || s.hCenter || s.vCenter);
  EXPECT_EQ(grid.font().Name, "Arial");
  EXPECT_EQ(grid.font().Size, 10.0f);
  EXPECT_TRUE(opcGroup().IsActive());          // the group runs again afterwards
  EXPECT_EQ(s.jobName, QStringLiteral("G1"));  // a print to a file proposes "G1.pdf"
  EXPECT_EQ(status(), text(1567).arg(1));
  // Every header fits its column in the new font.
  for (int c = 1; c <= grid.GridColumnLimit(); ++c)
    EXPECT_GT(grid.GridColumnWidth(c), grid.textWidth(grid.GridHeaderText(c))) << c;
}

// A print cancelled while its pages are made (Escape) ends quietly and says so in the status bar;
// one that produced nothing says so in a message with the file it could not write. Either way the
// grid keeps its font and the group runs again.
TEST_F(ExportsTest, ACancelledOrEmptyPrintIsToldAndKeepsTheFont) {
  struct Case {
    const char* name;
    bool cancel;  // else the print fails
  };
  struct Printer : ui::GridPrinter {
    bool cancel = false;
    std::function<QString()> statusNow;
    QString shownWhileMaking;
    bool printSetup(ui::Grid&) override { return true; }
    bool print(ui::Grid& grid, bool) override {
      grid.PrintProgress(0, 3);
      shownWhileMaking = statusNow();
      if (cancel) return false;
      rt::raise(ui::F1ErrorPrintFailed, {}, QStringLiteral("/nowhere/G1.pdf"));
    }
  };
  startWithItems();
  for (const Case c : {Case{"cancelled", true}, Case{"produced nothing", false}}) {
    SCOPED_TRACE(c.name);
    Printer printer;
    printer.cancel = c.cancel;
    printer.statusNow = [this] { return status(); };
    ui::GridPrinter* previous = ui::Grid::setPrinter(&printer);
    const ui::Font before = form().DadOdeGrid.font();
    if (!c.cancel) headless().expectMsgBox(message(1205) + QStringLiteral("\r\n/nowhere/G1.pdf")).title(text(42));
    driver.menu(QStringLiteral("Form1.mnuFilePrintItems"));
    loop->drain();
    ui::Grid::setPrinter(previous);
    EXPECT_EQ(printer.shownWhileMaking, text(1565).arg(0).arg(3));
    EXPECT_EQ(status(), c.cancel ? text(1566) : QString());
    EXPECT_EQ(form().DadOdeGrid.font(), before);
    EXPECT_FALSE(form().DadOdeGrid.PrintProgress) << "the progress goes to the status bar for one print only";
    EXPECT_TRUE(opcGroup().IsActive());
    EXPECT_EQ(headless().report(), "");
  }
}

// A print set-up the user cancels ends the command without a message; the grid keeps its font.
// The toolbar's print button is the same command.
TEST_F(ExportsTest, ACancelledPrintKeepsTheFont) {
  startWithItems();
  struct Refusing : ui::GridPrinter {
    bool printSetup(ui::Grid&) override { return false; }
    bool print(ui::Grid&, bool) override { return false; }
  } refusing;
  ui::GridPrinter* previous = ui::Grid::setPrinter(&refusing);
  const ui::Font before = form().DadOdeGrid.font();
  const QString statusBefore = status();
  driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("6"));
  loop->drain();
  ui::Grid::setPrinter(previous);
  EXPECT_EQ(form().DadOdeGrid.font(), before);
  EXPECT_EQ(status(), statusBefore);
  EXPECT_TRUE(form().DadOdeGrid.lastPrintJob().empty());
  EXPECT_TRUE(opcGroup().IsActive());
}

// ---- The exports ---------------------------------------------------------------------------------

struct Separator {
  const char* name;
  int filterIndex;
  QString separator;
};
void PrintTo(const Separator& s, std::ostream* os) { *os << s.name; }

class SeparatorTest : public ExportsTest, public ::testing::WithParamInterface<Separator> {};

// Every column, the hidden ones too; in every cell "," becomes ";" and each line break "\", with
// either separator; the filter index is remembered for the next export.
TEST_P(SeparatorTest, GridExportWritesHeaderAndRowsEscaped) {
  const Separator& p = GetParam();
  startWithItems();
  form().DadOdeGrid.setGridColumnHidden(5, true);
  const QString file = path(QStringLiteral("items.csv"));
  exportGrid(file, p.filterIndex);

  const QStringList lines = linesOf(file);
  ASSERT_EQ(lines.size(), 4);
  const QStringList header = lines[0].split(p.separator);
  ASSERT_EQ(header.size(), 12);
  EXPECT_EQ(header[0], form().DadOdeGrid.GridHeaderText(1));
  EXPECT_EQ(header[4], form().DadOdeGrid.GridHeaderText(5));
  const QStringList note = lines[3].split(p.separator);
  ASSERT_EQ(note.size(), 12);
  EXPECT_EQ(note[grid::GridColItemID - 1], "Note");
  EXPECT_EQ(note[grid::GridColValue - 1], QStringLiteral("left; right\\\\next"));
  EXPECT_EQ(note[grid::GridColGroupName - 1], G1);
  EXPECT_EQ(lines[1].split(p.separator)[0], "Ramp");
  EXPECT_EQ(PrintItemFilterIndex, p.filterIndex);
  // The menu caption's mnemonic is not shown.
  EXPECT_EQ(status(), QStringLiteral("Item ") + file + QStringLiteral(" exported."));
}

// The report: the server, then per group its settings and its items; a group without items has
// its lines and the item header and nothing more. Names are written as they are.
TEST_P(SeparatorTest, ProjectReportListsEveryGroupAndItem) {
  const Separator& p = GetParam();
  start();
  expectNewGroupDialogCreates(G1, true);
  connectServer(Sim);
  addItems(G1, {QStringLiteral("Ramp"), QStringLiteral("Fixed")});
  const QString spare = QStringLiteral("Spare, empty");  // written as it is, not escaped or quoted
  expectNewGroupDialogCreates(spare, false);
  dblClickNode(connectiontest::newGroupKey());
  clickNode(Sim + G1);
  loop->drain();
  const QString file = path(QStringLiteral("report.csv"));
  exportReport(file, p.filterIndex);

  const QString s = p.separator;
  auto fields = [&](const QStringList& l) { return l.join(s); };
  const QStringList lines = linesOf(file);
  ASSERT_EQ(lines.size(), 25) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[0], text(1462));
  EXPECT_TRUE(lines[1].startsWith(fields({"", text(1462), ""})));
  EXPECT_TRUE(lines[2].startsWith(fields({"", text(1464), ""})));
  EXPECT_EQ(lines[4], text(1465));
  EXPECT_TRUE(lines[5].startsWith(fields({"", text(1466), ""})));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(fields({"", text(1467), ""})) +
                                 QStringLiteral("\\d+\\.\\d+$"))
                  .match(lines[6])
                  .hasMatch())
      << lines[6].toStdString();
  EXPECT_TRUE(lines[7].startsWith(fields({"", text(1468), ""})));
  EXPECT_EQ(lines[9], text(1469));
  EXPECT_EQ(lines[11], fields({"", text(1470) + QStringLiteral(" 2 ") + text(1471)}));
  for (int i : {3, 8, 10, 12, 13, 16, 20, 23}) EXPECT_EQ(lines[i], "") << i;

  QStringList groupHead = {"", text(106)};
  for (int n = 1472; n <= 1478; ++n) groupHead << text(n);
  groupHead << "";
  QStringList itemHead = {"", ""};
  for (int n = 1479; n <= 1484; ++n) itemHead << text(n);
  auto groupLine = [&](const CGroup& g) {
    return fields({"", g.Name(), QString::number(g.MemoryGroupStatus()), QString::number(g.RequestedUpdateRate()),
                   QString::number(g.RevisedUpdateRate()), "0", QString::number(g.LCID()), QString::number(g.SrvHdl()),
                   QString::number(g.ClientHdl()), ""});
  };
  auto itemLine = [&](const CItem& i) {
    return fields({"", "", i.m_Name, "True", "0", QString::number(i.m_CanonType), QString::number(i.m_SrvHdl),
                   QString::number(i.m_ClientHdl)});
  };
  const CGroup& g1 = *group(G1);
  EXPECT_EQ(lines[14], fields(groupHead));
  EXPECT_EQ(lines[15], groupLine(g1));
  EXPECT_EQ(lines[17], fields(itemHead));
  EXPECT_EQ(lines[18], itemLine(*g1.m_Items.Item(1)));
  EXPECT_EQ(lines[19], itemLine(*g1.m_Items.Item(2)));
  EXPECT_EQ(lines[21], fields(groupHead));
  EXPECT_EQ(lines[22], groupLine(*group(spare)));
  EXPECT_TRUE(lines[22].startsWith(s + spare + s + QStringLiteral("0") + s));
  EXPECT_EQ(lines[24], fields(itemHead));
  EXPECT_EQ(PrintProjectFilterExt, p.filterIndex);
  EXPECT_EQ(status(), text(1422) + ' ' + file + ' ' + text(1430));
}

INSTANTIATE_TEST_SUITE_P(Filters, SeparatorTest,
                         ::testing::Values(Separator{"Comma", 1, QStringLiteral(",")},
                                           Separator{"Tab", 2, QStringLiteral("\t")}),
                         [](const auto& info) { return info.param.name; });

// ---- Refusals and failures -----------------------------------------------------------------------

// Nothing to save, export or report: a message, and no dialog.
TEST_F(ExportsTest, NothingToExportOpensNoDialog) {
  start();
  connectWithoutGroup(Sim);
  headless().expectMsgBox(message(1172)).title(message(1173));
  form().SaveItemsAs();
  headless().expectMsgBox(message(1178)).title(message(1179));
  form().PrintItemsToFile();
  headless().expectMsgBox(message(1180)).title(message(1181));
  form().PrintProjectToFile();
  EXPECT_EQ(headless().report(), "");
}

// A name that cannot be written (a folder has it): the grid export says so and hands the error
// on; the report explains what to do, and both status texts end with the forgotten path.
TEST_F(ExportsTest, AFileThatCannotBeWrittenIsReported) {
  startWithItems();
  const QString file = path(QStringLiteral("locked.csv"));
  ASSERT_TRUE(QDir(files_.path()).mkdir(QStringLiteral("locked.csv")));
  const QString replace = QStringLiteral("locked.csv already exists.\r\nDo you want to replace it?");

  headless().expectFileDialog().title(text(170)).file(file, 1);
  headless().expectMsgBox(replace).answer(ui::vbYes);
  headless().expectMsgBox(message(1129)).title(message(1130));
  headless().expectKitError().number(rt::err::PermissionDenied).answer(3);
  driver.menu(QStringLiteral("Form1.mnuFilePrintItemsToFile"));
  loop->drain();
  EXPECT_EQ(status(), text(1428) + ' ' + file);
  EXPECT_EQ(CurrentItemPrintPathName, "");

  const QString twoBreaks = QStringLiteral("\r\n\r\n");
  headless().expectFileDialog().title(text(171)).file(file, 1);
  headless().expectMsgBox(replace).answer(ui::vbYes);
  headless().expectMsgBox(message(1182) + twoBreaks + message(1183) + twoBreaks + message(1184)).title(message(1185));
  driver.menu(QStringLiteral("Form1.mnuFilePrintProjectToFile"));
  loop->drain();
  EXPECT_EQ(status(), text(1428) + ' ' + file);
  EXPECT_EQ(CurrentProjectPrintPathName, "");
}

// On a full disk both exports keep the old file whole and leave no new file beside it; the grid
// export says so and hands the error on, the report hands it on; the status names the path.
TEST_F(ExportsTest, AnExportThatFailsKeepsTheOldFile) {
  startWithItems();
  const QString items = path(QStringLiteral("items.csv"));
  const QString report = path(QStringLiteral("report.csv"));
  exportGrid(items, 1);
  exportReport(report, 1);
  const QByteArray oldItems = bytesOf(items);
  const QByteArray oldReport = bytesOf(report);
  ASSERT_GT(oldItems.size(), 64);
  ASSERT_GT(oldReport.size(), 64);

  rlimit previous{};
  getrlimit(RLIMIT_FSIZE, &previous);
  const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  small.rlim_cur = 64;  // a write beyond 64 bytes fails as on a full disk
  setrlimit(RLIMIT_FSIZE, &small);
  auto replace = [&](const QString& name) {
    headless().expectMsgBox(name + QStringLiteral(" already exists.\r\nDo you want to replace it?")).answer(ui::vbYes);
  };
  headless().expectFileDialog().title(text(170)).file(items, 1);
  replace(QStringLiteral("items.csv"));
  headless().expectMsgBox(message(1129)).title(message(1130));
  headless().expectKitError().number(rt::err::DeviceIOError).answer(3);
  driver.menu(QStringLiteral("Form1.mnuFilePrintItemsToFile"));
  loop->drain();
  const QString itemsStatus = status();
  headless().expectFileDialog().title(text(171)).file(report, 1);
  replace(QStringLiteral("report.csv"));
  headless().expectKitError().number(rt::err::DeviceIOError).answer(3);
  driver.menu(QStringLiteral("Form1.mnuFilePrintProjectToFile"));
  loop->drain();
  setrlimit(RLIMIT_FSIZE, &previous);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(bytesOf(items), oldItems);
  EXPECT_EQ(bytesOf(report), oldReport);
  EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"items.csv", "report.csv"}));
  EXPECT_EQ(itemsStatus, text(1428) + ' ' + items);
  EXPECT_EQ(status(), text(1428) + ' ' + report);
}

// Every save of the File menu to a name that is too long: 256 bytes, one more than the file system
// takes, and a path of more than 4096 bytes in folders that are there. The message names the cause
// and the path, and nothing is written.
TEST_F(ExportsTest, ASaveToANameTooLongNamesTheCause) {
  startWithItems();
  const struct {
    const char* menu;
    int dialogTitle;
    int messageTitle;
  } saves[] = {{"Form1.mnuFileSaveProjectAs", 101, 1128},
               {"Form1.mnuFileSaveItemsAs", 103, 1128},
               {"Form1.mnuFilePrintItemsToFile", 170, 1130},
               {"Form1.mnuFilePrintProjectToFile", 171, 1185}};
  QString deep = files_.path();
  while (deep.size() < 4000) deep += QLatin1Char('/') + QString(200, QLatin1Char('f'));
  ASSERT_TRUE(QDir().mkpath(deep));
  for (const auto& save : saves) {
    for (const bool longPath : {false, true}) {
      SCOPED_TRACE(std::string(save.menu) + (longPath ? " (path)" : " (name)"));
      const QString file = longPath ? deep + QLatin1Char('/') + QString(200, QLatin1Char('n')) + QStringLiteral(".txt")
                                    : path(QString(252, QLatin1Char('n')) + QStringLiteral(".txt"));
      headless().expectFileDialog().title(text(save.dialogTitle)).file(file);
      headless()
          .expectMsgBox(message(1981) + QLatin1Char(' ') + file)
          .title(message(save.messageTitle))
          .style(ui::vbOKOnly);
      driver.menu(QString::fromLatin1(save.menu));
      loop->drain();
      EXPECT_EQ(headless().report(), "");
      EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
      EXPECT_EQ(QDir(deep).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
      EXPECT_NE(form().Caption(), ProgramTitle + QStringLiteral(" - ") + file);
    }
  }
}

// Every save of the File menu, and the copy of the recovery's temporary project, over a file whose
// name is as long as the file system takes or nearly so (249 to 255 bytes, also of characters of
// two bytes): the file is replaced, with its permissions, and nothing else is left in its folder.
TEST_F(ExportsTest, ASaveOverAFileOfALongNameReplacesIt) {
  startWithItems();
  const QString temp = QDir(files_.path()).filePath(QStringLiteral("work/temp.opp"));
  ASSERT_TRUE(QDir(files_.path()).mkdir(QStringLiteral("work")));
  {
    QFile f(temp);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Server]\r\nName=Test.Sim.1\r\n");
  }
  const struct {
    const char* menu;  // none: the recovery's copy
    int dialogTitle;
  } saves[] = {{"Form1.mnuFileSaveProjectAs", 101},
               {"Form1.mnuFileSaveItemsAs", 103},
               {"Form1.mnuFilePrintItemsToFile", 170},
               {"Form1.mnuFilePrintProjectToFile", 171},
               {nullptr, 101}};
  const QString names[] = {QString(245, QLatin1Char('n')) + QStringLiteral(".txt"),
                           QString(251, QLatin1Char('n')) + QStringLiteral(".txt"),
                           QString(125, QChar(u'\u00fc')) + QStringLiteral(".txt")};
  for (const auto& save : saves) {
    for (const QString& name : names) {
      SCOPED_TRACE(std::string(save.menu ? save.menu : "the recovery's copy") + " to a name of " +
                   std::to_string(name.toUtf8().size()) + " bytes");
      ASSERT_LE(name.toUtf8().size(), 255);
      const QString file = path(name);
      {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
      }
      ASSERT_TRUE(
          QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
      const QFileDevice::Permissions permissions = QFile::permissions(file);
      headless().expectFileDialog().title(text(save.dialogTitle)).file(file);
      headless()
          .expectMsgBox(name + QStringLiteral(" already exists.\r\nDo you want to replace it?"))
          .answer(ui::vbYes);
      if (save.menu) {
        driver.menu(QString::fromLatin1(save.menu));
      } else {
        EXPECT_TRUE(form().SaveTempFileAs(temp));
      }
      loop->drain();
      EXPECT_EQ(headless().report(), "");
      const QByteArray saved = bytesOf(file);
      EXPECT_NE(saved, "old");
      EXPECT_FALSE(saved.isEmpty());
      if (!save.menu) {
        EXPECT_EQ(saved, bytesOf(temp));
      }
      EXPECT_EQ(QFile::permissions(file), permissions);  // the replaced file's
      EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
      QFile::remove(file);
    }
  }
}

}  // namespace
}  // namespace exportstest
