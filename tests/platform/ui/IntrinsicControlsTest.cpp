// The intrinsic controls: the events raised by code and by the user, the text box's key path,
// list and combo boxes, timers, control arrays, and drag and drop.
#include "UiFixture.h"

#include "platform/ui/App.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Keys.h"

namespace uitest {
namespace {

// Each test starts from a shown DialogForm whose handlers write event names to log; the fixture
// keeps a pointer to that form in f.
class IntrinsicControlsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    f = &make<DialogForm>(&log);
    f->Show();
    // Showing the form raises events of its own, so the log is emptied here and each test's first
    // expectation sees only the events that test caused.
    log.take();
  }
  DialogForm* f = nullptr;
};

TEST_F(IntrinsicControlsTest, CheckBoxRaisesClickWhenItsValueChangesAlsoByCode) {
  struct Step {
    int value;
    const char* events;
  };
  // Each step sets a value and lists the events it must raise: setting 1 or 0 a second time raises
  // nothing, because Click comes only when the value changes.
  const Step steps[] = {{1, "chkFlag.Click"}, {1, ""}, {2, "chkFlag.Click"}, {0, "chkFlag.Click"}, {0, ""}};
  for (const Step& s : steps) {
    f->chkFlag.setValue(s.value);
    EXPECT_EQ(log.take(), s.events) << "value " << s.value;
  }
  // 0, 1 and 2 are accepted above; 3 is out of range and gives run-time error 380 instead of a
  // Click.
  EXPECT_EQ(errorOf([&] { f->chkFlag.setValue(3); }), 380);

  f->chkFlag.setValue(ui::vbGrayed);
  // Discard the Click from setting grayed, so the log below holds only what the user's actions
  // raise.
  log.take();
  driver.click("frmDialog.chkFlag");  // grayed becomes checked
  EXPECT_EQ(f->chkFlag.Value(), ui::vbChecked);
  // The click first moves the focus from txtName, the active control after Show, so the focus
  // events come before Click.
  EXPECT_EQ(log.take(), "txtName.LostFocus chkFlag.GotFocus chkFlag.Click");
  driver.key("frmDialog.chkFlag", "Space");
  EXPECT_EQ(f->chkFlag.Value(), ui::vbUnchecked);
  // Space has already unchecked the box and raised one Click; checking 0 again changes nothing, so
  // the log holds only that one Click.
  driver.check("frmDialog.chkFlag", 0);  // already so: no click
  EXPECT_EQ(log.take(), "chkFlag.Click");
}

TEST_F(IntrinsicControlsTest, OptionButtonsSelectOnePerContainerAndClickWhenSetTrue) {
  f->optA.setValue(true);
  EXPECT_EQ(log.take(), "optA.Click");
  f->optA.setValue(true);  // already selected
  EXPECT_EQ(log.take(), "");
  // optInFrame(0) sits in another container, so selecting it does not clear optA.
  f->optInFrame0.setValue(true);  // another container: optA stays
  EXPECT_TRUE(f->optA.Value());
  f->optB.setValue(true);
  EXPECT_FALSE(f->optA.Value());
  EXPECT_TRUE(f->optInFrame0.Value());
  // The log keeps the order in which the events were raised.
  EXPECT_EQ(log.take(), "optInFrame(0).Click optB.Click");
  f->optB.setValue(false);  // clearing raises nothing
  EXPECT_EQ(log.take(), "");

  driver.option("frmDialog.optInFrame(1)");
  EXPECT_FALSE(f->optInFrame0.Value());
  EXPECT_EQ(log.take(), "txtName.LostFocus optInFrame(1).GotFocus optInFrame(1).Click");
  // Up moves both the focus and the selection to the other button of the frame, raising the focus
  // events before Click.
  driver.key("frmDialog.optInFrame(1)", "Up");  // arrows move within the group
  EXPECT_TRUE(f->optInFrame0.Value());
  EXPECT_EQ(log.take(), "optInFrame(1).LostFocus optInFrame(0).GotFocus optInFrame(0).Click");
}

