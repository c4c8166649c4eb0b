// The remote-server dialog: its character filters, empty fields, adding servers of one computer,
// known servers, what OK, Apply and Cancel leave open, and a computer named with a hyphen.
#include "tests/discovery/DiscoveryFixture.h"

#include "platform/opc/Automation.h"

namespace discoverytest {
namespace {

const QString Computer = QStringLiteral("AddRemoteServers.AddComputerText");
const QString Server = QStringLiteral("AddRemoteServers.AddServerText");

class AddRemoteServersTest : public DiscoveryTest {};

TEST_F(AddRemoteServersTest, EachFieldTakesOnlyItsCharacters) {
  start();
  addRemote([&](AddRemoteServers& d) {
    EXPECT_EQ(d.Status.Caption(), text(1347));
    struct Case {
      QString field, typed, kept;
    };
    const std::vector<Case> cases{
        // Computer names take hyphens (DESKTOP-1A2B3C), but no blanks, backslashes or brackets.
        {Computer, QStringLiteral("pc-1 \\x_.Y9{+"), QStringLiteral("pc-1x_.Y9")},
        {Server, QStringLiteral("Demo-{[(x)]},+ \\/:y"), QStringLiteral("Demo-{[(x)]},+y")},
    };
    for (const Case& c : cases) {
      driver.type(c.field, c.typed);
      EXPECT_EQ(driver.control<ui::TextBox>(c.field).Text(), c.kept);
      driver.key(c.field, QStringLiteral("Back"));
      EXPECT_EQ(driver.control<ui::TextBox>(c.field).Text(), c.kept.chopped(1));
    }
  });
}

TEST_F(AddRemoteServersTest, ServersAreAddedUnderTheirComputerOnceEach) {
  start();
  addRemote([&](AddRemoteServers& d) {
    // Empty fields are named, and the window stays open.
    headless().expectMsgBox(message(1230)).style(ui::vbInformation).title(message(1231));
    driver.click(QStringLiteral("AddRemoteServers.AddServerOK"));
    driver.type(Computer, QStringLiteral("plant9"));
    headless().expectMsgBox(message(1232)).style(ui::vbInformation).title(message(1233));
    driver.click(QStringLiteral("AddRemoteServers.AddServerOK"));
    EXPECT_TRUE(d.Visible());

    // Apply adds and stays: the computer in upper case, the ProgID as typed.
    driver.type(Server, QStringLiteral("Demo.Lower.1"));
    driver.click(QStringLiteral("AddRemoteServers.AddServerApply"));
    const QString entry = QStringLiteral("\\\\PLANT9\\Demo.Lower.1");
    EXPECT_EQ(d.Status.Caption(), QStringLiteral("Server '") + entry + QStringLiteral("' added!"));
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(d.AddComputerText.Text(), QStringLiteral("plant9"));

    // OK adds a second server of the same computer and hides the window.
    d.AddServerText.setText(QStringLiteral("Velmora.Line.2"));
    driver.click(QStringLiteral("AddRemoteServers.AddServerOK"));
    EXPECT_FALSE(d.Visible());
  });

  const ui::NodeRef computer = node(QStringLiteral("xPLANT9"));
  ASSERT_TRUE(computer);
  EXPECT_EQ(computer->Text(), QStringLiteral(" PLANT9"));
  EXPECT_EQ(computer->Tag(), QStringLiteral("Is__Remote__Root"));
  EXPECT_EQ(computer->Image(), 4);
  EXPECT_EQ(computer->Parent()->Key(), RemoteRootNodeText);
  EXPECT_EQ(computer->Children(), 2);
  const ui::NodeRef demo = node(QStringLiteral("\\\\PLANT9\\Demo.Lower.1"));
  ASSERT_TRUE(demo);
  EXPECT_EQ(demo->Parent(), computer);
  EXPECT_EQ(demo->Text(), QStringLiteral("Demo.Lower.1"));
  EXPECT_EQ(demo->Tag(), QStringLiteral("Is__Server"));
  EXPECT_EQ(demo->Image(), 15);
  EXPECT_EQ(node(QStringLiteral("\\\\PLANT9\\Velmora.Line.2"))->Image(), 17);
  const std::shared_ptr<CServer> record = ServerList->item(QStringLiteral("\\\\PLANT9\\Demo.Lower.1"));
  EXPECT_EQ(record->ServerNode, QStringLiteral("PLANT9"));
  EXPECT_EQ(record->ProgID, QStringLiteral("Demo.Lower.1"));

  // Hidden, the window comes back as it was; a known server (in any letter case) is refused and
  // OK leaves the window open.
  const int nodes = tree().Nodes().Count();
  addRemote([&](AddRemoteServers& d) {
    EXPECT_EQ(d.AddComputerText.Text(), QStringLiteral("plant9"));
    d.AddServerText.setText(QStringLiteral("DEMO.LOWER.1"));
    headless()
        .expectMsgBox(message(50) + QStringLiteral(" '\\\\PLANT9\\DEMO.LOWER.1' ") + message(1234))
        .style(ui::vbInformation)
        .title(QStringLiteral("OPC Vindle"));
    driver.click(QStringLiteral("AddRemoteServers.AddServerOK"));
    EXPECT_TRUE(d.Visible());
    driver.click(QStringLiteral("AddRemoteServers.Cancel"));
  });
  EXPECT_EQ(tree().Nodes().Count(), nodes);
  EXPECT_FALSE(driver.isLoaded(QStringLiteral("AddRemoteServers")));
}

// A computer whose name has a hyphen, typed as the user types it, becomes a server node that
// connects.
TEST_F(AddRemoteServersTest, AComputerNamedWithAHyphenIsAddedAndItsServerConnects) {
  opc::World::installDefault();
  Program::Start(QString());
  loop->drain();
  addRemote([&](AddRemoteServers& d) {
    driver.type(Computer, QStringLiteral("plant-srv1"));
    driver.type(Server, QStringLiteral("Vindle.Simulation.1"));
    EXPECT_EQ(d.AddComputerText.Text(), QStringLiteral("plant-srv1"));
    driver.click(QStringLiteral("AddRemoteServers.AddServerOK"));
    EXPECT_FALSE(d.Visible());
  });
  const QString entry = QStringLiteral("\\\\PLANT-SRV1\\Vindle.Simulation.1");
  ASSERT_TRUE(node(QStringLiteral("xPLANT-SRV1")));
  EXPECT_EQ(node(QStringLiteral("xPLANT-SRV1"))->Text(), QStringLiteral(" PLANT-SRV1"));
  ASSERT_TRUE(node(entry));
  EXPECT_EQ(ServerList->item(entry)->ServerNode, QStringLiteral("PLANT-SRV1"));

  expectNewGroupDialogCancelled();
  connectServer(entry);
  EXPECT_EQ(headless().report(), QString());
  ASSERT_TRUE(forms::Form1->ReturnMyOPCServer());
  EXPECT_EQ(forms::Form1->ReturnMyOPCServer()->ServerName(), QStringLiteral("Vindle.Simulation.1"));
  EXPECT_EQ(forms::Form1->ReturnMyOPCServer()->ServerNode(), QStringLiteral("PLANT-SRV1"));
}

}  // namespace
}  // namespace discoverytest
