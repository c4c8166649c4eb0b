// The main window's start and end: the settings it reads and writes (also from a user's hive that
// is no regular file), the command line, the close and the grid's set-up.
#include "tests/mainwindow/window/WindowFixture.h"

#include "tests/support/StuckReaderGuard.h"
#include "tests/support/UnixSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace windowtest {
namespace {

using StartTest = WindowTest;

// The forty-nine settings are 29 under Settings plus 10 under OPENandSAVE and 10 under Print.
TEST_F(StartTest, FirstStartWritesTheFortyNineSettingsWithTheirDefaults) {
  start();

  const QStringList settings = valueNames("Settings").value_or(QStringList());
  // The 29 Settings values are the four window values, the slider position, and 12 width plus 12
  // hide values, one pair per grid column.
  EXPECT_EQ(settings.size(), 29);
  EXPECT_EQ(valueNames("OPENandSAVE").value_or(QStringList()).size(), 10);
  EXPECT_EQ(valueNames("Print").value_or(QStringList()).size(), 10);

  EXPECT_EQ(value("Settings", QStringLiteral("MainLeft")), QStringLiteral("1000"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainTop")), QStringLiteral("1000"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainWidth")), QStringLiteral("12400"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainHeight")), QStringLiteral("7170"));
  EXPECT_EQ(value("Settings", QStringLiteral("SliderPosition")), QStringLiteral("1750"));
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(value("Settings", QStringLiteral("HeaderWidth%1").arg(n)), QStringLiteral("1000")) << n;
    // By default columns 1 to 7 are shown and columns 8 to 12 are hidden.
    EXPECT_EQ(value("Settings", QStringLiteral("HeaderHide%1").arg(n)),
              n <= 7 ? QStringLiteral("False") : QStringLiteral("True"))
        << n;
  }

  // The two path defaults are the current working directory, written with native separators.
  const QString here = QDir::toNativeSeparators(QDir::currentPath());
  struct Expected {
    const char* name;
    QString openAndSave;
    QString print;
  };
  // Both keys use the same ten value names. Only the filter and default-extension values differ
  // between the two keys.
  const Expected dialogs[] = {
      {"CurrentItemPath", here, here},
      {"CurrentItemFile", QStringLiteral("OPC Vindle"), QStringLiteral("OPC Vindle")},
      {"CurrentItemFilter", QStringLiteral("Itemfile (*.opi)|*.opi"), QStringLiteral("ItemPrintfile (*.csv)|*.csv")},
      {"CurrentItemFilterIndex", QStringLiteral("1"), QStringLiteral("1")},
      {"CurrentItemDefaultExt", QStringLiteral("opi"), QStringLiteral("csv")},
      {"CurrentProjectPath", here, here},
      {"CurrentProjectFile", QStringLiteral("OPC Vindle"), QStringLiteral("OPC Vindle")},
      {"CurrentProjectFilter", QStringLiteral("Projectfile (*.opp)|*.opp"),
       QStringLiteral("ProjectPrintfile (*.csv)|*.csv")},
      {"CurrentProjectFilterExt", QStringLiteral("1"), QStringLiteral("1")},
      {"CurrentProjectDefaultExt", QStringLiteral("opp"), QStringLiteral("csv")},
  };
  for (const Expected& e : dialogs) {
    EXPECT_EQ(value("OPENandSAVE", QLatin1String(e.name)), e.openAndSave) << e.name;
    EXPECT_EQ(value("Print", QLatin1String(e.name)), e.print) << e.name;
  }
  // The globals carry the same defaults as the registry values.
  EXPECT_EQ(CurrentProjectFilter, QStringLiteral("Projectfile (*.opp)|*.opp"));
  EXPECT_EQ(PrintItemDefaultExt, QStringLiteral("csv"));
}

TEST_F(StartTest, TheWindowOpensWithItsCaptionAndStoredPlaceAndGridLayout) {
  setValue("Settings", QStringLiteral("MainLeft"), QStringLiteral("300"));
  setValue("Settings", QStringLiteral("MainTop"), QStringLiteral("200x"));  // the leading number counts
  setValue("Settings", QStringLiteral("MainWidth"), QStringLiteral("14000"));
  setValue("Settings", QStringLiteral("MainHeight"), QStringLiteral("9000"));
  setValue("Settings", QStringLiteral("SliderPosition"), QStringLiteral("2400.6"));  // the nearest whole twip
  setValue("Settings", QStringLiteral("HeaderWidth3"), QStringLiteral("2500"));
  setValue("Settings", QStringLiteral("HeaderWidth4"), QStringLiteral("40000"));  // beyond 16 bits: ignored
  setValue("Settings", QStringLiteral("HeaderHide1"), QStringLiteral("True"));    // columns 1 and 2 always show
  setValue("Settings", QStringLiteral("HeaderHide2"), QStringLiteral("True"));
  setValue("Settings", QStringLiteral("HeaderHide3"), QStringLiteral("True"));
  setValue("Settings", QStringLiteral("HeaderHide9"), QStringLiteral("False"));
  setValue("Settings", QStringLiteral("HeaderHide10"), QStringLiteral("maybe"));  // not a Boolean: ignored
  start();

  Form1& f = form();
  // The caption is the program name, a blank, text(1433) and the instance number, which is 1 on
  // the first start.
  EXPECT_EQ(f.Caption(), QStringLiteral("OPC Vindle") + QStringLiteral(" ") + text(1433) + QStringLiteral("1"));
  EXPECT_EQ(InstanceCounter, 1);
  EXPECT_EQ(f.Left(), 300);
  // The stored "200x" becomes 200.
  EXPECT_EQ(f.Top(), 200);
  EXPECT_EQ(f.Width(), 14000);
  EXPECT_EQ(f.Height(), 9000);
  // The stored "2400.6" rounds to 2401.
  EXPECT_EQ(f.imgSplitter.Left(), 2401);

  ui::Grid& g = f.DadOdeGrid;
  EXPECT_EQ(g.GridColumnWidth(3), 2500);
  // The width of 40000 is rejected; the test checks only that the column did not take it.
  EXPECT_NE(g.GridColumnWidth(4), 40000);
  EXPECT_FALSE(g.GridColumnHidden(1));
  EXPECT_FALSE(g.GridColumnHidden(2));
  EXPECT_TRUE(g.GridColumnHidden(3));
  EXPECT_FALSE(g.GridColumnHidden(9));
  EXPECT_FALSE(g.GridColumnHidden(10));  // as the set-up left it
  // Column 11 has no stored value in this test, so the default that was written, True, hides it.
  EXPECT_TRUE(g.GridColumnHidden(11));
  // A value that start ignores is left as stored, not replaced.
  EXPECT_EQ(value("Settings", QStringLiteral("HeaderHide10")), QStringLiteral("maybe"));

  // The splash window is gone, the navigator and the network browser are loaded hidden.
  EXPECT_FALSE(driver.isLoaded(QStringLiteral("frmSplash")));
  ASSERT_TRUE(driver.isLoaded(QStringLiteral("frmNavigator")));
  EXPECT_FALSE(driver.form(QStringLiteral("frmNavigator")).Visible());
  ASSERT_TRUE(driver.isLoaded(QStringLiteral("NetBrowser")));
  EXPECT_FALSE(driver.form(QStringLiteral("NetBrowser")).Visible());
  // Timer4 is not running after start.
  EXPECT_FALSE(f.Timer4.Enabled());
}

TEST_F(StartTest, TheGridIsSetUpWithTwelveColumnsAndTheSpareRow) {
  start();
  ui::Grid& g = form().DadOdeGrid;
  EXPECT_EQ(g.GridColumnLimit(), 12);
  EXPECT_EQ(g.GridRowLimit(), 1);
  EXPECT_EQ(g.GridRowHeight(1), 250);
  EXPECT_EQ(g.font().Name, QStringLiteral("MS Sans Serif"));
  for (int col = 1; col <= 12; ++col) {
    // Header texts come from language texts 202 to 213; for example, column 1 takes text(202).
    EXPECT_EQ(g.GridHeaderText(col), text(201 + col)) << col;
    EXPECT_EQ(g.GridColumnWidth(col), 1000) << col;
    EXPECT_EQ(g.GridColumnHidden(col), col >= 8) << col;
  }
}

TEST_F(StartTest, EmptyingTheGridLeavesOnlyAnEmptySpareRow) {
  start();
  ui::Grid& g = form().DadOdeGrid;
  // Removing the items from a grid that is already empty keeps its one spare row.
  Form1Probe::removeItems(form());  // a grid without items
  EXPECT_EQ(g.GridRowLimit(), 1);

  g.setGridRowLimit(4);
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 12; ++col) g.setGridCellText(row, col, QStringLiteral("r%1c%2").arg(row).arg(col));
  Form1Probe::removeItems(form());
  EXPECT_EQ(g.GridRowLimit(), 1);
  // The loop also reads rows 2 to 4, beyond the new limit. Those cells must therefore have been
  // cleared, not only cut off.
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= 12; ++col) EXPECT_EQ(g.GridCellText(row, col), QString()) << row << "," << col;
}

