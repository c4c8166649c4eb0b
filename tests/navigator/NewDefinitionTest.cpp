// The older item-definition dialog: its data-type list from the scope in the new-definition node's
// Tag, the range fields filled in order, each key checked against the limits, and when OK and
// Apply become enabled; the definition composed from the fields, the item created on the vendor's
// DA 1.0 server and shown in the navigator's leaf list and leaf cache.
#include "tests/navigator/VendorFixture.h"

#include "navigator/NewDefinitionForm.h"

namespace navtest {
namespace {

using namespace navigator;

const QString Form = QStringLiteral("NewDefinitionForm");
const QString ByteField = QStringLiteral("NewDefinitionForm.RangeSelect(0)");
const QString BitField = QStringLiteral("NewDefinitionForm.RangeSelect(1)");
const QString CountField = QStringLiteral("NewDefinitionForm.RangeSelect(2)");
const QString TypeBox = QStringLiteral("NewDefinitionForm.Datatype(0)");
const QString CRLF = QStringLiteral("\r\n");

// Two types with line feeds between the elements; the limits of X carry bit numbers.
const char* const BX = "2\nB\n0\n100\nX\n0.0\n100.7";
// A lower limit of two digits, a narrow range above 10, and the largest upper limit.
const char* const W10 = "1\nW\n10\n100";
const char* const W10to15 = "1\nW\n10\n15";
const char* const BTop = "1\nB\n0\n2147483647";

class NewDefinitionTest : public NavigatorTest {
 protected:
  void SetUp() override {
    NavigatorTest::SetUp();
    browse();
    ServerOPCVersion = 1;
  }
  // A branch below the root (text and key `branch`) with a new-definition node holding `scope`,
  // which the user then clicks: the dialog opens, and `act` runs in it.
  void define(const QString& branch, const QString& scope, std::function<void(NewDefinitionForm&)> act) {
    ui::NodeCollection& nodes = nav().NavigatorTreeView.Nodes();
    if (!navNode(branch)) nodes.Add(RootKey, ui::tvwChild, branch, branch);
    const QString key = NewDefinitionNodeText + QString::number(++defined_);
    ui::NodeRef node = nodes.Add(branch, ui::tvwChild, key, NewDefinitionNodeText);
    node->setTag(scope);
    nav().NavigatorTreeView.Nodes().Item(branch)->setExpanded(true);
    headless().expectForm<NewDefinitionForm>(std::move(act));
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), key);
  }
  // Keys into a field: "\b" is Backspace, "\t" leaves the field with Tab; other characters are
  // typed.
  void keys(const QString& field, const QString& text) {
    for (QChar c : text) {
      if (c == u'\b')
        driver.key(field, QStringLiteral("Backspace"));
      else if (c == u'\t')
        driver.key(field, QStringLiteral("Tab"));
      else
        driver.type(field, QString(c));
    }
  }
  static QString limits(int lower, int upper) {
    return QString::number(lower) + CRLF + text(1315) + CRLF + QString::number(upper);
  }

 private:
  int defined_ = 0;
};

