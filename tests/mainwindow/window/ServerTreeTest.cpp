// The server tree: built from the local servers and the remote servers in the registry, with the
// maker's icon, duplicates announced, tooltips, deleting remote servers and the add-remote menu.
#include "tests/mainwindow/window/WindowFixture.h"

namespace windowtest {
namespace {

// Object path of the main window's tree view; the driver addresses controls as form name, a dot,
// then control name, as the menu and button paths below also do.
const QString Tree = QStringLiteral("Form1.DadOdeTreeView");

// Fixture that adds helpers to read node properties and to move the pointer over nodes. Each test
// calls one of the start helpers first.
class ServerTreeTest : public WindowTest {
 protected:
  // Remote servers of two computers, a duplicate of a local server and a name without computer.
  void startWithRemoteServers() {
    // Writes five registry names: two under computer PC1, one under PC2, one that repeats a local
    // server, and one with no computer prefix. In the C++ literals each doubled backslash is one
    // backslash. On PC1, B.1 comes before A.1, so the tree test can show that registry order is
    // kept.
    for (const char* name : {"\\\\PC1\\B.1", "\\\\PC2\\Darsk.Line.1", "\\\\PC1\\A.1", "Acme.DA.1", "Strange"})
      setValue("RemoteServers", QString::fromLatin1(name), QString());
    // The repeated local name makes the program report it in an OK-only information box while it
    // starts, so this expectation has to be queued before start().
    headless()
        .expectMsgBox(message(50) + QStringLiteral(" 'Acme.DA.1' ") + message(1234))
        .style(ui::vbOKOnly | ui::vbInformation)
        .title(QStringLiteral("OPC Vindle"));
    // Starts with the default small world, so the repeated registry name matches one of its two
    // local servers.
    start();
  }

  // Follows the first child and then each Next sibling, so the list is in display order. For a
  // sorted parent that is the sorted order.
  QStringList childTexts(const QString& key) {
    QStringList texts;
    for (ui::NodeRef c = node(key)->Child(); c; c = c->Next()) texts << c->Text();
    return texts;
  }

  // A failing ASSERT returns only from this helper, not from the test. Checking the node and its
  // parent this way keeps later lines from dereferencing a null node. Every message carries the
  // key, so a failure names the node.
  void expectNode(const QString& key, const QString& text, const QString& tag, int image, int selectedImage,
                  const QString& parentKey) {
    ui::NodeRef n = node(key);
    ASSERT_TRUE(n) << key.toStdString();
    EXPECT_EQ(n->Text(), text) << key.toStdString();
    EXPECT_EQ(n->Tag(), tag) << key.toStdString();
    EXPECT_EQ(n->Image(), image) << key.toStdString();
    EXPECT_EQ(n->SelectedImage(), selectedImage) << key.toStdString();
    ASSERT_TRUE(n->Parent()) << key.toStdString();
    EXPECT_EQ(n->Parent()->Key(), parentKey) << key.toStdString();
  }

  // Sends a "move" item event over the node with this key, which is what sets the tree's tooltip.
  void moveOver(const QString& key) { driver.item(Tree, QStringLiteral("move"), key); }
  QString tooltip() { return form().DadOdeTreeView.ToolTipText(); }
};

TEST_F(ServerTreeTest, TheTreeHoldsTheLocalAndTheRememberedRemoteServers) {
  startWithRemoteServers();
  // The root, local, remote and add-remote nodes use their language text both as key and as
  // caption, so text() gives both.
  const QString root = text(500), local = text(501), remote = text(505), add = text(1811);

  ui::NodeRef r = node(root);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Tag(), QStringLiteral("Is__Root"));
  EXPECT_EQ(r->Image(), 8);
  EXPECT_FALSE(r->Parent());
  // After start the root node is the selected one.
  EXPECT_EQ(form().DadOdeTreeView.SelectedItem(), r);
  EXPECT_TRUE(form().DadOdeTreeView.Visible());

