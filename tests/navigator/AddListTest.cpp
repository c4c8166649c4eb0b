// The add list: filling it with the arrow button and by dragging leaves onto it, removing entries
// with the other arrow, the Delete key and the popup menu; a drag that does not come from the
// navigator's own leaf list is refused.
#include "tests/navigator/NavigatorFixture.h"

#include "navigator/AddModify.h"
#include "platform/ui/DataObject.h"

namespace navtest {
namespace {

class AddListTest : public NavigatorTest {
 protected:
  void SetUp() override {
    NavigatorTest::SetUp();
    browse();
    open(QStringLiteral("Plant"));
    select(QStringLiteral("Plant.Line1"));
  }
  void clickLeaf(const QString& action, const QString& itemId) {
    driver.item(QStringLiteral("frmNavigator.NavigatorListView"), action, QStringLiteral("x") + itemId);
  }
  void fill(const QStringList& entries) {
    nav().addList.Clear();
    for (const QString& e : entries) nav().addList.AddItem(e);
  }
};

TEST_F(AddListTest, TheArrowCopiesTheSelectedLeavesInListOrder) {
  // Nothing selected: nothing copied.
  nav().NavigatorListView.setSelectedItem(nullptr);
  driver.click(QStringLiteral("frmNavigator.cmdRight"));
  EXPECT_EQ(addListEntries(), QStringList());

  clickLeaf(QStringLiteral("click"), QStringLiteral("Plant.Line1.Count"));
  clickLeaf(QStringLiteral("ctrlclick"), QStringLiteral("Plant.Line1.Speed"));
  driver.click(QStringLiteral("frmNavigator.cmdRight"));
  driver.click(QStringLiteral("frmNavigator.cmdRight"));  // duplicates are not checked
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("Plant.Line1.Speed"), QStringLiteral("Plant.Line1.Count"),
                                           QStringLiteral("Plant.Line1.Speed"), QStringLiteral("Plant.Line1.Count")}));
  EXPECT_TRUE(nav().NavigatorListView.ListItems().Item(1)->Ghosted());
  EXPECT_FALSE(nav().NavigatorListView.ListItems().Item(2)->Ghosted());
}

TEST_F(AddListTest, ADraggedLeafIsAppended) {
  nav().addList.AddItem(QStringLiteral("Tank.Level"));
  driver.drag(QStringLiteral("frmNavigator.NavigatorListView"), QStringLiteral("xPlant.Line1.Temp"),
              QStringLiteral("frmNavigator.addList"));
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("Tank.Level"), QStringLiteral("Plant.Line1.Temp")}));
  // The drag is over: no leaf stays ghosted, nothing stays armed.
  for (const ui::ListItemRef& row : nav().NavigatorListView.items()) EXPECT_FALSE(row->Ghosted());
  EXPECT_FALSE(ListViewItemSelected);

  // A press on empty space selects no leaf: the move starts no drag.
  nav().NavigatorListView.setSelectedItem(nullptr);
  driver.drag(QStringLiteral("frmNavigator.NavigatorListView"), QString(), QStringLiteral("frmNavigator.addList"));
  EXPECT_EQ(addListEntries().size(), 2);
}

// Only a payload that names this window's add list is taken.
TEST_F(AddListTest, ADragFromElsewhereIsRefused) {
  const int format = static_cast<uint16_t>(NavigatorClipboardFormat);
  auto payload = [](const QString& digits) {
    std::vector<rt::Variant> bytes;
    for (QChar c : digits) bytes.emplace_back(static_cast<uint8_t>(c.digitValue()));
    return rt::Variant(rt::SafeArray::vector(rt::VT_UI1, 0, std::move(bytes)));
  };
  struct Case {
    const char* name;
    std::function<void(ui::DataObject&)> fill;
    int effect;
  };
  const QString own = QString::number(nav().addList.hWnd());
  const std::vector<Case> cases = {
      {"own add list", [&](ui::DataObject& d) { d.SetData(payload(own), format); }, 1},
      {"another window", [&](ui::DataObject& d) { d.SetData(payload(own + QStringLiteral("1")), format); }, 0},
      {"another program", [&](ui::DataObject& d) { d.SetData(rt::Variant(own), ui::vbCFText); }, 0},
  };
  for (const Case& c : cases) {
    ui::DataObject data;
    c.fill(data);
    int effect = -1;
    nav().addList.OLEDragOver(data, effect, 1, 0, 0, 0, 0);
    EXPECT_EQ(effect, c.effect) << c.name;
  }
}