TEST_F(IntrinsicControlsTest, TextBoxRaisesChangeWhenItsTextChangesByCodeOrTyping) {
  f->txtName.setText("abc");
  // The same text a second time changes nothing, so only one Change is logged.
  f->txtName.setText("abc");
  EXPECT_EQ(log.take(), "txtName.Change");
  EXPECT_EQ(f->txtName.SelStart(), 0);
  f->txtName.setSelStart(1);
  f->txtName.setSelLength(1);
  EXPECT_EQ(f->txtName.SelText(), "b");
  // The selection "b" at 1 becomes "XY": "a" + "XY" + "c" gives "aXYc", and the caret ends after
  // the insertion at 1 + 2 = 3.
  f->txtName.setSelText("XY");
  EXPECT_EQ(f->txtName.Text(), "aXYc");
  EXPECT_EQ(f->txtName.SelStart(), 3);
  EXPECT_EQ(log.take(), "txtName.Change");
  // The text has 4 characters, so 99 is clamped to 4.
  f->txtName.setSelStart(99);  // clamps
  EXPECT_EQ(f->txtName.SelStart(), 4);
}

TEST_F(IntrinsicControlsTest, KeyPressTakesTheKeyByReferenceBeforeItIsApplied) {
  driver.type("frmDialog.txtName", "a1b");
  EXPECT_EQ(f->txtName.Text(), "AB");  // letters upper-cased, digits discarded by the handler
  // Each key is logged by KeyPress; a Change follows only for keys the handler lets through, so
  // '1' (49) raises none.
  EXPECT_EQ(log.take(), "txtName.KeyPress(97) txtName.Change txtName.KeyPress(49) txtName.KeyPress(98) txtName.Change");
  driver.key("frmDialog.txtName", "Back");
  EXPECT_EQ(f->txtName.Text(), "A");
  // With the caret at 0, Delete removes the character after it, leaving the box empty.
  f->txtName.setSelStart(0);
  driver.key("frmDialog.txtName", "Delete");
  EXPECT_EQ(f->txtName.Text(), "");
}

TEST_F(IntrinsicControlsTest, LockedDiscardsKeysAfterKeyPressAndMaxLengthLimitsTyping) {
  f->txtName.setText("x");
  f->txtName.setLocked(true);
  log.take();
  driver.type("frmDialog.txtName", "q");
  // KeyPress is still raised for a locked box, but the key is not applied and no Change follows.
  EXPECT_EQ(log.take(), "txtName.KeyPress(113)");
  EXPECT_EQ(f->txtName.Text(), "x");

  f->txtName.setLocked(false);
  f->txtName.setMaxLength(3);
  f->txtName.setSelStart(1);
  // With MaxLength 3 and "x" already in the box, only two upper-cased keys fit at the caret: "x" +
  // "AB"; 'c' and 'd' are dropped.
  driver.type("frmDialog.txtName", "abcd");
  EXPECT_EQ(f->txtName.Text(), "xAB");
  f->txtName.setText("longer than three");  // code is not limited
  EXPECT_EQ(f->txtName.Text(), "longer than three");
}

TEST_F(IntrinsicControlsTest, PastingGoesThroughKeyPressCharacterByCharacter) {
  f->txtName.setText("");
  log.take();
  // 'a' becomes 'A', the handler discards '1', and the single-line box stops at the CR, so 'z' is
  // never pasted.
  driver.paste("frmDialog.txtName", "a1\r\nz");
  EXPECT_EQ(f->txtName.Text(), "A");  // a single-line box stops at the line break
  ui::Clipboard::SetText("b2c");
  driver.key("frmDialog.txtName", "Ctrl+V");
  // Ctrl+V pastes the clipboard through KeyPress too: "b2c" gives "BC" after the existing "A".
  EXPECT_EQ(f->txtName.Text(), "ABC");
  f->txtName.setMultiLine(true);
  // With no KeyPress handler, digits pass unchanged, and the multi-line box keeps the CR LF.
  f->txtName.KeyPress = nullptr;
  driver.paste("frmDialog.txtName", "1\r\n2");
  EXPECT_EQ(f->txtName.Text(), "ABC1\r\n2");
}

