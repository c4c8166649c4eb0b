/*
 * Checks the language component against a throwaway registry. The letter stored there picks German
 * or English, it is read once until reset, and texts come from the built-in table of that
 * language, with a "[#N]" marker for unknown numbers. Other checks cover window design-text
 * translation, form registration by key, the error kit's texts, and system texts and dates that
 * follow the language. A final test covers the text-file parser. The fixture points the registry
 * at a temporary folder and resets the component's shared state before and after each test, so
 * each test starts from a registry the component has not read.
 */
#include "platform/lang/ErrorKitTexts.h"
#include "platform/lang/InterfaceLocale.h"
#include "platform/lang/LanguageResources.h"
#include "platform/lang/TextTables.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/system/SystemErrorText.h"

#include <QDate>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using lang::Language;
using lang::LanguageResources;

// A window whose design texts are a plain list.
class FakeWindow : public lang::TranslatableWindow {
 public:
  explicit FakeWindow(QStringList texts) : texts(std::move(texts)) {}
  // Replaces each text in place with its translation, so a test can read the results back from
  // texts after Add.
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override {
    for (QString& text : texts) text = translate(text);
  }
  QStringList texts;
};

// Every test starts with a fresh registry and a component that has not read it yet.
class LanguageTest : public ::testing::Test {
 protected:
  // The registry must be pointed at the new folder before reset; otherwise the next read could
  // still see another test's value.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    reg::setLocalFolder(folder_.path());
    LanguageResources::reset();
  }
  // The component's state is shared across tests, so it is reset again here to keep a language
  // from leaking into later tests.
  void TearDown() override { LanguageResources::reset(); }

  // An empty optional deletes the value, which gives the "missing" case. A failing ASSERT ends
  // only this helper, not the calling test.
  static void setLetter(const std::optional<QString>& letter) {
    reg::Store& store = reg::localStore();
    if (letter) {
      ASSERT_TRUE(store.setString(reg::HKEY_CURRENT_USER, lang::languageKeyPath(), lang::languageValueName(), *letter));
    } else {
      store.deleteValue(reg::HKEY_CURRENT_USER, lang::languageKeyPath(), lang::languageValueName());
    }
  }

 private:
  // QTemporaryDir removes the folder when the fixture is destroyed.
  QTemporaryDir folder_;
};

// Converted to std::string so gtest prints the values when a check fails.
std::string text(const QString& s) { return s.toStdString(); }

TEST_F(LanguageTest, TheRegistryLetterChoosesTheLanguageAndIsOnlyRead) {
  struct Case {
    std::optional<QString> letter;
    int32_t index;
  };
  // Only the exact letter "A" gives German (index 0). Lowercase "a", another letter, an empty
  // string and a missing value all give English (index 1).
  const Case cases[] = {
      {QStringLiteral("A"), 0}, {QStringLiteral("B"), 1}, {std::nullopt, 1},
      {QStringLiteral("a"), 1}, {QStringLiteral("C"), 1}, {QString(), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter ? text(c.letter.value()) : std::string("(missing)"));
    setLetter(c.letter);
    // Needed on each pass, because the component reads the letter only once until it is reset.
    LanguageResources::reset();
    FakeWindow window({});
    const auto handle = LanguageResources::Forms().Add(window, -1);
    EXPECT_EQ(handle->LanguageIndex(), c.index);
    EXPECT_EQ(LanguageResources::language(), c.index == 0 ? Language::German : Language::English);
    // The component never writes the value.
    EXPECT_EQ(reg::localStore().string(reg::HKEY_CURRENT_USER, lang::languageKeyPath(), lang::languageValueName()),
              c.letter);
  }
}

// After the first read, a changed registry letter has no effect until reset forces a new read.
TEST_F(LanguageTest, TheLanguageIsReadOnceUntilReset) {
  setLetter(QStringLiteral("A"));
  EXPECT_EQ(LanguageResources::language(), Language::German);
  setLetter(QStringLiteral("B"));
  EXPECT_EQ(LanguageResources::language(), Language::German);
  LanguageResources::reset();
  EXPECT_EQ(LanguageResources::language(), Language::English);
}

