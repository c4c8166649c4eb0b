// The program's start through its main procedure and the splash window, and the closing of the
// secondary windows in their fixed order.
#include "CoreWindowsFixture.h"

#include "core/Globals.h"
#include "core/MessageList.h"
#include "core/MyMessageBox.h"
#include "core/MyTraceLevel.h"
#include "core/frmAbout.h"
#include "core/frmLogin.h"
#include "core/frmSplash.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"

#include <QFile>
#include <QSize>

namespace coretest {
namespace {

// Two windows of higher layers as the closing sees them: the new-group dialog, and the navigator,
// which only hides while the main window is not closing.
class AddNewGroupWindow : public ui::Form {
 public:
  // The handler raises runtime error 5 only when failUnload is set, so the error test can make
  // UnloadAllForms fail at this window's turn while the windows before it are already gone.
  AddNewGroupWindow() : Form(QStringLiteral("AddNewGroup")) {
    Unload = [this](int&) {
      if (failUnload) rt::raise(5);
    };
  }
  // Off by default, so every other test closes this window normally.
  bool failUnload = false;
};

class NavigatorWindow : public ui::Form {
 public:
  NavigatorWindow() : Form(QStringLiteral("frmNavigator")) {
    // While MainWindowClosing is false the unload is cancelled and the window only hides, so it
    // stays loaded. The order test relies on this for its first round of UnloadAllForms.
    Unload = [this](int& Cancel) {
      if (!MainWindowClosing) {
        Cancel = 1;
        Hide();
      }
    };
  }
};

// Each reference is registered under the same name its window gives itself, which lets
// FormRefBase::find locate these two by name like the real windows.
ui::FormRef<AddNewGroupWindow> addNewGroup{"AddNewGroup"};
ui::FormRef<NavigatorWindow> navigator{"frmNavigator"};

// The size in pixels of a PNG picture, from its header; an empty size when it is none.
QSize pngSize(const QString& path) {
  QFile file(path);
  // A file that cannot be read gives an empty QSize, which then fails the size comparisons instead
  // of crashing the test.
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray h = file.read(24);
  // 24 bytes cover the 8-byte signature, the 4-byte chunk length, the "IHDR" tag at offset 12 and
  // the width and height fields at offsets 16 and 20.
  if (h.size() < 24 || !h.startsWith("\x89PNG\r\n\x1a\n") || h.mid(12, 4) != "IHDR") return {};
  auto number = [&h](int at) {
    // Reads a big-endian 32-bit number. Each byte goes through uint8_t first, so a byte of 0x80 or
    // more is not sign-extended. For example, 00 00 02 58 gives 600.
    return int(uint8_t(h[at])) << 24 | int(uint8_t(h[at + 1])) << 16 | int(uint8_t(h[at + 2])) << 8 |
           int(uint8_t(h[at + 3]));
  };
  return QSize(number(16), number(20));
}

// Records the name of each window as its unload runs.
void recordUnload(ui::Form& form, QStringList& log) {
  // The previous handler is copied before it is replaced, so the new handler can still call it.
  // Without the copy, the navigator's cancel logic and the failing unload would be lost.
  auto previous = form.Unload;
  form.Unload = [&form, &log, previous](int& Cancel) {
    // The name is logged before the previous handler runs, so a window that cancels its unload,
    // like the navigator, is still recorded. The form and log are held by reference and must
    // outlive the handler.
    log << form.Name();
    if (previous) previous(Cancel);
  };
}

// With the two stand-ins in their places among the secondary windows.
class StartTest : public CoreWindowsTest {
 protected:
  void SetUp() override {
    CoreWindowsTest::SetUp();
    // This list fixes the closing order. frmLogin and MyTraceLevel are not in it, so
    // UnloadAllForms leaves them loaded.
    Global::setProgramWindows({&mainWindow,
                               {&forms::LngSwitch, &forms::MessageList, &addNewGroup, &forms::frmAbout,
                                &forms::frmSplash, &forms::MyMessageBox, &navigator}});
  }
};

TEST_F(StartTest, TheSplashWindowStaysUpWhileTheMainWindowLoadsAndClosesAfterwards) {
  // Non-default values are set first so that the checks after Main show Main itself resets the
  // handles to 1, clears MainWindowUnloaded and fills in both busy texts.
  NextItemClientHandle = 7;
  LastGroupClientHandle = 9;
  MainWindowUnloaded = true;
  ui::App().OleRequestPendingMsgText.clear();
  ui::App().OleServerBusyMsgText.clear();

  QStringList seenDuringLoad;
  // The main window's load runs inside Main. Inspecting the splash here shows its state during
  // that load, before Main unloads it.
  mainWindow.instance().onLoad = [&] {
    frmSplash* splash = forms::frmSplash.peek();
    ASSERT_TRUE(splash && splash->isLoaded());
    seenDuringLoad << (splash->Visible() ? "splash shown" : "splash hidden") << splash->MyOPCVindle.Caption()
                   << splash->lblVersion.Caption() << splash->lblBuild.Caption() << splash->MyCopyright.Caption()
                   << ui::App().OleServerBusyMsgText;
  };

  Global::Main();

  const QString busy =
      "Application active and cannot be interrupted! Please wait until the current action is completed.";
  EXPECT_EQ(seenDuringLoad,
            QStringList({"splash shown", "OPC Vindle", "Version 2.5", "Build 3234", ui::App().LegalCopyright, busy}));
  EXPECT_FALSE(forms::frmSplash.isLoaded());
  ASSERT_TRUE(mainWindow.isLoaded());
  EXPECT_TRUE(mainWindow->Visible());
  EXPECT_FALSE(mainWindow->Timer4.Enabled());
  EXPECT_EQ(ui::App().OleRequestPendingMsgText, busy);
  EXPECT_EQ(ui::App().OleServerBusyMsgText, busy);
  EXPECT_EQ(NextItemClientHandle, 1);
  EXPECT_EQ(LastGroupClientHandle, 1);
  EXPECT_FALSE(MainWindowUnloaded);
  EXPECT_EQ(rt::kit::switchValue(), 1);
  EXPECT_EQ(driver.forms(), QStringList({"Form1"}));
}

TEST_F(StartTest, AProgramStartedAgainShowsItsFirstWindowMinimized) {
  // The variable marks a restarted program. Main clears it and shows the splash minimized, while
  // the main window ends in its normal state.
  qputenv(Global::StartMinimizedVariable, "1");
  int stateDuringLoad = -1;
  mainWindow.instance().onLoad = [&] { stateDuringLoad = forms::frmSplash.peek()->WindowState(); };

  Global::Main();

  EXPECT_EQ(stateDuringLoad, ui::vbMinimized);
  EXPECT_FALSE(qEnvironmentVariableIsSet(Global::StartMinimizedVariable));
  EXPECT_EQ(mainWindow->WindowState(), ui::vbNormal);
}

TEST_F(StartTest, TheWindowsAreAsLargeAsTheirPictures) {
  const QSize splash = pngSize(QString::fromLatin1(frmSplash::PicturePath));
  EXPECT_EQ(splash, QSize(600, 600));
  forms::frmSplash->Show();
  EXPECT_EQ(forms::frmSplash->SplashImage.Picture(), QString::fromLatin1(frmSplash::PicturePath));
  // Width and height are in twips at 15 per pixel, so the 600-pixel picture gives 9000 twips.
  EXPECT_EQ(forms::frmSplash->Width(), splash.width() * 15);
  EXPECT_EQ(forms::frmSplash->Height(), splash.height() * 15);
  EXPECT_EQ(forms::frmSplash->SplashImage.Width(), forms::frmSplash->Width());
  EXPECT_EQ(forms::frmSplash->SplashImage.Height(), forms::frmSplash->Height());

  const QSize icon = pngSize(QString::fromLatin1(frmAbout::IconPath));
  EXPECT_EQ(icon, QSize(96, 96));
  EXPECT_EQ(forms::frmAbout->picIcon.Picture(), QString::fromLatin1(frmAbout::IconPath));
  // The 96-pixel icon is 1440 twips (96 × 15).
  EXPECT_EQ(forms::frmAbout->picIcon.Width(), icon.width() * 15);
  EXPECT_EQ(forms::frmAbout->picIcon.Height(), icon.height() * 15);
}

TEST_F(StartTest, TheSplashLoadReportsToTheKit) {
  rt::kit::setTraceEnabled(true);
  // get() loads the splash, and its Form_Load leaves two trace records: kind 0, then kind 1.
  forms::frmSplash.get();
  QStringList records;
  for (const auto& r : rt::kit::trace())
    records << QStringLiteral("%1 %2 %3 %4").arg(r.kind).arg(r.sourceFile, r.procedure, r.args);
  EXPECT_EQ(records, QStringList({"0 frmSplash Sub Form_Load ()", "1 frmSplash Sub Form_Load ()"}));
}

TEST_F(StartTest, ClosingTheWindowsWhenNoneIsLoadedLoadsNone) {
  // With nothing loaded, the closing must not create any window on the way. Every name is still
  // found as a reference, but none has a form.
  Global::UnloadAllForms();
  EXPECT_TRUE(ui::Forms().empty());
  for (const char* name : {"LngSwitch", "MessageList", "AddNewGroup", "frmAbout", "frmSplash", "MyMessageBox",
                           "frmNavigator", "frmLogin", "MyTraceLevel"}) {
    SCOPED_TRACE(name);
    ui::FormRefBase* ref = ui::FormRefBase::find(QString::fromLatin1(name));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->peekForm(), nullptr);
  }
}

TEST_F(StartTest, TheWindowsCloseInTheirOrderAndTheNavigatorOnlyWithTheMainWindow) {
  QStringList unloaded;
  // Loaded in another order than they close.
  for (ui::FormRefBase* ref : std::initializer_list<ui::FormRefBase*>{
           &navigator, &forms::MyMessageBox, &forms::frmSplash, &forms::frmAbout, &addNewGroup, &forms::MessageList,
           &forms::LngSwitch, &forms::frmLogin, &forms::MyTraceLevel})
    recordUnload(ref->loadedForm(), unloaded);
  navigator->Show();

  // In this first round the main window is not closing, so the navigator only hides and stays
  // loaded.
  Global::UnloadAllForms();  // after a disconnect

  EXPECT_EQ(unloaded, QStringList({"LngSwitch", "MessageList", "AddNewGroup", "frmAbout", "frmSplash", "MyMessageBox",
                                   "frmNavigator"}));
  EXPECT_EQ(driver.forms(), QStringList({"frmNavigator", "frmLogin", "MyTraceLevel"}));
  EXPECT_FALSE(navigator->Visible());

  unloaded.clear();
  // Once MainWindowClosing is set, the navigator's unload goes through. It is the only window from
  // the first round still loaded.
  MainWindowClosing = true;  // the main window's unload
  Global::UnloadAllForms();
  EXPECT_EQ(unloaded, QStringList({"frmNavigator"}));
  EXPECT_EQ(driver.forms(), QStringList({"frmLogin", "MyTraceLevel"}));
}

TEST_F(StartTest, AnErrorOfOneWindowsUnloadEndsTheRoundAndReachesTheCaller) {
  forms::LngSwitch.get();
  addNewGroup->failUnload = true;
  forms::frmAbout.get();

  int32_t number = 0;
  try {
    // The error from AddNewGroup's unload escapes to the caller. LngSwitch, earlier in the order,
    // is already unloaded; frmAbout, later in the order, is never reached.
    Global::UnloadAllForms();
  } catch (const rt::RuntimeError& e) {
    number = e.Number;
  }

  EXPECT_EQ(number, 5);
  EXPECT_FALSE(forms::LngSwitch.isLoaded());
  EXPECT_TRUE(addNewGroup.isLoaded());
  EXPECT_TRUE(forms::frmAbout.isLoaded());
}

}  // namespace
}  // namespace coretest