TEST_F(NewDefinitionTest, TheScopeGivesTheTypesAndTheirLimits) {
  struct Case {
    const char* scope;
    QStringList types;
    const char* type;
    int lower, upper;
  };
  const std::vector<Case> cases = {
      {BX, {QStringLiteral("B"), QStringLiteral("X")}, "B", 0, 100},
      // The part after a point is ignored.
      {BX, {QStringLiteral("B"), QStringLiteral("X")}, "X", 0, 100},
      // CR LF between elements separates once; separators at the end start nothing.
      {"1\r\nW\r\n0\r\n9\r\n", {QStringLiteral("W")}, "W", 0, 9},
      {"2\n\nDW\n4\n508.9\nx\n-3.5\n7", {QStringLiteral("DW"), QStringLiteral("x")}, "x", -3, 7},
  };
  for (const Case& c : cases) {
    define(QStringLiteral("Plant"), QString::fromLatin1(c.scope), [&](NewDefinitionForm& d) {
      QStringList listed;
      for (int i = 0; i < d.Datatype[0].ListCount(); ++i) listed << d.Datatype[0].List(i);
      EXPECT_EQ(listed, c.types) << c.scope;
      EXPECT_FALSE(d.RangeSelect[0].Enabled());
      EXPECT_FALSE(d.cmdOK.Enabled());
      EXPECT_EQ(nav().MyValue, QStringLiteral("Fehler"));
      driver.item(TypeBox, QStringLiteral("select"), QString::fromLatin1(c.type));
      EXPECT_TRUE(d.RangeSelect[0].Enabled());
      EXPECT_EQ(d.Range[0].Caption(), limits(c.lower, c.upper)) << c.scope;
      EXPECT_EQ(d.RangeSelect[0].Tag(), QString::number(c.lower) + CRLF + QString::number(c.upper));
      driver.click(QStringLiteral("NewDefinitionForm.Cancel"));
    });
  }
}

