// A group of 70,000 items, more than a 16-bit position reaches: every command on a selected row
// reaches the item of that row and no other, on both sides of 32,767/32,768 and
// 65,535/65,536 and at the last row. Each command is checked at the server (the item's value or
// state, by its item ID) and in the grid, together with the neighbouring rows and row 1.
#include "dialogs/GenerateValue.h"
#include "dialogs/ItemProperties.h"
#include "tests/dialogs/DialogsFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace dialogtest {
namespace {

using namespace grid;

constexpr int Items = 70000;
const QString Big = QStringLiteral("Big");

// The rows tried: the first, both sides of the 16-bit limits, and the last.
constexpr int Rows[] = {1, 32767, 32768, 65536, 65537, Items};

// The ID of the n-th generated item, which is also its row in the group.
QString idOf(int n) { return QStringLiteral("Big.Tag%1").arg(n, 5, 10, QLatin1Char('0')); }

// One server whose branch "Big" holds 70,000 writable 32-bit items, all 0.
QByteArray largeWorld() {
  const QJsonObject leaf{{"type", "I4"}, {"kind", "memory"}, {"value", 0}};
  const QJsonObject branch{
      {"name", Big},
      {"generate", QJsonObject{{"leaves", Items}, {"leafName", QStringLiteral("Tag{00000}")}, {"leaf", leaf}}}};
  const QJsonObject server{{"progId", gridtest::Sim},
                           {"da", 2},
                           {"locales", QJsonArray{1033, 1031}},
                           {"minUpdateRate", 100},
                           {"space", QJsonObject{{"branches", QJsonArray{branch}}}}};
  return QJsonDocument(QJsonObject{{"local", QJsonObject{{"servers", QJsonArray{server}}}}}).toJson();
}

class LargeGroupTest : public gridtest::GridTest {
 protected:
  // An inactive group "G" of every item, shown in the grid: its values change only by the
  // commands tried.
  void SetUp() override {
    GridTest::SetUp();
    start(largeWorld());
    connectWithGroup(QStringLiteral("G"), /*active=*/false);
    QStringList ids;
    ids.reserve(Items);
    for (int n = 1; n <= Items; ++n) ids << idOf(n);
    serverItems_.assign(Items + 1, nullptr);
    addItemsAtServer(QStringLiteral("G"), ids,
                     [this](CGroup& g, const QString& id, int32_t clientHandle, int32_t serverHandle,
                            const std::shared_ptr<opc::OPCItem>& item) {
                       serverItems_[static_cast<size_t>(id.mid(7).toInt())] = item;
                       g.AddItem(id, true, clientHandle, serverHandle, 0, item, 0, item->CanonicalDataType(),
                                 item->CanonicalDataType(), 0, Global::AccessRightsToString(item->AccessRights()),
                                 QString(), Global::QualityToString(item->Quality()), QStringLiteral("G"), 0);
                     });
    showGroup(QStringLiteral("G"));
    ASSERT_EQ(rowLimit(), Items + 1);
  }

  // The server's side of item n, found by its ID when it was added.
  opc::OPCItem& atServer(int n) { return *serverItems_[static_cast<size_t>(n)]; }
  QString serverValue(int n) {
    rt::Variant value;
    atServer(n).Read(opc::OPCDevice, &value);
    return value.toString();
  }
  void setServerValue(int n, int32_t value) { atServer(n).Write(rt::Variant(value)); }

  // Row 1 and the rows around `row`.
  static std::vector<int> others(int row) {
    std::vector<int> rows;
    for (int r : {1, row - 1, row + 1})
      if (r >= 1 && r <= Items && r != row) rows.push_back(r);
    return rows;
  }
  // What the server and the grid show of the items of these rows.
  struct Seen {
    QString value, active, gridId, gridValue, gridResult;
    bool operator==(const Seen&) const = default;
  };
  Seen seen(int n) {
    return {serverValue(n), atServer(n).IsActive() ? QStringLiteral("active") : QStringLiteral("inactive"),
            cell(n, GridColItemID), cell(n, GridColValue), cell(n, GridColResult)};
  }
  std::map<int, Seen> seenAround(int row) {
    std::map<int, Seen> s;
    for (int r : others(row)) s[r] = seen(r);
    return s;
  }

  // The user's selection of one row, by a click on its value cell.
  void click(int row) { form().DadOdeGrid.userCellClick(row, GridColValue); }
  void openModal(const QString& name, const QString& menu, std::function<void()> act) {
    headless().expectForm(name).act([act = std::move(act)](ui::Form&) { act(); });
    driver.menu(menu);
    loop->drain();
  }