TEST_F(LanguageTest, TextsComeFromTheTableOfTheCurrentLanguage) {
  // 1001 is asked both as a language text and as a message text, with different texts.
  for (const Language language : {Language::German, Language::English}) {
    LanguageResources::setLanguage(language);
    const lang::TextFile& table = lang::builtInTexts(language);
    // Fails at once if the built-in tables lack 1001 in either section, since the checks below
    // rely on it.
    ASSERT_TRUE(table.texts.count(1001) && table.messages.count(1001));
    EXPECT_EQ(LanguageResources::Text(1001), table.texts.at(1001));
    EXPECT_EQ(LanguageResources::MessageText(1001), table.messages.at(1001));
    // Text and MessageText are separate tables, so the same number can give different texts.
    EXPECT_NE(LanguageResources::Text(1001), LanguageResources::MessageText(1001));
  }
  LanguageResources::setLanguage(Language::German);
  const QString german = LanguageResources::Text(1001);
  LanguageResources::setLanguage(Language::English);
  EXPECT_NE(LanguageResources::Text(1001), german);
}

TEST_F(LanguageTest, TextsKeepQuotedBlanksAndCharacters) {
  LanguageResources::setLanguage(Language::German);
  // In the German table, text 1433 starts with '-' and ends in a blank, so leading and trailing
  // blanks must survive reading the file.
  EXPECT_TRUE(LanguageResources::Text(1433).startsWith(QLatin1Char('-')));
  EXPECT_TRUE(LanguageResources::Text(1433).endsWith(QLatin1Char(' ')));
  EXPECT_EQ(LanguageResources::Text(207), QStringLiteral("Qualit\u00e4t"));  // UTF-8 read as such
}

TEST_F(LanguageTest, AMissingNumberShowsAMarkerWithItsNumber) {
  for (const Language language : {Language::German, Language::English}) {
    LanguageResources::setLanguage(language);
    // Unknown numbers, negative ones included, give "[#N]" from both tables and in both languages.
    EXPECT_EQ(text(LanguageResources::Text(987654)), "[#987654]");
    EXPECT_EQ(text(LanguageResources::MessageText(987654)), "[#987654]");
    EXPECT_EQ(text(LanguageResources::Text(-3)), "[#-3]");
  }
}

TEST_F(LanguageTest, AddTranslatesEveryDesignTextAndLeavesOtherTexts) {
  LanguageResources::setLanguage(Language::English);
  FakeWindow window({QStringLiteral("mls_1500"), QStringLiteral("mls_987654"), QStringLiteral("Login"),
                     QStringLiteral("mls_"), QStringLiteral("mls_15x"), QStringLiteral("Mls_1500"),
                     QStringLiteral("xmls_1500"), QStringLiteral("mls_ 1500"), QStringLiteral("mls_99999999999"),
                     QString()});
  LanguageResources::Forms().Add(window, -1);
  // Only strings that are exactly "mls_" followed by digits are translated. The prefix is
  // case-sensitive and must come first with no blank after it, and a number too large for int32 is
  // left as it was.
  const QStringList expected{LanguageResources::Text(1500),     QStringLiteral("[#987654]"),
                             QStringLiteral("Login"),           QStringLiteral("mls_"),
                             QStringLiteral("mls_15x"),         QStringLiteral("Mls_1500"),
                             QStringLiteral("xmls_1500"),       QStringLiteral("mls_ 1500"),
                             QStringLiteral("mls_99999999999"), QString()};
  EXPECT_EQ(text(window.texts.join(QLatin1Char('|'))), text(expected.join(QLatin1Char('|'))));
}

TEST_F(LanguageTest, RemoveUnregistersOnlyTheWindowWithThatKey) {
  lang::LanguageForms& forms = LanguageResources::Forms();
  FakeWindow first({}), second({});
  const auto a = forms.Add(first, -1);
  const auto b = forms.Add(second, -1);
  // Each Add gets its own key. Removing a key already removed, or one never added, changes
  // nothing.
  EXPECT_NE(a->Key(), b->Key());
  EXPECT_EQ(forms.count(), 2);
  forms.Remove(a->Key());
  EXPECT_FALSE(forms.contains(a->Key()));
  EXPECT_TRUE(forms.contains(b->Key()));
  forms.Remove(a->Key());
  forms.Remove(QStringLiteral("no such key"));
  EXPECT_EQ(forms.count(), 1);
  forms.Remove(b->Key());
  EXPECT_EQ(forms.count(), 0);
}