// Keys typed into the range fields, by branch and type: what stays in the fields, and whether OK
// and Apply are enabled.
TEST_F(NewDefinitionTest, EachKeyIsCheckedAgainstTheLimits) {
  struct Case {
    const char* name;
    const char* branch;
    const char* scope;
    const char* type;
    const char* byteKeys;
    const char* laterKeys;  // into the bit field for "X", else into the count field
    bool paste;             // the byte keys are pasted
    const char* byteText;
    const char* laterText;
    const char* countLimits;  // "lower upper" of the count field, "" when it stays off
    bool ok;
  };
  const std::vector<Case> cases = {
      // A refused key leaves the dialog as the text that stays leaves it.
      {"above the limit", "Plant", BX, "B", "129", "", false, "12", "", "", true},
      {"in range", "Plant", BX, "B", "12", "", false, "12", "", "", true},
      {"leading zeros", "Plant", BX, "B", "007", "", false, "007", "", "", true},
      {"pasted, filtered", "Plant", BX, "B", "1a2", "", true, "12", "", "", true},
      {"pasted, above the limit", "Plant", BX, "B", "129", "", true, "12", "", "", true},
      {"Backspace keeps a valid rest", "Plant", BX, "B", "12\b", "", false, "1", "", "", true},
      {"Backspace to empty", "Plant", BX, "B", "5\b", "", false, "", "", "", false},
      {"bit after a valid byte", "Plant", BX, "X", "12", "893", false, "12", "3", "", true},
      {"bit field needs a bit", "Plant", BX, "X", "12", "", false, "12", "", "", false},
      {"ZQ count limits", "[ZQ:PLC]", BX, "B", "40", "", false, "40", "", "1 61", false},
      {"ZQ at the top", "[ZQ:PLC]", BX, "B", "100", "21", false, "100", "1", "1 1", true},
      {"ZQ count typed", "[ZQ:PLC]", BX, "B", "40", "61", false, "40", "61", "1 61", true},
      {"ZQ count above", "[ZQ:PLC]", BX, "B", "40", "62", false, "40", "6", "1 61", true},
      {"ZQ byte above keeps the count open", "[ZQ:PLC]", BX, "B", "129", "", false, "12", "", "1 89", false},
      {"ZQ byte above, then a count", "[ZQ:PLC]", BX, "B", "129", "5", false, "12", "5", "1 89", true},
      {"bit above", "Plant", BX, "X", "12", "58", false, "12", "5", "", true},
      {"DP module, then a digit", "[DP:Slave]", BX, "B", "k5", "", false, "K", "", "", true},
      {"ZQ count left empty", "[ZQ:PLC]", BX, "B", "40", "\t", false, "40", "", "1 61", true},
      {"ZQ bit", "[ZQ:PLC]", BX, "X", "40", "7", false, "40", "7", "", true},
      {"DP module", "[DP:Slave]", BX, "B", "k", "", false, "K", "", "", true},
      {"DP module, not for bits", "[DP:Slave]", BX, "X", "k", "", false, "", "", "", false},
      {"module elsewhere", "Plant", BX, "B", "k", "", false, "", "", "", false},
      // A number below the lower limit passes while more digits can still reach the limits; it is
      // not valid until they do.
      {"below the lower limit", "Plant", W10, "W", "9", "", false, "9", "", "", false},
      {"below, then within", "Plant", W10, "W", "95", "", false, "95", "", "", true},
      {"leading zero below", "Plant", W10, "W", "012", "", false, "012", "", "", true},
      {"below, out of reach", "Plant", W10to15, "W", "2", "", false, "", "", "", false},
      {"below, then above", "Plant", W10to15, "W", "19", "", false, "1", "", "", false},
      {"Backspace below the lower limit", "Plant", W10, "W", "95\b", "", false, "9", "", "", false},
      {"pasted below, then within", "Plant", W10, "W", "95", "", true, "95", "", "", true},
      // The count starts at 1 whatever the byte address's lower limit, and opens only for a
      // valid address.
      {"ZQ count above a lower limit of 10", "[ZQ:PLC]", W10, "W", "95", "", false, "95", "", "1 6", false},
      {"ZQ count closed below the limit", "[ZQ:PLC]", W10, "W", "9", "", false, "9", "", "", false},
      {"ZQ count closed after Backspace", "[ZQ:PLC]", W10, "W", "95\b", "", false, "9", "", "", false},
      {"ZQ count 0 is not complete", "[ZQ:PLC]", BX, "B", "40", "0\t", false, "40", "0", "1 61", false},
      {"ZQ count 0 then more", "[ZQ:PLC]", BX, "B", "40", "07", false, "40", "07", "1 61", true},
      // The count's upper limit at the top of the 32-bit range does not overflow.
      {"ZQ count at the top of the range", "[ZQ:PLC]", BTop, "B", "0", "", false, "0", "", "1 2147483647", false},
      {"ZQ count near the top", "[ZQ:PLC]", BTop, "B", "2147483647", "1", false, "2147483647", "1", "1 1", true},
  };
  for (const Case& c : cases) {
    define(QString::fromLatin1(c.branch), QString::fromLatin1(c.scope), [&](NewDefinitionForm& d) {
      EXPECT_EQ(d.Width(), QString::fromLatin1(c.branch).startsWith(QStringLiteral("[ZQ")) ? 5595 : 4095) << c.name;
      EXPECT_EQ(d.Apply.Left(), d.Width() - 1065 - 200);
      EXPECT_EQ(d.cmdOK.Left(), d.Width() - 3 * 1065 - 400);
      driver.item(TypeBox, QStringLiteral("select"), QString::fromLatin1(c.type));
      if (c.paste)
        driver.paste(ByteField, QString::fromLatin1(c.byteKeys));
      else
        keys(ByteField, QString::fromLatin1(c.byteKeys));
      const bool bit = QString::fromLatin1(c.type) == QStringLiteral("X");
      keys(bit ? BitField : CountField, QString::fromLatin1(c.laterKeys));
      EXPECT_EQ(d.RangeSelect[0].Text(), QString::fromLatin1(c.byteText)) << c.name;
      EXPECT_EQ(d.RangeSelect[bit ? 1 : 2].Text(), QString::fromLatin1(c.laterText)) << c.name;
      const QStringList count = QString::fromLatin1(c.countLimits).split(u' ', Qt::SkipEmptyParts);
      EXPECT_EQ(d.RangeSelect[2].Enabled(), !count.isEmpty()) << c.name;
      if (!count.isEmpty()) {
        EXPECT_EQ(d.Range[2].Caption(), limits(count[0].toInt(), count[1].toInt())) << c.name;
      }
      EXPECT_EQ(d.cmdOK.Enabled(), c.ok) << c.name;
      EXPECT_EQ(d.Apply.Enabled(), c.ok) << c.name;
      driver.click(QStringLiteral("NewDefinitionForm.Cancel"));
    });
  }
}