  // Item > Write value with `value` on the selected rows.
  void writeValue(const QString& value) {
    openModal(QStringLiteral("WriteValue"), QStringLiteral("Form1.mnuItemWriteValue"), [&] {
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), value);
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
    });
  }
  // The row shows `value` written with success, and the server holds it.
  void expectWritten(int row, const QString& value) {
    EXPECT_EQ(serverValue(row), value);
    EXPECT_EQ(cell(row, GridColItemID), idOf(row));
    EXPECT_EQ(cell(row, GridColValue), value);
    EXPECT_EQ(cell(row, GridColResult), text(1441));
  }

  std::vector<std::shared_ptr<opc::OPCItem>> serverItems_;  // by item number, from 1

 public:
  // ---- The commands, each on one row ----

  void write(int row) {
    const QString value = QString::number(1000000 + row);
    click(row);
    writeValue(value);
    expectWritten(row, value);
    EXPECT_EQ(panel(1), text(1373));
  }

  void generate(int row) {
    const int32_t from = 2000000 + row;
    click(row);
    openModal(QStringLiteral("GenerateValue"), QStringLiteral("Form1.mnuItemGenerateValue"), [&] {
      driver.setProp(QStringLiteral("GenerateValue.fromText.Text"), QString::number(from));
      driver.setProp(QStringLiteral("GenerateValue.toText.Text"), QString::number(from + 10));
      driver.setProp(QStringLiteral("GenerateValue.cycleText.Text"), QStringLiteral("1"));
      driver.click(QStringLiteral("GenerateValue.startBtn"));
      driver.advance(100);
      driver.click(QStringLiteral("GenerateValue.stopBtn"));
      EXPECT_EQ(forms::GenerateValue->current.Text(), QString::number(from + 1));
      EXPECT_EQ(forms::GenerateValue->StatusText.Caption(), QString());
      driver.click(QStringLiteral("GenerateValue.Cancel"));
    });
    expectWritten(row, QString::number(from + 1));
  }

  // Item properties shows the row's item; Apply with the box cleared deactivates it alone, OK
  // with the box checked activates it again.
  void properties(int row) {
    click(row);
    openModal(QStringLiteral("ItemProperties"), QStringLiteral("Form1.mnuItemProperties"), [&] {
      ItemProperties& dialog = *forms::ItemProperties;
      EXPECT_EQ(dialog.ItemName.Text(), idOf(row));
      EXPECT_EQ(dialog.ItemID.Caption(), idOf(row));
      EXPECT_EQ(dialog.ServerGroupHandle.Caption(), QString::number(atServer(row).ServerHandle()));
      EXPECT_EQ(dialog.ClientGroupHandle.Caption(), QString::number(atServer(row).ClientHandle()));
      const std::map<int, Seen> before = seenAround(row);
      driver.check(QStringLiteral("ItemProperties.ActiveState"), 0);
      driver.click(QStringLiteral("ItemProperties.Apply"));
      EXPECT_FALSE(atServer(row).IsActive());
      EXPECT_TRUE(cell(row, GridColQuality).startsWith(text(1384) + QLatin1Char(' ')));
      EXPECT_EQ(seenAround(row), before);
      driver.check(QStringLiteral("ItemProperties.ActiveState"), 1);
      driver.click(QStringLiteral("ItemProperties.OK"));
    });
    EXPECT_TRUE(atServer(row).IsActive());
  }

  // View > Refresh reads every item: each row shows its own item's value.
  void read(int row) {
    for (int r : others(row)) setServerValue(r, 3000000 + r);
    setServerValue(row, 4000000 + row);
    driver.menu(QStringLiteral("Form1.mnuViewRefresh"));
    loop->drain();
    EXPECT_EQ(cell(row, GridColItemID), idOf(row));
    EXPECT_EQ(cell(row, GridColValue), QString::number(4000000 + row));
    for (int r : others(row)) EXPECT_EQ(cell(r, GridColValue), QString::number(3000000 + r)) << r;
  }

  // Item > Deactivate on the row, then the counts of a click on it and on its neighbours: the
  // Item menu's check marks tell the row's own item inactive and the others active.
  void counts(int row) {
    click(row);
    driver.menu(QStringLiteral("Form1.mnuItemDeactivate"));
    EXPECT_FALSE(atServer(row).IsActive());
    for (int r : others(row)) EXPECT_TRUE(atServer(r).IsActive()) << r;
    click(row);
    EXPECT_EQ(panel(2), QString::number(row));
    EXPECT_EQ(panel(1), idOf(row));
    EXPECT_FALSE(form().mnuItemActivate.Checked());
    EXPECT_TRUE(form().mnuItemDeactivate.Checked());
    for (int r : others(row)) {
      click(r);
      EXPECT_TRUE(form().mnuItemActivate.Checked()) << r;
      EXPECT_FALSE(form().mnuItemDeactivate.Checked()) << r;
    }
    click(row);
    driver.menu(QStringLiteral("Form1.mnuItemActivate"));
    EXPECT_TRUE(atServer(row).IsActive());
  }

  // Item > Remove item takes the row's item off the server and out of the group; the rows
  // below move up by one. The rows are tried from the last up, so the rows above keep their
  // items.
  void remove(int row) {
    const int32_t before = group(QStringLiteral("G"))->m_Items.Count();
    ASSERT_EQ(cell(row, GridColItemID), idOf(row));
    const QString below = row < before ? cell(row + 1, GridColItemID) : QString();
    click(row);
    driver.menu(QStringLiteral("Form1.mnuItemRemoveItem"));
    loop->drain();
    const CGroup& g = *group(QStringLiteral("G"));
    ASSERT_EQ(g.m_Items.Count(), before - 1);
    const opc::OPCItems& atServer = *g.Disp()->OPCItems();
    EXPECT_EQ(atServer.Count(), before - 1);
    for (const std::shared_ptr<opc::OPCItem>& item : atServer) ASSERT_NE(item->ItemID(), idOf(row));
    for (const std::shared_ptr<CItem>& item : g.m_Items) ASSERT_NE(item->m_Name, idOf(row));
    EXPECT_EQ(rowLimit(), before);
    EXPECT_EQ(cell(row, GridColItemID), below);
    if (row > 1) {
      EXPECT_EQ(cell(row - 1, GridColItemID), idOf(row - 1));
      EXPECT_EQ(cell(1, GridColItemID), idOf(1));
    }
  }
};

