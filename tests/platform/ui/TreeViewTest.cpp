#include "ControlsFixture.h"

#include <QStringList>

namespace uitest {
namespace {

using ui::NodeRef;

// The keys of the top-level nodes or of a node's children, in order.
QString order(const ui::TreeView& tree, const NodeRef& parent = nullptr) {
  QStringList keys;
  NodeRef n = parent ? parent->Child() : (tree.topLevel().empty() ? nullptr : ui::TreeView::ref(tree.topLevel()[0]));
  for (; n; n = n->Next()) keys << n->Key();
  return keys.join(QLatin1Char(' '));
}

class TreeViewTest : public ControlsTest {
 protected:
  // R with the children A, B, C; and a second top-level node S.
  void build() {
    auto& n = f().tree.Nodes();
    n.Add(nullptr, ui::tvwLast, "R", "Root");
    n.Add("R", ui::tvwChild, "A", "a");
    n.Add("R", ui::tvwChild, "B", "b");
    n.Add("R", ui::tvwChild, "C", "c");
    n.Add(nullptr, ui::tvwLast, "S", "Second");
  }
};

TEST_F(TreeViewTest, AddPlacesTheNodeByRelationship) {
  struct Case {
    const char* relative;  // nullptr: no relative
    int relationship;
    const char* parent;  // nullptr: top level
    const char* expected;
  };
  const Case cases[] = {
      {"B", ui::tvwFirst, "R", "N A B C"},       {"B", ui::tvwLast, "R", "A B C N"},
      {"A", ui::tvwNext, "R", "A N B C"},        {"B", ui::tvwPrevious, "R", "A N B C"},
      {"C", ui::tvwNext, "R", "A B C N"},        {"A", ui::tvwChild, "A", "N"},
      {nullptr, ui::tvwFirst, nullptr, "N R S"}, {nullptr, ui::tvwNext, nullptr, "R S N"},
      {"S", ui::tvwPrevious, nullptr, "R N S"},
  };
  for (const Case& c : cases) {
    f().tree.Nodes().Clear();
    build();
    ui::NodeRelative rel = c.relative ? ui::NodeRelative(QString::fromLatin1(c.relative)) : ui::NodeRelative();
    NodeRef added = f().tree.Nodes().Add(rel, c.relationship, "N", "new");
    NodeRef parent = c.parent ? f().tree.Nodes().Item(QString::fromLatin1(c.parent)) : nullptr;
    EXPECT_EQ(order(f().tree, parent), QString::fromLatin1(c.expected))
        << "relative " << (c.relative ? c.relative : "none") << ", relationship " << c.relationship;
    EXPECT_EQ(added->Parent() ? added->Parent()->Key() : QString(), parent ? parent->Key() : QString());
  }
}

TEST_F(TreeViewTest, KeysAreUniqueAndExact) {
  build();
  auto& n = f().tree.Nodes();
  EXPECT_EQ(errorOf([&] { n.Add("missing", ui::tvwChild, "X", "x"); }), ui::ccerr::ElementNotFound);
  EXPECT_EQ(errorOf([&] { n.Add("R", ui::tvwChild, "A", "again"); }), ui::ccerr::KeyNotUnique);
  EXPECT_EQ(n.Count(), 5) << "a failed Add adds nothing";
  EXPECT_EQ(errorOf([&] { n.Item("B")->setKey("C"); }), ui::ccerr::KeyNotUnique);
  // Letter case counts: "a" is another key than "A".
  EXPECT_EQ(errorOf([&] { n.Add("R", ui::tvwChild, "a", "lower"); }), 0);
  EXPECT_EQ(n.Item("a")->Text(), "lower");
  // A key can be changed and the node is found under the new key only.
  n.Item("B")->setKey("B2");
  EXPECT_EQ(n.Item("B2")->Text(), "b");
  EXPECT_EQ(errorOf([&] { n.Item("B"); }), ui::ccerr::ElementNotFound);
  EXPECT_EQ(errorOf([&] { n.Item(0); }), ui::ccerr::IndexOutOfBounds);
  EXPECT_EQ(errorOf([&] { n.Item(n.Count() + 1); }), ui::ccerr::IndexOutOfBounds);
  // Empty keys are no keys: many nodes may have none.
  n.Add("R", ui::tvwChild, "", "one");
  n.Add("R", ui::tvwChild, "", "two");
  EXPECT_EQ(n.Item("R")->Children(), 6);
}

TEST_F(TreeViewTest, RemoveTakesTheChildrenAndRenumbers) {
  build();
  auto& n = f().tree.Nodes();
  n.Add("A", ui::tvwChild, "A1", "a1");
  NodeRef s = n.Item("S");
  EXPECT_EQ(s->Index(), 5);
  NodeRef a1 = n.Item("A1");
  n.Remove("R");
  EXPECT_EQ(n.Count(), 1);
  EXPECT_EQ(s->Index(), 1) << "later nodes move up";
  EXPECT_EQ(n.Item(1)->Key(), "S");
  EXPECT_EQ(errorOf([&] { n.Item("A1"); }), ui::ccerr::ElementNotFound);
  // A reference to a removed node outlives it; using it raises 35605.
  EXPECT_TRUE(a1->removed());
  EXPECT_EQ(errorOf([&] { (void)a1->Text(); }), ui::ccerr::ControlDeleted);
  // The keys are free again.
  n.Add("S", ui::tvwChild, "A", "again");
  EXPECT_EQ(n.Item("A")->FullPath(), "Second\\again");
  n.Clear();
  EXPECT_EQ(n.Count(), 0);
  EXPECT_EQ(f().tree.SelectedItem(), nullptr);
}

TEST_F(TreeViewTest, RemovingTheSelectedNodeSelectsTheNextSiblingElseTheParentElseThePrevious) {
  struct Case {
    const char* selected;
    const char* removed;
    const char* expected;  // "" for none
  };
  const Case cases[] = {
      {"B", "B", "C"},   // next sibling
      {"C", "C", "R"},   // last child: its parent
      {"B1", "B", "C"},  // an ancestor of the selection removed
      {"S", "S", "R"},   // last top-level node: the previous one
      {"R", "R", "S"},   // top-level with a next sibling
      {"A", "C", "A"},   // another node removed: the selection stays
  };
  for (const Case& c : cases) {
    f().tree.Nodes().Clear();
    build();
    f().tree.Nodes().Add("B", ui::tvwChild, "B1", "b1");
    int clicks = 0;
    f().tree.NodeClick = [&](NodeRef) { ++clicks; };
    f().tree.setSelectedItem(f().tree.Nodes().Item(QString::fromLatin1(c.selected)));
    f().tree.Nodes().Remove(QString::fromLatin1(c.removed));
    NodeRef sel = f().tree.SelectedItem();
    EXPECT_EQ(sel ? sel->Key() : QString(), QString::fromLatin1(c.expected))
        << "selected " << c.selected << ", removed " << c.removed;
    EXPECT_EQ(clicks, 0) << "no NodeClick for a selection by code or by removal";
  }
  // The only node removed: nothing is selected.
  f().tree.Nodes().Clear();
  f().tree.Nodes().Add(nullptr, ui::tvwLast, "Only", "only");
  f().tree.setSelectedItem(f().tree.Nodes().Item("Only"));
  f().tree.Nodes().Remove("Only");
  EXPECT_EQ(f().tree.SelectedItem(), nullptr);
}

TEST_F(TreeViewTest, FullPathFollowsThePathSeparator) {
  build();
  auto& n = f().tree.Nodes();
  n.Add("B", ui::tvwChild, "B1", "leaf\\name");
  EXPECT_EQ(n.Item("B1")->FullPath(), "Root\\b\\leaf\\name");
  f().tree.setPathSeparator("@/@/@TARN@/@/@");
  EXPECT_EQ(n.Item("B1")->FullPath(), "Root@/@/@TARN@/@/@b@/@/@TARN@/@/@leaf\\name");
  f().tree.setPathSeparator("\\");
  EXPECT_EQ(n.Item("R")->FullPath(), "Root");
}

TEST_F(TreeViewTest, SelectingByCodeRaisesNoNodeClickAndShowsTheNode) {
  build();
  auto& tree = f().tree;
  tree.Nodes().Add("B", ui::tvwChild, "B1", "b1");
  QStringList events;
  tree.NodeClick = [&](NodeRef n) { events << "NodeClick " + n->Key(); };
  tree.Expand = [&](NodeRef n) { events << "Expand " + n->Key(); };
  NodeRef b1 = tree.Nodes().Item("B1");
  EXPECT_FALSE(b1->Visible());
  tree.setSelectedItem(b1);
  EXPECT_TRUE(b1->Selected());
  EXPECT_TRUE(b1->Visible()) << "its ancestors were expanded";
  EXPECT_EQ(events, QStringList()) << "neither NodeClick nor Expand";
  tree.Nodes().Item("A")->setSelected(true);
  EXPECT_EQ(tree.SelectedItem()->Key(), "A");
  EXPECT_EQ(events, QStringList());
}

TEST_F(TreeViewTest, UserClickSelectsThenRaisesNodeClickForAnyButton) {
  build();
  auto& tree = f().tree;
  tree.Nodes().Item("R")->setExpanded(true);
  QStringList events;
  tree.MouseDown = [&](int button, int, float, float) { events << QStringLiteral("MouseDown %1").arg(button); };
  tree.NodeClick = [&](NodeRef n) { events << "NodeClick " + n->Key() + " selected " + tree.SelectedItem()->Key(); };
  tree.Click = [&] { events << "Click"; };
  tree.userNodeClick("B");
  tree.userNodeClick("C", ui::vbRightButton);
  EXPECT_EQ(events,
            (QStringList{"MouseDown 1", "NodeClick B selected B", "Click", "MouseDown 2", "NodeClick C selected C"}));
  // A node inside a closed parent cannot be clicked.
  tree.Nodes().Item("R")->setExpanded(false);
  EXPECT_EQ(errorOf([&] { tree.userNodeClick("A"); }), rt::err::InvalidProcedureCall);
  // Outside every node: HitTest finds nothing.
  EXPECT_EQ(tree.HitTest(100, 100000), nullptr);
}

TEST_F(TreeViewTest, ExpandedRaisesExpandAndCollapseOnlyOnAChange) {
  build();
  auto& tree = f().tree;
  QStringList events;
  tree.Expand = [&](NodeRef n) { events << "Expand " + n->Key(); };
  tree.Collapse = [&](NodeRef n) { events << "Collapse " + n->Key(); };
  NodeRef r = tree.Nodes().Item("R");
  r->setExpanded(true);
  r->setExpanded(true);
  tree.Nodes().Item("A")->setExpanded(true);  // no children: cannot be expanded
  EXPECT_FALSE(tree.Nodes().Item("A")->Expanded());
  // Closing a node that holds the selection moves the selection to it.
  tree.setSelectedItem(tree.Nodes().Item("B"));
  r->setExpanded(false);
  EXPECT_EQ(tree.SelectedItem()->Key(), "R");
  // The plus/minus button and a double-click open and close as the user does.
  tree.userItemAction("expand", "R");
  tree.userNodeDblClick("R");
  EXPECT_EQ(events, (QStringList{"Expand R", "Collapse R", "Expand R", "Collapse R"}));
}

TEST_F(TreeViewTest, ADoubleClickDoesNotCloseANodeWhoseHandlerGaveItItsFirstChildren) {
  build();
  auto& tree = f().tree;
  // As connecting a server does: the handler adds a child and selects it, which opens S.
  tree.DblClick = [&] {
    tree.Nodes().Add("S", ui::tvwChild, "S1", "new");
    tree.setSelectedItem(tree.Nodes().Item("S1"));
  };
  tree.userNodeDblClick("S");
  EXPECT_TRUE(tree.Nodes().Item("S")->Expanded());
  EXPECT_EQ(tree.SelectedItem()->Key(), "S1");
}

TEST_F(TreeViewTest, SortedChildrenStayInOrderOfText) {
  auto& n = f().tree.Nodes();
  n.Add(nullptr, ui::tvwLast, "RR", "Remote");
  n.Add("RR", ui::tvwChild, "xPC2", " PC2");
  n.Add("RR", ui::tvwChild, "Add", "Add remote server");
  NodeRef rr = n.Item("RR");
  rr->setSorted(true);
  EXPECT_EQ(order(f().tree, rr), "xPC2 Add");
  // Later children go to their place by text, without regard to letter case.
  n.Add("RR", ui::tvwChild, "xPC1", " PC1");
  n.Add("xPC2", ui::tvwFirst, "z", "beta");  // a sibling inside RR: placed by text too
  n.Add("RR", ui::tvwChild, "y", "ALPHA");
  EXPECT_EQ(order(f().tree, rr), "xPC1 xPC2 Add y z");
  // Without Sorted, children stay in the order they were added.
  NodeRef pc = n.Item("xPC1");
  n.Add("xPC1", ui::tvwChild, "s2", "Beta");
  n.Add("xPC1", ui::tvwChild, "s1", "Alpha");
  EXPECT_EQ(order(f().tree, pc), "s2 s1");
}

TEST_F(TreeViewTest, NavigationMembers) {
  build();
  auto& n = f().tree.Nodes();
  NodeRef b = n.Item("B");
  EXPECT_EQ(b->Parent()->Key(), "R");
  EXPECT_EQ(b->Previous()->Key(), "A");
  EXPECT_EQ(b->Next()->Key(), "C");
  EXPECT_EQ(b->FirstSibling()->Key(), "A");
  EXPECT_EQ(b->LastSibling()->Key(), "C");
  EXPECT_EQ(b->Root()->Key(), "R");
  EXPECT_EQ(n.Item("R")->Child()->Key(), "A");
  EXPECT_EQ(n.Item("R")->Children(), 3);
  EXPECT_EQ(n.Item("C")->Next(), nullptr);
  EXPECT_EQ(n.Item("R")->Parent(), nullptr);
  EXPECT_EQ(n.Item("S")->Previous()->Key(), "R");
  // The test API reads the same members by name.
  EXPECT_EQ(f().tree.property("Nodes(B).Next"), "C");
  EXPECT_EQ(f().tree.property("Nodes(\"B\").Previous"), "A");
  EXPECT_EQ(f().tree.property("Nodes.Count"), "5");
  EXPECT_EQ(f().tree.property("SelectedItem.Key"), "");
}

TEST_F(TreeViewTest, IndexesAndKeysStayRightThroughManyRemovals) {
  auto& n = f().tree.Nodes();
  n.Add(nullptr, ui::tvwLast, "root", "root");
  for (int i = 0; i < 3000; ++i) n.Add("root", ui::tvwChild, QStringLiteral("k%1").arg(i), QString::number(i));
  EXPECT_EQ(n.Count(), 3001);
  EXPECT_EQ(n.Item("k1234")->Index(), 1236);
  for (int i = 0; i < 3000; i += 2) n.Remove(QStringLiteral("k%1").arg(i));
  EXPECT_EQ(n.Count(), 1501);
  EXPECT_EQ(n.Item("k1235")->Index(), 619);
  EXPECT_EQ(n.Item(619)->Key(), "k1235");
  EXPECT_EQ(n.Item("k1235")->Previous()->Key(), "k1233");
  EXPECT_EQ(n.Item("k1235")->Next()->Key(), "k1237");
}

}  // namespace
}  // namespace uitest