// The fields are filled in order: going back empties the later fields and disables OK.
TEST_F(NewDefinitionTest, GoingBackEmptiesTheLaterFields) {
  define(QStringLiteral("[ZQ:PLC]"), QString::fromLatin1(BX), [&](NewDefinitionForm& d) {
    driver.item(TypeBox, QStringLiteral("select"), QStringLiteral("B"));
    keys(ByteField, QStringLiteral("50"));
    keys(CountField, QStringLiteral("3"));
    EXPECT_TRUE(d.cmdOK.Enabled());

    // A key with the whole text selected replaces it for the test; with the caret at the start
    // the key is written after the number.
    d.RangeSelect[0].SetFocus();
    EXPECT_FALSE(d.RangeSelect[2].Enabled());
    EXPECT_EQ(d.RangeSelect[2].Text(), QString());
    EXPECT_EQ(d.Range[2].Caption(), QString());
    EXPECT_FALSE(d.cmdOK.Enabled());
    d.RangeSelect[0].userSelect(0, 2);
    keys(ByteField, QStringLiteral("7"));
    EXPECT_EQ(d.RangeSelect[0].Text(), QStringLiteral("7"));
    EXPECT_EQ(d.Range[2].Caption(), limits(1, 94));
    d.RangeSelect[0].setText(QStringLiteral("50"));
    d.RangeSelect[0].userSelect(0, 0);
    keys(ByteField, QStringLiteral("7"));  // 507 is above 100: the field is invalid, OK off
    EXPECT_EQ(d.RangeSelect[0].Text(), QStringLiteral("50"));
    EXPECT_FALSE(d.cmdOK.Enabled());
    d.RangeSelect[0].userSelect(2, 0);
    keys(ByteField, QStringLiteral("\b"));
    EXPECT_EQ(d.RangeSelect[0].Text(), QStringLiteral("5"));
    EXPECT_EQ(d.Range[2].Caption(), limits(1, 96));

    // Back to the data type: every field is emptied and off.
    d.Datatype[0].SetFocus();
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(d.RangeSelect[i].Enabled()) << i;
      EXPECT_EQ(d.RangeSelect[i].Text(), QString()) << i;
    }
    EXPECT_FALSE(d.Apply.Enabled());
    driver.click(QStringLiteral("NewDefinitionForm.Cancel"));
  });
}

// Backspace passes; what stays is valid when it is not below the lower limit.
TEST_F(NewDefinitionTest, BackspaceLeavesAValidRest) {
  define(QStringLiteral("Plant"), QStringLiteral("1\nW\n5\n100"), [&](NewDefinitionForm& d) {
    driver.item(TypeBox, QStringLiteral("select"), QStringLiteral("W"));
    keys(ByteField, QStringLiteral("1"));  // below 5: passes, as 10 to 19 are still to come
    EXPECT_EQ(d.RangeSelect[0].Text(), QStringLiteral("1"));
    EXPECT_FALSE(d.cmdOK.Enabled());
    d.RangeSelect[0].setText(QStringLiteral("10"));
    d.RangeSelect[0].userSelect(2, 0);
    keys(ByteField, QStringLiteral("\b"));
    EXPECT_EQ(d.RangeSelect[0].Text(), QStringLiteral("1"));
    EXPECT_FALSE(d.cmdOK.Enabled());
    d.RangeSelect[0].setText(QStringLiteral("57"));
    d.RangeSelect[0].userSelect(2, 0);
    keys(ByteField, QStringLiteral("\b"));
    EXPECT_EQ(d.RangeSelect[0].Text(), QStringLiteral("5"));
    EXPECT_TRUE(d.cmdOK.Enabled());
    driver.click(QStringLiteral("NewDefinitionForm.Cancel"));
  });
}

