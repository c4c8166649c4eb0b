// A group of 70,000 items in the Qt window: a click on a row past 32,767 and past 65,535 (and a
// Ctrl+click adding rows across those limits) selects those rows, and Item > Write value writes
// the items of the rows clicked, at the server and in the rows the window shows, and no other;
// Item > Deactivate and Item > Remove likewise take the items of those rows and no other.
#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/ui/qt/GridView.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace apptest {
namespace {

using grid::GridColItemID;
using grid::GridColValue;

constexpr int Items = 70000;
const QString Sim = QStringLiteral("Test.Sim.1");

QString idOf(int n) { return QStringLiteral("Big.Tag%1").arg(n, 5, 10, QLatin1Char('0')); }

class LargeGroupTest : public QtProgramTest {
 protected:
  // One server whose branch "Big" holds 70,000 writable 32-bit items, all 0.
  QByteArray world() override {
    const QJsonObject leaf{{"type", "I4"}, {"kind", "memory"}, {"value", 0}};
    const QJsonObject branch{
        {"name", "Big"},
        {"generate", QJsonObject{{"leaves", Items}, {"leafName", QStringLiteral("Tag{00000}")}, {"leaf", leaf}}}};
    const QJsonObject server{{"progId", Sim}, {"da", 2}, {"space", QJsonObject{{"branches", QJsonArray{branch}}}}};
    return QJsonDocument(QJsonObject{{"local", QJsonObject{{"servers", QJsonArray{server}}}}}).toJson();
  }

  // Connects, makes the inactive group "G" of every item in the new-group dialog that follows,
  // and shows it.
  void showLargeGroup() {
    loop->post([this] {
      driver.type(QStringLiteral("AddNewGroup.GroupName"), QStringLiteral("G"));
      driver.check(QStringLiteral("AddNewGroup.ActiveState"), 0);
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
    });
    connectServer(Sim);
    QStringList ids;
    for (int n = 1; n <= Items; ++n) ids << idOf(n);
    addItemsAtServer(QStringLiteral("G"), ids,
                     [this](CGroup& g, const QString& id, int32_t clientHandle, int32_t serverHandle,
                            const std::shared_ptr<opc::OPCItem>& item) {
                       atServer_.push_back(item);
                       g.AddItem(id, true, clientHandle, serverHandle, 0, item, 0, item->CanonicalDataType(),
                                 item->CanonicalDataType(), 0, Global::AccessRightsToString(item->AccessRights()),
                                 QString(), Global::QualityToString(item->Quality()), QStringLiteral("G"), 0);
                     });
    clickNode(Sim);
    clickNode(Sim + QStringLiteral("G"));
    loop->drain();
    backend->flush();
  }

  QTableView& table() { return *qobject_cast<QTableView*>(backend->widget(forms::Form1->DadOdeGrid)); }
  // What the window shows in a cell.
  QString shown(int row, int col) {
    QAbstractItemModel& m = *table().model();
    return m.data(m.index(row - 1, col - 1)).toString();
  }
  QString serverValue(int n) {
    rt::Variant value;
    atServer_[static_cast<size_t>(n - 1)]->Read(opc::OPCDevice, &value);
    return value.toString();
  }

  // Scrolls the row into view as the user does and clicks its value cell.
  void clickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTableView& t = table();
    settle();
    const QModelIndex index = t.model()->index(row - 1, GridColValue - 1);
    t.scrollTo(index);
    settle();
    const QPoint at = t.visualRect(index).center();
    ASSERT_TRUE(t.viewport()->rect().contains(at)) << row;
    const QPointF global = t.viewport()->mapToGlobal(at);
    QWidget* vp = t.viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(vp, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(vp, &release);
    loop->drain();
    backend->flush();
  }

  // The window laid out as the model now stands.
  void settle() {
    backend->flush();
    QCoreApplication::processEvents();
  }

  // Item > Write value with `value` on the selected rows.
  void writeValue(const QString& value) {
    loop->post([this, value] {
      driver.setProp(QStringLiteral("WriteValue.WriteVal.Text"), value);
      driver.click(QStringLiteral("WriteValue.WriteOnce"));
    });
    driver.menu(QStringLiteral("Form1.mnuItemWriteValue"));
    loop->drain();
    backend->flush();
  }