// Pasting a long text ends as typing it key by key does: the same KeyPress sequence (the handler
// sees the text as typed so far, and changes or discards keys), the same text and caret. Change
// comes once, when the paste ends.
TEST_F(IntrinsicControlsTest, PastingALongTextEndsAsTypingItKeyByKey) {
  OtherForm& other = make<OtherForm>();  // no default button: Enter stays in the box
  other.Show();
  ui::TextBox& box = other.txtOther;
  QStringList keys;
  int changes = 0;
  box.Change = [&] { ++changes; };
  // Each entry records key, text length and caret as they are before the key is applied, so any
  // difference in the intermediate states between paste and typing shows in the key list.
  box.KeyPress = [&](int& KeyAscii) {
    keys << QStringLiteral("%1@%2/%3").arg(KeyAscii).arg(box.Text().size()).arg(box.SelStart());
    if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
    if (KeyAscii == '7') KeyAscii = 0;
    if (KeyAscii == '.') KeyAscii = '_';
  };
  QString ids;
  // 300 lines such as "Big.tag00001" plus CR LF, the number padded to five digits: 14 characters
  // each, 4200 in all.
  for (int i = 1; i <= 300; ++i) ids += QStringLiteral("Big.tag%1\r\n").arg(i, 5, 10, QLatin1Char('0'));

  struct Case {
    const char* what;
    QString before;
    int selStart, selLength, maxLength;
    bool multiLine;
  };
  const Case cases[] = {
      {"into an empty box", "", 0, 0, 0, true},
      {"replacing a selection in the middle", "head[selected]tail", 4, 10, 0, true},
      {"limited by MaxLength", "abc", 1, 0, 1000, true},
      {"a single-line box: up to the first line break", "abc", 3, 0, 0, false},
  };
  struct Outcome {
    QString text;
    int selStart, selLength;
    QStringList keys;
    int changes;
  };
  // Each case runs typing and then pasting from the same starting state, and the two outcomes are
  // compared.
  for (const Case& c : cases) {
    auto run = [&](bool paste) {
      box.setMaxLength(0);
      box.setMultiLine(c.multiLine);
      box.setText(c.before);
      box.setMaxLength(c.maxLength);
      // In the second case 4 and 10 select exactly "[selected]" in "head[selected]tail".
      box.userSelect(c.selStart, c.selLength);
      keys.clear();
      changes = 0;
      if (paste) {
        driver.paste(QStringLiteral("frmOther.txtOther"), ids);
      } else {
        // A paste takes CR LF as one Enter, and a single-line box only the first line.
        QString typed = ids;
        // The typed equivalent: CR LF becomes one CR (Enter) in a multi-line box; a single-line
        // box types only up to the first CR, that is "Big.tag00001".
        if (c.multiLine)
          typed.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        else
          typed.truncate(typed.indexOf(QLatin1Char('\r')));
        driver.type(QStringLiteral("frmOther.txtOther"), typed);
      }
      return Outcome{box.Text(), box.SelStart(), box.SelLength(), keys, changes};
    };
    const Outcome typed = run(false);
    const Outcome pasted = run(true);
    EXPECT_EQ(pasted.text, typed.text) << c.what;
    EXPECT_EQ(pasted.selStart, typed.selStart) << c.what;
    // A paste leaves no selection behind, whatever was selected before it.
    EXPECT_EQ(pasted.selLength, 0) << c.what;
    EXPECT_EQ(pasted.keys, typed.keys) << c.what;
    EXPECT_GT(typed.changes, 1) << c.what;
    // Typing raises Change for each applied key, a paste only once at its end.
    EXPECT_EQ(pasted.changes, 1) << c.what;
    if (c.maxLength > 0) {
      // 4200 pasted characters are more than enough to reach the limit of 1000, so the text ends
      // at exactly that length.
      EXPECT_EQ(pasted.text.size(), c.maxLength) << c.what;
    }
  }
}

TEST_F(IntrinsicControlsTest, ComboBoxListRaisesClickWhenListIndexChangesAlsoByCode) {
  for (const char* s : {"alpha", "beta", "gamma"}) f->cboKind.AddItem(s);
  f->cboKind.setItemData(1, 42);
  f->cboKind.setListIndex(1);
  EXPECT_EQ(f->cboKind.Text(), "beta");
  // The same index again raises no Click, so the log holds one Click.
  f->cboKind.setListIndex(1);
  EXPECT_EQ(log.take(), "cboKind.Click");
  // With three items, index 3 is out of range: 380 for ListIndex, 381 for ItemData.
  EXPECT_EQ(errorOf([&] { f->cboKind.setListIndex(3); }), 380);
  EXPECT_EQ(errorOf([&] { f->cboKind.ItemData(3); }), 381);
  EXPECT_EQ(f->cboKind.ItemData(1), 42);

  // "GAMMA" matches "gamma" here, so it selects index 2; text that names no item, such as "delta",
  // gives error 383.
  f->cboKind.setText("GAMMA");  // a drop-down list selects the item of that text
  EXPECT_EQ(f->cboKind.ListIndex(), 2);
  EXPECT_EQ(errorOf([&] { f->cboKind.setText("delta"); }), 383);
  f->cboKind.RemoveItem(2);  // the current item goes: none is current
  EXPECT_EQ(f->cboKind.ListIndex(), -1);
  EXPECT_EQ(f->cboKind.Text(), "");
  EXPECT_EQ(log.take(), "cboKind.Click");

  int drops = 0;
  f->cboKind.DropDown = [&] { ++drops; };
  // Selecting through the driver drops the list down once, moves the focus to the box and raises
  // Click.
  driver.select("frmDialog.cboKind", "alpha");
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(f->cboKind.ListIndex(), 0);
  EXPECT_EQ(log.take(), "txtName.LostFocus cboKind.GotFocus cboKind.Click");
}

