// The language-resource component: the user-visible texts by number, in German or English, and
// the translation of windows that register with it.
//
// Texts come from two tables per language, compiled into the program from resources/lang/de.txt
// and resources/lang/en.txt: the language texts (`LanguageResources::Text`) and the message texts
// (`LanguageResources::MessageText`). A number that the table of the current language lacks gives
// the visible marker "[#N]", never an empty text.
//
// A test checks that both languages have a text for every number the sources ask for. It finds
// the numbers by reading the sources, so write them where it can see them:
//   - as a literal argument: LanguageResources::Text(<number>), LanguageResources::MessageText(<number>);
//   - through a small forwarding function that takes one integer and passes it on unchanged
//     (QString text(int32_t n) { return lang::LanguageResources::Text(n); }), called with literal
//     numbers; the test recognises such functions by themselves;
//   - in a window design, as the design text "mls_" followed by the number;
//   - anywhere else (tables, constants, variables) as lang::TextNo(<number>) or lang::MessageNo(<number>).
// A call with any other argument, in a file that marks no number with TextNo or MessageNo, fails the
// test.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace lang {

// Marks a language-text or message-text number kept in a table or a variable (see above).
constexpr int32_t TextNo(int32_t number) { return number; }
constexpr int32_t MessageNo(int32_t number) { return number; }

enum class Language { German, English };

// The registry value that chooses the interface language, under HKEY_CURRENT_USER: "A" German,
// "B" English.
QString languageKeyPath();    // "SOFTWARE\Velmora\VeLngRes\OPC_Vindle"
QString languageValueName();  // "LanguageCurrent"

// What a window offers to the component: its design texts (window and control captions, menu
// texts, tool tips), each handed to `translate` and replaced by its result.
class TranslatableWindow {
 public:
  virtual ~TranslatableWindow() = default;
  virtual void applyDesignTexts(const std::function<QString(const QString& designText)>& translate) = 0;
};

// The registration of one window.
class LanguageFormHandle {
 public:
  LanguageFormHandle(QString key, int32_t languageIndex) : key_(std::move(key)), languageIndex_(languageIndex) {}

  const QString& Key() const { return key_; }
  // 0 German, 1 English.
  int32_t LanguageIndex() const { return languageIndex_; }

 private:
  QString key_;
  int32_t languageIndex_;
};
using LanguageFormHandleRef = std::shared_ptr<LanguageFormHandle>;

// The form-translation object.
class LanguageForms {
 public:
  // Registers the window and translates it at once: every design text "mls_" followed by a number
  // becomes the language text of that number; any other text stays as it is. `options` is
  // accepted for the component's signature (the program passes -1) and has no effect.
  LanguageFormHandleRef Add(TranslatableWindow& window, int32_t options = -1);
  // Unregisters the window with this key; a key that is not registered changes nothing.
  void Remove(const QString& key);

  int32_t count() const;
  bool contains(const QString& key) const;
};

// The program's own facts, handed to the component once by the main window.
struct AppFacts {
  QString Title;
  QString Path;     // the program's folder
  QString EXEName;  // the executable's name without extension
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Revision = 0;
};

// The component's application object.
class LanguageApplication {
 public:
  const AppFacts& App() const;
  void setApp(const AppFacts& app);
};

class LanguageResources {
 public:
  static QString Text(int32_t number);
  static QString MessageText(int32_t number);
  static LanguageForms& Forms();
  static LanguageApplication& Application();

  // The interface language. It is read from the registry value above on the first use of the
  // component: "A" gives German; "B", any other text, a missing value or an unreadable registry
  // give English (the language window writes "B" as its default too). It stays until reset().
  static Language language();
  // The text of one design text: "mls_" and a number (digits only) gives the language text of the
  // number; any other text is returned unchanged.
  static QString translateDesignText(const QString& designText);

  // Fixes the language without reading the registry (tests).
  static void setLanguage(Language language);
  // Forgets the language, the registrations and the application facts; the next use reads the
  // registry again (tests).
  static void reset();
};

}  // namespace lang
