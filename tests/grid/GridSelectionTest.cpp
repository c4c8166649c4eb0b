// The grid's selection and the item commands it offers: the left click's table of counts, invalid
// cells and the generator's hold, the right click's context menus, double-clicks that size headers
// or open the write dialog, and the tooltips.
#include "tests/grid/WritingFixture.h"

#include "platform/ui/Menu.h"

namespace gridtest {
namespace {

using namespace grid;

// Each test starts with the writing group shown in the grid, with its rows named from Int16 to
// SpareRow; the cases below set item states one by one through m_MemoryStatus.
class GridSelectionTest : public WritingTest {
 protected:
  void SetUp() override {
    WritingTest::SetUp();
    showWritingGroup(/*active=*/false);
  }
  // Whether the commands on selected items are offered.
  bool itemCommandsOn() {
    Form1& f = form();
    // Write Value is the reference: the other item commands and toolbar button 16 must match it,
    // while Add Item and button 15 must stay enabled either way, so one returned bool checks the
    // whole set.
    const bool on = f.mnuItemWriteValue.Enabled();
    EXPECT_EQ(f.mnuItemGenerateValue.Enabled(), on);
    EXPECT_EQ(f.mnuItemProperties.Enabled(), on);
    EXPECT_EQ(f.mnuItemRemoveItem.Enabled(), on);
    EXPECT_EQ(f.mnuGroupAddItem.Enabled(), on);
    EXPECT_EQ(f.DadOdeToolbar.Buttons().Item(16)->Enabled(), on);
    EXPECT_TRUE(f.mnuItemAddItem.Enabled());
    EXPECT_TRUE(f.DadOdeToolbar.Buttons().Item(15)->Enabled());
    return on;
  }
  void startGenerator() {
    // The generator counts as running only while Timer1 is enabled, so generatorRuns reads just
    // that flag.
    form().Timer1.setInterval(100);
    form().Timer1.setEnabled(true);
  }
  bool generatorRuns() { return form().Timer1.Enabled(); }
};

TEST_F(GridSelectionTest, TheSelectedItemsStatesSetActivateDeactivateAndTheNotations) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> ranges;  // first and last row of each range
    std::vector<int> inactiveRows;
    bool activateChecked, deactivateChecked, notations;
  };
  // The first range is dragged and the others are ctrl-clicked. Activate is checked only when
  // every selected item is active, Deactivate only when none is, and neither when they are mixed;
  // Hex and Binary stay enabled only when every selected type has a notation, so a float or a
  // uint32 turns them off.
  const Case cases[] = {
      {"one active int16", {{Int16, Int16}}, {}, true, false, true},
      {"int16 and uint16", {{Int16, UInt16}}, {}, true, false, true},
      {"uint8 and int16,32,64", {{UInt8, UInt8}, {IntVar, IntVar}}, {}, true, false, true},
      {"a float among them", {{Int16, Float}}, {}, true, false, false},
      {"uint32 has no notation here", {{UInt32, UInt32}}, {}, true, false, false},
      {"all inactive", {{Int16, UInt16}}, {Int16, UInt16}, false, true, true},
      {"active and inactive", {{Int16, UInt16}}, {UInt16}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same items serve every case, so all item rows are made active again before this case
    // marks its inactive ones.
    for (int r = Int16; r < SpareRow; ++r) item(r).m_MemoryStatus = true;
    for (int r : c.inactiveRows) item(r).m_MemoryStatus = false;
    // Hex checked, the generator running and the hold off: each of these must be changed by the
    // click, which the checks below confirm.
    form().mnuFormatHex.setChecked(true);
    startGenerator();
    GeneratorWriteHold = false;

    drag(c.ranges[0].first, c.ranges[0].second);
    for (size_t i = 1; i < c.ranges.size(); ++i) ctrlClick(c.ranges[i].first);

    Form1& f = form();
    EXPECT_EQ(f.mnuItemActivate.Checked(), c.activateChecked);
    EXPECT_EQ(f.mnuItemDeactivate.Checked(), c.deactivateChecked);
    // After a left click on an item cell both stay enabled.
    EXPECT_TRUE(f.mnuItemActivate.Enabled());
    EXPECT_TRUE(f.mnuItemDeactivate.Enabled());
    EXPECT_EQ(f.mnuFormatHex.Enabled(), c.notations);
    EXPECT_EQ(f.mnuFormatBinaer.Enabled(), c.notations);
    EXPECT_FALSE(f.mnuFormatHex.Checked());
    EXPECT_TRUE(itemCommandsOn());
    EXPECT_TRUE(GeneratorWriteHold);
    EXPECT_FALSE(generatorRuns());
    // The last range's first row is the last one clicked, so panel 2 shows its row number and
    // panel 1 its item ID.
    const int clicked = c.ranges.back().first;
    EXPECT_EQ(panel(2), QString::number(clicked));
    EXPECT_EQ(panel(1), cell(clicked, GridColItemID));
  }
}

TEST_F(GridSelectionTest, ACellWithoutAnItemWithdrawsTheItemCommandsAndStopsTheGenerator) {
  click(Int16);
  ASSERT_TRUE(itemCommandsOn());
  startGenerator();

  // A spare-row click withdraws the item commands, clears the hold, stops the timer and resets the
  // tree button to -1.
  click(SpareRow);
  EXPECT_FALSE(itemCommandsOn());
  EXPECT_FALSE(GeneratorWriteHold);
  EXPECT_FALSE(generatorRuns());
  EXPECT_EQ(LastTreeMouseButton, -1);
}

TEST_F(GridSelectionTest, AHeaderClickOrAGridWithoutGroupChangesOnlyTheTreeButton) {
  click(Int16);
  startGenerator();
  LastTreeMouseButton = 2;
  // A click on header row 0 only resets the tree button; the item commands and the running
  // generator stay as they were.
  grid().userCellClick(0, GridColValue);
  EXPECT_EQ(LastTreeMouseButton, -1);
  EXPECT_TRUE(itemCommandsOn());
  EXPECT_TRUE(generatorRuns());

  // With no group shown, even a spare-row click changes only the tree button and leaves the
  // commands on.
  GroupShownInGrid = false;
  LastTreeMouseButton = 2;
  click(SpareRow);
  EXPECT_EQ(LastTreeMouseButton, -1);
  EXPECT_TRUE(itemCommandsOn());
}

TEST_F(GridSelectionTest, ASelectionReachingTheSpareRowEndsTheClickBeforeTheCounts) {
  click(Int16);
  form().mnuFormatHex.setEnabled(false);
  LastTreeMouseButton = 2;
  // Everything keeps the state of the earlier click on Int16: the commands, the disabled Hex
  // entry, panel 2 and the tree button value 2.
  drag(IntVar, SpareRow);
  // Set by the clicked cell, not by the counts; the status bar still names the first click.
  EXPECT_TRUE(itemCommandsOn());
  EXPECT_FALSE(form().mnuFormatHex.Enabled());
  EXPECT_EQ(panel(2), QString::number(Int16));
  EXPECT_EQ(LastTreeMouseButton, 2);
}

TEST_F(GridSelectionTest, ARowHeaderClickCountsTheRowButOffersNoItemCommand) {
  // Column 0 is the row header: the row is counted, so Hex is enabled and Activate checked, but no
  // item command is offered.
  grid().userCellClick(UInt16, 0);
  EXPECT_FALSE(itemCommandsOn());
  EXPECT_TRUE(form().mnuFormatHex.Enabled());
  EXPECT_TRUE(form().mnuItemActivate.Checked());
  EXPECT_EQ(panel(2), QString::number(UInt16));
}

TEST_F(GridSelectionTest, TheRightClickOpensTheFormatMenuOverTheFormatColumnAndTheItemMenuElsewhere) {
  drag(Int16, UInt16);
  headless().expectPopupMenu(QStringLiteral("mnuFormat")).dismiss();
  // Over the Format column the Format popup opens; dismissing it leaves mnuFormatSelected at 0 and
  // the format cell as it was.
  grid().userCellClick(Int16, GridColFormat, ui::vbRightButton);
  EXPECT_EQ(form().mnuFormatSelected, 0);
  EXPECT_TRUE(form().mnuFormatHex.Enabled());
  EXPECT_EQ(cell(Int16, GridColFormat), text(91));

  // All selected items active: Activate is checked and, after a right click, not offered.
  headless().expectPopupMenu(QStringLiteral("mnuItem")).dismiss();
  grid().userCellClick(Int16, GridColItemID, ui::vbRightButton);
  EXPECT_EQ(form().mnuItemSelected, 0);
  EXPECT_TRUE(form().mnuItemActivate.Checked());
  EXPECT_FALSE(form().mnuItemActivate.Enabled());
  EXPECT_TRUE(form().mnuItemDeactivate.Enabled());

  // Once the menu has closed, a menu-bar entry runs at once.
  headless().expectForm(QStringLiteral("ItemProperties")).act([](ui::Form& dialog) { dialog.unload(); });
  driver.menu(QStringLiteral("Form1.mnuItemProperties"));
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(GridSelectionTest, NoContextMenuOnAnEmptyGridOrWhenTheSelectionReachesTheSpareRow) {
  drag(Limited, SpareRow);
  // No popup is expected for either right click; the empty report afterwards is the check.
  grid().userCellClick(Limited, GridColValue, ui::vbRightButton);
  clickNode(ConnectedServerName);  // the server's node empties the grid
  grid().userCellClick(1, GridColValue, ui::vbRightButton);
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(GridSelectionTest, DoubleClicksOnHeadersSizeTheirColumnOrRow) {
  grid().setToolTipText(QStringLiteral("tip"));
  // A left double-click on the Quality header sets its width to 2000 and clears the tooltip; on a
  // row header it sets that row to 512.
  grid().userCellDblClick(0, GridColQuality);
  EXPECT_EQ(grid().GridColumnWidth(GridColQuality), 2000);
  EXPECT_EQ(grid().ToolTipText(), QString());

  grid().userCellDblClick(UInt16, 0);
  EXPECT_EQ(grid().GridRowHeight(UInt16), 512);

  // A right double-click clicks first, which opens the Item menu for the selection.
  auto rightDblClick = [this](int row, int col) {
    headless().expectPopupMenu(QStringLiteral("mnuItem")).dismiss();
    grid().userCellDblClick(row, col, ui::vbRightButton);
  };
  // A right double-click on the DataType header sets 2500, while one on an item cell leaves the
  // Value column's width unchanged.
  rightDblClick(0, GridColDataType);
  EXPECT_EQ(grid().GridColumnWidth(GridColDataType), 2500);
  const int width = grid().GridColumnWidth(GridColValue);
  rightDblClick(Int16, GridColValue);
  EXPECT_EQ(grid().GridColumnWidth(GridColValue), width);

  // Without items a header fits its contents.
  clickNode(ConnectedServerName);  // the server's node empties the grid
  grid().userCellDblClick(0, GridColQuality);
  // Once the grid is empty the header is sized to its contents, so the fixed 2000 is not used.
  EXPECT_NE(grid().GridColumnWidth(GridColQuality), 2000);
}

TEST_F(GridSelectionTest, DoubleClicksOnAnItemOpenTheWriteDialogOverTheGridOrTheItemProperties) {
  headless().expectForm(QStringLiteral("WriteValue")).act([this](ui::Form& dialog) {
    // The write dialog opens at the form's position plus the grid's, which puts it over the grid's
    // top-left corner.
    EXPECT_EQ(dialog.Left(), form().Left() + grid().Left());
    EXPECT_EQ(dialog.Top(), form().Top() + grid().Top());
    driver.click(QStringLiteral("WriteValue.Cancel"));
  });
  grid().userCellDblClick(UInt16, GridColValue);

  headless().expectForm(QStringLiteral("ItemProperties")).act([](ui::Form& dialog) { dialog.unload(); });
  grid().userCellDblClick(UInt16, GridColItemID);

  // A double-click on the DataType column opens no dialog, which the empty report confirms.
  grid().userCellDblClick(UInt16, GridColDataType);
  EXPECT_EQ(headless().report(), QString());
}

TEST_F(GridSelectionTest, TheTooltipNamesWhatTheCellUnderThePointerIsFor) {
  const struct {
    int row, col;
    QString tip;
  } cases[] = {
      {0, GridColQuality, text(562)},      {UInt16, 0, text(561)},
      {UInt16, GridColItemID, text(560)},  {UInt16, GridColValue, text(563)},
      {UInt16, GridColFormat, text(564)},  {UInt16, GridColQuality, QString()},
      {SpareRow, GridColValue, QString()}, {0, 0, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    // The tooltip is set to "old" first, so an empty expected tip shows that the move cleared it
    // rather than leaving it; the move passes the cell as "row,col".
    grid().setToolTipText(QStringLiteral("old"));
    grid().userItemAction(QStringLiteral("move"), QStringLiteral("%1,%2").arg(c.row).arg(c.col));
    EXPECT_EQ(grid().ToolTipText(), c.tip);
  }
}

}  // namespace
}  // namespace gridtest