// Only entries of the list can be chosen: a typed text that is none is emptied when the focus
// leaves, and the focus comes back; an empty text is accepted.
TEST_F(NewDefinitionTest, TheDataTypeIsOneOfTheList) {
  define(QStringLiteral("Plant"), QString::fromLatin1(BX), [&](NewDefinitionForm& d) {
    ui::ComboBox& combo = d.Datatype[0];
    keys(TypeBox, QStringLiteral("QR"));
    EXPECT_EQ(combo.Text(), QStringLiteral("Q"));  // locked after the first character
    EXPECT_TRUE(combo.Locked());
    keys(TypeBox, QStringLiteral("\t"));
    EXPECT_EQ(combo.Text(), QString());
    EXPECT_EQ(d.ActiveControl(), &combo);
    keys(TypeBox, QStringLiteral("\t"));
    EXPECT_NE(d.ActiveControl(), &combo);
    // The list opens unlocked.
    driver.item(TypeBox, QStringLiteral("select"), QStringLiteral("X"));
    EXPECT_EQ(combo.Text(), QStringLiteral("X"));
    EXPECT_TRUE(d.RangeSelect[0].Enabled());
    driver.click(QStringLiteral("NewDefinitionForm.Cancel"));
  });
}

// Without a selected node in the navigator the dialog says so and closes.
TEST_F(NewDefinitionTest, NoSelectedNodeClosesTheDialog) {
  nav().NavigatorTreeView.setSelectedItem(nullptr);
  headless().expectMsgBox(message(1235)).style(ui::vbOKOnly);
  forms::NewDefinitionForm->Show(ui::vbModal);
  EXPECT_FALSE(forms::NewDefinitionForm.isLoaded());
}

// ---- Composing and adding the item --------------------------------------------------------------------

class DefineItemTest : public VendorTest {
 protected:
  void SetUp() override {
    VendorTest::SetUp();
    browseVendor(VendorDa1);
  }
  // Opens the branches down to `branch` (keys), adds its new-definition node with the server's
  // answer to the scope command in its Tag, and clicks it: `act` runs in the dialog.
  void define(const QStringList& branches, std::function<void(NewDefinitionForm&)> act, const QString& tag = {}) {
    for (const QString& key : branches) open(key);
    ui::NodeRef node = nav().NavigatorTreeView.Nodes().Add(branches.back(), ui::tvwChild,
                                                           NewDefinitionNodeText + QString::number(++nodes_),
                                                           NewDefinitionNodeText, ImageNewDefinition);
    nav().NavigatorTreeView.setSelectedItem(node);
    QString object;
    QString device;
    // As the navigator stores it: on a connection other than ZQ, without the object's name in front.
    QString scope =
        nav().AddItemNewDefinition(nav().SetGetScope(QStringLiteral("&get_scope"), object, device), {}, {}, {});
    if (!device.contains(QStringLiteral("[ZQ:"), Qt::CaseInsensitive)) scope = scope.mid(object.size());
    node->setTag(tag.isEmpty() ? scope : tag);
    headless().expectForm<NewDefinitionForm>(std::move(act));
    driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), node->Key());
  }
  void fill(const char* type, const char* byte, const char* later) {
    driver.item(TypeBox, QStringLiteral("select"), QString::fromLatin1(type));
    driver.type(ByteField, QString::fromLatin1(byte));
    const QString laterField =
        QString::fromLatin1(type).compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0 ? BitField : CountField;
    if (QString::fromLatin1(later) == QStringLiteral("\t"))
      driver.key(laterField, QStringLiteral("Tab"));  // leaves the field empty
    else if (*later)
      driver.type(laterField, QString::fromLatin1(later));
  }
  // The leaf-list rows: "key|text|item ID".
  QStringList rows() {
    QStringList r;
    for (const ui::ListItemRef& row : nav().NavigatorListView.items())
      r << row->Key() + QLatin1Char('|') + row->Text() + QLatin1Char('|') + row->SubItems(1);
    return r;
  }
  int nodes_ = 0;
  int cachedTimes(const QString& path, const QString& itemId) {
    const LeafList* leaves = nav().CollectionLeafArray.find(path);
    return leaves ? static_cast<int>(std::count_if(leaves->begin(), leaves->end(),
                                                   [&](const LeafEntry& e) { return e.itemId == itemId; }))
                  : -1;
  }
};

