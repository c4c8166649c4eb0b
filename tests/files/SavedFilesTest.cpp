// Whatever group names and item IDs the program accepts, a project or an item list it saves opens
// again to the same groups and items: IDs with blanks at either end, Unicode blanks, quotes and
// the words "True" and "False" of their own, lines longer than a read buffer, and more items in
// one group than a 16-bit count holds. IDs holding a TAB never get into a group; an ID that the
// file cannot hold (half of a surrogate pair) is refused by the saves.
#include "tests/mainwindow/ConnectionFixture.h"

#include "core/CItem.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <tuple>
#include <vector>

namespace savedfilestest {
namespace {

using connectiontest::Sim;
using lang::LanguageResources;

QString text(int n) { return LanguageResources::Text(n); }

// The generated branch: its name begins with a blank and holds a state word, and each of its
// leaves ends in an ideographic space.
const QString BigBranch = QStringLiteral(" True Big");
constexpr int BigCount = 40002;  // more than 32,767

QString bigId(int i) { return BigBranch + QStringLiteral(".Tag %1 False\u3000").arg(i, 5, 10, QLatin1Char('0')); }

// The IDs of the root's leaves and of "Tank 1"'s leaf.
QStringList trickyIds() {
  return {QStringLiteral(" Lead"),
          QStringLiteral("Lead "),
          QStringLiteral("  Both ends  "),
          QStringLiteral("Tank 1.True level 2 "),
          QStringLiteral("True"),
          QStringLiteral("x False y True z"),
          QStringLiteral("\u00a0Nbsp\u00a0"),
          QStringLiteral("\u3000Wide\u3000"),
          QStringLiteral("\u0085Next\u0085"),
          QStringLiteral("\"Quoted\""),
          QStringLiteral("'Single'"),
          QStringLiteral("Long ") + QString(4000, QChar(u'\u00fc'))};
}

QByteArray world() {
  const QJsonObject constant{{"type", "I4"}, {"kind", "constant"}, {"value", 1}};
  QJsonArray leaves;
  for (const QString& id : trickyIds()) {
    if (id.startsWith(QStringLiteral("Tank 1."))) continue;
    QJsonObject leaf = constant;
    leaf.insert("name", id);
    leaves.append(leaf);
  }
  QJsonObject tankLeaf = constant;
  tankLeaf.insert("name", QStringLiteral("True level 2 "));
  const QJsonArray branches{
      QJsonObject{{"name", "Tank 1"}, {"leaves", QJsonArray{tankLeaf}}},
      QJsonObject{{"name", BigBranch},
                  {"generate", QJsonObject{{"leaves", BigCount},
                                           {"leafName", QStringLiteral("Tag {00000} False\u3000")},
                                           {"leaf", constant}}}}};
  const QJsonObject server{
      {"progId", Sim}, {"da", 2}, {"space", QJsonObject{{"leaves", leaves}, {"branches", branches}}}};
  return QJsonDocument(QJsonObject{{"local", QJsonObject{{"servers", QJsonArray{server}}}}}).toJson();
}

// What a saved item must keep: its ID, remembered state, requested type and row height.
using Kept = std::tuple<QString, bool, int16_t, int32_t>;

std::vector<Kept> keptOf(const CGroup& group) {
  std::vector<Kept> kept;
  for (const std::shared_ptr<CItem>& item : group.m_Items)
    kept.emplace_back(item->m_Name, item->m_MemoryStatus, item->m_ReqDataType, item->m_LineHigh);
  return kept;
}

class SavedFilesTest : public connectiontest::ConnectionTest {
 protected:
  QString path(const QString& name) { return QDir(files_.path()).filePath(name); }

  // A group made in the new-group dialog, holding `ids` with varied states, types and heights.
  void makeGroup(const QString& name, bool active, const QStringList& ids) {
    expectNewGroupDialogCreates(name, active);
    if (form().ReturnMyOPCServer())
      dblClickNode(connectiontest::newGroupKey());
    else
      connectServer(Sim);
    loop->drain();
    if (!ids.isEmpty()) addItems(name, ids);
    int k = 0;
    for (const std::shared_ptr<CItem>& item : group(name)->m_Items) {
      ++k;
      item->m_MemoryStatus = k % 2 == 1;
      item->m_ReqDataType = k % 3 == 0 ? 8 : 0;
      item->m_LineHigh = 250 + k % 7;
    }
  }