  expectNode(local, local, QStringLiteral("Is__Local__Root"), 4, 4, root);
  expectNode(remote, remote, QStringLiteral("Is__Remote__Root"), 3, 3, root);
  // The maker's server has its own icon.
  expectNode(QStringLiteral("Velmora.OPC.Sim.1"), QStringLiteral("Velmora.OPC.Sim.1"), QStringLiteral("Is__Server"), 17,
             19, local);
  // This local server and the one above share selected image 19 and differ only in their normal
  // image.
  expectNode(QStringLiteral("Acme.DA.1"), QStringLiteral("Acme.DA.1"), QStringLiteral("Is__Server"), 15, 19, local);
  // One node per computer; its servers in the order of the registry.
  expectNode(QStringLiteral("xPC1"), QStringLiteral(" PC1"), QStringLiteral("Is__Remote__Root"), 4, 4, remote);
  // Each computer node has the key "x" plus the computer name, and its text is the name after one
  // blank.
  expectNode(QStringLiteral("xPC2"), QStringLiteral(" PC2"), QStringLiteral("Is__Remote__Root"), 4, 4, remote);
  // A remote server's key is the full registry name; its text is the part after the computer
  // prefix.
  expectNode(QStringLiteral("\\\\PC1\\B.1"), QStringLiteral("B.1"), QStringLiteral("Is__Server"), 15, 19,
             QStringLiteral("xPC1"));
  // This remote server gets the same normal image, 17, as the local server in the second check;
  // its record further down is flagged KorvaneServer.
  expectNode(QStringLiteral("\\\\PC2\\Darsk.Line.1"), QStringLiteral("Darsk.Line.1"), QStringLiteral("Is__Server"), 17,
             19, QStringLiteral("xPC2"));
  expectNode(add, add, QStringLiteral("Is__Remote__Root__Add"), 11, 11, remote);
  // PC1's children keep the registry order B.1, A.1 instead of being sorted.
  EXPECT_EQ(childTexts(QStringLiteral("xPC1")), (QStringList{QStringLiteral("B.1"), QStringLiteral("A.1")}));

  // Sorted by text: the computers (a blank first) before the add-remote node.
  EXPECT_EQ(childTexts(root), (QStringList{local, remote}));
  EXPECT_TRUE(node(root)->Sorted());
  EXPECT_EQ(childTexts(local), (QStringList{QStringLiteral("Acme.DA.1"), QStringLiteral("Velmora.OPC.Sim.1")}));
  EXPECT_EQ(childTexts(remote), (QStringList{QStringLiteral(" PC1"), QStringLiteral(" PC2"), add}));

  // Root, local and remote parents start expanded; the computer nodes stay collapsed.
  EXPECT_TRUE(node(root)->Expanded());
  EXPECT_TRUE(node(local)->Expanded());
  EXPECT_TRUE(node(remote)->Expanded());
  EXPECT_FALSE(node(QStringLiteral("xPC1"))->Expanded());