// ---- Command line ----------------------------------------------------------------------------------

struct CommandLineCase {
  const char* commandLine;
  // Expected path in the reader's message, or nullptr when the command line must open nothing.
  const char* project;  // nullptr: nothing is opened
};

class CommandLineTest : public WindowTest, public ::testing::WithParamInterface<CommandLineCase> {};

// The project reader's message names the file it was given (the file does not exist); no project
// is open then.
TEST_P(CommandLineTest, OnlyAProjectFileIsOpenedAtStart) {
  const CommandLineCase& c = GetParam();
  // For a project case, a message box is matched when it contains a blank followed by the path.
  // The file does not exist, so the reader reports it.
  if (c.project) headless().expectMsgBox(QStringLiteral(" ") + QString::fromUtf8(c.project)).contains();
  start(smallWorld(), QString::fromUtf8(c.commandLine));
  EXPECT_FALSE(form().openProject().isOpen());
  EXPECT_TRUE(forms::Form1.isLoaded());
}

// A quote at either end or at both ends is stripped, and the ".opp" extension matches in any case.
// An item file, an empty line, lone quotes, a bare "opp" and a path ending in ".opp.txt" open
// nothing.
INSTANTIATE_TEST_SUITE_P(Rules, CommandLineTest,
                         ::testing::Values(CommandLineCase{"/data/plant.opp", "/data/plant.opp"},
                                           CommandLineCase{"\"/data/my plant.opp\"", "/data/my plant.opp"},
                                           CommandLineCase{"/data/PLANT.OPP", "/data/PLANT.OPP"},
                                           CommandLineCase{"/data/plant.Opp\"", "/data/plant.Opp"},
                                           CommandLineCase{"\"/data/plant.oPp", "/data/plant.oPp"},
                                           CommandLineCase{"/data/items.opi", nullptr},
                                           CommandLineCase{"\"/data/items.opi\"", nullptr},
                                           CommandLineCase{"\"", nullptr}, CommandLineCase{"\"\"", nullptr},
                                           CommandLineCase{"", nullptr}, CommandLineCase{"opp", nullptr},
                                           CommandLineCase{"/data/plant.opp.txt", nullptr}));