struct Command {
  const char* name;
  void (LargeGroupTest::*run)(int row);
  // The neighbours and row 1 keep their values, states and cells (the read and the removal
  // check them themselves).
  bool othersKept = true;
  bool lastRowFirst = false;
};
void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

class LargeGroupCommandTest : public LargeGroupTest, public ::testing::WithParamInterface<Command> {};

TEST_P(LargeGroupCommandTest, ReachesTheItemOfItsRowAndNoOther) {
  const Command& c = GetParam();
  std::vector<int> rows(std::begin(Rows), std::end(Rows));
  if (c.lastRowFirst) std::reverse(rows.begin(), rows.end());
  for (int row : rows) {
    SCOPED_TRACE(row);
    const std::map<int, Seen> before = c.othersKept ? seenAround(row) : std::map<int, Seen>{};
    (this->*c.run)(row);
    if (c.othersKept) {
      EXPECT_EQ(seenAround(row), before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LargeGroupCommandTest,
                         ::testing::Values(Command{"Write", &LargeGroupTest::write},
                                           Command{"Generator", &LargeGroupTest::generate},
                                           Command{"ItemProperties", &LargeGroupTest::properties},
                                           Command{"Read", &LargeGroupTest::read, false},
                                           Command{"SelectionCounts", &LargeGroupTest::counts},
                                           Command{"Remove", &LargeGroupTest::remove, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One write to rows selected across 32,767/32,768 and across 65,535/65,536, by a drag and by a
// drag with a row added by Ctrl+click: each selected row gets the value, the rows around and row
// 1 keep theirs.
TEST_F(LargeGroupTest, AWriteToRowsAcrossTheLimitsReachesEachOfThem) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> ranges;  // the first dragged, each further one added
  } cases[] = {
      {"32,766 to 32,769", {{32766, 32769}}},
      {"65,534 to 65,537", {{65534, 65537}}},
      {"32,767 to 32,768 and 65,535 to 65,536", {{32767, 32768}, {65535, 65536}}},
  };
  int value = 5000000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> selected, around = {1};
    for (const auto& [r1, r2] : c.ranges) {
      for (int r = r1; r <= r2; ++r) selected.push_back(r);
      around.push_back(r1 - 1);
      around.push_back(r2 + 1);
    }
    std::map<int, Seen> before;
    for (int r : around) before[r] = seen(r);

    ui::Grid& grid = form().DadOdeGrid;
    grid.userCellDrag(c.ranges.front().first, GridColValue, c.ranges.front().second, GridColValue);
    for (size_t i = 1; i < c.ranges.size(); ++i) {
      grid.userCellClick(c.ranges[i].first, GridColValue, ui::vbLeftButton, ui::vbCtrlMask);
      for (int r = c.ranges[i].first + 1; r <= c.ranges[i].second; ++r)
        grid.userCellClick(r, GridColValue, ui::vbLeftButton, ui::vbCtrlMask);
    }
    const QString text = QString::number(++value);
    writeValue(text);
    for (int r : selected) {
      SCOPED_TRACE(r);
      expectWritten(r, text);
    }
    for (int r : around) EXPECT_EQ(seen(r), before[r]) << r;
  }
}

}  // namespace
}  // namespace dialogtest
