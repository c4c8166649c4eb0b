#include "core/Main.h"

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/ProgramWindows.h"
#include "core/frmSplash.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/App.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Timer.h"

#include <QtGlobal>

namespace {

Global::ProgramWindows& windows() {
  static Global::ProgramWindows given;
  return given;
}

}  // namespace

void Global::setProgramWindows(ProgramWindows given) { windows() = std::move(given); }

const Global::ProgramWindows& Global::programWindows() { return windows(); }

void Global::Main() {
  rt::kit::setSwitch(1);

  // A program started again by the language window shows its first window minimized.
  const bool minimized = qEnvironmentVariable(StartMinimizedVariable) == QLatin1String("1");
  if (minimized) qunsetenv(StartMinimizedVariable);
  frmSplash& splash = forms::frmSplash.get();
  if (minimized) splash.setWindowState(ui::vbMinimized);
  splash.Show(ui::vbModeless);
  splash.Refresh();

  const QString busy = QStringLiteral(
      "Application active and cannot be interrupted! Please wait until the current action is completed.");
  ui::App().OleRequestPendingMsgText = busy;
  ui::App().OleServerBusyMsgText = busy;

  MainWindowUnloaded = false;
  NextItemClientHandle = 1;
  LastGroupClientHandle = 1;

  // The main window's load does the start-up work while the splash window stays up; its timer
  // Timer4 keeps the splash window in front until then.
  if (ui::FormRefBase* main = windows().mainWindow) {
    ui::Form& form = main->loadedForm();
    form.Show(ui::vbModeless);
    if (MainWindowHooks::StopSplashTimer) MainWindowHooks::StopSplashTimer();
  }

  if (forms::frmSplash.isLoaded()) forms::frmSplash.peek()->unload();
}

void Global::UnloadAllForms() {
  for (ui::FormRefBase* ref : windows().secondaryInClosingOrder) {
    ui::Form* form = ref->peekForm();
    if (form && form->isLoaded()) form->unload();
  }
}