// ---- Close -----------------------------------------------------------------------------------------

TEST_F(StartTest, ClosingWithoutAServerAsksNothingAndWritesTheSettings) {
  start();
  Form1& f = form();
  // Move takes left, top, width and height.
  f.Move(2000, 1500, 13000, 8000);
  f.DadOdeGrid.setGridColumnWidth(5, 1800);
  f.DadOdeGrid.setGridColumnHidden(9, false);
  // These globals are written on close under OPENandSAVE and Print.
  CurrentItemFile = QStringLiteral("plant");
  PrintProjectFilterExt = 2;
  closeWindow();

  EXPECT_FALSE(forms::Form1.isLoaded());
  EXPECT_TRUE(MainWindowUnloaded);
  EXPECT_TRUE(MainWindowClosing);
  // No form may remain loaded after the close; on failure the message lists the names of those
  // still loaded.
  EXPECT_TRUE(driver.forms().isEmpty()) << driver.forms().join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(value("Settings", QStringLiteral("MainLeft")), QStringLiteral("2000"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainTop")), QStringLiteral("1500"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainWidth")), QStringLiteral("13000"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainHeight")), QStringLiteral("8000"));
  EXPECT_EQ(value("Settings", QStringLiteral("HeaderWidth5")), QStringLiteral("1800"));
  EXPECT_EQ(value("Settings", QStringLiteral("HeaderHide9")), QStringLiteral("False"));
  EXPECT_EQ(value("OPENandSAVE", QStringLiteral("CurrentItemFile")), QStringLiteral("plant"));
  EXPECT_EQ(value("Print", QStringLiteral("CurrentProjectFilterExt")), QStringLiteral("2"));
  // The close releases the server list.
  EXPECT_FALSE(ServerList);
}

// A server lost before the watchdog noticed has nothing to remove or disconnect: the close goes
// on past it, without an error window, and writes the settings.
TEST_F(StartTest, ClosingWithALostServerNotYetNoticedWritesTheSettings) {
  start();
  // Connecting opens the new-group dialog, so its cancel is queued first.
  expectNewGroupDialogCancelled();
  connectServer(QStringLiteral("Acme.DA.1"));
  ASSERT_TRUE(form().ReturnMyOPCServer());
  // The simulated world loses the server with its loseServer call, and the program is not told.
  opc::World::current().faults().loseServer(QStringLiteral("Acme.DA.1"));
  form().Move(2000, 1500, 13000, 8000);
  headless().expectMsgBox(text(1303)).answer(ui::vbNo);  // save the project first?
  closeWindow();

  // An empty headless report is how this test confirms that no error window came up.
  EXPECT_EQ(headless().report(), QString());
  EXPECT_FALSE(forms::Form1.isLoaded());
  EXPECT_TRUE(MainWindowUnloaded);
  EXPECT_EQ(value("Settings", QStringLiteral("MainLeft")), QStringLiteral("2000"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainWidth")), QStringLiteral("13000"));
  EXPECT_FALSE(ServerList);
}

// What the window stores when it closes, the next start reads back: its place, size and splitter.
TEST_F(StartTest, TheNextStartOpensTheWindowAsItWasClosed) {
  start();
  form().Move(2100, 1300, 13500, 8200);
  const QString grip = QStringLiteral("Form1.imgSplitter");
  // Distance the grip must travel so that its left edge lands at 3333. With the default splitter
  // at 1750 that is 1583.
  const float x = 3333.0f - static_cast<float>(form().imgSplitter.Left());
  // Press, drag and release are given relative to the grip, so x moves it by that distance.
  driver.mouseDown(grip, ui::vbLeftButton, 0, 0, 100);
  driver.mouseMove(grip, ui::vbLeftButton, 0, x, 100);
  driver.mouseUp(grip, ui::vbLeftButton, 0, x, 100);
  closeWindow();

  // The second start in the same test reads back what the close wrote.
  start();
  Form1& f = form();
  EXPECT_EQ(f.Left(), 2100);
  EXPECT_EQ(f.Top(), 1300);
  EXPECT_EQ(f.Width(), 13500);
  EXPECT_EQ(f.Height(), 8200);
  EXPECT_EQ(f.imgSplitter.Left(), 3333);
  // The tree's width follows the splitter position.
  EXPECT_EQ(f.DadOdeTreeView.Width(), 3333);
}

// A stored place where no part of the window would be on the screen opens the window at its
// default place, and the new-group dialog of the connect that follows centres on it.
struct PlaceOffTheScreen {
  const char* name;
  const char* left;
  const char* top;
};

class PlaceOffTheScreenTest : public WindowTest, public ::testing::WithParamInterface<PlaceOffTheScreen> {};

TEST_P(PlaceOffTheScreenTest, TheWindowOpensAtItsDefaultPlaceAndItsDialogsOnTheScreen) {
  // Only left and top are stored; width and height keep their defaults.
  setValue("Settings", QStringLiteral("MainLeft"), QString::fromLatin1(GetParam().left));
  setValue("Settings", QStringLiteral("MainTop"), QString::fromLatin1(GetParam().top));
  start();
  Form1& f = form();
  // The window falls back to its default place: 1000 by 1000, width 12400.
  EXPECT_EQ(f.Left(), 1000);
  EXPECT_EQ(f.Top(), 1000);
  EXPECT_EQ(f.Width(), 12400);

  // Sentinel values that stay unchanged if the dialog never opens.
  int left = -1, top = -1, width = 0, height = 0;
  // Queued before the connect: it records the dialog's geometry, then cancels it.
  headless().expectForm(QStringLiteral("AddNewGroup")).act([&](ui::Form& dialog) {
    left = dialog.Left();
    top = dialog.Top();
    width = dialog.Width();
    height = dialog.Height();
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });
  connectServer(QStringLiteral("Acme.DA.1"));
  EXPECT_EQ(headless().report(), QString());
  // Centred with integer division: the form's left plus half of the difference between the form's
  // width and the dialog's width.
  EXPECT_EQ(left, f.Left() + (f.Width() - width) / 2);
  EXPECT_EQ(top, f.Top() + (f.Height() - height) / 2);
}

// Twenty-digit values fit no integer; they are used positive, negative, and for left alone.
// "RightOfTheScreen" is a plain 28800 with a normal top.
INSTANTIATE_TEST_SUITE_P(
    Places, PlaceOffTheScreenTest,
    ::testing::Values(PlaceOffTheScreen{"FarBeyond", "99999999999999999999", "99999999999999999999"},
                      PlaceOffTheScreen{"FarBefore", "-99999999999999999999", "-99999999999999999999"},
                      PlaceOffTheScreen{"LeftFarBeyond", "99999999999999999999", "1000"},
                      PlaceOffTheScreen{"RightOfTheScreen", "28800", "1000"}),
    [](const ::testing::TestParamInfo<PlaceOffTheScreen>& info) { return std::string(info.param.name); });

TEST_F(StartTest, ClosingWhileMaximizedKeepsTheStoredPlaceButWritesTheRest) {
  setValue("Settings", QStringLiteral("MainLeft"), QStringLiteral("700"));
  setValue("Settings", QStringLiteral("SliderPosition"), QStringLiteral("2400"));
  setValue("Settings", QStringLiteral("HeaderWidth1"), QStringLiteral("1300"));
  setValue("RemoteServers", QStringLiteral("\\\\PC1\\A.1"), QString());
  start();
  // While the window is maximized, its place, the splitter and the column widths keep their stored
  // values, as the checks below show.
  form().setWindowState(ui::vbMaximized);
  form().DadOdeGrid.setGridColumnWidth(1, 3000);
  CurrentProjectFile = QStringLiteral("line 4");
  closeWindow();

  EXPECT_EQ(value("Settings", QStringLiteral("MainLeft")), QStringLiteral("700"));
  EXPECT_EQ(value("Settings", QStringLiteral("MainWidth")), QStringLiteral("12400"));
  EXPECT_EQ(value("Settings", QStringLiteral("SliderPosition")), QStringLiteral("2400"));
  EXPECT_EQ(value("Settings", QStringLiteral("HeaderWidth1")), QStringLiteral("1300"));
  // Dialog values and the remote server list are still written.
  EXPECT_EQ(value("OPENandSAVE", QStringLiteral("CurrentProjectFile")), QStringLiteral("line 4"));
  EXPECT_EQ(valueNames("RemoteServers"), QStringList{QStringLiteral("\\\\PC1\\A.1")});
}

TEST_F(StartTest, FileExitUnloadsTheWindowAndALaterLoadDoesNothing) {
  start();
  driver.menu(QStringLiteral("Form1.mnuFileExit"));
  loop->drain();
  EXPECT_FALSE(forms::Form1.isLoaded());

  // Using the main window again loads a fresh instance whose load does nothing.
  Form1& again = *forms::Form1;
  // The new instance's load does nothing: the tree is empty, the instance counter is still 1, and
  // the navigator is not loaded.
  EXPECT_EQ(again.DadOdeTreeView.Nodes().Count(), 0);
  EXPECT_EQ(InstanceCounter, 1);
  EXPECT_FALSE(driver.isLoaded(QStringLiteral("frmNavigator")));
}

TEST_F(StartTest, TheConnectedObjectsAreNoneWithoutAConnection) {
  start();
  Form1& f = form();
  EXPECT_FALSE(f.ReturnMyOPCServer());
  EXPECT_FALSE(f.ReturnMyOPCGroups());
  EXPECT_FALSE(f.ReturnMyOPCGroup());
  // Setting the group to nullptr leaves it null.
  f.SetMyOPCGroup(nullptr);  // nothing changes
  EXPECT_FALSE(f.ReturnMyOPCGroup());
  EXPECT_FALSE(MainWindowHooks::ReturnMyOPCServer());
}

// ---- A user's hive that is no regular file ---------------------------------------------------------

enum class HiveKind { Fifo, ZeroLink, Folder, Socket };

class UserHiveTest : public WindowTest, public ::testing::WithParamInterface<HiveKind> {};

// The user's settings hive is a FIFO (whose open would wait for a writer for ever), a link to
// /dev/zero (which never ends), a folder or a socket (which cannot be opened): the program starts
// with the default settings, says so once on standard error, keeps the settings in memory while it
// runs, and closes without replacing what is there. Should the program read the FIFO or the device
// after all, the guard fails the test instead of letting it hang or fill the memory.
TEST_P(UserHiveTest, TheProgramStartsWithTheDefaultsAndReplacesNothing) {
  const QString folder = reg::localFolder();
  ASSERT_TRUE(QDir().mkpath(folder));
  // The user's hive is the file HKEY_CURRENT_USER.txt in the local registry folder.
  const QString hive = folder + QStringLiteral("/HKEY_CURRENT_USER.txt");
  switch (GetParam()) {
    case HiveKind::Fifo:
      // Mode 0600 gives read and write to the owner only.
      ASSERT_EQ(::mkfifo(QFile::encodeName(hive).constData(), 0600), 0);
      break;
    case HiveKind::ZeroLink:
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), hive));
      break;
    case HiveKind::Folder:
      ASSERT_TRUE(QDir().mkdir(hive));
      break;
    case HiveKind::Socket:
      ASSERT_TRUE(testsupport::makeSocketFile(hive));
      break;
  }
  // The guard is given the hive path only in the FIFO case; the other kinds pass an empty path.
  const testsupport::StuckReaderGuard guard(GetParam() == HiveKind::Fifo ? hive : QString());
  // Static because the handler below is a lambda without captures, the only kind that converts to
  // a QtMessageHandler function pointer. It is cleared because it persists across the
  // parameterized runs.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
  start();
  ASSERT_TRUE(forms::Form1.isLoaded());
  EXPECT_TRUE(form().Visible());
  EXPECT_EQ(form().Left(), 1000);
  EXPECT_EQ(form().Width(), 12400);
  form().Move(2000, 1500, 13000, 8000);
  closeWindow();
  // Restores the previous handler so that later tests log as before.
  qInstallMessageHandler(previous);

  EXPECT_FALSE(forms::Form1.isLoaded());
  // Exactly one message names the hive path.
  EXPECT_EQ(warnings.filter(hive).size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
  // The close's value is read back from memory for this run.
  EXPECT_EQ(value("Settings", QStringLiteral("MainLeft")), QStringLiteral("2000"));  // for this run
  const QFileInfo info(hive);
  switch (GetParam()) {
    case HiveKind::Fifo:
      EXPECT_TRUE(info.exists() && !info.isFile() && !info.isDir() && !info.isSymLink());
      break;
    case HiveKind::ZeroLink:
      EXPECT_EQ(info.symLinkTarget(), QStringLiteral("/dev/zero"));
      break;
    case HiveKind::Folder:
      EXPECT_TRUE(info.isDir());
      // The folder is still empty, so nothing was written into it.
      EXPECT_TRUE(QDir(hive).isEmpty());
      break;
    case HiveKind::Socket:
      EXPECT_TRUE(testsupport::isSocketFile(hive));
      break;
  }
}

// Folder breaks out of the switch to the final return, so every path returns a name.
std::string hiveKindName(const ::testing::TestParamInfo<HiveKind>& info) {
  switch (info.param) {
    case HiveKind::Fifo:
      return "Fifo";
    case HiveKind::ZeroLink:
      return "ZeroLink";
    case HiveKind::Socket:
      return "Socket";
    case HiveKind::Folder:
      break;
  }
  return "Folder";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UserHiveTest,
                         ::testing::Values(HiveKind::Fifo, HiveKind::ZeroLink, HiveKind::Folder, HiveKind::Socket),
                         hiveKindName);

}  // namespace
}  // namespace windowtest
