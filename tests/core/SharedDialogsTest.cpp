// The small shared dialogs: the login window with the change-user command, the trace-level
// window with its command, the reason box and the per-item error list.
#include "CoreWindowsFixture.h"

#include "core/MessageList.h"
#include "core/MyMessageBox.h"
#include "core/MyTraceLevel.h"
#include "core/RegistryHandler.h"
#include "core/frmLogin.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TextBox.h"

#include <QCryptographicHash>

#include <limits>
#include <optional>

namespace coretest {
namespace {

// The password the tests type; the server world below holds only its salted hash.
const QString Secret = QStringLiteral("Tr0ub4dor&3");

// ---- Login ---------------------------------------------------------------------------------

class LoginTest : public CoreWindowsTest {
 protected:
  void SetUp() override {
    CoreWindowsTest::SetUp();
    // The server checks a hex SHA-256 of the salt s1 followed by the password, so this hash makes
    // Secret the right password for operator.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((QStringLiteral("s1") + Secret).toUtf8(), QCryptographicHash::Sha256).toHex());
    // Installs a world with one local server that knows only the user operator.
    opc::World::install(opc::World::fromJson(QStringLiteral(R"({"local": {"servers": [
        {"progId": "Test.Secure.1", "security": {"users": [{"name": "operator", "salt": "s1", "sha256": "%1"}]}}
      ]}})")
                                                 .arg(hash)
                                                 .toUtf8(),
                                             QStringLiteral("test")));
    server = opc::OPCServer::create();
    server->Connect(QStringLiteral("Test.Secure.1"));
    // Counts each time the login code asks for the server, and returns none while connected is
    // false, so a test can tell whether anything was sent.
    MainWindowHooks::ReturnMyOPCServer = [this] {
      ++serverAsked;
      return connected ? server : nullptr;
    };
  }
  void TearDown() override {
    server->Disconnect();
    server.reset();
    // Resetting the world keeps this test's server out of the next test.
    opc::World::reset();
    CoreWindowsTest::TearDown();
  }

  // The user types a name and a password into the login window and presses a button.
  void scriptLogin(const QString& user, const QString& password, const QString& button) {
    // The script runs when the login window is shown, so it has to be queued before ChangeUser is
    // called.
    headless().expectForm("frmLogin").act([this, user, password, button](ui::Form&) {
      driver.type("frmLogin.txtUserName", user);
      driver.type("frmLogin.txtPassword", password);
      driver.click("frmLogin." + button);
    });
  }

  // The password is nowhere in the login window any more: not in its variables, not in any text.
  void expectPasswordForgotten(const QString& password) {
    frmLogin* login = forms::frmLogin.peek();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->Password, QString());
    EXPECT_EQ(login->txtPassword.Text(), QString());
    // Checks every text visibleTexts returns for the window, so a copy of the password left in any
    // control also fails.
    for (const QString& text : visibleTexts(*login)) EXPECT_FALSE(text.contains(password)) << text.toStdString();
  }

  std::shared_ptr<opc::OPCServer> server;
  // When false, the hook returns no server.
  bool connected = true;
  // How many times the login code asked for the server.
  int serverAsked = 0;
};

TEST_F(LoginTest, TheTypedUserAndPasswordGoToTheServerAndThePasswordIsForgotten) {
  scriptLogin("operator", Secret, "cmdOK");

  HelpCommands::ChangeUser();  // no message: the server took the user and the password

  // The server was asked for exactly once, and the password went to it.
  EXPECT_EQ(serverAsked, 1);
  ASSERT_TRUE(forms::frmLogin.isLoaded());
  // The window is hidden, not unloaded, so its fields can still be read.
  EXPECT_FALSE(forms::frmLogin->Visible());
  EXPECT_TRUE(forms::frmLogin->LoginSucceeded);
  EXPECT_EQ(forms::frmLogin->UserName, "operator");
  expectPasswordForgotten(Secret);

  // The next use shows the user name typed before, and no password.
  QString userShown, passwordShown;
  // The second ChangeUser reuses the loaded window and its remembered user name.
  headless().expectForm("frmLogin").act([&](ui::Form&) {
    userShown = driver.prop("frmLogin.txtUserName.Text");
    passwordShown = driver.prop("frmLogin.txtPassword.Text");
    driver.click("frmLogin.cmdCancel");
  });
  HelpCommands::ChangeUser();
  EXPECT_EQ(userShown, "operator");
  EXPECT_EQ(passwordShown, "");
}

