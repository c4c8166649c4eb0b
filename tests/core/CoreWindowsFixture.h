// The fixture of the tests of the program's start, the language window, the small shared dialogs
// and the About window: the program tests' shared set-up (tests/support/ProgramFixture.h) and a
// stand-in for the main window, given to the start as the program gives the real one.
#pragma once

#include "core/Globals.h"
#include "core/LngSwitch.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/MessageList.h"
#include "core/MyMessageBox.h"
#include "core/ProgramWindows.h"
#include "core/frmAbout.h"
#include "core/frmSplash.h"
#include "platform/lang/LanguageResources.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UserDriver.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace coretest {

// What the tests' main window does when it is asked to close.
enum class CloseAnswer {
  NotConnected,  // closes without asking
  SaveNo,        // "Save the project?" No: closes
  SaveCancel,    // Cancel: stays
  SaveFails,     // Yes, and saving fails: stays
};

// The main window as far as the windows of the core see it: named "Form1", with the
// splash timer Timer4 that its load starts (and the hook that stops it), a close that asks to save while a server is
// connected, and an unload that closes the secondary windows.
class MainWindow : public ui::Form {
 public:
  MainWindow() : Form(QStringLiteral("Form1")) {
    setCaption(QStringLiteral("OPC Vindle"));
    Load = [this] {
      Timer4.setInterval(250);
      Timer4.setEnabled(true);
      MainWindowHooks::StopSplashTimer = [this] { Timer4.setEnabled(false); };
      if (onLoad) onLoad();
    };
    QueryUnload = [this](int& Cancel, int) {
      if (closeAnswer == CloseAnswer::NotConnected) return;
      const int answer = ui::MsgBox(QStringLiteral("Save the project?"), ui::vbYesNoCancel | ui::vbQuestion);
      if (answer == ui::vbCancel) Cancel = 1;
      if (answer == ui::vbYes) {
        ui::MsgBox(QStringLiteral("The project could not be saved."), ui::vbOKOnly | ui::vbCritical);
        Cancel = 1;
      }
    };
    Unload = [](int&) {
      MainWindowClosing = true;
      Global::UnloadAllForms();
      MainWindowUnloaded = true;
    };
  }

  ui::Timer Timer4{this, QStringLiteral("Timer4")};
  CloseAnswer closeAnswer = CloseAnswer::NotConnected;
  std::function<void()> onLoad;
};

inline ui::FormRef<MainWindow> mainWindow{"Form1"};

class CoreWindowsTest : public programtest::ProgramTest {
 protected:
  // The stand-in main window, and this folder's own secondary windows in the program's order.
  void SetUp() override {
    ProgramTest::SetUp();
    Global::setProgramWindows(
        {&mainWindow,
         {&forms::LngSwitch, &forms::MessageList, &forms::frmAbout, &forms::frmSplash, &forms::MyMessageBox}});
  }

  // The value of every text-like property of every control of a form (and the form's own).
  static QStringList visibleTexts(const ui::Form& form) {
    QStringList out;
    auto collect = [&out](const ui::Control& c) {
      for (const char* name : {"Caption", "Text", "SelText", "Tag", "ToolTipText"}) {
        try {
          out << c.property(QString::fromLatin1(name));
        } catch (const rt::RuntimeError&) {
          // the control has no such property
        }
      }
    };
    collect(form);
    for (const ui::Control* c : form.controls()) collect(*c);
    return out;
  }
};

}  // namespace coretest
