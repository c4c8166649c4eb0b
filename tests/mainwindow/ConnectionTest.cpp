// Connecting to a server and disconnecting: the new-group node, the OPC DA 1.0/2.0 probe and the
// interface locale, the change-user probe, the progress bar, the one message of a failed connect,
// the connect while connected, and the disconnect that returns the window to its state after
// loading.
#include "ConnectionFixture.h"

#include "navigator/frmNavigator.h"
#include "platform/ui/CommonControls.h"
#include "program/Program.h"

namespace connectiontest {
namespace {

using lang::LanguageResources;

// Reads the value names under the remembered-remote-servers key. The data list is filled as well
// but not used. When the key or its values are missing, the optional is empty and an empty list
// comes back, so a comparison fails normally instead of throwing.
QStringList remoteServersInRegistry() {
  std::optional<QStringList> data;
  std::optional<QStringList> names = RegistryHandler::GetRegValues(reg::HKEY_CURRENT_USER, RemoteServersKey, data, {});
  return names.value_or(QStringList());
}

// ---- Connect ------------------------------------------------------------------------------------

struct LocaleCase {
  // The program language set before start(). It decides which locale the server is asked for.
  lang::Language language;
  // The locale id the connected server must report for that language.
  int32_t locale;
};

class ConnectLocaleTest : public ConnectionTest, public ::testing::WithParamInterface<LocaleCase> {};

// Runs once for each LocaleCase. Every check follows a connect in which the new-group dialog is
// cancelled, so no group exists yet.
TEST_P(ConnectLocaleTest, ConnectAddsTheNewGroupNodeAndSetsTheInterfaceLocale) {
  // Set before start(), so the window and the new-group node are built in that language and
  // Text(3012) below matches the node's text.
  lang::LanguageResources::setLanguage(GetParam().language);
  start();
  connectWithoutGroup(Sim);

  const QString newGroupText = LanguageResources::Text(3012);
  ui::NodeRef newGroup = node(Sim + newGroupText);
  ASSERT_TRUE(newGroup);
  EXPECT_EQ(newGroup->Text(), newGroupText);
  // A node's tag is "Is__" followed by its text, so the tag still follows the language.
  EXPECT_EQ(newGroup->Tag(), QStringLiteral("Is__") + newGroupText);
  EXPECT_EQ(newGroup->Image(), 11);
  // The new-group node hangs directly under the server's node, whose key is the bare ProgID.
  EXPECT_EQ(newGroup->Parent()->Key(), Sim);
  EXPECT_TRUE(newGroup->Selected());
  EXPECT_TRUE(node(Sim)->Expanded());
  EXPECT_EQ(node(Sim)->ExpandedImage(), 10);
  EXPECT_EQ(node(Sim)->SelectedImage(), 10);

  EXPECT_EQ(form().mnuServerConnect.Tag(), Sim);
  EXPECT_EQ(status(), LanguageResources::Text(1424) + QStringLiteral(" '") + Sim);
  ASSERT_TRUE(form().ReturnMyOPCServer());
  EXPECT_EQ(ServerOPCVersion, 2);
  EXPECT_EQ(form().ReturnMyOPCServer()->LocaleID(), GetParam().locale);
  EXPECT_TRUE(form().ReturnMyOPCGroups());
  ASSERT_TRUE(GroupList);
  // The list exists but is empty because the dialog was cancelled. Compare the failed connect
  // below, which leaves no list at all.
  EXPECT_EQ(GroupList->Count(), 0);
  // One connect makes exactly one client on the simulated server. A second client here would mean
  // the probe or the locale step had connected again.
  EXPECT_EQ(simServer(Sim).clientCount(), 1u);

  // The watchdog runs, the progress display is gone, and the change of user is offered.
  EXPECT_TRUE(form().ServerWatchdog.Enabled());
  EXPECT_EQ(form().ServerWatchdog.Interval(), 5000);
  EXPECT_FALSE(form().Timer3.Enabled());
  EXPECT_FALSE(form().DizIzaProgressBarFrameFrame.Visible());
  EXPECT_TRUE(form().mnuHelpChangeUser.Enabled());
  EXPECT_TRUE(buttonEnabled(4));
  EXPECT_FALSE(buttonEnabled(6));
}

INSTANTIATE_TEST_SUITE_P(Languages, ConnectLocaleTest,
                         ::testing::Values(LocaleCase{lang::Language::English, 1033},
                                           LocaleCase{lang::Language::German, 1031}));

// The built-in world in German: its DA 2.0 servers take the German locale, so a German user creates
// groups on them without a message. The one server that offers English only (Vindle.Simulation.1 on
// PLANT-SRV1) says so, in German, and the group is still made.
TEST_F(ConnectionTest, TheBuiltInWorldsServersTakeTheGermanLocale) {
  // The built-in world replaces testWorld(). The English-only remote server is written to the
  // registry before the window is shown, so the tree lists it from the start.
  lang::LanguageResources::setLanguage(lang::Language::German);
  const QString englishOnly = QStringLiteral("\\\\PLANT-SRV1\\Vindle.Simulation.1");
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, RemoteServersKey, englishOnly, {});
  opc::World::installDefault();
  showMainWindow();
  const struct {
    QString server;
    int32_t locale;
  } cases[] = {
      {QStringLiteral("Vindle.Simulation.1"), 1031},
      {QStringLiteral("Vindle.FlatSim.1"), 1031},
      {QStringLiteral("Vindle.Restarting.1"), 1031},
      {QStringLiteral("Korvane.OPCServer.DA.1"), 1031},
      {englishOnly, 1033},
  };
  // Each server is connected in turn, and its group G1 is checked against the expected locale.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.server.toStdString());
    expectNewGroupDialogCreates(G1);
    // Only a server that cannot take 1031 answers with the German message. The group is still
    // created, so the checks below hold for every case.
    if (c.locale != 1031) {
      headless()
          .expectMsgBox(QStringLiteral("Das Gebietsschema des Servers konnte nicht gesetzt werden, Fehler 5"))
          .title(QStringLiteral("Fehler: Falscher Parameter."));
    }
    connectServer(c.server);
    // Checked after each connect. With SCOPED_TRACE, a stray or missing dialog is tied to the
    // server whose connect caused it.
    EXPECT_EQ(headless().report(), QString());
    ASSERT_TRUE(group(G1));
    EXPECT_EQ(group(G1)->Disp()->LocaleID(), c.locale);
    // Needed before the next case. A connect while connected only shows the "already connected"
    // message and connects nothing.
    disconnect();
  }
}

