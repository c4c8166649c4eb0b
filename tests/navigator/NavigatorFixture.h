// The navigator tests' fixture: the grid tests' program and a small world with a hierarchical
// server (branches, nested branches, an empty branch, leaves at every level), a flat server and a
// server without any item.
#pragma once

#include "navigator/BrowseState.h"
#include "navigator/NavigatorTags.h"
#include "navigator/frmNavigator.h"
#include "tests/grid/GridFixture.h"

namespace navtest {

using gridtest::message;
using gridtest::text;

inline QByteArray navigatorWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Nav.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "space": {
       "leaves": [{"name": "Top", "type": "I4", "kind": "constant", "value": 1}],
       "branches": [
         {"name": "Plant", "props": {"5101": "PLC1."},
          "leaves": [{"name": "Mode", "type": "I2", "kind": "constant", "value": 3}],
          "branches": [
            {"name": "Line1", "leaves": [
              {"name": "Speed", "type": "I4", "kind": "constant", "value": 42},
              {"name": "Temp", "type": "R8", "kind": "constant", "value": 21.5},
              {"name": "Count", "type": "I4", "kind": "counter", "low": 0, "high": 1000000, "stepMs": 100}]},
            {"name": "Empty"}]},
         {"name": "Tank", "leaves": [{"name": "Level", "type": "R4", "kind": "constant", "value": 2.5}]}]}},
    {"progId": "Nav.Flat.1", "da": 2, "organization": "flat",
     "space": {"leaves": [
       {"name": "Alpha", "id": "Dev.Alpha", "type": "I4", "kind": "constant", "value": 1},
       {"name": "Beta", "id": "Dev.Beta", "type": "I4", "kind": "constant", "value": 2}]}},
    {"progId": "Nav.Void.1", "da": 2, "space": {}}
  ]}
})");
}

inline const QString NavSim = QStringLiteral("Nav.Sim.1");

class NavigatorTest : public gridtest::GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start(world());
  }
  // The world of the test; a fixture of vendor servers gives its own.
  virtual QByteArray world() { return navigatorWorld(); }

  frmNavigator& nav() { return *forms::frmNavigator; }
  ui::NodeRef navNode(const QString& key) { return nav().NavigatorTreeView.Nodes().find(key); }
  // The navigator, shown (so that the user can reach it), browses the connected server from the
  // root.
  void browse(const QString& progId = NavSim) {
    connectWithGroup(QStringLiteral("G1"), true, progId);
    nav().Show();
    nav().SetServer(form().ReturnMyOPCServer());
  }
  // The user opens a node with its plus button.
  void open(const QString& key) {
    try {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"), key);
    } catch (const ui::ScriptFailure& f) {
      ADD_FAILURE() << f.message.toStdString();
    }
  }
  // The user clicks a node: its leaves are listed.
  void select(const QString& key) {
    try {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), key);
    } catch (const ui::ScriptFailure& f) {
      ADD_FAILURE() << f.message.toStdString();
    }
  }
  // The leaf list: "name|item ID|base|alias-of" per row.
  QStringList listed() {
    QStringList rows;
    const ui::ListItemCollection& items = nav().NavigatorListView.ListItems();
    for (int i = 1; i <= items.Count(); ++i) {
      ui::ListItemRef r = items.Item(i);
      rows << QStringList{r->Text(), r->SubItems(1), r->SubItems(2), r->SubItems(3)}.join(QLatin1Char('|'));
    }
    return rows;
  }
  QStringList addListEntries() {
    QStringList entries;
    for (int i = 0; i < nav().addList.ListCount(); ++i) entries << nav().addList.List(i);
    return entries;
  }
  // The item IDs cached under a key.
  QStringList cachedIds(const QString& key) {
    QStringList ids;
    if (const LeafList* leaves = nav().CollectionLeafArray.find(key))
      for (const LeafEntry& e : *leaves) ids << e.itemId;
    return ids;
  }
};

}  // namespace navtest