  std::vector<std::shared_ptr<opc::OPCItem>> atServer_;  // by item number, from 1
};

TEST_P(LargeGroupTest, AClickedRowPastTheLimitsIsWrittenAndNoOther) {
  BoxCloser windows;
  showLargeGroup();
  ASSERT_EQ(table().model()->rowCount(), Items + 1);  // and the spare row
  const struct {
    const char* what;
    std::vector<int> rows;  // the first clicked, the others added with Ctrl
  } cases[] = {
      {"row 32,768", {32768}},
      {"row 65,537", {65537}},
      {"the last row", {Items}},
      {"rows across both limits", {32767, 32768, 65535, 65536}},
  };
  int value = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> around = {1};
    for (int r : c.rows) {
      if (r > 1) around.push_back(r - 1);
      if (r < Items) around.push_back(r + 1);
    }
    std::erase_if(around, [&](int r) { return std::find(c.rows.begin(), c.rows.end(), r) != c.rows.end(); });
    std::vector<QString> before;
    for (int r : around) before.push_back(serverValue(r));

    bool first = true;
    for (int r : c.rows) {
      clickRow(r, first ? Qt::NoModifier : Qt::ControlModifier);
      first = false;
    }
    ui::Grid& grid = forms::Form1->DadOdeGrid;
    ASSERT_EQ(grid.GridSelectionCount(), static_cast<int>(c.rows.size()));
    for (int i = 0; i < grid.GridSelectionCount(); ++i) {
      EXPECT_EQ(grid.GridGetSelection(i).Row1, c.rows[static_cast<size_t>(i)]);
      EXPECT_EQ(grid.GridGetSelection(i).Row2, c.rows[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(forms::Form1->DadOdeStatusBar.Panels().Item(2)->Text(), QString::number(c.rows.back()));

    const QString text = QString::number(++value);
    writeValue(text);
    for (int r : c.rows) {
      EXPECT_EQ(serverValue(r), text) << r;
      EXPECT_EQ(shown(r, GridColItemID), idOf(r)) << r;
      EXPECT_EQ(shown(r, GridColValue), text) << r;
    }
    for (size_t i = 0; i < around.size(); ++i) {
      EXPECT_EQ(serverValue(around[i]), before[i]) << around[i];
      EXPECT_EQ(shown(around[i], GridColValue), before[i]) << around[i];
    }
  }
  EXPECT_EQ(windows.seen, QStringList());
}

// Rows past 32,767 and 65,535, clicked in any order: Item > Deactivate switches their items off at
// the server and marks their rows, Item > Remove takes exactly their items out of the group and
// the server, and the rows below move up.
TEST_P(LargeGroupTest, RowsPastTheLimitsAreDeactivatedAndRemovedAndNoOther) {
  BoxCloser windows;
  showLargeGroup();
  const std::vector<int> rows = {65537, 32768, 32767, Items};
  const std::vector<int> around = {1, 32766, 32769, 65536, 65538, Items - 1};
  bool first = true;
  for (int r : rows) {
    clickRow(r, first ? Qt::NoModifier : Qt::ControlModifier);
    first = false;
  }
  ASSERT_EQ(forms::Form1->DadOdeGrid.GridSelectionCount(), static_cast<int>(rows.size()));

  driver.menu(QStringLiteral("Form1.mnuItemDeactivate"));
  loop->drain();
  backend->flush();
  const QString marker = lang::LanguageResources::Text(1384) + QLatin1Char(' ');
  for (int r : rows) {
    EXPECT_FALSE(atServer_[static_cast<size_t>(r - 1)]->IsActive()) << r;
    EXPECT_TRUE(shown(r, grid::GridColQuality).startsWith(marker)) << r;
  }
  for (int r : around) {
    EXPECT_TRUE(atServer_[static_cast<size_t>(r - 1)]->IsActive()) << r;
    EXPECT_FALSE(shown(r, grid::GridColQuality).startsWith(marker)) << r;
  }

  const CGroup& group = *CurrentGroup;
  std::vector<int32_t> removedHandles;
  for (int r : rows) removedHandles.push_back(group.m_Items.Item(r)->m_SrvHdl);
  driver.menu(QStringLiteral("Form1.mnuItemRemoveItem"));
  loop->drain();
  backend->flush();
  ASSERT_EQ(group.m_Items.Count(), Items - 4);
  EXPECT_EQ(group.Disp()->OPCItems()->Count(), Items - 4);
  ASSERT_EQ(table().model()->rowCount(), Items - 4 + 1);
  // Each item gone is gone from the server; the item IDs of the rows are those left, in order.
  for (int32_t handle : removedHandles)
    EXPECT_THROW(group.Disp()->OPCItems()->GetOPCItem(handle), rt::RuntimeError) << handle;
  const auto rowOf = [&](int n) {
    return n - static_cast<int>(std::count_if(rows.begin(), rows.end(), [n](int r) { return r < n; }));
  };
  for (int n : around) {
    EXPECT_EQ(shown(rowOf(n), GridColItemID), idOf(n)) << n;
    EXPECT_EQ(group.m_Items.Item(rowOf(n))->m_Name, idOf(n)) << n;
  }
  EXPECT_EQ(windows.seen, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, LargeGroupTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