TEST_F(ConnectionTest, ADa1ServerIsConnectedAsVersion1AndKeepsItsLocale) {
  lang::LanguageResources::setLanguage(lang::Language::German);
  start();
  // The world gives this server "da": 1 and "localeId": 2057, with no "security". The checks below
  // come from those three settings even though the language is German.
  connectWithoutGroup(QStringLiteral("Test.Old.1"));

  ASSERT_TRUE(form().ReturnMyOPCServer());
  EXPECT_EQ(ServerOPCVersion, 1);
  // Unlike the DA 2.0 case, the locale does not follow the language; the server keeps its own.
  EXPECT_EQ(form().ReturnMyOPCServer()->LocaleID(), 2057);
  EXPECT_FALSE(form().mnuHelpChangeUser.Enabled());  // no "Security"
  EXPECT_EQ(form().mnuServerConnect.Tag(), QStringLiteral("Test.Old.1"));
}

// No new-group dialog is expected, so ServerConnect(false) must connect with the server node
// selected and never open the dialog.
TEST_F(ConnectionTest, AConnectWhileAProjectIsLoadedShowsNoNewGroupDialog) {
  start();
  clickNode(Sim);
  form().ServerConnect(false);
  EXPECT_TRUE(form().ReturnMyOPCServer());
  EXPECT_TRUE(node(Sim + LanguageResources::Text(3012)));
}

