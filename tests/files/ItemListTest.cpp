// The item list: saving the group's items and loading them into a group again (replacing or
// appending), the reader's messages for damaged files and counts, a list of another server that
// goes to the navigator's add list, and a save that cannot be written.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/CItem.h"
#include "core/Global.h"
#include "core/MessageList.h"
#include "grid/CellTexts.h"
#include "navigator/frmNavigator.h"
#include "platform/ini/Ini.h"
#include "tests/support/SavedFiles.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace itemlisttest {
namespace {

using connectiontest::G1;
using connectiontest::Sim;
using lang::LanguageResources;

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

using testsupport::value;

void writeFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

class ItemListTest : public connectiontest::ConnectionTest {
 protected:
  QString path(const QString& name) { return QDir(files_.path()).filePath(name); }

  void saveItemsAs(const QString& file) {
    headless().expectFileDialog().title(text(103)).file(file);
    driver.menu(QStringLiteral("Form1.mnuFileSaveItemsAs"));
    loop->drain();
  }
  // Loads the list; `answers` scripts what follows the file dialog.
  void loadItems(const QString& file, bool append = false, const std::function<void()>& answers = {}) {
    headless().expectFileDialog().title(text(102)).file(file);
    if (answers) answers();
    driver.menu(append ? QStringLiteral("Form1.mnuFileLoadItemsAppend") : QStringLiteral("Form1.mnuFileLoadItems"));
    loop->drain();
  }
  // A second group on the simulation server, selected and empty.
  void addGroup(const QString& name, bool active) {
    expectNewGroupDialogCreates(name, active);
    dblClickNode(connectiontest::newGroupKey());
    clickNode(Sim + name);
    loop->drain();
  }
  QStringList itemIds(const QString& groupName) {
    QStringList ids;
    for (const std::shared_ptr<CItem>& item : group(groupName)->m_Items) ids << item->m_Name;
    return ids;
  }
  QStringList gridIds() {
    QStringList ids;
    for (int r = 1; r < form().DadOdeGrid.GridRowLimit(); ++r)
      ids << form().DadOdeGrid.GridCellText(r, grid::GridColItemID);
    return ids;
  }
  QByteArray listOf(const QString& server, const QByteArray& items) {
    return "[Server]\r\nName=" + server.toUtf8() + "\r\n[Items]\r\n" + items;
  }

  QTemporaryDir files_;
  void TearDown() override {
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }
};

// ---- Round trip ----------------------------------------------------------------------------------

// A group of each state receives the list; the loaded group is at the server as active as it is
// remembered, subscribed, and its node shows its state.
class RoundTripTest : public ItemListTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundTripTest, SavedListLoadsIntoAnotherGroupWithItsStatesAndTypes) {
  const bool active = GetParam();
  startWithGroup();
  CItem& ramp = *group(G1)->m_Items.Item(1);
  ramp.m_FormatType = Global::FormatHex;
  ramp.m_MemoryStatus = false;
  ramp.m_ReqDataType = 8;
  ramp.m_LineHigh = 400;

  const QString file = path(QStringLiteral("items.opi"));
  saveItemsAs(file);
  EXPECT_EQ(value(file, "Server", "Name"), Sim);
  EXPECT_EQ(value(file, "Items", "ItemCount"), "2");
  EXPECT_EQ(value(file, "Items", "Item1"), QStringLiteral("Ramp\tFalse\t8\t3\t-250\t400"));
  EXPECT_EQ(value(file, "Items", "Item2").section('\t', 0, 1), "Fixed\tTrue");
  EXPECT_EQ(value(file, "Items", "Item3"), "<none>");
  EXPECT_EQ(form().Caption(), ProgramTitle + QStringLiteral(" - ") + file);
  EXPECT_EQ(status(), QStringLiteral("Item list saved: ") + file);
  EXPECT_EQ(CurrentItemPathName, file);

  addGroup(QStringLiteral("G2"), active);
  const int32_t nextHandle = NextItemClientHandle;
  loadItems(file);