// The definition by branch and type, the item ID the server gives it, and its name in the list
// (its row keyed as the leaf list keys its rows); Apply twice, and Apply again after the branch's
// leaves were listed afresh, leave one entry in the list and in the cache.
TEST_F(DefineItemTest, ApplyCreatesTheItemOnce) {
  struct Case {
    const char* name;
    QStringList branches;
    const char* path;  // of the branch, as the leaf cache names it
    const char* type;
    const char* byte;
    const char* later;
    const char* definition;
    int32_t count;
    const char* itemId;
    const char* leaf;
  };
  const QString zq = QStringLiteral("[ZQ:PLC_2]");
  const std::vector<Case> cases = {
      {"data block with a count",
       {zq, zq + QStringLiteral(".DB"), zq + QStringLiteral(".DB.DB1")},
       "Connections\\[ZQ:PLC_2]\\DB\\DB1",
       "W",
       "12",
       "5",
       "W012",
       5,
       "[ZQ:PLC_2]DB1,W012,5",
       "DB1,W012,5"},
      // A count with a leading zero counts by its number.
      {"count with a leading zero",
       {zq, zq + QStringLiteral(".DB"), zq + QStringLiteral(".DB.DB1")},
       "Connections\\[ZQ:PLC_2]\\DB\\DB1",
       "B",
       "7",
       "05",
       "B007",
       5,
       "[ZQ:PLC_2]DB1,B007,5",
       "DB1,B007,5"},
      {"marker without a count",
       {zq, zq + QStringLiteral(".M")},
       "Connections\\[ZQ:PLC_2]\\M",
       "B",
       "255",
       "\t",
       "B255",
       1,
       "[ZQ:PLC_2]MB255",
       "B255"},
      {"module input",
       {QStringLiteral("[DP:Slave_3]"), QStringLiteral("[DP:Slave_3].I")},
       "Connections\\[DP:Slave_3]\\I",
       "B",
       "31",
       "",
       "B031",
       1,
       "[DP:Slave_3]IB031",
       "B031"},
  };
  for (const Case& c : cases) {
    define(c.branches, [&](NewDefinitionForm& d) {
      fill(c.type, c.byte, c.later);
      ASSERT_TRUE(d.Apply.Enabled()) << c.name;
      driver.click(QStringLiteral("NewDefinitionForm.Apply"));
      EXPECT_EQ(nav().MyValue, QString::fromLatin1(c.definition)) << c.name;
      EXPECT_EQ(nav().MyNumber, c.count) << c.name;
      driver.click(QStringLiteral("NewDefinitionForm.Apply"));
      EXPECT_TRUE(d.Visible()) << c.name;
      driver.click(QStringLiteral("NewDefinitionForm.cmdOK"));
      EXPECT_FALSE(d.Visible()) << c.name;
    });
    const QString id = QString::fromLatin1(c.itemId);
    const QStringList oneRow{LeafKeyPrefix + id + QLatin1Char('|') + QString::fromLatin1(c.leaf) + QLatin1Char('|') +
                             id};
    EXPECT_TRUE(forms::NewDefinitionForm.isLoaded()) << c.name;
    EXPECT_EQ(rows().filter(id), oneRow) << c.name;
    EXPECT_TRUE(nav().NavigatorListView.ListItems().find(LeafKeyPrefix + id)->Selected()) << c.name;
    EXPECT_EQ(cachedTimes(QString::fromLatin1(c.path), id), 1) << c.name;
    // Opening the dialog again lists the branch's leaves afresh; the same definition once more.
    define(c.branches, [&](NewDefinitionForm&) {
      fill(c.type, c.byte, c.later);
      driver.click(QStringLiteral("NewDefinitionForm.cmdOK"));
    });
    EXPECT_EQ(rows().filter(id), oneRow) << c.name;
    EXPECT_EQ(cachedTimes(QString::fromLatin1(c.path), id), 1) << c.name;
    EXPECT_EQ(navNode(c.branches.back())->Image(), ImageBranch) << c.name;
    // The item is on the server: a group takes it.
    addItemsAtServer(QStringLiteral("G1"), {id},
                     [](CGroup&, const QString&, int32_t, int32_t, const std::shared_ptr<opc::OPCItem>&) {});
  }
}