// Delete removes the selected entries: with Shift at once, else after a question.
TEST_F(AddListTest, DeleteRemovesTheSelectedEntries) {
  const QStringList four{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
  auto selectSecondAndFourth = [&] {
    fill(four);
    nav().addList.setSelected(1, true);
    nav().addList.setSelected(3, true);
  };
  selectSecondAndFourth();
  driver.key(QStringLiteral("frmNavigator.addList"), QStringLiteral("Shift+Delete"));
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

  selectSecondAndFourth();
  headless().expectMsgBox(message(1273)).title(message(1274)).answer(ui::vbCancel);
  driver.key(QStringLiteral("frmNavigator.addList"), QStringLiteral("Delete"));
  EXPECT_EQ(addListEntries(), four);
  headless().expectMsgBox(message(1273)).answer(ui::vbOK);
  driver.key(QStringLiteral("frmNavigator.addList"), QStringLiteral("Ctrl+Delete"));
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

  // The other arrow removes the selection too.
  selectSecondAndFourth();
  driver.click(QStringLiteral("frmNavigator.cmdLeft"));
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

// The popup menu offers modify and remove only for a selected entry.
TEST_F(AddListTest, ThePopupMenuOffersWhatTheListAllows) {
  fill({});
  headless().expectPopupMenu(QStringLiteral("mnuAddList")).dismiss();
  driver.mouseUp(QStringLiteral("frmNavigator.addList"), ui::vbRightButton, 0, 100, 100);
  EXPECT_TRUE(nav().mnuAddListAddVariable.Enabled());
  EXPECT_FALSE(nav().mnuAddListModifyVariable.Enabled());
  EXPECT_FALSE(nav().mnuAddListRemoveVariable.Enabled());

  fill({QStringLiteral("a"), QStringLiteral("b")});
  nav().addList.setSelected(0, true);
  headless().expectPopupMenu(QStringLiteral("mnuAddList")).choose(QStringLiteral("mnuAddListRemoveVariable"));
  driver.mouseUp(QStringLiteral("frmNavigator.addList"), ui::vbRightButton, 0, 100, 100);
  EXPECT_EQ(addListEntries(), QStringList{QStringLiteral("b")});

  // The add entry opens the entry dialog; closed without a text, it adds nothing.
  headless().expectPopupMenu(QStringLiteral("mnuAddList")).choose(QStringLiteral("mnuAddListAddVariable"));
  headless().expectForm(QStringLiteral("AddModify")).act([&](ui::Form&) { driver.close(QStringLiteral("AddModify")); });
  driver.mouseUp(QStringLiteral("frmNavigator.addList"), ui::vbRightButton, 0, 100, 100);
  EXPECT_EQ(addListEntries(), QStringList{QStringLiteral("b")});
  EXPECT_FALSE(AddModifyAccepted);
}

// The entry dialog: adding appends (duplicates too), changing replaces the current entry; an empty
// text is refused in the dialog's status line, Cancel changes nothing.
TEST_F(AddListTest, TheEntryDialogAddsAndChangesEntries) {
  const QString dialog = QStringLiteral("AddModify");
  const QString textBox = QStringLiteral("AddModify.AddModifyText");
  auto viaMenu = [&](const char* entry, std::function<void(AddModify&)> act) {
    headless().expectPopupMenu(QStringLiteral("mnuAddList")).choose(QString::fromLatin1(entry));
    headless().expectForm<AddModify>(std::move(act));
    driver.mouseUp(QStringLiteral("frmNavigator.addList"), ui::vbRightButton, 0, 100, 100);
  };
  fill({});

  // No current entry: the dialog starts empty; an empty OK keeps it open with its hint.
  viaMenu("mnuAddListAddVariable", [&](AddModify& d) {
    EXPECT_EQ(d.Caption(), text(1338));
    EXPECT_EQ(d.AddModifyOK.Caption(), text(1339));
    EXPECT_EQ(d.AddModifyText.Text(), QString());
    EXPECT_EQ(d.Status.Caption(), text(1331));
    // The hint names no button the dialog lacks: its button is "Add" or "Change", Enter presses it.
    EXPECT_FALSE(d.Status.Caption().contains(text(1500))) << d.Status.Caption().toStdString();
    driver.click(QStringLiteral("AddModify.AddModifyOK"));
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(d.Status.Caption(), text(1724));
    EXPECT_FALSE(AddModifyAccepted);
    driver.type(textBox, QStringLiteral("Tank.Level"));
    driver.key(textBox, QStringLiteral("Enter"));
  });
  EXPECT_EQ(addListEntries(), QStringList{QStringLiteral("Tank.Level")});

  // With a current entry the dialog starts with its text; adding it again appends a duplicate.
  // The hidden dialog keeps its last status.
  nav().addList.setListIndex(0);
  viaMenu("mnuAddListAddVariable", [&](AddModify& d) {
    EXPECT_EQ(d.AddModifyText.Text(), QStringLiteral("Tank.Level"));
    EXPECT_EQ(d.Status.Caption(), QStringLiteral("Variable Added/Modified"));
    driver.click(QStringLiteral("AddModify.AddModifyOK"));
  });
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("Tank.Level"), QStringLiteral("Tank.Level")}));

  // Changing the current entry: it takes the text and is deselected.
  nav().addList.setListIndex(1);
  nav().addList.setSelected(1, true);
  viaMenu("mnuAddListModifyVariable", [&](AddModify& d) {
    EXPECT_EQ(d.Caption(), text(1340));
    EXPECT_EQ(d.AddModifyOK.Caption(), text(1341));
    d.AddModifyText.setText(QString());
    driver.type(textBox, QStringLiteral("Plant.Mode"));
    driver.click(QStringLiteral("AddModify.AddModifyOK"));
  });
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("Tank.Level"), QStringLiteral("Plant.Mode")}));
  EXPECT_FALSE(nav().addList.Selected(1));
  EXPECT_EQ(forms::AddModify->AddModifyText.Text(), QString());

  // Cancel after typing: nothing changes, and the dialog is made anew next time.
  nav().addList.setListIndex(0);
  headless().expectForm<AddModify>([&](AddModify&) {
    driver.type(textBox, QStringLiteral("X"));
    driver.key(textBox, QStringLiteral("Escape"));
  });
  driver.dblClick(QStringLiteral("frmNavigator.addList"));
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("Tank.Level"), QStringLiteral("Plant.Mode")}));
  EXPECT_FALSE(forms::AddModify.isLoaded());

  // A double-click changes the current entry.
  headless().expectForm<AddModify>([&](AddModify& d) {
    EXPECT_EQ(d.Status.Caption(), text(1331));
    d.AddModifyText.setText(QStringLiteral("Plant.Line1.Speed"));
    driver.click(QStringLiteral("AddModify.AddModifyOK"));
  });
  driver.dblClick(QStringLiteral("frmNavigator.addList"));
  EXPECT_EQ(addListEntries(), (QStringList{QStringLiteral("Plant.Line1.Speed"), QStringLiteral("Plant.Mode")}));
}

}  // namespace
}  // namespace navtest