TEST_F(IntrinsicControlsTest, DropDownComboRaisesChangeForItsEditText) {
  f->cboKind.setStyle(ui::vbComboDropDown);
  f->cboKind.AddItem("one");
  f->cboKind.AddItem("two");
  int changes = 0;
  f->cboKind.Change = [&] { ++changes; };
  f->cboKind.setText("tw");
  // In a drop-down combo the text is free: "tw" raises Change and names no item, so ListIndex is
  // -1.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f->cboKind.ListIndex(), -1);
  // Typing "o" after "tw" gives "two", which names item 1.
  driver.type("frmDialog.cboKind", "o");
  EXPECT_EQ(f->cboKind.Text(), "two");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(f->cboKind.ListIndex(), 1);  // the text names an item
  f->cboKind.setListIndex(0);            // choosing an item is a Click, not a Change
  EXPECT_EQ(f->cboKind.Text(), "one");
  EXPECT_EQ(changes, 2);
}

TEST_F(IntrinsicControlsTest, ListBoxKeepsItemsSortedAndReportsSelection) {
  f->lstItems.setSorted(true);
  for (const char* s : {"pear", "Apple", "fig"}) f->lstItems.AddItem(s);
  EXPECT_EQ(driver.prop("frmDialog.lstItems.Items"), "Apple|fig|pear");
  // "fig" was added last and landed at index 1 of the sorted list.
  EXPECT_EQ(f->lstItems.NewIndex(), 1);
  EXPECT_EQ(driver.prop("frmDialog.lstItems.List(2)"), "pear");
  // Reading past the end gives an empty text, while AddItem at index 9 raises
  // InvalidProcedureCall.
  EXPECT_EQ(driver.prop("frmDialog.lstItems.List(9)"), "");
  EXPECT_EQ(errorOf([&] { f->lstItems.AddItem("x", 9); }), rt::err::InvalidProcedureCall);

  f->lstItems.setListIndex(2);
  EXPECT_EQ(f->lstItems.Text(), "pear");
  EXPECT_EQ(log.take(), "lstItems.Click");
  // Removing an item above the current one shifts the index from 2 to 1 without a Click.
  f->lstItems.RemoveItem(0);  // the current item moves up
  EXPECT_EQ(f->lstItems.ListIndex(), 1);
  EXPECT_EQ(log.take(), "");

  int dbl = 0;
  f->lstItems.DblClick = [&] { ++dbl; };
  // After the removal "fig" is item 0; the double-click selects it and raises DblClick once.
  driver.item("frmDialog.lstItems", "dblclick", "fig");
  EXPECT_EQ(f->lstItems.ListIndex(), 0);
  EXPECT_EQ(dbl, 1);

  f->lstItems.setMultiSelect(ui::vbMultiSelectExtended);
  driver.item("frmDialog.lstItems", "click", "#0");
  driver.item("frmDialog.lstItems", "shiftclick", "#1");
  EXPECT_EQ(f->lstItems.SelCount(), 2);
  f->lstItems.setSelected(0, false);
  EXPECT_EQ(f->lstItems.SelCount(), 1);
  // An item the list does not hold makes the driver step fail instead of doing nothing.
  EXPECT_NE(failureOf([&] { driver.item("frmDialog.lstItems", "click", "kiwi"); }), "");
}