// A missing byte and a refused definition create nothing; the dialog stays open.
TEST_F(DefineItemTest, NothingIsCreatedWithoutAByteOrWhenTheServerRefuses) {
  // The byte deleted with the Delete key, which the key filter does not see.
  define({QStringLiteral("[DP:Slave_3]"), QStringLiteral("[DP:Slave_3].I")}, [&](NewDefinitionForm& d) {
    fill("B", "5", "");
    d.RangeSelect[0].userSelect(0, 1);
    driver.key(ByteField, QStringLiteral("Delete"));
    EXPECT_TRUE(d.Apply.Enabled());
    headless().expectMsgBox(message(1236)).style(ui::vbOKOnly);
    driver.click(QStringLiteral("NewDefinitionForm.Apply"));
    EXPECT_TRUE(d.Visible());
    driver.click(QStringLiteral("NewDefinitionForm.Cancel"));
  });
  EXPECT_FALSE(forms::NewDefinitionForm.isLoaded());
  EXPECT_EQ(nav().MyValue, QString());

  // Directly below the connection there is no object to define in: the server refuses.
  int rowsBefore = -1;
  const QString refused = form().ReturnMyOPCServer()->GetErrorString(opc::sim::vendor::E_NOOBJECT);
  define(
      {QStringLiteral("[DP:Slave_3]")},
      [&](NewDefinitionForm&) {
        fill("B", "5", "");
        rowsBefore = nav().NavigatorListView.ListItems().Count();
        headless().expectMsgBox(message(1295) + QStringLiteral("\r\n") + refused).style(ui::vbOKOnly);
        headless().expectMsgBox(message(1237)).style(ui::vbOKOnly);
        driver.click(QStringLiteral("NewDefinitionForm.Apply"));
        driver.click(QStringLiteral("NewDefinitionForm.Cancel"));
      },
      QStringLiteral("1\nB\n0\n9"));
  EXPECT_EQ(nav().NavigatorListView.ListItems().Count(), rowsBefore);
}

// OK after the server was lost, before the watchdog noticed it: the command ends quietly, as the
// recovery brings the work back; the server's loss is no refused definition.
TEST_F(DefineItemTest, OkOnALostServerEndsQuietly) {
  const QString zq = QStringLiteral("[ZQ:PLC_2]");
  define({zq, zq + QStringLiteral(".DB"), zq + QStringLiteral(".DB.DB1")}, [&](NewDefinitionForm&) {
    fill("W", "12", "5");
    opc::World::current().faults().loseServer(VendorDa1);
    driver.click(QStringLiteral("NewDefinitionForm.cmdOK"));
  });
  EXPECT_EQ(headless().report(), QString());
  for (const QString& line : headless().shown()) EXPECT_FALSE(line.contains(message(1237))) << line.toStdString();
}

}  // namespace
}  // namespace navtest