  const std::shared_ptr<CGroup> g2 = group(QStringLiteral("G2"));
  ASSERT_EQ(itemIds(QStringLiteral("G2")), QStringList({"Ramp", "Fixed"}));
  const CItem& loaded = *g2->m_Items.Item(1);
  EXPECT_FALSE(loaded.m_MemoryStatus);
  EXPECT_EQ(loaded.m_ReqDataType, 8);
  EXPECT_EQ(loaded.m_LineHigh, 400);
  EXPECT_EQ(loaded.m_FormatType, loaded.m_CanonType);  // shown as received, whatever the file says
  EXPECT_EQ(loaded.m_ClientHdl, nextHandle);
  EXPECT_EQ(g2->m_Items.Item(2)->m_ClientHdl, nextHandle + 1);
  EXPECT_TRUE(g2->m_Items.Item(2)->m_MemoryStatus);
  EXPECT_EQ(gridIds(), QStringList({"Ramp", "Fixed"}));
  EXPECT_EQ(CurrentGroup, g2);
  EXPECT_EQ(g2->MemoryGroupStatus(), active ? -1 : 0);
  EXPECT_EQ(g2->Disp()->IsActive(), active);
  EXPECT_TRUE(g2->Disp()->IsSubscribed());
  EXPECT_EQ(node(Sim + QStringLiteral("G2"))->Image(), active ? 9 : 25);
  EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed"}));  // the saved group keeps its items
  EXPECT_EQ(status(), text(1410) + ' ' + file + ' ' + text(1411));
  EXPECT_EQ(form().Caption(), ProgramTitle + QStringLiteral(" - ") + file);
}