  // The records: two local, three remote, the name without a computer, no duplicate.
  ASSERT_TRUE(ServerList);
  // Six records: two local, three remote and "Strange". The registry's copy of a local name adds
  // no second record.
  EXPECT_EQ(ServerList->Count(), 6);
  // "Strange" has a record but an empty ProgID and no tree node.
  std::shared_ptr<CServer> strange = ServerList->item(QStringLiteral("Strange"));
  EXPECT_EQ(strange->ProgID, QString());
  EXPECT_FALSE(node(QStringLiteral("Strange")));
  std::shared_ptr<CServer> darsk = ServerList->item(QStringLiteral("\\\\PC2\\Darsk.Line.1"));
  // ServerNode holds the computer name without the leading backslashes.
  EXPECT_EQ(darsk->ServerNode, QStringLiteral("PC2"));
  EXPECT_EQ(darsk->ProgID, QStringLiteral("Darsk.Line.1"));
  EXPECT_TRUE(darsk->KorvaneServer);
  EXPECT_FALSE(NoLocalServers);
  // After start the connect menu's Tag is still empty.
  EXPECT_EQ(form().mnuServerConnect.Tag(), QString());
}

TEST_F(ServerTreeTest, WithoutLocalServersTheLocalRootStaysEmpty) {
  start(emptyWorld());
  ui::NodeRef local = node(text(501));
  ASSERT_TRUE(local);
  // With no local servers the local parent has no children and NoLocalServers is set, yet the
  // add-remote node is still built.
  EXPECT_EQ(local->Children(), 0);
  EXPECT_TRUE(NoLocalServers);
  ASSERT_TRUE(node(text(1811)));
}

TEST_F(ServerTreeTest, TooltipsNameTheNodeUnderThePointer) {
  startWithRemoteServers();
  // Root, parent and computer tooltips are text(1317), a blank and a quote, then the node text,
  // then a quote and a blank.
  const QString lead1317 = text(1317) + QStringLiteral(" '");
  moveOver(text(500));
  EXPECT_EQ(tooltip(), lead1317 + text(500) + QStringLiteral("' "));
  moveOver(text(501));
  EXPECT_EQ(tooltip(), lead1317 + text(501) + QStringLiteral("' "));
  moveOver(QStringLiteral("xPC1"));
  // The computer node's text keeps its leading blank, so the tooltip shows " PC1".
  EXPECT_EQ(tooltip(), lead1317 + QStringLiteral(" PC1' "));
  moveOver(QStringLiteral("Acme.DA.1"));
  // Server nodes use a different leading text, text(1324), but the same quoting.
  EXPECT_EQ(tooltip(), text(1324) + QStringLiteral(" 'Acme.DA.1' "));
  moveOver(text(1811));
  // The add-remote node has a fixed tooltip that does not name the node.
  EXPECT_EQ(tooltip(), text(1323));

  // Over no node: no tooltip.
  driver.mouseMove(Tree, 0, 0, 100, 100000);
  EXPECT_EQ(tooltip(), QString());
}

TEST_F(ServerTreeTest, DeletingRemoteServersRewritesTheRegistryList) {
  startWithRemoteServers();
  // Expands the computer so its server nodes can be reached, then clicks one to select it and show
  // the server menu. It invokes the delete entry and drains the loop so the posted work finishes.
  // An ASSERT failure here returns only from the lambda.
  auto deleteServer = [&](const QString& computerKey, const QString& key) {
    driver.item(Tree, QStringLiteral("expand"), computerKey);
    driver.item(Tree, QStringLiteral("click"), key);
    ASSERT_TRUE(form().mnuServerDeleteServer.Visible());
    driver.menu(QStringLiteral("Form1.mnuServerDeleteServer"));
    loop->drain();
  };

  // One of two servers of a computer: the computer stays.
  deleteServer(QStringLiteral("xPC1"), QStringLiteral("\\\\PC1\\B.1"));
  EXPECT_FALSE(node(QStringLiteral("\\\\PC1\\B.1")));
  ASSERT_TRUE(node(QStringLiteral("xPC1")));
  // The registry list is written again without the deleted name, and the remaining names keep
  // their old order.
  EXPECT_EQ(valueNames("RemoteServers"),
            (QStringList{QStringLiteral("\\\\PC2\\Darsk.Line.1"), QStringLiteral("\\\\PC1\\A.1")}));
  // The record count drops with each delete: 6, then 5, 4 and 3.
  EXPECT_EQ(ServerList->Count(), 5);
  EXPECT_FALSE(form().mnuServer.Visible());  // the commands of the root

  // The last server of a computer: the computer goes too.
  deleteServer(QStringLiteral("xPC1"), QStringLiteral("\\\\PC1\\A.1"));
  // Deleting a computer's last server removes that computer's node as well.
  EXPECT_FALSE(node(QStringLiteral("xPC1")));
  EXPECT_EQ(valueNames("RemoteServers"), QStringList{QStringLiteral("\\\\PC2\\Darsk.Line.1")});

  // The last remote server: the key is gone.
  deleteServer(QStringLiteral("xPC2"), QStringLiteral("\\\\PC2\\Darsk.Line.1"));
  EXPECT_FALSE(node(QStringLiteral("xPC2")));
  // Once no remote server is left, the RemoteServers key itself is removed, so valueNames returns
  // nullopt rather than an empty list.
  EXPECT_EQ(valueNames("RemoteServers"), std::nullopt);
  // Only the two local records and "Strange" remain.
  EXPECT_EQ(ServerList->Count(), 3);
}

TEST_F(ServerTreeTest, DeleteServerIsOfferedForRemoteServersOnly) {
  startWithRemoteServers();
  // Selecting a local server shows the server menu but hides both delete entries.
  driver.item(Tree, QStringLiteral("click"), QStringLiteral("Acme.DA.1"));
  EXPECT_TRUE(form().mnuServer.Visible());
  EXPECT_FALSE(form().mnuServerDeleteServer.Visible());
  EXPECT_FALSE(form().mnuServerSpaceDeleteServer.Visible());
}

TEST_F(ServerTreeTest, TheAddRemoteMenuRunsItsEntryAfterItHasClosed) {
  startWithRemoteServers();
  const QString add = text(1811);

  // Expectations are queued in the order the program meets them: first the popup and the entry to
  // choose, then the form that entry opens.
  headless()
      .expectPopupMenu(QStringLiteral("mnuServerAddRemove"))
      .choose(QStringLiteral("mnuServerAddRemoveAddRemoteServer"));
  headless().expectForm(QStringLiteral("AddRemoteServers")).act([&](ui::Form&) {
    // When the dialog runs, the popup has already closed and stored its choice as 2. This shows
    // the entry runs only after the menu closed.
    EXPECT_EQ(form().mnuServerAddRemoveSelected, 2);
    driver.click(QStringLiteral("AddRemoteServers.Cancel"));
  });
  driver.item(Tree, QStringLiteral("rclick"), add);
  // Cancel unloads the add-remote dialog.
  EXPECT_FALSE(driver.isLoaded(QStringLiteral("AddRemoteServers")));

  headless()
      .expectPopupMenu(QStringLiteral("mnuServerAddRemove"))
      .choose(QStringLiteral("mnuServerAddRemoveBrowseforServers"));
  // Browsing first reports the missing network in a message box and then shows the browser; both
  // are queued in that order.
  headless().expectMsgBox(message(1268));  // this world has no network
  headless().expectForm(QStringLiteral("NetBrowser")).act([&](ui::Form&) {
    // Clicks element 1 of the browser's cmdButtons control array.
    driver.click(QStringLiteral("NetBrowser.cmdButtons(1)"));
  });
  driver.item(Tree, QStringLiteral("rclick"), add);
  EXPECT_TRUE(driver.isLoaded(QStringLiteral("NetBrowser")));  // it only hides

  // Closed without a choice: nothing runs.
  headless().expectPopupMenu(QStringLiteral("mnuServerAddRemove")).dismiss();
  driver.item(Tree, QStringLiteral("rclick"), add);
  EXPECT_EQ(form().mnuServerAddRemoveSelected, -1);
}

TEST_F(ServerTreeTest, ACollapseActsAsAClickOnTheNode) {
  startWithRemoteServers();
  // Selecting a local server shows the server menu. Collapsing the local parent then selects that
  // parent, which hides the menu, and the collapse itself still happens.
  driver.item(Tree, QStringLiteral("click"), QStringLiteral("Acme.DA.1"));
  EXPECT_TRUE(form().mnuServer.Visible());
  driver.item(Tree, QStringLiteral("collapse"), text(501));
  EXPECT_FALSE(form().mnuServer.Visible());
  EXPECT_FALSE(node(text(501))->Expanded());
}

}  // namespace
}  // namespace windowtest