// The server's reason is in the interface language, as a German user's system writes it.
TEST_F(LoginTest, ARefusedChangeShowsTheServersReasonAfterAColon) {
  // Only the server's reason follows the interface language; the prefix before the colon stays in
  // English.
  const struct {
    const char* name;
    lang::Language language;
    QString user, password, message;
  } cases[] = {
      {"wrong password", lang::Language::English, "operator", "wrong",
       "Couldn't change user: The user name or the password is not valid."},
      {"blanks are a user name", lang::Language::English, "  ", Secret,
       "Couldn't change user: The user name or the password is not valid."},
      {"German", lang::Language::German, "operator", "wrong",
       "Couldn't change user: Der Benutzername oder das Kennwort ist ungültig."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lang::LanguageResources::setLanguage(c.language);
    scriptLogin(c.user, c.password, "cmdOK");
    // The refusal comes as a box with only an OK button.
    headless().expectMsgBox(c.message).title("OPC Vindle").style(ui::vbOKOnly).answer(ui::vbOK);

    HelpCommands::ChangeUser();

    EXPECT_EQ(headless().report(), QString());
    expectPasswordForgotten(c.password);
    // Unloads the forms, so each case starts with a fresh login window.
    ui::FormRefBase::resetAll();
  }
}

TEST_F(LoginTest, CancelSendsNothingAndForgetsThePassword) {
  scriptLogin("operator", Secret, "cmdCancel");

  HelpCommands::ChangeUser();

  // Cancel never asks for the server.
  EXPECT_EQ(serverAsked, 0);
  EXPECT_FALSE(forms::frmLogin->LoginSucceeded);
  EXPECT_FALSE(forms::frmLogin->Visible());
  expectPasswordForgotten(Secret);
}

TEST_F(LoginTest, WithoutAConnectedServerNothingIsSentAndThePasswordIsForgotten) {
  connected = false;
  scriptLogin("operator", Secret, "cmdOK");

  HelpCommands::ChangeUser();

  // The server was asked for but none came back, so nothing was sent, yet the password is still
  // cleared.
  EXPECT_EQ(serverAsked, 1);
  expectPasswordForgotten(Secret);
}

TEST_F(LoginTest, AnEmptyUserNameIsRefusedAndTheWindowStaysOpen) {
  QString focus;
  bool stillShown = false;
  // No user name is typed, so OK brings up a box while the window stays shown and the focus
  // returns to the name box; Cancel then closes the window.
  headless().expectForm("frmLogin").act([&](ui::Form& form) {
    driver.type("frmLogin.txtPassword", Secret);
    driver.click("frmLogin.cmdOK");
    stillShown = form.Visible();
    focus = form.ActiveControl() ? form.ActiveControl()->Name() : QString();
    driver.click("frmLogin.cmdCancel");
  });
  headless().expectMsgBox("Invalid Username, try again!").title("Login").style(ui::vbOKOnly).answer(ui::vbOK);

  HelpCommands::ChangeUser();

  EXPECT_TRUE(stillShown);
  EXPECT_EQ(focus, "txtUserName");
  EXPECT_EQ(serverAsked, 0);
  expectPasswordForgotten(Secret);
}

TEST_F(LoginTest, TheLoginWindowsTextsAreFixed) {
  // Loads the window so its captions can be read without running the login.
  forms::frmLogin.get();
  EXPECT_EQ(driver.prop("frmLogin.Caption"), "Login");
  EXPECT_EQ(driver.prop("frmLogin.lblLabels(0).Caption"), "&User Name:");
  EXPECT_EQ(driver.prop("frmLogin.lblLabels(1).Caption"), "&Password:");
  EXPECT_EQ(driver.prop("frmLogin.txtPassword.PasswordChar"), "*");
  EXPECT_EQ(driver.prop("frmLogin.cmdOK.Caption"), "OK");
  EXPECT_EQ(driver.prop("frmLogin.cmdCancel.Caption"), "Cancel");
}

// ---- Trace level ---------------------------------------------------------------------------

class TraceLevelTest : public CoreWindowsTest {
 protected:
  // The key as the registry keeps it.
  static QString key() { return QStringLiteral("SOFTWARE\\VELMORA\\KORVANE\\OPC\\VOPCDAAUTO\\OPC_VINDLE\\TRACE"); }
  // Returns nullopt when the value or its key is missing.
  static std::optional<uint32_t> stored() { return registry().dword(reg::HKEY_LOCAL_MACHINE, key(), "TraceLevel"); }

  // F4: the window shows; the user replaces the selected text and presses a button; when the text
  // is refused, the window says so and stays open, and the user presses Cancel. Returns what the
  // box showed first.
  QString runTraceLevel(const std::optional<QString>& typed, const char* button = "OKButton", bool refused = false) {
    QString shown;
    // The box opens focused with its whole text selected, so pressing Delete and then typing
    // replaces the text.
    headless().expectForm("MyTraceLevel").act([&](ui::Form& form) {
      auto& box = dynamic_cast<ui::TextBox&>(*form.control("TraceLevel"));
      shown = box.Text();
      EXPECT_EQ(box.SelStart(), 0);
      EXPECT_EQ(box.SelLength(), shown.size());
      EXPECT_EQ(form.ActiveControl(), &box);
      if (typed) {
        driver.key("MyTraceLevel.TraceLevel", "Delete");
        driver.type("MyTraceLevel.TraceLevel", *typed);
      }
      driver.click(QStringLiteral("MyTraceLevel.") + button);
      // A refused text leaves the window open; Cancel closes it so that ChangeTraceLevel can
      // return.
      if (refused) {
        EXPECT_TRUE(form.Visible());
        driver.click("MyTraceLevel.CancelButton");
      }
    });
    if (refused) {
      // The refusal message states the full 32-bit range.
      headless()
          .expectMsgBox("The trace level must be a whole number from -2147483648 to 2147483647.")
          .title("Trace Level")
          .style(ui::vbOKOnly | ui::vbExclamation)
          .answer(ui::vbOK);
    }
    HelpCommands::ChangeTraceLevel();
    // Each way out unloads the window.
    EXPECT_FALSE(forms::MyTraceLevel.isLoaded());
    return shown;
  }
};

TEST_F(TraceLevelTest, WithoutAValueTheWindowShowsZeroAndOkWritesItWithItsKey) {
  // With nothing stored, the box shows 0, and OK writes 0 and creates the key.
  EXPECT_EQ(runTraceLevel(std::nullopt), "0");
  EXPECT_TRUE(registry().keyExists(reg::HKEY_LOCAL_MACHINE, key()));
  EXPECT_EQ(stored(), 0u);
}

TEST_F(TraceLevelTest, TheStoredLevelIsShownAndTheTypedOneWritten) {
  ASSERT_TRUE(registry().setDword(reg::HKEY_LOCAL_MACHINE, key(), "TraceLevel", 3));
  EXPECT_EQ(runTraceLevel(QStringLiteral("12")), "3");
  EXPECT_EQ(stored(), 12u);
  // TraceKey names the same key as key(), so the handler reads back what the window wrote.
  EXPECT_EQ(
      RegistryHandler::GetRegDWord(reg::HKEY_LOCAL_MACHINE, QString::fromLatin1(MyTraceLevel::TraceKey), "TraceLevel"),
      12);
}

TEST_F(TraceLevelTest, CancelWritesNothing) {
  ASSERT_TRUE(registry().setDword(reg::HKEY_LOCAL_MACHINE, key(), "TraceLevel", 3));
  EXPECT_EQ(runTraceLevel(QStringLiteral("12"), "CancelButton"), "3");
  EXPECT_EQ(stored(), 3u);
}

TEST_F(TraceLevelTest, OnlyAWholeNumberOfThe32BitRangeIsWritten) {
  // A sign and surrounding blanks are accepted. Values past the 32-bit range, fractions, letters,
  // the &H form and an empty box are refused.
  const struct {
    QString typed;
    std::optional<int32_t> written;  // nullopt: refused with a message
  } cases[] = {
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"-2147483648", std::numeric_limits<int32_t>::min()},
      {"+5", 5},
      {" 7 ", 7},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"1.5", std::nullopt},
      {"abc", std::nullopt},
      {"&H10", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // Deleting the key first lets a refused case show that nothing was written.
    registry().deleteKey(reg::HKEY_LOCAL_MACHINE, key());
    runTraceLevel(c.typed, "OKButton", !c.written);
    EXPECT_EQ(headless().report(), QString());
    if (c.written)
      EXPECT_EQ(stored(), static_cast<uint32_t>(*c.written));
    else
      EXPECT_FALSE(stored().has_value());
  }
}