INSTANTIATE_TEST_SUITE_P(GroupState, RoundTripTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Active" : "Inactive"; });

// Replacing takes the group's items out first; appending keeps them and hands every item to the
// server again with a new client handle.
TEST_F(ItemListTest, ReplaceAndAppend) {
  startWithGroup();
  const QString file = path(QStringLiteral("one.opi"));
  writeFile(file, listOf(Sim, "ItemCount=1\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\n"));
  const int32_t oldHandle = group(G1)->m_Items.Item(1)->m_ClientHdl;

  loadItems(file, true);
  EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed", "Fixed"}));
  EXPECT_EQ(group(G1)->m_Items.Item(1)->m_ClientHdl, oldHandle);
  EXPECT_EQ(gridIds(), QStringList({"Ramp", "Fixed", "Fixed"}));

  loadItems(file, false);
  EXPECT_EQ(itemIds(G1), QStringList({"Fixed"}));
  EXPECT_EQ(gridIds(), QStringList({"Fixed"}));
  EXPECT_EQ(opcGroup().OPCItems()->Count(), 1);
}

// The count written is that of the item lines, also when the grid shows fewer rows than the
// group has items.
TEST_F(ItemListTest, ItemCountIsTheNumberOfLinesWritten) {
  startWithGroup();
  addItems(G1, {QStringLiteral("Fixed")});  // recorded, not yet shown in the grid
  ASSERT_EQ(form().DadOdeGrid.GridRowLimit() - 1, 2);
  const QString file = path(QStringLiteral("three.opi"));
  saveItemsAs(file);
  EXPECT_EQ(value(file, "Items", "ItemCount"), "3");
  EXPECT_NE(value(file, "Items", "Item3"), "<none>");
}

// Lines after the count are not read; a refused item is listed with the server's reason and the
// others are added.
TEST_F(ItemListTest, ReadsOnlyCountedLinesAndListsRefusedItems) {
  startWithGroup();
  addGroup(QStringLiteral("G2"), true);
  const QString file = path(QStringLiteral("mixed.opi"));
  writeFile(file, listOf(Sim,
                         "ItemCount=2\r\nItem1=No.Such\tTrue\t0\t0\t0\t250\r\nItem2=Fixed\tTrue\t0\t2\t2\t250\r\n"
                         "Item3=Ramp\tTrue\t0\t3\t3\t250\r\n"));
  QStringList refused;
  loadItems(file, false, [&] {
    headless().expectForm(QStringLiteral("MessageList")).act([&](ui::Form& f) {
      auto& list = dynamic_cast<MessageList&>(f);
      for (int i = 1; i <= list.MsgListView.ListItems().Count(); ++i)
        refused << list.MsgListView.ListItems().Item(i)->Text() + '|' +
                       list.MsgListView.ListItems().Item(i)->SubItems(2);
      driver.click(QStringLiteral("MessageList.Command1"));
    });
  });
  EXPECT_EQ(refused, QStringList({"No.Such|G2"}));
  EXPECT_EQ(itemIds(QStringLiteral("G2")), QStringList({"Fixed"}));
}

// ---- The reader's messages -----------------------------------------------------------------------

struct DamagedList {
  const char* name;
  QByteArray content;
  int message;  // the message text that says what is wrong; the rest follow from it
};
void PrintTo(const DamagedList& c, std::ostream* os) { *os << c.name; }

class DamagedListTest : public ItemListTest, public ::testing::WithParamInterface<DamagedList> {};

// Each damaged list is named by its message, and the group keeps its items and handles.
TEST_P(DamagedListTest, SaysWhatIsWrongAndChangesNoItem) {
  const DamagedList& c = GetParam();
  startWithGroup();
  const int32_t handle = group(G1)->m_Items.Item(1)->m_ClientHdl;
  const QString file = path(QStringLiteral("damaged.opi"));
  writeFile(file, c.content);
  loadItems(file, false, [&] {
    // Every message speaks of the item list, and all but the first carry the title "Item list
    // damaged".
    switch (c.message) {
      case 1994:
        headless().expectMsgBox(message(1994)).title(message(1145));
        break;
      case 1146:
        headless().expectMsgBox(message(1146) + "\r\n" + message(1147)).title(message(1153));
        break;
      case 1149:
        headless().expectMsgBox(message(1149)).title(message(1153));
        break;
      case 1152:  // fields not separated by TABs
      case 1996:  // a requested type or row height that is no number or does not fit
        headless()
            .expectMsgBox(message(1151) + ' ' + file + ' ' + message(c.message))
            .title(message(1153))
            .style(ui::vbOKOnly | ui::vbCritical);
        break;
    }
  });
  EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed"}));
  EXPECT_EQ(group(G1)->m_Items.Item(1)->m_ClientHdl, handle);
  EXPECT_EQ(gridIds(), QStringList({"Ramp", "Fixed"}));
  EXPECT_EQ(CurrentItemPathName, file);  // the dialog's state is kept
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedListTest,
    ::testing::Values(
        DamagedList{"NoServer", "[Items]\r\nItemCount=1\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\n", 1994},
        DamagedList{"Empty", "", 1994},
        DamagedList{"CountZero", "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=0\r\n", 1146},
        DamagedList{"CountMissing", "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItem1=Fixed\r\n", 1146},
        DamagedList{"CountNoNumber", "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=x\r\n", 1146},
        // More than 32 bits, whose low 32 bits (2) the lines would bear out.
        DamagedList{"CountBeyond32Bits",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=4294967298\r\n"
                    "Item1=Fixed\tTrue\t0\t2\t2\t250\r\nItem2=Ramp\tTrue\t0\t3\t3\t250\r\n",
                    1146},
        // Beyond 32 bits below zero: the low 32 bits of -4294967294 are 2, those of -2147483649
        // are 2147483647, and the lines bear out the first.
        DamagedList{"CountBelow32Bits",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=-4294967294\r\n"
                    "Item1=Fixed\tTrue\t0\t2\t2\t250\r\nItem2=Ramp\tTrue\t0\t3\t3\t250\r\n",
                    1146},
        DamagedList{"CountJustBelow32Bits",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=-2147483649\r\n"
                    "Item1=Fixed\tTrue\t0\t2\t2\t250\r\n",
                    1146},
        DamagedList{"LineMissing",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=3\r\n"
                    "Item1=Fixed\tTrue\t0\t2\t2\t250\r\nItem2=Ramp\tTrue\t0\t3\t3\t250\r\n",
                    1149},
        DamagedList{"LineWithoutTab", "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=1\r\nItem1=Fixed\r\n", 1152},
        DamagedList{"LineWithoutRowHeight",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=1\r\nItem1=Fixed\tTrue\t0\t2\r\n", 1152},
        // The second line's requested type or row height is no number, or does not fit 16 bits.
        DamagedList{"TypeNoNumber",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=2\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\n"
                    "Item2=Ramp\tTrue\tabc\t3\t3\t250\r\n",
                    1996},
        DamagedList{"TypeOverflow",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=2\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\n"
                    "Item2=Ramp\tTrue\t99999\t3\t3\t250\r\n",
                    1996},
        DamagedList{"RowHeightNoNumber",
                    "[Server]\r\nName=Test.Sim.1\r\n[Items]\r\nItemCount=1\r\nItem1=Fixed\tTrue\t0\t2\t2\ttall\r\n",
                    1996}),
    [](const auto& info) { return info.param.name; });

// ---- Another server's list -----------------------------------------------------------------------

// The question names the file; No changes nothing, Yes opens the navigator with the list's IDs in
// the add list and removes nothing, so a Cancel there leaves the group as it was and an OK adds
// the items.
TEST_F(ItemListTest, AnotherServersListGoesToTheAddListAfterTheQuestion) {
  startWithGroup();
  const QString file = path(QStringLiteral("other.opi"));
  writeFile(file, listOf(QStringLiteral("Test.Old.1"),
                         "ItemCount=2\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\nItem2=Ramp\tFalse\t0\t3\t3\t250\r\n"));
  const QString question = text(1304) + ' ' + file + ' ' + text(1305) + "\r\n" + text(1306);
  const int style = ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2;

  loadItems(file, false, [&] { headless().expectMsgBox(question).title(text(1307)).style(style).answer(ui::vbNo); });
  EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed"}));

  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    QStringList offered;
    loadItems(file, false, [&] {
      headless().expectMsgBox(question).answer(ui::vbYes);
      headless().expectForm(QStringLiteral("frmNavigator")).act([&](ui::Form& f) {
        auto& nav = dynamic_cast<frmNavigator&>(f);
        for (int i = 0; i < nav.addList.ListCount(); ++i) offered << nav.addList.List(i);
        driver.click(ok ? QStringLiteral("frmNavigator.cmdButtons(0)") : QStringLiteral("frmNavigator.cmdButtons(1)"));
        if (nav.Visible()) driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
      });
    });
    EXPECT_EQ(offered, QStringList({"Fixed", "Ramp"}));
    EXPECT_EQ(itemIds(G1), ok ? QStringList({"Ramp", "Fixed", "Fixed", "Ramp"}) : QStringList({"Ramp", "Fixed"}));
    EXPECT_EQ(gridIds(), itemIds(G1));
  }
}

// The list is read once, as it is when it is opened: another list put in its place while the
// question waits for the user is not read, and the navigator offers the items of the list the user
// was asked about.
TEST_F(ItemListTest, AListReplacedWhileTheQuestionWaitsIsNotRead) {
  startWithGroup();
  const QString file = path(QStringLiteral("other.opi"));
  writeFile(file, listOf(QStringLiteral("Test.Old.1"),
                         "ItemCount=2\r\nItem1=Fixed\tTrue\t0\t2\t2\t250\r\nItem2=Ramp\tFalse\t0\t3\t3\t250\r\n"));
  const QString replacement = path(QStringLiteral("replacement.opi"));
  writeFile(replacement, listOf(QStringLiteral("Test.Old.1"), "ItemCount=1\r\nItem1=Nowhere\tTrue\t0\t0\t0\t250\r\n"));
  QStringList offered;
  loadItems(file, false, [&] {
    headless()
        .expectMsgBox(text(1304) + ' ' + file + ' ' + text(1305) + "\r\n" + text(1306))
        .answer(ui::vbYes)
        .whileOpen([&] {
          ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()), 0);
        });
    headless().expectForm(QStringLiteral("frmNavigator")).act([&](ui::Form& f) {
      auto& nav = dynamic_cast<frmNavigator&>(f);
      for (int i = 0; i < nav.addList.ListCount(); ++i) offered << nav.addList.List(i);
      driver.click(QStringLiteral("frmNavigator.cmdButtons(1)"));
    });
  });
  EXPECT_EQ(value(file, "Items", "Item1").section('\t', 0, 0), "Nowhere");  // the file was replaced
  EXPECT_EQ(offered, QStringList({"Fixed", "Ramp"}));
  EXPECT_EQ(itemIds(G1), QStringList({"Ramp", "Fixed"}));
}

// ---- A save that fails ---------------------------------------------------------------------------

// A read-only list stays as it was; the user is told and the remembered path is forgotten.
TEST_F(ItemListTest, AFailedSaveKeepsTheOldFileAndForgetsThePath) {
  startWithGroup();
  const QString file = path(QStringLiteral("old.opi"));
  writeFile(file, "[Server]\r\nName=Old\r\n");
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  headless().expectFileDialog().title(text(103)).file(file);
  headless().expectMsgBox(QStringLiteral("old.opi already exists.\r\nDo you want to replace it?")).answer(ui::vbYes);
  headless()
      .expectMsgBox(message(1125) + ' ' + file + ' ' + message(1126) + "\r\n" + message(1127))
      .title(message(1128));
  driver.menu(QStringLiteral("Form1.mnuFileSaveItemsAs"));
  loop->drain();
  EXPECT_EQ(value(file, "Server", "Name"), "Old");
  EXPECT_EQ(CurrentItemPathName, "");
  EXPECT_NE(form().Caption(), ProgramTitle + QStringLiteral(" - ") + file);
}

}  // namespace
}  // namespace itemlisttest