TEST_F(LanguageTest, TheErrorKitShowsItsTextsInTheInterfaceLanguage) {
  // Makes the error kit take its texts from the component, so they switch with the current
  // language.
  lang::installErrorKitTexts();
  LanguageResources::setLanguage(Language::German);
  const QString german = rt::kit::text(rt::kit::TextRetry);
  LanguageResources::setLanguage(Language::English);
  const QString english = rt::kit::text(rt::kit::TextRetry);
  // After rt::kit::reset the kit uses its own default, which must equal the English text. The
  // German text must not be a marker, so it exists in the German table.
  rt::kit::reset();
  EXPECT_EQ(english, rt::kit::text(rt::kit::TextRetry));  // the kit's own English default
  EXPECT_NE(german, english);
  EXPECT_FALSE(german.startsWith(QLatin1String("[#")));
}

// What the user's system writes follows the interface language: the run-time's error descriptions,
// the system's texts of error codes and the dates. Before the language is known they are English.
TEST_F(LanguageTest, SystemTextsAndDatesFollowTheInterfaceLanguage) {
  const struct {
    const char* name;
    std::optional<Language> language;
    QString invalidArgument, typeMismatch, accessDenied, date;
  } cases[] = {
      {"not known yet", std::nullopt, "The parameter is incorrect.", "Type mismatch", "Access is denied.", "12/14/26"},
      {"German", Language::German, "Falscher Parameter.", "Typen unverträglich", "Zugriff verweigert", "14.12.26"},
      {"English", Language::English, "The parameter is incorrect.", "Type mismatch", "Access is denied.", "12/14/26"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset on each pass, so the "not known yet" case really runs before any language is set.
    LanguageResources::reset();
    if (c.language) LanguageResources::setLanguage(*c.language);
    EXPECT_EQ(rt::RuntimeError(rt::err::E_INVALIDARG).Description, c.invalidArgument);
    EXPECT_EQ(rt::standardDescription(rt::err::TypeMismatch), c.typeMismatch);
    EXPECT_EQ(sys::systemErrorText(rt::err::E_ACCESSDENIED), c.accessDenied);
    // The short date format of the interface locale follows the language as well.
    EXPECT_EQ(lang::interfaceLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat), c.date);
  }
}

TEST(TextFile, ReadsEntriesAndReportsEveryMalformedLine) {
  // The file starts with a UTF-8 byte-order mark and mixes CRLF and LF endings. The problem line
  // numbers count from 1, including the first line.
  const QByteArray file =
      "\xEF\xBB\xBF# comment\r\n"
      "; another\n"
      "1 = before any section\n"
      "[Text]\n"
      "10 =  File  \r\n"
      "11 = \" keeps blanks \"\n"
      "12 = two\\nlines\\tand \\\"quotes\\\" and \\\\\n"
      "13 = \"ends in an escaped quote\\\"\n"
      "14 = \xC3\xBC\n"
      "10 = again\n"
      "x1 = not a number\n"
      "15\n"
      "16 =\n"
      "[Other]\n"
      "17 = lost\n"
      "[MessageText]\n"
      "10 = a message\n";
  const lang::TextFile parsed = lang::parseTextFile(file);
  const std::map<int32_t, QString> texts{{10, QStringLiteral("File")},
                                         {11, QStringLiteral(" keeps blanks ")},
                                         {12, QStringLiteral("two\nlines\tand \"quotes\" and \\")},
                                         {13, QStringLiteral("\"ends in an escaped quote\"")},
                                         {14, QStringLiteral("\u00fc")}};
  // Unquoted values are trimmed, and quoted values keep their blanks. Escapes are decoded, and a
  // duplicate number keeps its first value. Entry 13 ends in an escaped quote, so it keeps its
  // quotes as text.
  EXPECT_EQ(parsed.texts, texts);
  EXPECT_EQ(parsed.messages, (std::map<int32_t, QString>{{10, QStringLiteral("a message")}}));
  // One problem is reported for each bad line. Entries under an unknown section are reported too,
  // and then dropped.
  EXPECT_EQ(text(parsed.problems.join(QLatin1Char('\n'))),
            "line 3: text 1 outside [Text] and [MessageText]\n"
            "line 10: text 10 appears twice\n"
            "line 11: \"x1\" is not a text number\n"
            "line 12: no \"=\"\n"
            "line 13: text 16 is empty\n"
            "line 14: unknown section [Other]\n"
            "line 15: text 17 outside [Text] and [MessageText]");
}

}  // namespace
