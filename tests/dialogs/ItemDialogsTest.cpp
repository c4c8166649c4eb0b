// The grid-column options (changes at once, what OK stores and the close box does not, the tabs),
// the item properties dialog (the item of the first selected row, its EU range, an unknown client
// handle, switching the item inactive) and the list of an item's available properties (value
// texts by property id, repeated, empty and failing properties, failing calls, the stored layout).
#include "core/RegistryHandler.h"
#include "dialogs/AvailablePropertiesDialog.h"
#include "dialogs/DadOdeOptions.h"
#include "dialogs/ItemProperties.h"
#include "platform/registry/ProgramKey.h"
#include "tests/dialogs/DialogsFixture.h"

#include <string>
#include <utility>
#include <vector>

namespace dialogtest {
namespace {

using namespace grid;

// Reads one stored string from the current user's registry under the program's key for `subkey`;
// the column-options tests read the "Settings" values through it, and the available-properties
// tests read the "AvailableProperty" values.
QString setting(const QString& subkey, const QString& name) {
  return RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, reg::programKey(subkey), name);
}

// ---- Column options ---------------------------------------------------------------------------------

class ColumnOptionsTest : public DialogTest {
 protected:
  // The options form is reached through `peek()`, so this is only used inside `withOptions`, while
  // the form opened by the menu is loaded.
  DadOdeOptions& dialog() { return *forms::DadOdeOptions.peek(); }
  // Opens the options window through its View menu entry, runs `act` while it is shown, and
  // returns when the window has gone.
  void withOptions(std::function<void()> act) {
    withMenu(QStringLiteral("DadOdeOptions"), QStringLiteral("Form1.mnuViewOptions"), std::move(act));
  }
  ui::Grid& grid() { return form().DadOdeGrid; }
};

// A check box at index i stands for grid column i+1: box 2 hides column 3, box 8 shows column 9,
// and default box 3 sets column 4's width.
TEST_F(ColumnOptionsTest, ChangesGoToTheGridAtOnceAndOKStoresThem) {
  showItems({QStringLiteral("Level")});
  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  // Column 5 is given the default width of 2000 before the window opens, so its default box, index
  // 4, must come up checked.
  grid().setGridColumnWidth(5, 2000);
  withOptions([&] {
    EXPECT_FALSE(dialog().DadOdeCheck[0].Enabled());
    EXPECT_FALSE(dialog().DadOdeCheck[1].Enabled());
    EXPECT_EQ(dialog().DadOdeCheck[2].Caption(), text(204));
    EXPECT_EQ(dialog().DadOdeCheck[2].Value(), ui::vbChecked);
    EXPECT_EQ(dialog().DadOdeCheck[8].Value(), ui::vbUnchecked);
    EXPECT_FALSE(dialog().DadOdeDefault[8].Enabled());
    EXPECT_EQ(dialog().DadOdeDefault[4].Value(), ui::vbChecked);  // width 2000
    EXPECT_EQ(dialog().DadOdeDefault[3].Value(), ui::vbUnchecked);

    // Clearing a box hides the column in the grid and marks it hidden (-1) in the group at once,
    // before OK, and disables that column's default-width box.
    driver.check(QStringLiteral("DadOdeOptions.DadOdeCheck(2)"), 0);
    EXPECT_TRUE(grid().GridColumnHidden(3));
    EXPECT_EQ(g->ColumnHide(3), -1);
    EXPECT_FALSE(dialog().DadOdeDefault[2].Enabled());
    driver.check(QStringLiteral("DadOdeOptions.DadOdeCheck(8)"), 1);
    EXPECT_FALSE(grid().GridColumnHidden(9));
    EXPECT_EQ(g->ColumnHide(9), 0);
    EXPECT_TRUE(dialog().DadOdeDefault[8].Enabled());

    // The second tab; a default-width box sets 2000 and cannot be cleared.
    driver.key(QStringLiteral("DadOdeOptions"), QStringLiteral("Ctrl+Tab"));
    // The shown tab sits at Left 210 and the hidden one at -20000; Ctrl+Tab swaps them, and the
    // second Ctrl+Tab later brings the first tab back.
    EXPECT_EQ(dialog().picOptions[1].Left(), 210);
    EXPECT_EQ(dialog().picOptions[0].Left(), -20000);
    driver.check(QStringLiteral("DadOdeOptions.DadOdeDefault(3)"), 1);
    EXPECT_EQ(grid().GridColumnWidth(4), 2000);
    // The width is changed behind the window's back. A click on the already checked default box
    // leaves it checked and puts the width back to 2000.
    grid().setGridColumnWidth(4, 1500);
    driver.click(QStringLiteral("DadOdeOptions.DadOdeDefault(3)"));
    EXPECT_EQ(dialog().DadOdeDefault[3].Value(), ui::vbChecked);
    EXPECT_EQ(grid().GridColumnWidth(4), 2000);
    driver.key(QStringLiteral("DadOdeOptions"), QStringLiteral("Ctrl+Tab"));
    EXPECT_EQ(dialog().picOptions[0].Left(), 210);
    EXPECT_TRUE(dialog().picOptions[0].Enabled());
    EXPECT_FALSE(dialog().picOptions[1].Enabled());

    driver.click(QStringLiteral("DadOdeOptions.cmdOK"));
  });
  // OK unloads the window. Every one of the 12 columns then has its hidden state ("True"/"False")
  // and its width stored, matching the grid as it stands.
  EXPECT_FALSE(forms::DadOdeOptions.isLoaded());
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("HeaderHide%1").arg(n)),
              grid().GridColumnHidden(n) ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("HeaderWidth%1").arg(n)),
              QString::number(grid().GridColumnWidth(n)));
  }
  EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("HeaderHide3")), QStringLiteral("True"));
  EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("HeaderWidth4")), QStringLiteral("2000"));
}