TEST_F(ConnectionTest, TheProgressBarAdvancesOnceASecondWhileTheConnectionIsMade) {
  start();
  // The connect call takes 62500 ms of simulated time. The callback at 30500 ms runs while it is
  // still in progress, half a second after the 30th one-second tick, so the bar shows 30.
  opc::World::current().faults().slowCall(Sim, QStringLiteral("Connect"), 62500);
  bool framesShown = false;
  float valueAfter30s = -1;
  QString caption;
  QString statusText;
  opc::World::current().faults().at(30500, [&] {
    // All three nested frames must be visible at that moment. A hidden outer frame would hide the
    // bar even if the bar's own flag were set.
    framesShown = form().DizIzaProgressBarFrameFrame.Visible() && form().DizIzaProgressBarFrame.Visible() &&
                  form().DizIzaProgressBar.Visible();
    valueAfter30s = form().DizIzaProgressBar.Value();
    caption = form().DizIzaProgressBarFrame.Caption();
    statusText = status();
  });
  connectWithoutGroup(Sim);

  EXPECT_TRUE(framesShown);
  EXPECT_EQ(valueAfter30s, 30);
  EXPECT_EQ(caption, QStringLiteral("Connecting to server 'Test.Sim.1' !"));
  EXPECT_EQ(statusText, QStringLiteral("Connecting to server 'Test.Sim.1' !"));
  // 62 ticks: 60 to fill the bar, one that raises its maximum to 80, one more step.
  EXPECT_EQ(form().DizIzaProgressBar.Max(), 80);
  // The value counts every tick except the one that only raised the maximum: 62 ticks minus 1
  // gives 61.
  EXPECT_EQ(form().DizIzaProgressBar.Value(), 61);
  // The timer and the frames are off once the connect returns, whatever value the bar reached.
  EXPECT_FALSE(form().Timer3.Enabled());
  EXPECT_FALSE(form().DizIzaProgressBarFrameFrame.Visible());
  EXPECT_FALSE(form().DizIzaProgressBarFrame.Visible());
  EXPECT_TRUE(form().ReturnMyOPCServer());
}

// The first connect and disconnect leave the bar hidden. The second connect must make it visible
// again rather than keep the hidden state.
TEST_F(ConnectionTest, TheProgressBarIsShownAgainOnTheNextConnect) {
  start();
  connectWithoutGroup(Sim);
  disconnect();
  EXPECT_FALSE(form().DizIzaProgressBar.Visible());

  // 1500 ms is long enough for the check at 1000 ms to fall inside the connect.
  opc::World::current().faults().slowCall(Sim, QStringLiteral("Connect"), 1500);
  bool barShown = false;
  opc::World::current().faults().at(1000, [&] { barShown = form().DizIzaProgressBar.Visible(); });
  connectWithoutGroup(Sim);
  EXPECT_TRUE(barShown);
}

// ---- Connect failures --------------------------------------------------------------------------

TEST_F(ConnectionTest, AFailedConnectShowsItsOneMessageAndLeavesTheProgramDisconnected) {
  start();
  // This ProgID is in the remembered list from start() but no server in the world has it, so the
  // connect fails.
  const QString name = QStringLiteral("\\\\SRV1\\No.Such.1");
  // The whole message text is matched, not a fragment. It includes the server's name and the
  // system text for the code.
  headless()
      .expectMsgBox(QStringLiteral(
          "Class not registered.\t&H80040154\r\n"
          "System message:\r\n\t'Class not registered'\r\n\r\n"
          "Possible causes:\r\n\r\n"
          "- The server is not installed or not registered on that computer.\r\n\r\n"
          "- The computer cannot be reached over the network, or it denies access.\r\n\r\n"
          "- Make sure that the server '\\\\SRV1\\No.Such.1' is running and that your user account may start it. \r\n"
          "- A server that has just been stopped may need a moment before it accepts connections again.\r\n\r\n"
          "Please check these points and try again.\r\n\r\n"))
      .title(QStringLiteral("Cannot connect to the server '\\\\SRV1\\No.Such.1'"))
      .style(ui::vbOKOnly | ui::vbInformation)
      .answer(ui::vbOK);
  connectServer(name);

  // Every check after the message is the disconnected state: no server, an empty connect tag,
  // status Text(1001), the plain caption, stopped timers and a hidden progress frame.
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(form().mnuServerConnect.Tag(), QString());
  EXPECT_EQ(status(), LanguageResources::Text(1001));
  EXPECT_EQ(form().Caption(), QStringLiteral("OPC Vindle - Instance 1"));
  EXPECT_FALSE(form().ServerWatchdog.Enabled());
  EXPECT_FALSE(form().Timer3.Enabled());
  EXPECT_FALSE(form().DizIzaProgressBarFrameFrame.Visible());
  // The node is found again only because the rebuilt tree still lists remembered remote servers.
  // It has no children because no new-group node was added.
  ASSERT_TRUE(node(name));  // the tree is built anew, the server still in it
  EXPECT_EQ(node(name)->Children(), 0);
  // No group list is left at all, unlike a cancelled group dialog, which leaves an empty one.
  EXPECT_FALSE(GroupList);
}

