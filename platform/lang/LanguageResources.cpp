/*
 * Serves the program's numbered texts and window captions in German or English, taking the
 * language from a registry value read lazily on first use. One file-local state holds the
 * language, the keys of registered windows, the next key number and the application facts; every
 * public call reads or writes that state. Texts are looked up in the built-in tables of the
 * current language, and windows are translated at registration by mapping each "mls_" design text
 * to a language text. reset() replaces the whole state, so the next call reads the registry again.
 */
#include "platform/lang/LanguageResources.h"

#include "platform/lang/InterfaceLocale.h"
#include "platform/lang/TextTables.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/SystemTextLanguage.h"

#include <QSet>

#include <exception>
#include <optional>

namespace lang {

namespace {

// language stays empty until first read or set; registered holds the keys handed out by
// LanguageForms::Add; nextKey only grows until reset.
struct State {
  std::optional<Language> language;
  QSet<QString> registered;
  uint64_t nextKey = 1;
  AppFacts app;
};

State& state() {
  static State instance;
  return instance;
}

// The system's texts are German once the interface language is known to be German. The question
// never reads the registry itself: a description made while the language is being read is English.
bool systemTextsGerman() { return state().language == Language::German; }
// The comma expression registers the query during the dynamic initialization of this constant,
// before main runs.
const bool systemTextsFollowTheInterface = (rt::setSystemTextLanguageQuery(&systemTextsGerman), true);

// Only the exact text "A" selects German; a missing value, any other text or a thrown
// std::exception fall through to English.
Language readLanguage() {
  try {
    const std::optional<QString> letter =
        reg::localStore().string(reg::HKEY_CURRENT_USER, languageKeyPath(), languageValueName());
    if (letter && *letter == QLatin1String("A")) return Language::German;
  } catch (const std::exception&) {
    // An unreadable registry leaves the default language.
  }
  return Language::English;
}

// A missing number yields a visible marker, so Text(1234) without an entry returns "[#1234]" and
// never an empty string.
QString lookUp(Table which, int32_t number) {
  const auto& table = builtInTexts(LanguageResources::language()).table(which);
  const auto found = table.find(number);
  if (found != table.end()) return found->second;
  return QStringLiteral("[#%1]").arg(number);
}

}  // namespace

QString languageKeyPath() { return QStringLiteral("SOFTWARE\\Velmora\\VeLngRes\\OPC_Vindle"); }
QString languageValueName() { return QStringLiteral("LanguageCurrent"); }

LanguageFormHandleRef LanguageForms::Add(TranslatableWindow& window, int32_t /*options*/) {
  // The index is fixed at registration; changing the language later does not change handles
  // already returned.
  const int32_t index = LanguageResources::language() == Language::German ? 0 : 1;
  window.applyDesignTexts([](const QString& designText) { return LanguageResources::translateDesignText(designText); });
  State& s = state();
  // Keys run "LF1", "LF2" and so on; since nextKey only grows, a removed key is not handed out
  // again before reset().
  const QString key = QStringLiteral("LF%1").arg(s.nextKey++);
  s.registered.insert(key);
  return std::make_shared<LanguageFormHandle>(key, index);
}

void LanguageForms::Remove(const QString& key) { state().registered.remove(key); }

int32_t LanguageForms::count() const { return static_cast<int32_t>(state().registered.size()); }

bool LanguageForms::contains(const QString& key) const { return state().registered.contains(key); }

const AppFacts& LanguageApplication::App() const { return state().app; }

void LanguageApplication::setApp(const AppFacts& app) { state().app = app; }

QString LanguageResources::Text(int32_t number) { return lookUp(Table::Text, number); }

QString LanguageResources::MessageText(int32_t number) { return lookUp(Table::Message, number); }

LanguageForms& LanguageResources::Forms() {
  static LanguageForms forms;
  return forms;
}

LanguageApplication& LanguageResources::Application() {
  static LanguageApplication application;
  return application;
}

Language LanguageResources::language() {
  State& s = state();
  // Only the first call reads the registry; setLanguage() before that call skips the read
  // entirely.
  if (!s.language) s.language = readLanguage();
  return *s.language;
}

QString LanguageResources::translateDesignText(const QString& designText) {
  static const QLatin1String prefix("mls_");
  // "mls_" alone, or any text without the prefix, is returned unchanged.
  if (!designText.startsWith(prefix) || designText.size() == prefix.size()) return designText;
  const QStringView digits = QStringView(designText).mid(prefix.size());
  for (const QChar c : digits) {
    // A sign, blank or letter such as in "mls_1a" keeps the design text as it is.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return designText;
  }
  bool ok = false;
  const int32_t number = digits.toInt(&ok);
  // Digits too many for int32_t make toInt fail, which also returns the design text unchanged.
  return ok ? Text(number) : designText;
}

void LanguageResources::setLanguage(Language language) { state().language = language; }

QLocale interfaceLocale() {
  return LanguageResources::language() == Language::German ? QLocale(QLocale::German, QLocale::Germany)
                                                           : QLocale(QLocale::English, QLocale::UnitedStates);
}

void LanguageResources::reset() { state() = State{}; }

}  // namespace lang