// The close box unloads the window without OK. The column change made through box 4 (column 5)
// stays in the grid, but the stored HeaderHide5 keeps the value it had before.
TEST_F(ColumnOptionsTest, TheCloseBoxKeepsTheChangesButStoresNothing) {
  const QString stored = setting(QStringLiteral("Settings"), QStringLiteral("HeaderHide5"));
  withOptions([&] {
    driver.check(QStringLiteral("DadOdeOptions.DadOdeCheck(4)"), 0);
    driver.close(QStringLiteral("DadOdeOptions"));
  });
  EXPECT_TRUE(grid().GridColumnHidden(5));
  EXPECT_EQ(setting(QStringLiteral("Settings"), QStringLiteral("HeaderHide5")), stored);
}

// ---- Item properties ------------------------------------------------------------------------------

class ItemPropertiesTest : public DialogTest {
 protected:
  ItemProperties& dialog() { return *forms::ItemProperties.peek(); }
  void withProperties(std::function<void()> act) {
    // The dialog is opened through the form's item-menu handler, with the grid selection made
    // beforehand deciding which item it shows.
    withDialog(
        QStringLiteral("ItemProperties"), [&] { form().mnuItemCase(7); }, std::move(act));
  }
};

TEST_F(ItemPropertiesTest, ShowsTheItemOfTheFirstSelectedRowWithItsEURange) {
  showItems({QStringLiteral("Level"), QStringLiteral("Triple")});
  const CItem& level = *group(QStringLiteral("G1"))->m_Items.Item(1);
  // Two rows are selected, but the dialog takes only the first, "Level", and afterwards the
  // selection holds just that row.
  selectRows(1, 2);
  withProperties([&] {
    EXPECT_EQ(dialog().ItemName.Text(), QStringLiteral("Level"));
    EXPECT_EQ(dialog().ActiveState.Value(), ui::vbChecked);
    EXPECT_EQ(dialog().GroupMember.Caption(), QStringLiteral("G1"));
    EXPECT_EQ(dialog().AccessPath.Caption(), text(1349));
    EXPECT_EQ(dialog().AccessRights.Caption(), QStringLiteral("R"));
    EXPECT_EQ(dialog().ItemID.Caption(), QStringLiteral("Level"));
    EXPECT_EQ(dialog().CanonicalDataType.Caption(), QStringLiteral("real64"));
    EXPECT_EQ(dialog().EUType.Caption(), QStringLiteral("1"));
    EXPECT_EQ(dialog().EUInfo.Caption(), QStringLiteral("0, 100"));
    EXPECT_EQ(dialog().Quality.Caption(), text(1434));
    // The handle captions come from the group's own `CItem`, so the dialog must look the item up
    // by the handle, not by its row number.
    EXPECT_EQ(dialog().ClientGroupHandle.Caption(), QString::number(level.m_ClientHdl));
    EXPECT_EQ(dialog().ServerGroupHandle.Caption(), QString::number(level.m_SrvHdl));
    EXPECT_EQ(dialog().TextBox.Text(), QStringLiteral("12.5"));
    driver.click(QStringLiteral("ItemProperties.Cancel"));
  });
  // The selection was reduced to the item's row.
  EXPECT_EQ(form().DadOdeGrid.GridGetSelection(0), (ui::GridRange{1, 1, 1, 12}));

  // An item without an EU range, and an array value.
  selectRows(2, 2);
  withProperties([&] {
    EXPECT_EQ(dialog().EUType.Caption(), text(1350));
    EXPECT_EQ(dialog().EUInfo.Caption(), text(1351));
    // An array value is written one element per line, each followed by "\r\n", the last one too:
    // {1,2,3} gives "1\r\n2\r\n3\r\n".
    EXPECT_EQ(dialog().TextBox.Text(), QStringLiteral("1\r\n2\r\n3\r\n"));
    driver.click(QStringLiteral("ItemProperties.Cancel"));
  });
}

