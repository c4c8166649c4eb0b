// Server > Properties: the server status window's facts, and the two times it refreshes once a
// second on the virtual clock.
#include "ServerInfoFixture.h"

#include "core/CGroup.h"
#include "core/Global.h"
#include "platform/opc/Automation.h"

namespace serverinfotest {
namespace {

using ServerStatusTest = ServerInfoTest;

const QStringList Rows = {"ServerProperties.VendorInfo.Text",        "ServerProperties.Version.Caption",
                          "ServerProperties.StartTime.Caption",      "ServerProperties.ConnectedNode.Caption",
                          "ServerProperties.LocaleID.Caption",       "ServerProperties.Bandwidth.Caption",
                          "ServerProperties.OPCGroups.Text",         "ServerProperties.PublicGroups.Text",
                          "ServerProperties.LastUpdateTime.Caption", "ServerProperties.CurrentTime.Caption"};

TEST_F(ServerStatusTest, TheWindowShowsWhatTheConnectedServerReportsOfItself) {
  const struct {
    QString server;
    QString computer;
    QString group;  // empty: none
    QString vendor, version, node;
    QString bandwidth, groups, publicGroups;
  } cases[] = {
      // Bandwidth unknown to the server, and no public groups: the list is refused.
      {Sim,
       {},
       "G1",
       "Test Labs simulation",
       "2.5.1234",
       "",
       LanguageResources::Text(1345),
       "G1\r\n",
       LanguageResources::Text(1320)},
      // Bandwidth 0, no groups of the client, public groups of which one has no name.
      {RemoteKorvane, "SRV1", {}, "Korvane remote server", "3.1.7", "SRV1", "0", "", "Line A\r\nLine B\r\n"},
  };
  start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server.toStdString());
    connect(c.server, c.group);
    clickNode(c.server);
    const QString progId = c.server.section(u'\\', -1);
    QStringList shown;
    open(
        "ServerProperties", [&] { driver.menu("Form1.mnuServerProperties"); },
        [&] {
          for (const QString& row : Rows) shown << driver.prop(row);
          EXPECT_EQ(driver.prop("ServerProperties.Caption"), LanguageResources::Text(675));
        });
    const QStringList expected = {c.vendor,
                                  c.version,
                                  Global::FormatTimeStamp(simServer(progId, c.computer).startDate()),
                                  c.node,
                                  Global::LCIDToString(1033),  // the connect's, by the English texts
                                  c.bandwidth,
                                  c.groups,
                                  c.publicGroups};
    EXPECT_EQ(shown.mid(0, expected.size()), expected);
    EXPECT_EQ(shown.last(), Global::FormatTimeStamp(opc::World::current().now()));
    disconnect();
  }
}

TEST_F(ServerStatusTest, TheCurrentAndLastUpdateTimesChangeOnceASecondAndNothingElse) {
  start();
  connect(Sim, "G1");
  addItemsAtServer("G1", {"Ramp"},
                   [](CGroup& g, const QString& id, int32_t clientHandle, int32_t serverHandle,
                      const std::shared_ptr<opc::OPCItem>& item) {
                     g.AddItem(id, true, clientHandle, serverHandle, 0, item, 0, item->CanonicalDataType(),
                               item->CanonicalDataType(), 250, "R", {}, {}, "G1", 0);
                   });
  // Server > Properties needs the server's node selected, which leaves the group inactive; made
  // active again at the server, it is sent the changing value while the window is open.
  clickNode(Sim);
  group("G1")->Disp()->setIsActive(true);
  group("G1")->Disp()->setIsSubscribed(true);
  loop->advance(2500);
  open(
      "ServerProperties", [&] { driver.menu("Form1.mnuServerProperties"); },
      [&] {
        auto rows = [&] {
          QStringList r;
          for (const QString& row : Rows) r << driver.prop(row);
          return r;
        };
        const QStringList opened = rows();
        const QString fixedAtOpen = opened.mid(0, 8).join(u'|');

        driver.advance(999);
        EXPECT_EQ(rows(), opened);

        driver.advance(1);
        QStringList now = rows();
        EXPECT_EQ(now.mid(0, 8).join(u'|'), fixedAtOpen);
        EXPECT_EQ(now.at(9), Global::FormatTimeStamp(opc::World::current().now()));
        EXPECT_NE(now.at(9), opened.at(9));
        EXPECT_NE(now.at(8), opened.at(8));
        EXPECT_NE(now.at(8), LanguageResources::Text(1508));

        driver.advance(1000);
        EXPECT_EQ(driver.prop("ServerProperties.CurrentTime.Caption"),
                  Global::FormatTimeStamp(opc::World::current().now()));
      });
}

// A time the server does not answer keeps its text; the other one is refreshed, and the window
// stays usable.
TEST_F(ServerStatusTest, ATimeTheServerDoesNotAnswerKeepsItsText) {
  start();
  connect(Sim);
  clickNode(Sim);
  open(
      "ServerProperties", [&] { driver.menu("Form1.mnuServerProperties"); },
      [&] {
        const QString lastUpdate = driver.prop("ServerProperties.LastUpdateTime.Caption");
        opc::World::current().faults().failCall(Sim, "LastUpdateTime", opc::result::E_FAIL, {}, 1, 0);
        driver.advance(1000);
        EXPECT_EQ(driver.prop("ServerProperties.LastUpdateTime.Caption"), lastUpdate);
        EXPECT_EQ(driver.prop("ServerProperties.CurrentTime.Caption"),
                  Global::FormatTimeStamp(opc::World::current().now()));
      });
}

}  // namespace
}  // namespace serverinfotest
