/*
 * Tests the common controls of the test form reached through f(): list view, toolbar, status bar,
 * progress bar, tab strip, image list, grid, tree and rich text box, with their collections. The
 * tests drive each control through its API and through the user* calls that act as a user. Events
 * are caught through std::function members such as ItemClick or ButtonClick, which record what
 * arrived. Members of collections are found by 1-based index or by key, failures come back as
 * ccerr numbers through errorOf, and string property paths read and set the same members by name.
 * One test changes the global interface language and resets it at its end.
 */
#include "ControlsFixture.h"

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Keys.h"

#include <QDate>
#include <QTime>

#include <QStringList>

namespace uitest {
namespace {

// --- ListView ------------------------------------------------------------------------------------

class ListViewTest : public ControlsTest {
 protected:
  // Each ListView test starts from a report view with three columns and four items keyed xA to xD,
  // whose texts are A to D because mid(1) drops the x.
  void SetUp() override {
    ControlsTest::SetUp();
    auto& l = f().list;
    l.setView(ui::lvwReport);
    l.ColumnHeaders().Add(0, {}, "Variablename");
    l.ColumnHeaders().Add(0, {}, "Accesspath");
    l.ColumnHeaders().Add(0, {}, "Base");
    for (const char* k : {"xA", "xB", "xC", "xD"}) l.ListItems().Add(0, k, QString::fromLatin1(k).mid(1), 12, 12);
  }
};

TEST_F(ListViewTest, KeysSubItemsAndIndexes) {
  auto& items = f().list.ListItems();
  // A duplicate key is refused, and the count stays at four.
  EXPECT_EQ(errorOf([&] { items.Add(0, "xB", "again"); }), ui::ccerr::KeyNotUnique);
  EXPECT_EQ(items.Count(), 4);
  EXPECT_EQ(errorOf([&] { items.Item("missing"); }), ui::ccerr::ElementNotFound);
  auto c = items.Item("xC");
  // With three columns, SubItems take indexes 1 and 2. Indexes 0 and 3 are refused below, and an
  // index never set reads as an empty string.
  c->setSubItems(1, "Plant.C");
  c->setSubItems(2, "base");
  EXPECT_EQ(c->SubItems(1), "Plant.C");
  EXPECT_EQ(items.Item(1)->SubItems(2), "");
  EXPECT_EQ(errorOf([&] { c->setSubItems(3, "beyond the columns"); }), ui::ccerr::InvalidPropertyValue);
  EXPECT_EQ(errorOf([&] { (void)c->SubItems(0); }), ui::ccerr::InvalidPropertyValue);
  // Index is 1-based and follows the item's place. xC is third, becomes second once xA is removed,
  // and is third again when xZ is put in front at position 1; the reference c stays usable
  // throughout.
  EXPECT_EQ(c->Index(), 3);
  items.Remove("xA");
  EXPECT_EQ(c->Index(), 2);
  items.Add(1, "xZ", "first");
  EXPECT_EQ(items.Item(1)->Key(), "xZ");
  EXPECT_EQ(c->Index(), 3);
  // The property path reads the same sub-item by key.
  EXPECT_EQ(f().list.property("ListItems(xC).SubItems(1)"), "Plant.C");
  // The test API finds an item by key, by "#index" or by its text.
  f().list.userItemAction("click", "D");
  EXPECT_EQ(f().list.SelectedItem()->Key(), "xD");
  // "#1" picks by index, which is now xZ.
  EXPECT_EQ(f().list.property("ListItems(#1).Key"), "xZ");
}

TEST_F(ListViewTest, SelectionSingleAndMultiple) {
  auto& l = f().list;
  auto& items = l.ListItems();
  QStringList clicked;
  // ItemClick records the key of each clicked item, which tells user clicks apart from selection
  // by code.
  l.ItemClick = [&](ui::ListItemRef item) { clicked << item->Key(); };
  l.userItemClick("xB");
  EXPECT_EQ(l.SelectedItem()->Key(), "xB");
  items.Item("xC")->setSelected(true);  // single selection: the other one goes
  EXPECT_FALSE(items.Item("xB")->Selected());
  EXPECT_EQ(clicked, QStringList{"xB"}) << "no ItemClick for a selection by code";

  l.setMultiSelect(true);
  l.userItemClick("xA");
  // The shift-click selects the range from xA to xC, that is xA, xB and xC, and the ctrl-click
  // then takes xB out.
  l.userItemClick("xC", ui::vbLeftButton, ui::vbShiftMask);
  l.userItemClick("xB", ui::vbLeftButton, ui::vbCtrlMask);  // toggles xB off
  QStringList selected;
  // The check goes over all items rather than SelectedItem, which names only one.
  for (const auto& item : l.items())
    if (item->Selected()) selected << item->Key();
  EXPECT_EQ(selected, (QStringList{"xA", "xC"}));

  // Removing the selected item: another selected one takes its place, else nothing.
  items.Remove("xC");
  EXPECT_EQ(l.SelectedItem()->Key(), "xA");
  items.Remove("xA");
  EXPECT_EQ(l.SelectedItem(), nullptr);
  // A click on empty space clears the selection.
  l.userItemClick("xD");
  l.userClick(ui::vbLeftButton, 0, 200, 100000);
  EXPECT_EQ(l.SelectedItem(), nullptr);
}

TEST_F(ListViewTest, ColumnClickAndGhosting) {
  auto& l = f().list;
  int column = 0;
  l.ColumnClick = [&](ui::ColumnHeaderRef c) { column = c->Index(); };
  // "2" names the column by its 1-based index, the Accesspath header, and the event hands over
  // that header.
  l.userItemAction("columnclick", "2");
  EXPECT_EQ(column, 2);
  auto b = l.ListItems().Item("xB");
  b->setGhosted(true);
  EXPECT_TRUE(b->Ghosted());
  // The drag image of a ghosted item comes back as a positive number.
  EXPECT_GT(b->CreateDragImage(), 0);
}

// --- Toolbar -------------------------------------------------------------------------------------

TEST_F(ControlsTest, ToolbarButtons) {
  auto& t = f().toolbar;
  // The buttons are a separator at index 1, ItemsLoad at 2 and the check button GroupActivate at
  // 3.
  t.Buttons().Add(0, {}, {}, ui::tbrSeparator);
  t.Buttons().Add(0, "ItemsLoad", {}, ui::tbrDefault, 4);
  t.Buttons().Add(0, "GroupActivate", {}, ui::tbrCheck, 9);
  // A second button with the same key is refused.
  EXPECT_EQ(errorOf([&] { t.Buttons().Add(0, "ItemsLoad"); }), ui::ccerr::KeyNotUnique);
  QStringList clicks;
  t.ButtonClick = [&](ui::ButtonRef b) {
    // Each click is written as index, key and value, so the list below shows which buttons raised
    // the event and in what state.
    clicks << QStringLiteral("%1 %2 %3").arg(b->Index()).arg(b->Key()).arg(b->Value());
  };
  t.userButtonClick(1);  // separator
  t.userButtonClick(2);
  t.userButtonClick(3);  // a check button is pressed before ButtonClick
  t.Buttons().Item(2)->setEnabled(false);
  t.userButtonClick(2);
  t.Buttons().Item("GroupActivate")->setVisible(false);
  t.userItemAction("click", "GroupActivate");
  // Only two events arrive. The separator, the disabled button and the hidden button raise none,
  // and the check button reports Value 1 because it is pressed before the event.
  EXPECT_EQ(clicks, (QStringList{"2 ItemsLoad 0", "3 GroupActivate 1"}));
  // A Value of 2 is refused for a check button.
  EXPECT_EQ(errorOf([&] { t.Buttons().Item(3)->setValue(2); }), ui::ccerr::InvalidPropertyValue);
  // Only three buttons exist, so index 4 is out of bounds.
  EXPECT_EQ(errorOf([&] { t.Buttons().Item(4); }), ui::ccerr::IndexOutOfBounds);
  // A boolean read through a property path comes back as the word False.
  EXPECT_EQ(t.property("Buttons(2).Enabled"), "False");
}

// --- StatusBar -----------------------------------------------------------------------------------

TEST_F(ControlsTest, StatusBarPanels) {
  auto& s = f().bar;
  ASSERT_EQ(s.Panels().Count(), 1) << "a new status bar has one panel";
  s.Panels().Item(1)->setAutoSize(ui::sbrSpring);
  s.Panels().Add(0, "ItemNumber", "7")->setWidth(1000);
  s.Panels().Add(0, "Count", "12")->setWidth(800);
  // The spring panel takes what the fixed ones leave of the bar (6000 twips wide).
  EXPECT_EQ(s.Panels().Item(1)->Width(), 4200);
  EXPECT_EQ(s.Panels().Item(2)->Left(), 4200);
  EXPECT_EQ(s.Panels().Item("Count")->Left(), 5200);
  QStringList clicks;
  s.PanelClick = [&](ui::PanelRef p) { clicks << p->Key(); };
  // A click by index 3 and one by key both reach PanelClick, in that order.
  s.userPanelClick(3);
  s.userItemAction("click", "ItemNumber");
  EXPECT_EQ(clicks, (QStringList{"Count", "ItemNumber"}));
  s.Panels().Item(1)->setText("Connected");
  EXPECT_EQ(s.property("Panels(1).Text"), "Connected");
  // Bevel 3 is refused, while sbrRaised is accepted.
  EXPECT_EQ(errorOf([&] { s.Panels().Item(1)->setBevel(3); }), ui::ccerr::InvalidPropertyValue);
  s.Panels().Item(2)->setBevel(ui::sbrRaised);
  EXPECT_EQ(s.Panels().Item(2)->Bevel(), ui::sbrRaised);
}

// The date and time panels write today as the user's system does in the interface language: a
// German user reads "14.12.2026" and "17:36", not the month's English name; the year has four
// digits, as in the program's other dates.
TEST_F(ControlsTest, DateAndTimePanelsSpeakTheInterfaceLanguage) {
  auto& s = f().bar;
  // Panels of style sbrDate and sbrTime show the current date and time without any text set by
  // code.
  ui::PanelRef date = s.Panels().Add(0, {}, {}, ui::sbrDate);
  ui::PanelRef time = s.Panels().Add(0, {}, {}, ui::sbrTime);
  const struct {
    lang::Language language;
    const char *datePicture, *timePicture;
  } cases[] = {
      {lang::Language::German, "dd.MM.yyyy", "HH:mm"},
      {lang::Language::English, "M/d/yyyy", "h:mm AP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datePicture);
    // The language is global state, so it is reset after the loop for the tests that follow.
    lang::LanguageResources::setLanguage(c.language);
    // Read between two looks at the clock, so that a change of the minute or day in between is seen.
    const QDateTime before = QDateTime::currentDateTime();
    const QString dateShown = date->displayText();
    const QString timeShown = time->displayText();
    const QDateTime after = QDateTime::currentDateTime();
    // The expected text is built in the C locale, so the machine's own locale adds no names; the
    // pictures carry each language's order and separators.
    const QLocale plain = QLocale::c();
    // Either look at the clock may match, because the panels were read between them.
    EXPECT_TRUE(dateShown == plain.toString(before.date(), QString::fromLatin1(c.datePicture)) ||
                dateShown == plain.toString(after.date(), QString::fromLatin1(c.datePicture)))
        << dateShown.toStdString();
    EXPECT_TRUE(timeShown == plain.toString(before.time(), QString::fromLatin1(c.timePicture)) ||
                timeShown == plain.toString(after.time(), QString::fromLatin1(c.timePicture)))
        << timeShown.toStdString();
  }
  lang::LanguageResources::reset();
}

// --- ProgressBar ---------------------------------------------------------------------------------

TEST_F(ControlsTest, ProgressBarRange) {
  auto& p = f().progress;
  p.setMin(0);
  p.setMax(60);
  p.setValue(60);
  // The range is 0 to 60 inclusive: 60 is taken, while 61 and -1 are refused and leave the value
  // at 60.
  EXPECT_EQ(errorOf([&] { p.setValue(61); }), ui::ccerr::InvalidPropertyValue);
  EXPECT_EQ(errorOf([&] { p.setValue(-1); }), ui::ccerr::InvalidPropertyValue);
  EXPECT_EQ(p.Value(), 60.0f);
  p.setMax(80);  // a full bar that grows goes on from where it was
  p.setValue(61);
  EXPECT_EQ(p.Value(), 61.0f);
  p.setMax(1);  // a smaller range takes the value with it
  EXPECT_EQ(p.Value(), 1.0f);
  // Min must stay below max. With max 1, a min of 1 is refused, and with min still 0, a max of 0
  // is refused as well.
  EXPECT_EQ(errorOf([&] { p.setMin(1); }), ui::ccerr::InvalidPropertyValue);
  EXPECT_EQ(errorOf([&] { p.setMax(0); }), ui::ccerr::InvalidPropertyValue);
}

// --- TabStrip ------------------------------------------------------------------------------------

TEST_F(ControlsTest, TabStripSelectingRaisesClick) {
  auto& t = f().tabs;
  int clicks = 0;
  // Click counts every selection, whether made by code, by the user or through setSelectedItem.
  t.Click = [&] { ++clicks; };
  t.Tabs().Add(0, "visibility", "Columns");
  t.Tabs().Add(0, "widths", "Widths");
  // The first tab added is selected without raising Click.
  EXPECT_EQ(t.SelectedItem()->Index(), 1) << "the first tab is selected";
  EXPECT_EQ(clicks, 0);
  t.Tabs().Item(2)->setSelected(true);
  EXPECT_EQ(clicks, 1) << "selecting by code raises Click";
  EXPECT_EQ(t.SelectedItem()->Key(), "widths");
  // userTabClick takes the 1-based tab index.
  t.userTabClick(1);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(t.Tabs().Item(1)->Selected());
  t.setSelectedItem(t.Tabs().Item("widths"));
  EXPECT_EQ(clicks, 3);
}

// --- Design texts --------------------------------------------------------------------------------

TEST_F(ControlsTest, DesignTextsOfButtonsPanelsTabsAndColumnsAreTranslatedWithTheWindow) {
  auto button = f().toolbar.Buttons().Add(0, "connect", "mls_51");
  button->setToolTipText("mls_52");
  auto plain = f().toolbar.Buttons().Add(0, "plain", "Plain");
  auto panel = f().bar.Panels().Item(1);
  panel->setText("mls_61");
  panel->setToolTipText("mls_62");
  auto tab = f().tabs.Tabs().Add(0, "visibility", "mls_201");
  tab->setToolTipText("mls_202");
  auto column = f().list.ColumnHeaders().Add(0, {}, "mls_4001");
  auto literal = f().list.ColumnHeaders().Add(0, {}, "Base");

  // The translator turns "mls_N" into "text N", so "mls_4001" becomes "text 4001". It returns
  // other texts unchanged, so plain and literal texts must come through as they were.
  f().applyDesignTexts([](const QString& t) { return t.startsWith("mls_") ? "text " + t.mid(4) : t; });

  const struct {
    const char* what;
    QString actual;
    const char* expected;
  } cases[] = {
      {"button caption", button->Caption(), "text 51"}, {"button tip", button->ToolTipText(), "text 52"},
      {"plain button", plain->Caption(), "Plain"},      {"panel text", panel->Text(), "text 61"},
      {"panel tip", panel->ToolTipText(), "text 62"},   {"tab caption", tab->Caption(), "text 201"},
      {"tab tip", tab->ToolTipText(), "text 202"},      {"column header", column->Text(), "text 4001"},
      {"literal header", literal->Text(), "Base"},
  };
  // Each case carries its label, so a failure names the control text that was wrong.
  for (const auto& c : cases) EXPECT_EQ(c.actual, QString::fromLatin1(c.expected)) << c.what;
}

// --- ImageList -----------------------------------------------------------------------------------

TEST_F(ControlsTest, ImageListByIndexAndKey) {
  auto& i = f().images;
  // addIcons adds the named icons at indexes 1 and 2, so the keyed image added next is third.
  i.addIcons({"folder-open", "folder"});
  i.ListImages().Add(0, "leaf", "item");
  EXPECT_EQ(i.ListImages().Count(), 3);
  EXPECT_EQ(i.ListImages().iconName(2), "folder");
  EXPECT_EQ(i.ListImages().Item("leaf")->Index(), 3);
  // An index past the end gives an empty name from iconName, while Item reports IndexOutOfBounds.
  EXPECT_EQ(i.ListImages().iconName(9), "");
  EXPECT_EQ(errorOf([&] { i.ListImages().Item(9); }), ui::ccerr::IndexOutOfBounds);
}

// --- Members of collections by name (scenario files set and read them so) ------------------------

TEST_F(ControlsTest, CollectionMembersAreSetAndReadByName) {
  auto& form = f();
  // Each collection gets one member first, so the paths below find it by key or by index 1.
  form.tree.Nodes().Add(nullptr, ui::tvwLast, "R", "Root");
  form.list.ColumnHeaders().Add(0, {}, "Name");
  form.list.ListItems().Add(0, "xA", "A");
  form.toolbar.Buttons().Add(0, "ItemsLoad");
  form.tabs.Tabs().Add(0, "one", "One");
  form.images.ListImages().Add(0, "leaf", "item");
  struct Case {
    ui::Control* control;
    const char* name;
    const char* value;
  };
  for (const Case& c : std::initializer_list<Case>{{&form.tree, "Nodes(R).Text", "Servers"},
                                                   {&form.list, "ListItems(xA).Text", "Alpha"},
                                                   {&form.list, "ColumnHeaders(1).Text", "Item"},
                                                   {&form.toolbar, "Buttons(1).Enabled", "False"},
                                                   {&form.bar, "Panels(1).Text", "Ready"},
                                                   {&form.tabs, "Tabs(1).Caption", "First"}}) {
    SCOPED_TRACE(c.name);
    // Each path is written and then read back through the same string.
    c.control->setProperty(c.name, c.value);
    EXPECT_EQ(c.control->property(c.name), c.value);
  }
  // The image list is only read here.
  EXPECT_EQ(form.images.property("ListImages(1).Key"), "leaf");
}

// Property names compare without regard to case on every control, as the base properties do.
TEST_F(ControlsTest, PropertyNamesIgnoreCaseOnEveryControl) {
  auto& form = f();
  form.tree.Nodes().Add(nullptr, ui::tvwLast, "R", "Root");
  form.list.ListItems().Add(0, "xA", "A");
  form.bar.Panels().Item(1)->setText("Ready");
  // The grid is made 2 by 2 so that cells (1,2) and (2,1) exist.
  form.grid.setGridRowLimit(2);
  form.grid.setGridColumnLimit(2);
  form.grid.setGridCellText(1, 2, "cell");
  struct Case {
    ui::Control* control;
    const char* name;
    const char* value;
  };
  for (const Case& c : std::initializer_list<Case>{{&form.grid, "gridcelltext(1,2)", "cell"},
                                                   {&form.grid, "GRIDROWLIMIT", "2"},
                                                   {&form.tree, "nodes(R).text", "Root"},
                                                   {&form.list, "listitems(xA).TEXT", "A"},
                                                   {&form.bar, "panels(1).text", "Ready"},
                                                   {&form.grid, "name", "grid"}}) {
    SCOPED_TRACE(c.name);
    // Names in any mix of case resolve, including those with grid-cell arguments, and "name" gives
    // the control's own name.
    EXPECT_EQ(c.control->property(c.name), c.value);
  }
  // Setting a property by name ignores case as well.
  form.grid.setProperty("gridcelltext(2,1)", "set");
  EXPECT_EQ(form.grid.GridCellText(2, 1), "set");
}

// --- RichTextBox ---------------------------------------------------------------------------------

TEST_F(ControlsTest, RichTextBoxHoldsLongTextsAndFollowsTheKeyRules) {
  auto& r = f().rich;
  int changes = 0;
  r.Change = [&] { ++changes; };
  const QString big(262137, QLatin1Char('x'));
  r.setText(big);
  // All 262137 characters are stored and read back whole.
  EXPECT_EQ(r.Text().size(), 262137);
  // One setText raises Change once.
  EXPECT_EQ(changes, 1);
  r.setText("ab");
  // SelStart counts from 0, so start 1 with length 1 selects the "b" of "ab", and setSelText
  // replaces that selection.
  r.setSelStart(1);
  r.setSelLength(1);
  EXPECT_EQ(r.SelText(), "b");
  r.setSelText("XY");
  EXPECT_EQ(r.Text(), "aXY");
  r.setLocked(true);
  QStringList keys;
  r.KeyDown = [&](int& code, int) { keys << QString::number(code); };
  // Locked keeps out the typed character but not KeyDown, which receives the key code of Z.
  r.userType("z");
  EXPECT_EQ(r.Text(), "aXY") << "a locked box keeps its text";
  EXPECT_EQ(keys, QStringList{QString::number(ui::vbKeyZ)}) << "KeyDown still comes";
}

}  // namespace
}  // namespace uitest