TEST_F(ItemPropertiesTest, ARowOfNoItemOfTheGroupShowsNothing) {
  showItems({QStringLiteral("Level")});
  selectRows(2, 2);  // the spare row: nothing read, no message
  withProperties([&] {
    EXPECT_EQ(dialog().ItemName.Text(), QString());
    driver.click(QStringLiteral("ItemProperties.Cancel"));
  });
  // Row 1's client-handle cell is overwritten with 999, which matches no item of the group. The
  // message box is registered before the dialog opens because opening it raises the message, and
  // the fields stay empty.
  form().DadOdeGrid.setGridCellText(1, GridColClientHandle, QStringLiteral("999"));
  selectRows(1, 1);
  headless().expectMsgBox(message(1239));
  withProperties([&] {
    EXPECT_EQ(dialog().ItemName.Text(), QString());
    driver.click(QStringLiteral("ItemProperties.Cancel"));
  });
}

// Apply clears the item's active state at the server and in memory, and rereads it while the
// dialog stays open. The grid's quality cell then begins with the inactive text and a space. OK
// with the box checked makes the item active again, and item 1 is never touched.
TEST_F(ItemPropertiesTest, ApplySwitchesTheItemInactiveAndReadsItAgain) {
  showItems({QStringLiteral("Level"), QStringLiteral("Fixed")});
  const CItem& fixed = *group(QStringLiteral("G1"))->m_Items.Item(2);
  selectRows(2, 2);
  withProperties([&] {
    driver.check(QStringLiteral("ItemProperties.ActiveState"), 0);
    driver.click(QStringLiteral("ItemProperties.Apply"));
    EXPECT_EQ(dialog().ActiveState.Value(), ui::vbUnchecked);
    EXPECT_FALSE(fixed.m_Disp->IsActive());
    EXPECT_FALSE(fixed.m_MemoryStatus);
    EXPECT_TRUE(form().DadOdeGrid.GridCellText(2, GridColQuality).startsWith(text(1384) + QLatin1Char(' ')));
    driver.check(QStringLiteral("ItemProperties.ActiveState"), 1);
    driver.click(QStringLiteral("ItemProperties.OK"));
  });
  EXPECT_FALSE(forms::ItemProperties.isLoaded());
  EXPECT_TRUE(fixed.m_Disp->IsActive());
  EXPECT_TRUE(group(QStringLiteral("G1"))->m_Items.Item(1)->m_Disp->IsActive());
}

// ---- Available properties ----------------------------------------------------------------------------

class AvailablePropertiesTest : public DialogTest {
 protected:
  AvailablePropertiesDialog& dialog() { return *forms::AvailablePropertiesDialog.peek(); }
  // The list for an item ID; `act` reads it while the window is open.
  void withList(const QString& itemId, std::function<void()> act) {
    // The item ID is passed to the dialog through this global. The dialog empties it once it has
    // been read, as the check after the first list shows.
    AvailablePropertiesDialogVariable = itemId;
    // The window is shown modally. `act` runs while it is open, and then OK closes it, so every
    // caller's checks happen before the close.
    withDialog(
        QStringLiteral("AvailablePropertiesDialog"), [&] { forms::AvailablePropertiesDialog->Show(ui::vbModal); },
        [&] {
          act();
          driver.click(QStringLiteral("AvailablePropertiesDialog.OKButton"));
        });
  }
  int rows() { return dialog().PropertyListView.ListItems().Count(); }
  // The cells of the row of a property id: id, description, type, value, result.
  QStringList row(int32_t id) {
    for (const ui::ListItemRef& item : dialog().PropertyListView.items()) {
      if (item->Text() != QString::number(id)) continue;
      return {item->Text(), item->SubItems(1), item->SubItems(2), item->SubItems(3), item->SubItems(4)};
    }
    return {};
  }
  // The server's text for result 0, which is what each property read without error shows in its
  // result column.
  QString success() { return Global::GetOPCErrorText(form().ReturnMyOPCServer(), 0); }
};