  QTemporaryDir files_;
  void TearDown() override {
    if (HasFailure())
      for (const QString& line : headless().shown()) printf("SHOWN %s\n", qPrintable(line));
    ConnectionTest::TearDown();
  }
};

TEST_F(SavedFilesTest, ProjectsAndItemListsOpenToTheSameGroupsAndItems) {
  start(world(), {});
  QStringList big;
  for (int i = 1; i <= BigCount; ++i) big << bigId(i);
  QStringList reversed = trickyIds();
  std::reverse(reversed.begin(), reversed.end());
  const QString plant = QStringLiteral("Plant 1");
  const QString states = QStringLiteral("True False");
  const QString farm = QStringLiteral("Tank\u00a0Farm \u00fc");
  makeGroup(plant, true, trickyIds());
  makeGroup(states, false, reversed);
  makeGroup(farm, true, big + trickyIds());

  // An ID with a TAB is refused by the server, so no group ever holds one.
  opc::Array<QString> ids(1);
  ids(1) = QStringLiteral("Lead\tTrue");
  opc::Array<int32_t> handles(1), serverHandles, errors;
  handles(1) = NextItemClientHandle++;
  group(plant)->Disp()->OPCItems()->AddItems(1, ids, handles, serverHandles, errors);
  EXPECT_NE(errors(1), 0);

  // The project.
  const QString project = path(QStringLiteral("plant.opp"));
  headless().expectFileDialog().title(text(101)).file(project);
  driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
  ASSERT_EQ(form().openProject().path(), project);
  QStringList names;
  std::vector<std::vector<Kept>> saved;
  for (const std::shared_ptr<CGroup>& g : *GroupList) {
    names << g->Name();
    saved.push_back(keptOf(*g));
  }
  ASSERT_EQ(names, QStringList({plant, states, farm}));

  disconnect();
  ASSERT_FALSE(group(plant));
  headless().expectFileDialog().title(text(100)).file(project);
  driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  loop->drain();
  ASSERT_TRUE(GroupList);
  QStringList opened;
  for (const std::shared_ptr<CGroup>& g : *GroupList) opened << g->Name();
  ASSERT_EQ(opened, names);
  for (int g = 0; g < names.size(); ++g) {
    SCOPED_TRACE(names[g].toStdString());
    const std::vector<Kept> read = keptOf(*group(names[g]));
    ASSERT_EQ(read.size(), saved[size_t(g)].size());
    for (size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], saved[size_t(g)][i]) << "item " << i + 1;
  }
  EXPECT_EQ(status(), text(1422) + ' ' + project + ' ' + text(1423));

  // The item list of the large group, loaded into an empty group.
  clickNode(Sim + farm);
  loop->drain();
  const QString list = path(QStringLiteral("farm.opi"));
  headless().expectFileDialog().title(text(103)).file(list);
  driver.menu(QStringLiteral("Form1.mnuFileSaveItemsAs"));
  loop->drain();
  ASSERT_EQ(CurrentItemPathName, list);
  const QString copy = QStringLiteral("Copy");
  makeGroup(copy, true, {});
  clickNode(Sim + copy);
  loop->drain();
  headless().expectFileDialog().title(text(102)).file(list);
  driver.menu(QStringLiteral("Form1.mnuFileLoadItems"));
  loop->drain();
  const std::vector<Kept> expected = keptOf(*group(farm));
  const std::vector<Kept> loaded = keptOf(*group(copy));
  ASSERT_EQ(loaded.size(), expected.size());
  for (size_t i = 0; i < loaded.size(); ++i) ASSERT_EQ(loaded[i], expected[i]) << "item " << i + 1;
  EXPECT_EQ(status(), text(1410) + ' ' + list + ' ' + text(1411));
}

// An item ID holding half of a surrogate pair (a world file may hold one) cannot be written to the
// file's UTF-8: both saves refuse it with a message naming it, write nothing, forget the remembered
// path and keep the group's items.
TEST_F(SavedFilesTest, AnItemIdTheFileCannotHoldIsRefusedByBothSaves) {
  start(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2, "space": {"leaves": [
          {"name": "Good", "type": "I4", "kind": "constant", "value": 1},
          {"name": "Bad\ud800", "type": "I4", "kind": "constant", "value": 2}]}}]}})",
        {});
  const QString bad = QStringLiteral("Bad") + QChar(0xD800);
  makeGroup(QStringLiteral("G1"), true, {QStringLiteral("Good"), bad});
  clickNode(connectiontest::newGroupKey());  // the dialog made the new group current; this leaves it
  clickNode(Sim + QStringLiteral("G1"));
  loop->drain();
  const QStringList both = {QStringLiteral("Good"), bad};
  const auto ids = [&] {
    QStringList list;
    for (const std::shared_ptr<CItem>& item : group(QStringLiteral("G1"))->m_Items) list << item->m_Name;
    return list;
  };
  ASSERT_EQ(ids(), both);
  const QString refusal = LanguageResources::MessageText(1997) + QStringLiteral(" '") + bad + QStringLiteral("'\r\n") +
                          LanguageResources::MessageText(1998);

  const QString project = path(QStringLiteral("p.opp"));
  headless().expectFileDialog().title(text(101)).file(project);
  headless().expectMsgBox(refusal).title(LanguageResources::MessageText(1128)).style(ui::vbOKOnly);
  driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
  EXPECT_FALSE(QFile::exists(project));
  EXPECT_FALSE(form().openProject().isOpen());

  const QString list = path(QStringLiteral("l.opi"));
  headless().expectFileDialog().title(text(103)).file(list);
  headless().expectMsgBox(refusal).title(LanguageResources::MessageText(1128)).style(ui::vbOKOnly);
  driver.menu(QStringLiteral("Form1.mnuFileSaveItemsAs"));
  loop->drain();
  EXPECT_FALSE(QFile::exists(list));
  EXPECT_TRUE(CurrentItemPathName.isEmpty());
  EXPECT_EQ(ids(), both);
  EXPECT_EQ(QDir(files_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
}  // namespace savedfilestest