// ---- Reason box and error list --------------------------------------------------------------

using SmallWindowsTest = CoreWindowsTest;

TEST_F(SmallWindowsTest, TheReasonBoxsButtonStopsTheWaitAndClosesIt) {
  int cancelled = 0;
  // Counts the calls the reason box's button makes to CancelAutoReload.
  MainWindowHooks::CancelAutoReload = [&] { ++cancelled; };
  forms::MyMessageBox->ReasonText.setText("The server shut down.");
  forms::MyMessageBox->Show();
  // The caption and the button text come from the language resources, as texts 696 and 1500.
  EXPECT_EQ(driver.prop("MyMessageBox.Caption"), lang::LanguageResources::Text(696));
  EXPECT_EQ(driver.prop("MyMessageBox.cmdOK.Caption"), lang::LanguageResources::Text(1500));

  driver.click("MyMessageBox.cmdOK");

  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());

  MainWindowHooks::CancelAutoReload = nullptr;  // no main window: the button only closes the box
  forms::MyMessageBox->Show();
  driver.click("MyMessageBox.cmdOK");
  EXPECT_FALSE(forms::MyMessageBox.isLoaded());
}

TEST_F(SmallWindowsTest, TheErrorListShowsWhatItsCallerFilledIn) {
  ui::ListView& list = forms::MessageList->MsgListView;
  // The caller fills the rows before the window is shown.
  ui::ListItemRef row = list.ListItems().Add(0, {}, "Analog.Missing");
  row->setSubItems(1, "The item ID is not known.");
  row->setSubItems(2, "Group1");
  QStringList seen;
  headless().expectForm("MessageList").act([&](ui::Form&) {
    // While the window is up, reads the caption, the three column headers, the first row and the
    // button text.
    for (const char* p :
         {"MessageList.Caption", "MessageList.MsgListView.ColumnHeaders(1).Text",
          "MessageList.MsgListView.ColumnHeaders(2).Text", "MessageList.MsgListView.ColumnHeaders(3).Text",
          "MessageList.MsgListView.ListItems(#1).Text", "MessageList.MsgListView.ListItems(#1).SubItems(1)",
          "MessageList.MsgListView.ListItems(#1).SubItems(2)", "MessageList.Command1.Caption"})
      seen << driver.prop(p);
    driver.click("MessageList.Command1");
  });

  // Shown modally, so the call returns only after Command1 has closed the window.
  forms::MessageList->Show(ui::vbModal);

  EXPECT_EQ(seen, QStringList({lang::LanguageResources::Text(697), "Item(s)", "Error", "Group", "Analog.Missing",
                               "The item ID is not known.", "Group1", lang::LanguageResources::Text(1500)}));
  EXPECT_FALSE(forms::MessageList.isLoaded());
}

}  // namespace
}  // namespace coretest