TEST_F(AvailablePropertiesTest, ListsEveryPropertyWithItsValueByItsId) {
  connect();
  withList(QStringLiteral("Level"), [&] {
    EXPECT_EQ(dialog().PropertyListView.ColumnHeaders().Item(4)->Text(), text(3103));
    EXPECT_EQ(rows(), 17);
    // The row of property 1 shows the property's own type ("int16") and its value, which is a type
    // name followed by its number in hex.
    EXPECT_EQ(row(1), (QStringList{"1", "Item Canonical DataType", "int16", "real64 (0x5)", success()}));
    EXPECT_EQ(row(2)[3], QStringLiteral("12.5"));
    // Quality and access-rights values show their text followed by the raw number: hex in brackets
    // for quality, decimal for access rights.
    EXPECT_EQ(row(3)[3], text(1434) + QStringLiteral(" (0xC0)"));
    EXPECT_EQ(row(5)[3], QStringLiteral("R (1)"));
    EXPECT_EQ(row(102)[3], QStringLiteral("100"));
    EXPECT_EQ(row(5001)[3], QStringLiteral("Tank 1"));
    // Repeated and empty descriptions keep rows of their own.
    EXPECT_EQ(row(5002), (QStringList{"5002", "Calibrated", "int32", "1", success()}));
    EXPECT_EQ(row(5003), (QStringList{"5003", "Calibrated", "int32", "2", success()}));
    EXPECT_EQ(row(5004), (QStringList{"5004", "", "int32", "3", success()}));
    // A property that fails to read: no value, the server's text.
    EXPECT_EQ(row(5005)[3], QString());
    EXPECT_EQ(row(5005)[4], QStringLiteral("The device does not answer."));
  });
  EXPECT_EQ(AvailablePropertiesDialogVariable, QString());

  // In this dialog an array value is joined with a tab after each element, unlike the line breaks
  // used in the item properties dialog.
  withList(QStringLiteral("Triple"), [&] { EXPECT_EQ(row(2)[3], QStringLiteral("1\t2\t3\t")); });
}

TEST_F(AvailablePropertiesTest, NothingToListGivesAnEmptyListWithoutAMessage) {
  // An empty item ID, an ID of no item, a list opened before any server is connected, and an
  // unknown item each give zero rows and no message box.
  for (const char* itemId : {"", "Connections"}) {
    withList(QString::fromLatin1(itemId), [&] { EXPECT_EQ(rows(), 0); });
  }
  withList(QStringLiteral("Level"), [&] { EXPECT_EQ(rows(), 0); });  // no server
  connect();
  withList(QStringLiteral("NoSuchItem"), [&] { EXPECT_EQ(rows(), 0); });
  // When GetItemProperties fails, the 17 rows still come with their descriptions but with blank
  // value and result cells. So the listing of the properties and the reading of their values are
  // separate calls.
  faults().failCall(gridtest::Sim, QStringLiteral("GetItemProperties"), opc::result::E_FAIL);
  withList(QStringLiteral("Level"), [&] {
    EXPECT_EQ(rows(), 17);
    EXPECT_EQ(row(1)[1], QStringLiteral("Item Canonical DataType"));
    EXPECT_EQ(row(1)[3], QString());
    EXPECT_EQ(row(1)[4], QString());
  });
}

