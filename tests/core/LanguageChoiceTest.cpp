// The language window: the letter in the registry, the question whether to restart, and the
// restart, which happens only when the main window has really closed.
#include "CoreWindowsFixture.h"

#include "core/LngSwitch.h"

#include <optional>

namespace coretest {
namespace {

using lang::LanguageResources;

// The registry place of the language letter under HKEY_CURRENT_USER.
const QString Key = QStringLiteral("SOFTWARE\\Velmora\\VeLngRes\\OPC_Vindle");
const QString Value = QStringLiteral("LanguageCurrent");

class LanguageChoiceTest : public CoreWindowsTest {
 protected:
  // Returns nullopt when the value does not exist.
  static std::optional<QString> storedLetter() { return registry().string(reg::HKEY_CURRENT_USER, Key, Value); }
  static void storeLetter(const QString& letter) {
    ASSERT_TRUE(registry().setString(reg::HKEY_CURRENT_USER, Key, Value, letter));
  }
  static QString restartQuestion() {
    // The restart question is three message texts joined by line breaks; the tests expect it
    // exactly.
    return LanguageResources::MessageText(3001) + "\n" + LanguageResources::MessageText(3002) + "\n" +
           LanguageResources::MessageText(3003);
  }
};

TEST_F(LanguageChoiceTest, OpeningShowsTheStoredLetter) {
  // Per case: the stored letter, or none; which option is checked on opening; and the letter found
  // afterwards. "B" checks the first option and "A" the second, while any other letter checks
  // neither. A missing or empty value is rewritten as "B".
  const struct {
    std::optional<QString> stored;
    bool english, german;
    QString after;
  } cases[] = {
      {std::nullopt, true, false, "B"},  // no value: "B" is written
      {"", true, false, "B"},           {"B", true, false, "B"},
      {"A", false, true, "A"},          {"a", false, false, "a"},  // letters are compared exactly
      {"C", false, false, "C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(none)").toStdString());
    // The key is deleted before each case so that no letter from an earlier case remains.
    registry().deleteKey(reg::HKEY_CURRENT_USER, Key);
    if (c.stored) storeLetter(*c.stored);

    forms::LngSwitch->Show();

    EXPECT_EQ(forms::LngSwitch->Option1.Value(), c.english);
    EXPECT_EQ(forms::LngSwitch->Option2.Value(), c.german);
    EXPECT_EQ(storedLetter(), c.after);
    EXPECT_EQ(driver.prop("LngSwitch.Caption"), "OPC Vindle" + LanguageResources::MessageText(3010));
    EXPECT_EQ(driver.prop("LngSwitch.LngLabel1.Caption"), LanguageResources::MessageText(3011));
    EXPECT_EQ(driver.prop("LngSwitch.Command1.Caption"), LanguageResources::MessageText(1500));
    EXPECT_EQ(driver.prop("LngSwitch.Option1.Caption"), "&English");
    EXPECT_EQ(driver.prop("LngSwitch.Option2.Caption"), "&Deutsch");
    driver.close("LngSwitch");  // the close box writes nothing
    EXPECT_EQ(storedLetter(), c.after);
  }
}

TEST_F(LanguageChoiceTest, OkWithoutAChoiceAsksForOneAndKeepsTheWindowOpen) {
  // "C" matches neither option, so OK finds no choice.
  storeLetter("C");
  forms::LngSwitch->Show();
  headless()
      .expectMsgBox("Please select a language!")
      .title("Select language")
      .style(ui::vbOKOnly | ui::vbCritical)
      .answer(ui::vbOK);

  driver.click("LngSwitch.Command1");

  EXPECT_TRUE(forms::LngSwitch.isLoaded());
  EXPECT_EQ(storedLetter(), "C");
  // restarts counts the calls of the fixture's restart action; it must stay 0.
  EXPECT_EQ(restarts, 0);
}

TEST_F(LanguageChoiceTest, AChangedLanguageRestartsOnlyWhenTheMainWindowHasClosed) {
  // Per case: the letter stored, the option clicked, the answer to the restart question, the main
  // window's close behaviour, the letter expected after, and whether a restart follows.
  const struct {
    const char* name;
    QString stored;
    const char* option;                // the option the user selects
    std::optional<int> restartAnswer;  // nullopt: no question
    CloseAnswer close;
    QString letterAfter;
    bool restarted;
  } cases[] = {
      {"same language", "B", "Option1", std::nullopt, CloseAnswer::SaveNo, "B", false},
      {"changed and declined", "B", "Option2", ui::vbNo, CloseAnswer::SaveNo, "A", false},
      {"changed and agreed", "B", "Option2", ui::vbYes, CloseAnswer::NotConnected, "A", true},
      {"agreed, project not saved", "A", "Option1", ui::vbYes, CloseAnswer::SaveNo, "B", true},
      {"agreed, close cancelled", "B", "Option2", ui::vbYes, CloseAnswer::SaveCancel, "A", false},
      {"agreed, saving failed", "B", "Option2", ui::vbYes, CloseAnswer::SaveFails, "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    registry().deleteKey(reg::HKEY_CURRENT_USER, Key);
    storeLetter(c.stored);
    // An extra value in the key must disappear, which shows that choosing rewrites the whole key
    // and does not just set the letter.
    ASSERT_TRUE(registry().setString(reg::HKEY_CURRENT_USER, Key, "Other", "x"));
    restarts = 0;
    bool mainWindowLoadedAtRestart = true;
    // The restart action is replaced so that it counts calls and records whether the main window
    // was still loaded at that moment.
    LngSwitch::RestartAction = [&] {
      ++restarts;
      mainWindowLoadedAtRestart = mainWindow.isLoaded();
    };
    mainWindow->Show();
    mainWindow->closeAnswer = c.close;
    forms::LngSwitch->Show();

    // Expectations are queued in the order the boxes appear: first the restart question, then,
    // only after Yes, the main window's save question and, if saving fails, its error box.
    if (c.restartAnswer) {
      headless()
          .expectMsgBox(restartQuestion())
          .title(LanguageResources::MessageText(3000))
          .style(ui::vbYesNo)
          .answer(*c.restartAnswer);
      if (*c.restartAnswer == ui::vbYes) {
        if (c.close == CloseAnswer::SaveNo) headless().expectMsgBox("Save the project?").answer(ui::vbNo);
        if (c.close == CloseAnswer::SaveCancel) headless().expectMsgBox("Save the project?").answer(ui::vbCancel);
        if (c.close == CloseAnswer::SaveFails) {
          headless().expectMsgBox("Save the project?").answer(ui::vbYes);
          headless().expectMsgBox("The project could not be saved.").answer(ui::vbOK);
        }
      }
    }
    driver.option(QStringLiteral("LngSwitch.") + c.option);
    driver.click("LngSwitch.Command1");

    EXPECT_EQ(headless().report(), QString());
    EXPECT_FALSE(forms::LngSwitch.isLoaded());
    EXPECT_EQ(storedLetter(), c.letterAfter);  // kept for the next start in every case
    EXPECT_FALSE(registry().string(reg::HKEY_CURRENT_USER, Key, "Other").has_value());
    EXPECT_EQ(restarts, c.restarted ? 1 : 0);
    // After a restart the main window must be unloaded; in every other case it stays loaded.
    EXPECT_EQ(mainWindow.isLoaded(), !c.restarted);
    if (c.restarted) {
      EXPECT_FALSE(mainWindowLoadedAtRestart);
      EXPECT_TRUE(MainWindowUnloaded);
    }

    // Clears the queued boxes, unloads every form and resets the two flags that the main window's
    // unload sets, so the next case starts afresh.
    headless().clear();
    ui::FormRefBase::resetAll();
    MainWindowClosing = false;
    MainWindowUnloaded = false;
  }
}

TEST_F(LanguageChoiceTest, AKeyThatCannotBeDeletedIsReportedAndNothingIsWritten) {
  storeLetter("B");
  // A subkey makes deleting the key fail, which triggers the registry error box titled "Abort".
  ASSERT_TRUE(registry().createKey(reg::HKEY_CURRENT_USER, Key + "\\Sub"));  // a key with subkeys stays
  forms::LngSwitch->Show();
  headless()
      .expectMsgBox("Registry Error!!!\nHKEY_CURRENT_USER\\SOFTWARE\\Velmora\\VeLngRes\\OPC_Vindle\\LanguageCurrent")
      .title("Abort")
      .style(ui::vbOKOnly | ui::vbCritical)
      .answer(ui::vbOK);

  driver.option("LngSwitch.Option2");
  driver.click("LngSwitch.Command1");

  EXPECT_FALSE(forms::LngSwitch.isLoaded());
  // The failed delete leaves the old letter, and no restart follows.
  EXPECT_EQ(storedLetter(), "B");
  EXPECT_EQ(restarts, 0);
}

TEST_F(LanguageChoiceTest, TheWindowRegistersForTranslationWhileItIsLoaded) {
  // The window counts as one more registered form only between Show and close.
  const int32_t before = LanguageResources::Forms().count();
  forms::LngSwitch->Show();
  EXPECT_EQ(LanguageResources::Forms().count(), before + 1);
  driver.close("LngSwitch");
  EXPECT_EQ(LanguageResources::Forms().count(), before);
}

}  // namespace
}  // namespace coretest