TEST_F(IntrinsicControlsTest, TimerFiresEveryIntervalOnlyWhileEnabledAndTheLoopRuns) {
  struct Case {
    int interval;
    bool enabled;
    int ticksIn1s;
  };
  // Ticks in one second: interval 0 or a disabled timer gives none, 100 ms gives 10, 250 ms gives
  // 4, and 65535 ms is longer than the second.
  const Case cases[] = {{0, true, 0}, {100, true, 10}, {250, true, 4}, {100, false, 0}, {65535, true, 0}};
  for (const Case& c : cases) {
    f->ticks = 0;
    f->tmrTick.setEnabled(c.enabled);
    f->tmrTick.setInterval(c.interval);
    driver.advance(1000);
    EXPECT_EQ(f->ticks, c.ticksIn1s) << c.interval << " " << c.enabled;
  }
  // Enabling a running timer keeps its count.
  f->tmrTick.setInterval(100);
  f->ticks = 0;
  driver.advance(50);
  // Enabling an already enabled timer does not restart it: 50 + 50 ms reach the 100 ms interval
  // once; a restart would give 0 ticks.
  f->tmrTick.setEnabled(true);
  driver.advance(50);
  EXPECT_EQ(f->ticks, 1);
  // The interval range is 0 to 65535; anything outside gives error 380.
  EXPECT_EQ(errorOf([&] { f->tmrTick.setInterval(65536); }), 380);
  EXPECT_EQ(errorOf([&] { f->tmrTick.setInterval(-1); }), 380);

  // A timer disabled in its own handler stops (the one-shot pattern).
  f->tmrTick.setEnabled(true);
  f->tmrTick.setInterval(1);
  f->ticks = 0;
  // The handler disables its own timer, so 50 ms at a 1 ms interval gives one tick only.
  f->tmrTick.Timer = [&] {
    f->tmrTick.setEnabled(false);
    ++f->ticks;
  };
  driver.advance(50);
  EXPECT_EQ(f->ticks, 1);

  // No ticks without the loop; none after the window unloads.
  f->tmrTick.setEnabled(true);
  // Unloading the form stops its timers and leaves none active in the loop.
  f->unload();
  EXPECT_FALSE(f->tmrTick.isRunning());
  EXPECT_EQ(loop().activeTimers(), 0u);
}

class ArrayForm : public ui::Form {
 public:
  ArrayForm() : Form(QStringLiteral("frmArray")) {
    lblTitle[0].setCaption("mls_400");
    lblTitle[1].setCaption("fixed");
    // The wired handler records the element's index; elements loaded later get it too, as the
    // click on lblTitle(5) below shows.
    lblTitle.wire([this](ui::Label& c, int Index) { c.Click = [this, Index] { clicked << Index; }; });
    mnuRecent[0].setCaption("first");
    mnuExit.setCaption("Exit");
  }
  ui::ControlArray<ui::Label> lblTitle{this, QStringLiteral("lblTitle"), {0, 1}};
  ui::Menu mnuFile{this, QStringLiteral("mnuFile")};
  // The factory makes each loaded menu element a child of mnuFile, carrying its index.
  ui::ControlArray<ui::Menu> mnuRecent{this, QStringLiteral("mnuRecent"), {0}, [this](int i) {
                                         return std::make_unique<ui::Menu>(this, QStringLiteral("mnuRecent"), &mnuFile,
                                                                           i);
                                       }};
  ui::Menu mnuExit{this, QStringLiteral("mnuExit"), &mnuFile};
  QList<int> clicked;
};

TEST_F(IntrinsicControlsTest, ControlArraysPassTheIndexToEveryEvent) {
  auto& a = make<ArrayForm>();
  a.Show();
  driver.click("frmArray.lblTitle(1)");
  a.lblTitle.Load(5);
  EXPECT_FALSE(a.lblTitle[5].Visible());  // loaded elements start hidden
  a.lblTitle[5].setVisible(true);
  driver.click("frmArray.lblTitle(5)");
  EXPECT_EQ(a.clicked, (QList<int>{1, 5}));
  // Loading an index already there gives 360, unloading the design-time element 0 gives 362, and
  // after Unload(5) indexing 5 gives 340.
  EXPECT_EQ(errorOf([&] { a.lblTitle.Load(5); }), 360);
  EXPECT_EQ(errorOf([&] { a.lblTitle.Unload(0); }), 362);
  a.lblTitle.Unload(5);
  EXPECT_EQ(errorOf([&] { a.lblTitle[5]; }), 340);
  EXPECT_EQ(a.findControl("lblTitle(5)"), nullptr);

  // A loaded menu element goes after the last element of its array.
  a.mnuRecent.Load(1).setCaption("second");
  QStringList order;
  for (ui::Menu* m : a.mnuFile.children()) order << m->qualifiedName();
  EXPECT_EQ(order.join(' '), "mnuRecent(0) mnuRecent(1) mnuExit");

  // Design texts are translated through the form.
  a.applyDesignTexts([](const QString& t) { return t == "mls_400" ? QStringLiteral("Servers") : t; });
  EXPECT_EQ(a.lblTitle[0].Caption(), "Servers");
  EXPECT_EQ(a.lblTitle[1].Caption(), "fixed");
}