TEST_F(AvailablePropertiesTest, KeepsItsPlacementAndColumnWidths) {
  // The status bar lies along the bottom edge at every size, the restored one too.
  auto expectStatusBarAtTheBottom = [&](const char* when) {
    const ui::StatusBar& bar = dialog().MyStatusBar;
    EXPECT_EQ(bar.Top() + bar.Height(), dialog().ScaleHeight()) << when;
    EXPECT_EQ(bar.Left(), 0) << when;
    EXPECT_EQ(bar.Width(), dialog().ScaleWidth()) << when;
  };
  connect();
  withList(QStringLiteral("Level"), [&] {
    expectStatusBarAtTheBottom("opened");
    EXPECT_EQ(dialog().Width(), 10000);
    // The width is already stored while the window is open, before any resize.
    EXPECT_EQ(setting(QStringLiteral("AvailableProperty"), QStringLiteral("MainWidth")), QStringLiteral("10000"));
    // A size below the minimum of 7500 by 3500 is raised to that minimum.
    dialog().userResize(5000, 2000);  // below the minimum: springs back
    EXPECT_EQ(dialog().Width(), 7500);
    EXPECT_EQ(dialog().Height(), 3500);
    dialog().userResize(9000, 4000);
    dialog().userMove(1700, 1300);
    expectStatusBarAtTheBottom("resized");
    dialog().PropertyListView.ColumnHeaders().Item(2)->setWidth(2500);
  });
  // The size and the column width set on the open window are stored when it closes, and the next
  // opening restores all of them, place included.
  EXPECT_EQ(setting(QStringLiteral("AvailableProperty"), QStringLiteral("MainWidth")), QStringLiteral("9000"));
  EXPECT_EQ(setting(QStringLiteral("AvailableProperty"), QStringLiteral("HeaderWidth2")), QStringLiteral("2500"));
  withList(QStringLiteral("Level"), [&] {
    EXPECT_EQ(dialog().Left(), 1700);
    EXPECT_EQ(dialog().Top(), 1300);
    EXPECT_EQ(dialog().Width(), 9000);
    EXPECT_EQ(dialog().Height(), 4000);
    EXPECT_EQ(dialog().PropertyListView.ColumnHeaders().Item(2)->Width(), 2500);
    expectStatusBarAtTheBottom("restored");
  });
}

// A negative stored size gives the default size, and the rest of the placement and the list still
// come; a stored fraction of a twip goes to the nearest whole twip.
TEST_F(AvailablePropertiesTest, AStoredSizeTheWindowRefusesLeavesTheRestOfTheOpening) {
  const QString key = reg::programKey(u"AvailableProperty");
  // "1200.6" is rounded to the nearest twip, 1201. The width of -5 is refused, so the window keeps
  // the 10000 it was made with, and that 10000 is what is stored on close.
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainLeft"), QStringLiteral("1200.6"));
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainWidth"), QStringLiteral("-5"));
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainHeight"), QStringLiteral("4000"));
  connect();
  withList(QStringLiteral("Level"), [&] {
    EXPECT_EQ(dialog().Left(), 1201);
    EXPECT_EQ(dialog().Width(), 10000);  // as the window is made
    EXPECT_EQ(dialog().Height(), 4000);
    EXPECT_EQ(rows(), 17);
  });
  EXPECT_EQ(setting(QStringLiteral("AvailableProperty"), QStringLiteral("MainWidth")), QStringLiteral("10000"));
}

// Stored values the window cannot use give their defaults, and the window opens with its list:
// column widths that are negative, wider than the screen or past a number's range, a place and
// sizes past a number's range; a size beyond the screen is the screen's, and the window then lies
// on the screen.
TEST_F(AvailablePropertiesTest, StoredValuesItCannotUseGiveTheirDefaults) {
  const QString key = reg::programKey(u"AvailableProperty");
  // A 400-digit number, which like 1e400 lies past the range of a double.
  const std::string manyDigits(400, '9');
  const struct {
    const char* what;
    std::vector<std::pair<const char*, std::string>> values;
    // The expected placement of each case; left and top fall back to 1000 unless a case says
    // otherwise.
    int width, height, left = 1000, top = 1000;
  } cases[] = {
      {"negative column widths", {{"HeaderWidth1", "-1000"}, {"HeaderWidth5", "-1"}}, 10000, 3500},
      {"column widths past the screen", {{"HeaderWidth2", "28801"}, {"HeaderWidth3", "2147483647"}}, 10000, 3500},
      {"column widths past a number's range", {{"HeaderWidth4", "1e400"}, {"HeaderWidth5", manyDigits}}, 10000, 3500},
      {"place and sizes past a number's range",
       {{"MainLeft", "1e400"}, {"MainTop", manyDigits}, {"MainWidth", "-1e400"}, {"MainHeight", "1e400"}},
       10000,
       3500},
      {"sizes beyond the screen", {{"MainWidth", "2147483647"}, {"MainHeight", "16201"}}, 28800, 16200, 0, 0},
  };
  connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All nine stored values are reset before each case, so one case's values cannot carry over
    // into the next. Each column must then come up at the default width of 1000.
    for (const char* name : {"MainLeft", "MainTop", "MainWidth", "MainHeight", "HeaderWidth1", "HeaderWidth2",
                             "HeaderWidth3", "HeaderWidth4", "HeaderWidth5"})
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), {});
    for (const auto& [name, value] : c.values)
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name),
                                    QString::fromStdString(value));
    withList(QStringLiteral("Level"), [&] {
      EXPECT_EQ(dialog().Left(), c.left);
      EXPECT_EQ(dialog().Top(), c.top);
      EXPECT_EQ(dialog().Width(), c.width);
      EXPECT_EQ(dialog().Height(), c.height);
      for (int n = 1; n <= 5; ++n) EXPECT_EQ(dialog().PropertyListView.ColumnHeaders().Item(n)->Width(), 1000) << n;
      EXPECT_EQ(rows(), 17);
    });
  }
}

