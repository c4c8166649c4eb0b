// The network browser: the tree of providers, domains and computers, opening domains, computers
// (with the logon) and servers, the pick list by button and by drag, and OK into the main tree.
#include "tests/discovery/DiscoveryFixture.h"

#include "discovery/API_Declarations.h"
#include "discovery/NetBrowserAbout.h"
#include "platform/registry/ProgramKey.h"
#include "platform/runtime/EventLoop.h"
#include "platform/system/SystemErrorText.h"
#include "platform/ui/DataObject.h"

namespace discoverytest {
namespace {

const QString Tree = QStringLiteral("NetBrowser.NetBrowserTreeView");
const QString List = QStringLiteral("NetBrowser.ServerListView");
const QString Picks = QStringLiteral("NetBrowser.OPCListBox");

class NetBrowserTest : public DiscoveryTest {
 protected:
  // Opens a computer of the own domain and answers the login window as `login` says: the
  // credentials typed and OK, or (empty user) Cancel.
  void expectLogin(const QString& user, const QString& password) {
    headless().expectForm(QStringLiteral("frmLogin")).act([=](ui::Form& f) {
      auto& login = dynamic_cast<frmLogin&>(f);
      if (user.isEmpty()) {
        login.cmdCancel.userClick();
        return;
      }
      login.txtUserName.setText(user);
      login.txtPassword.setText(password);
      login.cmdOK.userClick();
    });
  }
};

TEST_F(NetBrowserTest, TheTreeShowsTheNetworkAndTheOwnDomainsComputers) {
  start();
  const int32_t domainDummies = DomainDummyCounter;
  const int32_t computerDummies = ComputerDummyCounter;
  browse([&](NetBrowser& b) {
    ui::NodeCollection& nodes = b.NetBrowserTreeView.Nodes();
    const ui::NodeRef root = nodes.find(text(4007));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Tag(), text(4007));
    EXPECT_EQ(root->Image(), 4);
    const ui::NodeRef network = nodes.find(text(4008));
    ASSERT_TRUE(network);
    EXPECT_EQ(network->Parent(), root);
    EXPECT_EQ(network->Tag(), text(4000));
    EXPECT_EQ(network->Image(), 2);
    EXPECT_EQ(b.DadOdeStatusBar.Panels().Item(1)->Text(), text(4007) + QStringLiteral(" ") + text(1316));

    // Providers, each with its domains; the domain whose name begins with a blank is left out.
    EXPECT_EQ(childTexts(network), (QStringList{"Vindle Network", "Second Network"}));
    const ui::NodeRef provider1 = nodes.find(text(4000) + QStringLiteral("1"));
    ASSERT_TRUE(provider1);
    EXPECT_EQ(provider1->Tag(), provider1->Key());
    EXPECT_EQ(provider1->Image(), 1);
    EXPECT_EQ(childTexts(provider1), (QStringList{"PLANT", "OFFICE"}));
    EXPECT_EQ(childTexts(nodes.find(text(4000) + QStringLiteral("2"))), QStringList{"LAB"});
    const ui::NodeRef office = nodes.find(text(4004) + QStringLiteral("2"));
    ASSERT_TRUE(office);
    EXPECT_EQ(office->Text(), QStringLiteral("OFFICE"));
    EXPECT_EQ(office->Image(), 7);
    ASSERT_EQ(office->Children(), 1);
    EXPECT_EQ(office->Child()->Key(), NetBrowserTags::DomainDummy + QString::number(domainDummies + 2));
    EXPECT_EQ(office->Child()->Tag(), NetBrowserTags::DomainDummy);
    EXPECT_EQ(office->Child()->Image(), 0);
    EXPECT_EQ(DomainDummyCounter, domainDummies + 3);

    // The own domain's computers (this one too) directly under the root, not yet opened.
    const QStringList top = childTexts(root);
    EXPECT_EQ(top.mid(0, 7), (QStringList{text(4008), "\\\\PLANT1", "\\\\EMPTY1", "\\\\OPENER", "\\\\LOCKED",
                                          "\\\\REFUSER", "\\\\OFF"}));
    EXPECT_TRUE(top.contains(QStringLiteral("\\\\") + net::Network::localName()));
    const ui::NodeRef plant1 = computerNode(b, QStringLiteral("PLANT1"));
    EXPECT_EQ(plant1->Key(), text(4005) + QStringLiteral("1"));
    EXPECT_EQ(plant1->Tag(), plant1->Key());
    EXPECT_EQ(plant1->Image(), 7);
    ASSERT_EQ(plant1->Children(), 1);
    EXPECT_EQ(plant1->Child()->Key(), NetBrowserTags::ComputerDummy + QString::number(computerDummies + 1));
    EXPECT_EQ(plant1->Child()->Tag(), NetBrowserTags::ComputerDummy);

    // F5 rebuilds with new keys (the counters are not reset); Shift+F5 does nothing.
    driver.key(Tree, QStringLiteral("F5"));
    EXPECT_FALSE(nodes.find(text(4000) + QStringLiteral("1")));
    EXPECT_EQ(childTexts(nodes.find(text(4000) + QStringLiteral("3"))), (QStringList{"PLANT", "OFFICE"}));
    EXPECT_TRUE(nodes.find(text(4000) + QStringLiteral("4")));
    driver.key(Tree, QStringLiteral("Shift+F5"));
    EXPECT_TRUE(nodes.find(text(4000) + QStringLiteral("3")));
  });
}

TEST_F(NetBrowserTest, LongNamesAreCutAndAFailingFetchEndsItsContainer) {
  // A domain name of 256 characters stays whole, one of 300 is cut to 256; a name too long for
  // the enumeration buffer fails every fetch of its provider's list, which then ends.
  const QString exact(256, u'E');
  const QString longer = QString(256, u'L') + QString(44, u'x');
  const QString huge(700000, u'H');
  start(networkWorld(QStringLiteral(R"(, {"name": "%1"}, {"name": "%2"}, {"name": "%3"}, {"name": "AFTER"})")
                         .arg(exact, longer, huge)));
  browse([&](NetBrowser& b) {
    const ui::NodeRef provider1 = b.NetBrowserTreeView.Nodes().find(text(4000) + QStringLiteral("1"));
    EXPECT_EQ(childTexts(provider1), (QStringList{"PLANT", "OFFICE", exact, QString(256, u'L')}));
    // The second provider is still listed.
    EXPECT_TRUE(b.NetBrowserTreeView.Nodes().find(text(4000) + QStringLiteral("2")));
  });
}

TEST_F(NetBrowserTest, WithoutANetworkTheTreeHoldsTheRootAndTheNetworkNodeOnly) {
  start(QByteArrayLiteral(R"({"local": {"servers": []}})"));
  browse(
      [&](NetBrowser& b) {
        EXPECT_EQ(b.NetBrowserTreeView.Nodes().Count(), 2);
        EXPECT_EQ(b.NetBrowserTreeView.Nodes().Item(text(4007))->Image(), 4);  // the root is never marked
      },
      [&] {
        headless().expectMsgBox(message(1268)).style(ui::vbOKOnly).title(message(1260) + QStringLiteral(" 1222"));
      });
}

TEST_F(NetBrowserTest, ADomainListsItsComputersAfterAPauseThatKeepsTheLoopRunning) {
  start();
  browse([&](NetBrowser& b) {
    const ui::NodeRef office = b.NetBrowserTreeView.Nodes().find(text(4004) + QStringLiteral("2"));
    const int64_t before = loop->nowMs();
    // A timer half-way through the pause runs while the window waits, before the domain answers.
    int childrenSeenByTimer = -1;
    QString pointerSeenByTimer;
    loop->startTimer(500, true, [&] {
      childrenSeenByTimer = office->Children();
      pointerSeenByTimer = QString::number(b.MousePointer());
    });
    expandBrowserNode(office);
    EXPECT_GE(loop->nowMs() - before, 1000);
    EXPECT_EQ(childrenSeenByTimer, 0);
    EXPECT_EQ(pointerSeenByTimer, QStringLiteral("11"));
    EXPECT_EQ(b.MousePointer(), 0);
    EXPECT_EQ(childTexts(office), QStringList{"\\\\OFFICE1"});
    EXPECT_EQ(office->Image(), 5);
    EXPECT_EQ(office->Child()->Child()->Tag(), NetBrowserTags::ComputerDummy);
    EXPECT_EQ(b.NetBrowserTreeView.SelectedItem(), office);
  });
}

TEST_F(NetBrowserTest, ADomainThatCannotBeOpenedShowsTheProvidersErrorAndIsMarked) {
  start(networkWorld(
      QStringLiteral(R"(, {"name": "BROKEN", "openError": 1208, "errorText": "The controller does not answer."})")));
  browse([&](NetBrowser& b) {
    const ui::NodeRef broken =
        childByText(b.NetBrowserTreeView.Nodes().Item(text(4000) + QStringLiteral("1")), QStringLiteral("BROKEN"));
    ASSERT_TRUE(broken);
    const QString lines = text(1719) + QStringLiteral("\r\n\r\n") + text(1720) + QStringLiteral(" 1208\r\n\r\n") +
                          text(1721) + QStringLiteral(" The controller does not answer.\r\n\r\n") + text(1722) +
                          QStringLiteral(" Vindle Network\r\n\r\n");
    headless().expectMsgBox(lines).style(ui::vbOKOnly).title(QStringLiteral("OPC Vindle"));
    clickBrowserNode(broken);
    EXPECT_EQ(broken->Image(), 10);
    EXPECT_EQ(broken->SelectedImage(), 10);
    EXPECT_EQ(broken->Children(), 0);
    EXPECT_TRUE(rows(b).isEmpty());
  });
}

TEST_F(NetBrowserTest, OpeningAComputerListsItsServersLoggingOnOnceWhenItAsks) {
  start();
  struct Case {
    const char* computer;
    // The login window: not shown (nullptr), cancelled (""), or answered with these credentials.
    const char* user;
    const char* password;
    int image;
    QStringList children;
    int failedLogons;
  };
  const QString systemText1326 = sys::systemErrorText(1326);
  const QString systemText53 = sys::systemErrorText(53);
  const std::vector<Case> cases{
      {"PLANT1", nullptr, nullptr, 3, {"Known.Server.1", "Demo.Server.1", "Velmora.OPC.Line.1"}, 0},
      {"EMPTY1", nullptr, nullptr, 3, {}, 0},
      // Needs a logon: the current credentials suffice, no question asked.
      {"OPENER", nullptr, nullptr, 3, {"Opener.Server.1"}, 0},
      // Takes one account only: the user is asked once.
      {"LOCKED", "PLANT\\operator", "s3cret", 3, {"Locked.Server.1"}, 0},
      // Refuses every logon: asked once, then the system's text, and the computer is marked.
      {"REFUSER", "PLANT\\someone", "wrong", 9, {}, 1},
      // Switched off: the system's text for a missing network path, no question.
      {"OFF", nullptr, nullptr, 9, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.computer);
    browse([&](NetBrowser& b) {
      const ui::NodeRef computer = computerNode(b, QString::fromLatin1(c.computer));
      ASSERT_TRUE(computer);
      if (c.user) expectLogin(QString::fromLatin1(c.user), QString::fromLatin1(c.password));
      if (QLatin1String(c.computer) == QLatin1String("REFUSER"))
        headless().expectMsgBox(systemText1326).style(ui::vbOKOnly).title(QStringLiteral("OPC Vindle"));
      if (QLatin1String(c.computer) == QLatin1String("OFF")) headless().expectMsgBox(systemText53);
      expandBrowserNode(computer);
      EXPECT_EQ(computer->Image(), c.image);
      EXPECT_EQ(computer->SelectedImage(), c.image);
      EXPECT_EQ(childTexts(computer), c.children);
      for (ui::NodeRef server = computer->Child(); server; server = server->Next()) {
        EXPECT_EQ(server->Key(), server->Tag());
        EXPECT_TRUE(server->Key().startsWith(text(4001)));
        EXPECT_EQ(server->Image(), 7);
        ASSERT_EQ(server->Children(), 1);
        EXPECT_EQ(server->Child()->Tag(), NetBrowserTags::ServerDummy);
      }
      // A click on the opened computer lists its servers.
      clickBrowserNode(computer);
      EXPECT_EQ(rows(b), c.children);
    });
    if (net::Computer* nc = net::Network::instance().computer(QString::fromLatin1(c.computer))) {
      EXPECT_EQ(nc->failedLogons, c.failedLogons);
    }
  }
}

TEST_F(NetBrowserTest, ACancelledLogonLeavesTheComputerToBeOpenedAgain) {
  start();
  browse([&](NetBrowser& b) {
    expectLogin(QString(), QString());
    expectLogin(LockedUser, LockedPassword);
    const ui::NodeRef locked = computerNode(b, QStringLiteral("LOCKED"));
    expandBrowserNode(locked);
    EXPECT_EQ(locked->Image(), 7);
    EXPECT_EQ(locked->SelectedImage(), 7);
    EXPECT_FALSE(locked->Expanded());
    ASSERT_EQ(locked->Children(), 1);
    EXPECT_EQ(locked->Child()->Key(), NetBrowserTags::ComputerDummy + QString::number(ComputerDummyCounter));
    EXPECT_EQ(locked->Child()->Tag(), NetBrowserTags::ComputerDummy);
    // No password was tried on the user's behalf: nothing counts towards a lockout.
    EXPECT_EQ(net::Network::instance().computer(QStringLiteral("LOCKED"))->failedLogons, 0);

    expandBrowserNode(locked);
    EXPECT_EQ(childTexts(locked), QStringList{"Locked.Server.1"});
    EXPECT_EQ(locked->Image(), 3);

    // A server that refuses the connection logs on once more; cancelled, the server node is
    // marked and gets no computer placeholder of its own.
    opc::World::current().faults().failCall(QStringLiteral("Locked.Server.1"), QStringLiteral("Connect"),
                                            static_cast<int32_t>(0x80070005), QStringLiteral("Denied"), 1, 1,
                                            QStringLiteral("LOCKED"));
    net::Network::instance().computer(QStringLiteral("LOCKED"))->connected = false;
    expectLogin(QString(), QString());
    const ui::NodeRef server = locked->Child();
    expandBrowserNode(server);
    EXPECT_EQ(server->Image(), 8);
    EXPECT_EQ(server->Children(), 0);
  });
  // The login window keeps no password.
  EXPECT_TRUE(forms::frmLogin->txtPassword.Text().isEmpty());
}

TEST_F(NetBrowserTest, AServerShowsItsVendorAndVersionOrWhyItRefused) {
  start();
  opc::World::current().faults().failCall(QStringLiteral("Known.Server.1"), QStringLiteral("Connect"),
                                          static_cast<int32_t>(0x80004005), QStringLiteral("Refused by test"), 1, 1,
                                          QStringLiteral("PLANT1"));
  browse([&](NetBrowser& b) {
    const ui::NodeRef plant1 = computerNode(b, QStringLiteral("PLANT1"));
    expandBrowserNode(plant1);
    const ui::NodeRef demo = childByText(plant1, QStringLiteral("Demo.Server.1"));
    clickBrowserNode(demo);
    EXPECT_EQ(demo->Image(), 6);
    EXPECT_EQ(demo->Children(), 0);
    EXPECT_EQ(rows(b),
              (QStringList{text(1491) + QStringLiteral(" Demo Vendor"), text(303) + QStringLiteral("     2.5")}));
    // The connection was closed again.
    EXPECT_EQ(opc::World::current().server(QStringLiteral("Demo.Server.1"), QStringLiteral("PLANT1"))->clientCount(),
              0);

    const QStringList refused{text(1485) + QStringLiteral(": &H80004005"),
                              text(1486) + QStringLiteral(" Refused by test")};
    const ui::NodeRef known = childByText(plant1, QStringLiteral("Known.Server.1"));
    clickBrowserNode(known);
    EXPECT_EQ(known->Image(), 8);
    EXPECT_EQ(rows(b), refused);

    // After a rebuild the server answers, but the details stored first are shown.
    driver.key(Tree, QStringLiteral("F5"));
    const ui::NodeRef again = computerNode(b, QStringLiteral("PLANT1"));
    expandBrowserNode(again);
    const ui::NodeRef knownAgain = childByText(again, QStringLiteral("Known.Server.1"));
    clickBrowserNode(knownAgain);
    EXPECT_EQ(knownAgain->Image(), 6);
    EXPECT_EQ(rows(b), refused);
  });
}

TEST_F(NetBrowserTest, ADoubleClickOnARowOpensItsNode) {
  start();
  browse([&](NetBrowser& b) {
    clickBrowserNode(b.NetBrowserTreeView.Nodes().Item(text(4007)));
    driver.item(List, QStringLiteral("dblclick"), QStringLiteral("\\\\PLANT1"));
    const ui::NodeRef plant1 = computerNode(b, QStringLiteral("PLANT1"));
    EXPECT_EQ(b.NetBrowserTreeView.SelectedItem(), plant1);
    EXPECT_TRUE(plant1->Expanded());
    EXPECT_EQ(plant1->Image(), 3);
    EXPECT_EQ(rows(b), childTexts(plant1));
    EXPECT_EQ(rows(b).size(), 3);
  });
}

TEST_F(NetBrowserTest, ThePickListFillsByButtonWithoutDuplicatesAndByDragWithThem) {
  start();
  browse([&](NetBrowser& b) {
    // While the list shows computers, the arrow button does nothing.
    clickBrowserNode(b.NetBrowserTreeView.Nodes().Item(text(4007)));
    driver.item(List, QStringLiteral("click"), QStringLiteral("\\\\PLANT1"));
    driver.click(QStringLiteral("NetBrowser.cmdRight"));
    EXPECT_TRUE(picks(b).isEmpty());

    const ui::NodeRef plant1 = computerNode(b, QStringLiteral("PLANT1"));
    clickBrowserNode(plant1);
    driver.item(List, QStringLiteral("click"), QStringLiteral("Demo.Server.1"));
    EXPECT_TRUE(b.ServerListView.MultiSelect());
    driver.item(List, QStringLiteral("ctrlclick"), QStringLiteral("Velmora.OPC.Line.1"));
    driver.click(QStringLiteral("NetBrowser.cmdRight"));
    driver.click(QStringLiteral("NetBrowser.cmdRight"));
    const QStringList two{"\\\\PLANT1\\Demo.Server.1", "\\\\PLANT1\\Velmora.OPC.Line.1"};
    EXPECT_EQ(picks(b), two);
    EXPECT_FALSE(b.ServerListView.ListItems().Item(1)->Ghosted());

    // A drag adds what it carries, also an entry the list holds already.
    driver.drag(List, QStringLiteral("Demo.Server.1"), Picks);
    EXPECT_EQ(picks(b), two + QStringList{"\\\\PLANT1\\Demo.Server.1"});
    EXPECT_FALSE(ListViewItemSelected);

    // A drop that carries another window's handle is refused.
    ui::DataObject foreign;
    foreign.SetData(rt::Variant(rt::SafeArray::vector(rt::VT_UI1, 0, {rt::Variant(uint8_t{9})})),
                    NetBrowserClipboardFormat);
    int effect = -1;
    b.OPCListBox.OLEDragOver(foreign, effect, ui::vbLeftButton, 0, 0, 0, ui::vbOver);
    EXPECT_EQ(effect, ui::vbDropEffectNone);

    // Delete and the left arrow remove the selected entries.
    b.OPCListBox.userClickItem(2);
    driver.key(Picks, QStringLiteral("Delete"));
    EXPECT_EQ(picks(b), two);
    b.OPCListBox.userClickItem(0);
    driver.click(QStringLiteral("NetBrowser.cmdLeft"));
    EXPECT_EQ(picks(b), QStringList{"\\\\PLANT1\\Velmora.OPC.Line.1"});

    // Cancel empties the pick list and hides the window.
    driver.click(QStringLiteral("NetBrowser.cmdButtons(1)"));
    EXPECT_TRUE(picks(b).isEmpty());
    EXPECT_FALSE(b.Visible());
  });
  EXPECT_TRUE(driver.isLoaded(QStringLiteral("NetBrowser")));
}

TEST_F(NetBrowserTest, OkAddsThePickedServersToTheServerListAndTheMainTree) {
  registry().setString(reg::HKEY_CURRENT_USER, reg::programKey(u"RemoteServers"),
                       QStringLiteral("\\\\PLANT1\\Known.Server.1"), QString());
  start();
  const QString known = QStringLiteral("\\\\PLANT1\\Known.Server.1");
  browse([&](NetBrowser& b) {
    headless()
        .expectMsgBox(message(50) + QStringLiteral(" ") + known + QStringLiteral(" ") + message(1234))
        .style(ui::vbOKOnly | ui::vbInformation)
        .title(QStringLiteral("OPC Vindle"));
    const ui::NodeRef plant1 = computerNode(b, QStringLiteral("PLANT1"));
    clickBrowserNode(plant1);
    for (const char* row : {"Demo.Server.1", "Known.Server.1", "Velmora.OPC.Line.1"})
      driver.item(List, QStringLiteral("ctrlclick"), QString::fromLatin1(row));
    driver.click(QStringLiteral("NetBrowser.cmdRight"));
    b.OPCListBox.AddItem(QStringLiteral("\\\\NOSLASH"));  // an entry without a ProgID
    driver.click(QStringLiteral("NetBrowser.cmdButtons(0)"));
    EXPECT_FALSE(b.Visible());
    EXPECT_TRUE(picks(b).isEmpty());
  });

  const ui::NodeRef computer = node(QStringLiteral("xPLANT1"));
  ASSERT_TRUE(computer);
  EXPECT_EQ(computer->Text(), QStringLiteral(" PLANT1"));
  EXPECT_EQ(computer->Tag(), QStringLiteral("Is__Remote__Root"));
  EXPECT_EQ(computer->Parent()->Key(), RemoteRootNodeText);
  const ui::NodeRef demo = node(QStringLiteral("\\\\PLANT1\\Demo.Server.1"));
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->Parent(), computer);
  EXPECT_EQ(demo->Text(), QStringLiteral("Demo.Server.1"));
  EXPECT_EQ(demo->Tag(), QStringLiteral("Is__Server"));
  EXPECT_EQ(demo->Image(), 15);
  const ui::NodeRef line = node(QStringLiteral("\\\\PLANT1\\Velmora.OPC.Line.1"));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Image(), 17);  // the maker's server
  EXPECT_EQ(computer->Children(), 3);

  const std::shared_ptr<CServer> record = ServerList->item(QStringLiteral("\\\\PLANT1\\Demo.Server.1"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->ServerNode, QStringLiteral("PLANT1"));
  EXPECT_EQ(record->ProgID, QStringLiteral("Demo.Server.1"));
  // Without a ProgID: a record, no node.
  const std::shared_ptr<CServer> odd = ServerList->item(QStringLiteral("\\\\NOSLASH"));
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->ProgID.isEmpty());
  EXPECT_FALSE(node(QStringLiteral("xNOSLASH")));
}

TEST_F(NetBrowserTest, TheAboutBoxShowsTheWorkstationsFacts) {
  start();
  browse([&](NetBrowser&) {
    headless().expectForm(QStringLiteral("NetBrowserAbout")).act([&](ui::Form& f) {
      auto& about = dynamic_cast<NetBrowserAbout&>(f);
      EXPECT_EQ(about.ComputerName1.Caption(), net::Network::localName());
      EXPECT_EQ(about.Domain1.Caption(), QStringLiteral("PLANT"));
      EXPECT_EQ(about.LanRoot1.Caption(), QStringLiteral("/srv/lan"));
      EXPECT_EQ(about.LoggedOnUsers1.Caption(), QStringLiteral("1"));
      EXPECT_FALSE(about.UserName1.Caption().isEmpty());
      // A fact the system does not have keeps the row's design text.
      EXPECT_EQ(about.OtherDomains1.Caption(), text(644));
      driver.click(QStringLiteral("NetBrowserAbout.OK_Button"));
    });
    driver.menu(QStringLiteral("NetBrowser.mnuAbout"));
  });
  EXPECT_FALSE(driver.isLoaded(QStringLiteral("NetBrowserAbout")));
}

}  // namespace
}  // namespace discoverytest