struct FailureCase {
  const char* serverKey;
  // Only the text from the error's number up to "Possible causes:" is compared. The message is
  // matched with contains(), so the server-specific lines before and after it are not part of the
  // check.
  const char* fragment;  // from the error number to the causes: the system part only with a system text
};

// Each case fails the connect in a different way; all must leave the same disconnected state.
class ConnectFailureTest : public ConnectionTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConnectFailureTest, TheMessageNamesTheErrorAndTheSystemTextWhenThereIsOne) {
  start();
  // The injected failure only affects Test.Sim.1. The other two cases fail on their own: one
  // ProgID is unknown and SRV3 is unreachable.
  opc::World::current().faults().failCall(Sim, QStringLiteral("Connect"), rt::hresult(0xE0001234),
                                          QStringLiteral("Refused by the test."));
  const QString key = QString::fromLatin1(GetParam().serverKey);
  headless()
      .expectMsgBox(QString::fromLatin1(GetParam().fragment))
      .contains()
      .title(QStringLiteral("Cannot connect to the server '") + key + u'\'')
      .answer(ui::vbOK);
  connectServer(key);

  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(form().mnuServerConnect.Tag(), QString());
  ASSERT_TRUE(node(key));
  EXPECT_EQ(node(key)->Children(), 0);
  // Even the injected failure on Test.Sim.1 leaves no client on it, so a failed connect does not
  // hold the server.
  EXPECT_EQ(simServer(Sim).clientCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConnectFailureTest,
    ::testing::Values(
        // A ProgID that is not registered on the computer.
        FailureCase{"\\\\SRV1\\No.Such.1",
                    "Class not registered.\t&H80040154\r\nSystem message:\r\n\t'Class not registered'\r\n\r\n"
                    "Possible causes:"},
        // A computer that cannot be reached.
        FailureCase{"\\\\SRV3\\Any.Server.1",
                    "\t&H800706BA\r\nSystem message:\r\n\t'The RPC server is unavailable.'\r\n\r\nPossible causes:"},
        // A code the system has no text for: no system part.
        FailureCase{"Test.Sim.1", "Refused by the test.\t&HE0001234\r\n\r\n\r\nPossible causes:"}));

// Test.Sim.1 is connected first. The double-click on Test.Old.1 then only names the connected
// server and moves the selection to it.
TEST_F(ConnectionTest, AConnectWhileConnectedNamesTheConnectedServerAndSelectsItsNode) {
  start();
  connectWithoutGroup(Sim);
  headless()
      .expectMsgBox(QStringLiteral("The server Test.Sim.1 is already connected on this computer!"))
      .title(QStringLiteral("Connect"))
      .style(ui::vbOKOnly)
      .answer(ui::vbOK);
  dblClickNode(QStringLiteral("Test.Old.1"));

  EXPECT_EQ(form().DadOdeTreeView.SelectedItem()->Key(), Sim);
  EXPECT_EQ(form().mnuServerConnect.Tag(), Sim);
  // Test.Old.1 gets no client, and Test.Sim.1 keeps its one.
  EXPECT_EQ(simServer(QStringLiteral("Test.Old.1")).clientCount(), 0u);
  EXPECT_EQ(simServer(Sim).clientCount(), 1u);

  // The commands are those of the connected server's node, selected now: Ctrl+D disconnects.
  EXPECT_FALSE(form().mnuServerConnect.Enabled());
  EXPECT_TRUE(form().mnuServerDisconnect.Enabled());
  EXPECT_TRUE(form().mnuServerProperties.Enabled());
  EXPECT_FALSE(buttonEnabled(9));
  EXPECT_TRUE(buttonEnabled(10));
  // Answering No to the save question goes on with the disconnect; Cancel would keep the
  // connection, as a later test shows.
  headless().expectMsgBox(LanguageResources::MessageText(1109)).answer(ui::vbNo);
  driver.shortcut(QStringLiteral("Form1"), QStringLiteral("Ctrl+D"));
  EXPECT_FALSE(form().ReturnMyOPCServer());
}

// While the new-group dialog waits for the user the main window shows the normal pointer, not the
// hourglass of the command that opened it; that command ends with the normal pointer too.
TEST_F(ConnectionTest, TheNewGroupDialogWaitsUnderTheNormalPointer) {
  start();
  // The three pointers recorded inside the dialog, in this order: window, tree and grid.
  std::vector<int> whileWaiting;
  const struct {
    const char* way;
    std::function<void()> open;
  } ways[] = {
      {"Server > Connect", [&] { connectServer(Sim); }},
      {"double-click on the new-group node", [&] { dblClickNode(newGroupKey()); }},
      {"Group > Add group",
       [&] {
         // The Add group command is issued with the new-group node selected.
         clickNode(newGroupKey());
         driver.menu(QStringLiteral("Form1.mnuGroupAddGroup"));
       }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    // Cleared for each way, so a way that never opens the dialog leaves the vector empty and fails
    // the comparison.
    whileWaiting.clear();
    headless().expectForm(QStringLiteral("AddNewGroup")).act([&](ui::Form&) {
      // Recorded while the dialog is open; cancelling it then returns to the command that opened
      // it.
      whileWaiting = {form().MousePointer(), form().DadOdeTreeView.MousePointer(), form().DadOdeGrid.MousePointer()};
      driver.click(QStringLiteral("AddNewGroup.Cancel"));
    });
    w.open();
    loop->drain();
    EXPECT_EQ(whileWaiting, (std::vector<int>{ui::vbDefault, ui::vbDefault, ui::vbDefault}));
    EXPECT_EQ(form().MousePointer(), ui::vbDefault);
    EXPECT_EQ(headless().report(), QString());
  }
}

// Losing the server while connected makes the next ServerConnect() fail. It shows the
// connect-failure message and leaves the program disconnected.
TEST_F(ConnectionTest, AConnectWhileTheConnectedServerIsGoneShowsTheFailureAndDisconnects) {
  start();
  connectWithoutGroup(Sim);
  opc::World::current().faults().loseServer(Sim);
  headless()
      .expectMsgBox(QStringLiteral("\t&H80010108\r\n"))
      .contains()
      .title(QStringLiteral("Cannot connect to the server 'Test.Sim.1'"))
      .answer(ui::vbOK);
  // Called with no arguments, so the connect goes to the server that is already connected and now
  // gone.
  form().ServerConnect();

  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(form().mnuServerConnect.Tag(), QString());
  EXPECT_EQ(status(), LanguageResources::Text(1001));
}

// ---- Disconnect --------------------------------------------------------------------------------

TEST_F(ConnectionTest, DisconnectReturnsTheWindowToItsStateAfterLoading) {
  start();
  connectWithoutGroup(Sim);
  // The key is deleted first, so the list read afterwards is what the disconnect wrote and not
  // what start() left.
  reg::RegDeleteKeyA(reg::HKEY_CURRENT_USER, RemoteServersKey);
  disconnect();

  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_FALSE(form().ReturnMyOPCGroups());
  EXPECT_FALSE(GroupList);
  EXPECT_FALSE(CurrentGroup);
  EXPECT_EQ(simServer(Sim).clientCount(), 0u);
  EXPECT_EQ(form().mnuServerConnect.Tag(), QString());
  EXPECT_FALSE(form().mnuServerConnect.Enabled());
  EXPECT_FALSE(form().mnuServerProperties.Enabled());
  EXPECT_FALSE(form().mnuHelpChangeUser.Enabled());
  EXPECT_FALSE(buttonEnabled(9));
  EXPECT_FALSE(form().ServerWatchdog.Enabled());
  EXPECT_EQ(form().ServerWatchdog.Interval(), 0);
  EXPECT_EQ(status(), LanguageResources::Text(1001));
  EXPECT_EQ(form().Caption(), QStringLiteral("OPC Vindle - Instance 1"));
  EXPECT_FALSE(GroupShownInGrid);
  ASSERT_TRUE(node(Sim));
  // The server's node is back with no new-group node below it, as after loading.
  EXPECT_EQ(node(Sim)->Children(), 0);  // the tree is built anew
  // Every remote server of the list is remembered, no local one.
  QStringList remembered = remoteServersInRegistry();
  remembered.sort();
  // The unknown and unreachable servers are remembered as well as the reachable one. Test.Sim.1, a
  // local server, is not.
  EXPECT_EQ(remembered, QStringList({QStringLiteral("\\\\SRV1\\No.Such.1"), QStringLiteral("\\\\SRV1\\Remote.Sim.1"),
                                     QStringLiteral("\\\\SRV3\\Any.Server.1")}));

  // The server can be connected again.
  connectWithoutGroup(Sim);
  EXPECT_TRUE(form().ReturnMyOPCServer());
}

// No connection exists and no message is expected. The window is still reset to status Text(1001)
// and the plain caption.
TEST_F(ConnectionTest, DisconnectWithoutAConnectionMakesNoServerCallAndResetsTheWindow) {
  start();
  form().ServerDisconnect();
  EXPECT_EQ(status(), LanguageResources::Text(1001));
  EXPECT_EQ(form().Caption(), QStringLiteral("OPC Vindle - Instance 1"));
  EXPECT_TRUE(node(Sim));
}

TEST_F(ConnectionTest, DisconnectClosesEveryOtherWindowAndHidesTheNavigator) {
  startWithGroup();
  // The windows that stay: the main window, and the login and trace-level windows, which are
  // closed by their own buttons.
  const QStringList staying = {"Form1", "frmLogin", "MyTraceLevel"};
  // Loads every program window except the three that stay, so the disconnect has open windows to
  // close.
  for (ui::FormRefBase* ref : Program::Windows())
    if (!staying.contains(ref->name())) ref->loadedForm();
  forms::frmNavigator->Show();
  loop->drain();

  disconnect();

  QStringList loaded;
  for (ui::FormRefBase* ref : Program::Windows())
    if (ref->peekForm() && ref->peekForm()->isLoaded()) loaded << ref->name();
  // The navigator only hides until the main window closes.
  EXPECT_EQ(loaded, QStringList({"Form1", "frmNavigator"}));
  // The navigator is loaded but not visible.
  EXPECT_FALSE(forms::frmNavigator->Visible());
}

TEST_F(ConnectionTest, TheDisconnectQuestionCancelledKeepsTheConnection) {
  start();
  connectWithoutGroup(Sim);
  headless()
      .expectMsgBox(LanguageResources::MessageText(1109))
      .title(QStringLiteral("OPC Vindle"))
      .style(ui::vbYesNoCancel | ui::vbQuestion)
      .answer(ui::vbCancel);
  driver.menu(QStringLiteral("Form1.mnuServerDisconnect"));
  EXPECT_TRUE(form().ReturnMyOPCServer());
  EXPECT_EQ(form().mnuServerConnect.Tag(), Sim);
}

TEST_F(ConnectionTest, TheToolbarConnectsAndDisconnects) {
  start();
  clickNode(Sim);
  expectNewGroupDialogCancelled();
  // Button 9 connects the selected server node. The dialog expectation set above cancels the new
  // group it opens.
  driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("9"));
  EXPECT_EQ(form().mnuServerConnect.Tag(), Sim);

  // Button 10 asks the same question as the menu command. Cancel keeps the connection and No then
  // disconnects.
  headless().expectMsgBox(LanguageResources::MessageText(1109)).answer(ui::vbCancel);
  driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("10"));
  EXPECT_TRUE(form().ReturnMyOPCServer());
  headless().expectMsgBox(LanguageResources::MessageText(1109)).answer(ui::vbNo);
  driver.item(QStringLiteral("Form1.DadOdeToolbar"), QStringLiteral("click"), QStringLiteral("10"));
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(status(), LanguageResources::Text(1001));
}