TEST_F(IntrinsicControlsTest, DragAndDropCarriesDataInAPrivateFormat) {
  const int fmt = ui::RegisterClipboardFormatA("MyPrivateFormat");
  // Registered formats start at 0xC000, names match regardless of case, and different names get
  // different numbers.
  EXPECT_GE(fmt, 0xC000);
  EXPECT_EQ(ui::RegisterClipboardFormatA("myprivateformat"), fmt);
  EXPECT_NE(ui::RegisterClipboardFormatA("Other"), fmt);

  f->lstItems.AddItem("dragged");
  f->lstItems.MouseMove = [&](int Button, int, float, float) {
    // Moving the mouse with the left button held starts the drag, which raises OLEStartDrag on
    // this list.
    if (Button == ui::vbLeftButton) f->lstItems.OLEDrag();
  };
  f->lstItems.OLEStartDrag = [&](ui::DataObject& Data, int& AllowedEffects) {
    AllowedEffects = ui::vbDropEffectCopy | ui::vbDropEffectMove;
    Data.SetData(rt::Variant(QStringLiteral("payload")), fmt);
  };
  int completed = -1;
  f->lstItems.OLECompleteDrag = [&](int& Effect) { completed = Effect; };
  // Manual mode lets txtName's own OLEDragOver and OLEDragDrop handlers decide about drops.
  f->txtName.setOLEDropMode(ui::vbOLEDropManual);
  f->txtName.OLEDragOver = [&](ui::DataObject& Data, int& Effect, int, int, float, float, int) {
    // The target accepts a copy only if the data holds the private format.
    Effect = Data.GetFormat(fmt) ? ui::vbDropEffectCopy : ui::vbDropEffectNone;
  };
  f->txtName.OLEDragDrop = [&](ui::DataObject& Data, int&, int, int, float, float) {
    f->txtName.setText(Data.GetData(fmt).toString());
  };

  driver.drag("frmDialog.lstItems", "", "frmDialog.txtName");
  EXPECT_EQ(f->txtName.Text(), "payload");
  // The source learns the effect the target chose, here copy.
  EXPECT_EQ(completed, ui::vbDropEffectCopy);

  // A target that refuses, and one that takes no drops.
  f->txtName.OLEDragOver = [](ui::DataObject&, int& Effect, int, int, float, float, int) { Effect = 0; };
  f->txtName.setText("");
  driver.drag("frmDialog.lstItems", "", "frmDialog.txtName");
  EXPECT_EQ(f->txtName.Text(), "");
  EXPECT_EQ(completed, ui::vbDropEffectNone);
  // Revoking the box's drop target returns 0 and sets its OLEDropMode to none.
  EXPECT_EQ(ui::RevokeDragDrop(f->txtName.hWnd()), 0);
  EXPECT_EQ(f->txtName.OLEDropMode(), ui::vbOLEDropNone);

  ui::DataObject empty;
  // Reading a format from an empty DataObject gives error 461.
  EXPECT_EQ(errorOf([&] { empty.GetData(fmt); }), 461);
}

TEST_F(IntrinsicControlsTest, PropertiesReadAndSetByPath) {
  f->lblInfo.setCaption("hello");
  EXPECT_EQ(driver.prop("frmDialog.lblInfo.Caption"), "hello");
  // A path may be given whole or as form, control and property parts; values come back as text,
  // such as "True" and "False".
  EXPECT_EQ(driver.prop("frmDialog", "lblInfo", "Caption"), "hello");
  EXPECT_EQ(driver.prop("frmDialog.Caption"), "Dialog");
  EXPECT_EQ(driver.prop("frmDialog.ActiveControl"), "txtName");
  EXPECT_EQ(driver.prop("frmDialog.optInFrame(1).Value"), "False");
  // The text "1" is converted to the property's value 1.
  driver.setProp("frmDialog.chkFlag.Value", "1");
  EXPECT_EQ(f->chkFlag.Value(), 1);
  EXPECT_EQ(driver.prop("frmDialog.cmdOK.Default"), "True");
  // An unknown property, form or control makes the driver step fail.
  EXPECT_NE(failureOf([&] { driver.prop("frmDialog.lblInfo.NoSuch"); }), "");
  EXPECT_NE(failureOf([&] { driver.prop("frmNone.lblInfo.Caption"); }), "");
  EXPECT_NE(failureOf([&] { driver.click("frmDialog.cmdNone"); }), "");
}

}  // namespace
}  // namespace uitest
