#include "core/Main.h"

#include "core/Globals.h"
#include "core/MainWindowHooks.h"
#include "core/frmSplash.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/App.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Timer.h"

#include <QtGlobal>

namespace {

// The secondary windows in the order they are unloaded. The main window, the login window and
// the trace-level window are not among them; nor is the error-reporting kit's error window,
// which is modal and closed again before the program goes on.
constexpr const char* SecondaryWindows[] = {
    "LngSwitch",
    "MessageList",
    "AddNewGroup",
    "AddModify",
    "AddRemoteServers",
    "AliasCreateOnly",
    "AvailablePropertiesDialog",
    "DadOdeOptions",
    "DadOdeProp1",
    "frmAbout",
    "frmSplash",
    "GenerateValue",
    "GroupProperties",
    "ItemProperties",
    "MyMessageBox",
    "MyOPCServerForm",
    "NetBrowserAbout",
    "New20DefinitionForm",
    "NewDefinitionForm",
    "QueryRegistry",
    "ServerProperties",
    "WriteValue",
    "NetBrowser",
    "frmNavigator",
};

// The window of a higher layer, by name: nullptr when the program has none or it is not loaded.
ui::Form* loadedWindow(const char* name) {
  ui::FormRefBase* ref = ui::FormRefBase::find(QString::fromLatin1(name));
  ui::Form* form = ref ? ref->peekForm() : nullptr;
  return form && form->isLoaded() ? form : nullptr;
}

}  // namespace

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
  if (ui::FormRefBase* main = ui::FormRefBase::find(QStringLiteral("Form1"))) {
    ui::Form& form = main->loadedForm();
    form.Show(ui::vbModeless);
    if (MainWindowHooks::StopSplashTimer) MainWindowHooks::StopSplashTimer();
  }

  if (forms::frmSplash.isLoaded()) forms::frmSplash.peek()->unload();
}

void Global::UnloadAllForms() {
  for (const char* name : SecondaryWindows) {
    if (ui::Form* form = loadedWindow(name)) form->unload();
  }
}