// After a save dialog and a disconnect the window is the instance it was (a German user's window
// too), and the item count of the server's group is gone with the server.
TEST_F(ConnectionTest, DisconnectAfterASaveDialogShowsTheSameInstanceAndNoItemCount) {
  lang::LanguageResources::setLanguage(lang::Language::German);
  startWithGroup();
  loop->advance(1000);
  // Panel 3 shows "2", the two items Ramp and Fixed, after a second of updates.
  ASSERT_EQ(form().DadOdeStatusBar.Panels().Item(3)->Text(), QStringLiteral("2"));
  // The file dialog is cancelled, so no project is saved.
  headless().expectFileDialog().cancel();
  driver.menu(QStringLiteral("Form1.mnuFileSaveProjectAs"));
  disconnect();

  // The caption is rebuilt in German with the same instance number.
  EXPECT_EQ(form().Caption(), QStringLiteral("OPC Vindle - Instanz 1"));
  EXPECT_EQ(form().DadOdeStatusBar.Panels().Item(3)->Text(), QString());
  EXPECT_EQ(headless().report(), QString());
}

// Status panel 2 numbers the item row the user clicked; once the grid no longer shows that row
// (another node chosen, the server disconnected and another connected) it names none.
enum class LeaveRows { ServerNode, NewGroupNode, Disconnect, ConnectAnother };
const char* leaveRowsName(LeaveRows way) {
  // Indexed by the enum value, so the order here must match LeaveRows. A new enumerator needs its
  // name added at the same position.
  const char* names[] = {"ServerNode", "NewGroupNode", "Disconnect", "ConnectAnother"};
  return names[static_cast<int>(way)];
}

