// Help > OPC server info: the server information window, filled by the main window, for a
// server of the maker, for another server, and with no server connected.
#include "ServerInfoFixture.h"

#include "core/Global.h"

namespace serverinfotest {
namespace {

const QStringList Shown = {"MyOPCServerForm.KORVANE_PICTURE.Visible", "MyOPCServerForm.OTHER_PICTURE.Visible",
                           "MyOPCServerForm.InfoText.Text", "MyOPCServerForm.info(1).Caption",
                           "MyOPCServerForm.info(2).Caption"};

class ServerInformationTest : public ServerInfoTest {
 protected:
  // Help > OPC server info; what the window shows (Shown), read while it is open.
  QStringList openInformation() {
    QStringList seen;
    open(
        "MyOPCServerForm", [&] { driver.menu("Form1.mnuHelpOPCServerInfo"); },
        [&] {
          for (const QString& p : Shown) seen << driver.prop(p);
          EXPECT_EQ(driver.prop("MyOPCServerForm.Caption"), LanguageResources::Text(1346));
        });
    return seen;
  }
};

// The picture is the connected server's, also when the server record in hand (the one the tree
// was built with last, a server of the maker) is another.
TEST_F(ServerInformationTest, TheWindowShowsThePictureAndFactsOfTheConnectedServer) {
  const struct {
    QString server;
    QString korvane, other, vendor, version;
  } cases[] = {
      {Sim, "False", "True", "Test Labs simulation", "2.5.1234"},
      {Korvane, "True", "False", "Korvane line server", "1.0.12"},
  };
  start();
  ASSERT_TRUE(CurrentServer && CurrentServer->KorvaneServer);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server.toStdString());
    connect(c.server);
    EXPECT_EQ(openInformation(), QStringList({c.korvane, c.other, c.vendor, c.version,
                                              Global::FormatTimeStamp(simServer(c.server).startDate())}));
    disconnect();
  }
}

TEST_F(ServerInformationTest, WithoutAServerTheWindowSaysSoAndKeepsItsDesignPicture) {
  start();
  EXPECT_EQ(openInformation(), QStringList({"True", "False", LanguageResources::Text(304), "", ""}));
}

}  // namespace
}  // namespace serverinfotest