// The default world offers an item with many properties, two of one description and one that
// fails to read.
class DefaultWorldPropertiesTest : public AvailablePropertiesTest {
 protected:
  void SetUp() override {
    // Runs GridTest's setup and then starts the server from the built-in world JSON, so these
    // tests see that world's items and not the fixture world.
    GridTest::SetUp();
    start(opc::World::builtInJson());
  }
};

TEST_F(DefaultWorldPropertiesTest, TheDefaultWorldHasAnItemWithManyAndFailingProperties) {
  connect(QStringLiteral("Vindle.Simulation.1"));
  withList(QStringLiteral("Properties.Level"), [&] {
    // Only a lower bound is checked, so the test keeps passing if the built-in item gains
    // properties.
    EXPECT_GE(rows(), 20);
    EXPECT_EQ(row(103)[3], QStringLiteral("0"));
    EXPECT_EQ(row(102)[3], QStringLiteral("80"));
    EXPECT_EQ(row(5004)[1], QStringLiteral("Calibrated on"));
    EXPECT_EQ(row(5005)[1], QStringLiteral("Calibrated on"));
    EXPECT_EQ(row(5006)[1], QString());
    EXPECT_EQ(row(5007)[3], QString());
    EXPECT_EQ(row(5007)[4], QStringLiteral("The simulated device does not answer."));
  });
}

// Nested arrays are walked depth-first and each element is followed by a tab: {1,{3,4},5} gives
// "1\t3\t4\t5\t". A plain value is appended after the prefix, so 7 with "x" gives "x7\t".
TEST(ConvertArrayToString, FlattensNestedArraysDepthFirst) {
  using rt::SafeArray;
  using rt::Variant;
  const Variant inner(SafeArray::vector(rt::VT_VARIANT, 0, {Variant(3), Variant(4)}));
  const Variant outer(SafeArray::vector(rt::VT_VARIANT, 0, {Variant(1), inner, Variant(5)}));
  EXPECT_EQ(AvailablePropertiesDialog::ConvertArrayToString(outer, QString()), QStringLiteral("1\t3\t4\t5\t"));
  EXPECT_EQ(AvailablePropertiesDialog::ConvertArrayToString(Variant(7), QStringLiteral("x")), QStringLiteral("x7\t"));
}

TEST_F(ItemPropertiesTest, ThePropertiesButtonListsTheItemsProperties) {
  showItems({QStringLiteral("Level")});
  selectRows(1, 1);
  withProperties([&] {
    // The expectation is registered before the click because the button opens the list modally and
    // the click returns only after the list is closed. The list then shows the 17 properties of
    // "Level", and the global holding the item ID is empty afterwards.
    headless().expectForm(QStringLiteral("AvailablePropertiesDialog")).act([&](ui::Form&) {
      EXPECT_EQ(forms::AvailablePropertiesDialog->PropertyListView.ListItems().Count(), 17);
      driver.click(QStringLiteral("AvailablePropertiesDialog.OKButton"));
    });
    driver.click(QStringLiteral("ItemProperties.AvailableProperties"));
    EXPECT_EQ(AvailablePropertiesDialogVariable, QString());
    driver.click(QStringLiteral("ItemProperties.Cancel"));
  });
}

}  // namespace
}  // namespace dialogtest