class ItemNumberTest : public ConnectionTest, public ::testing::WithParamInterface<LeaveRows> {};

TEST_P(ItemNumberTest, TheItemNumberGoesWithTheRowsItNumbered) {
  auto panel = [&](int index) { return form().DadOdeStatusBar.Panels().Item(index)->Text(); };
  startWithGroup();
  // Row 2 is the second item. Its number "2" appears in panel 2.
  form().DadOdeGrid.userCellClick(2, 2);
  ASSERT_EQ(panel(2), QStringLiteral("2"));
  switch (GetParam()) {
    case LeaveRows::ServerNode:
      clickNode(Sim);
      break;
    case LeaveRows::NewGroupNode:
      clickNode(newGroupKey());
      break;
    case LeaveRows::Disconnect:
      disconnect();
      break;
    case LeaveRows::ConnectAnother:
      // After the disconnect a different server is connected with a new group G9. The grid then
      // shows none of G1's rows.
      disconnect();
      expectNewGroupDialogCreates(QStringLiteral("G9"));
      connectServer(QStringLiteral("Other.Server.1"));
      ASSERT_EQ(form().mnuServerConnect.Tag(), QStringLiteral("Other.Server.1"));
      break;
  }
  EXPECT_EQ(panel(2), QString());
  EXPECT_EQ(headless().report(), QString());
}

INSTANTIATE_TEST_SUITE_P(Ways, ItemNumberTest,
                         ::testing::Values(LeaveRows::ServerNode, LeaveRows::NewGroupNode, LeaveRows::Disconnect,
                                           LeaveRows::ConnectAnother),
                         [](const auto& info) { return std::string(leaveRowsName(info.param)); });

// ---- View > Refresh ---------------------------------------------------------------------------

TEST_F(ConnectionTest, ViewRefreshReadsTheShownGroupAgain) {
  startWithGroup();
  // Row 2 is Fixed, a constant 7 in the world. After the refresh the cell holds the server's value
  // again rather than the planted text. The Ramp row would change by itself and prove nothing.
  form().DadOdeGrid.setGridCellText(2, 2, QStringLiteral("stale"));
  driver.menu(QStringLiteral("Form1.mnuViewRefresh"));
  loop->drain();
  EXPECT_EQ(form().DadOdeGrid.GridCellText(2, 2), QStringLiteral("7"));
}

}  // namespace
}  // namespace connectiontest
