// The language window: the user chooses German or English for the user interface. The choice is
// the letter "LanguageCurrent" in the registry of the current user ("A" German, "B" English),
// which the language component reads when the program starts; after a change the window offers
// to restart the program at once.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <functional>

class LngSwitch : public ui::Form {
 public:
  LngSwitch();

  ui::Label LngLabel1{this, QStringLiteral("LngLabel1")};
  ui::OptionButton Option2{this, QStringLiteral("Option2")};  // German, "A"
  ui::OptionButton Option1{this, QStringLiteral("Option1")};  // English, "B"
  ui::CommandButton Command1{this, QStringLiteral("Command1")};

  // Starts the program's own executable again (no shell, no arguments; its first window
  // minimized) and ends this process.
  static void RestartProgram();
  // What OK runs to restart the program once the main window has closed: RestartProgram unless
  // replaced (tests replace it to see the restart without starting a process).
  static std::function<void()> RestartAction;

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void Command1_Click();

  QString letterAtLoad_;
  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::LngSwitch> LngSwitch;
}
