#include "core/LngSwitch.h"

#include "core/Main.h"
#include "core/ProgramWindows.h"
#include "core/RegistryHandler.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

ui::FormRef<LngSwitch> forms::LngSwitch{"LngSwitch"};

std::function<void()> LngSwitch::RestartAction = &LngSwitch::RestartProgram;

using lang::LanguageResources;

namespace {

const QString German = QStringLiteral("A");
const QString English = QStringLiteral("B");

// The letter in the registry, written back as "B" when it is missing or empty.
QString readLetter() {
  return RegistryHandler::GetRegStringDefault(reg::HKEY_CURRENT_USER, lang::languageKeyPath(),
                                              lang::languageValueName(), English);
}

// Unloads the main window as any close does (a connected server asks to save the project);
// true when it has closed or there is none, false when its close was refused.
bool closeMainWindow() {
  ui::FormRefBase* ref = Global::programWindows().mainWindow;
  ui::Form* main = ref ? ref->peekForm() : nullptr;
  if (!main || !main->isLoaded()) return true;
  return main->unload();
}

}  // namespace

LngSwitch::LngSwitch() : Form(QStringLiteral("LngSwitch")) {
  setBorderStyle(ui::vbFixedDialog);
  setWidth(4455);
  setHeight(2760);

  LngLabel1.Move(240, 120, 3855, 495);
  LngLabel1.setWordWrap(true);
  Option2.Move(480, 720, 2655, 300);
  Option2.setCaption(QStringLiteral("&Deutsch"));
  Option1.Move(480, 1080, 2655, 300);
  Option1.setCaption(QStringLiteral("&English"));
  Command1.Move(2880, 1620, 1215, 375);
  Command1.setDefault(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  Command1.Click = [this] { Command1_Click(); };
}

void LngSwitch::Form_Load() {
  languageHandle_ = LanguageResources::Forms().Add(*this, -1);
  setCaption(ui::App().Title + LanguageResources::MessageText(3010));
  LngLabel1.setCaption(LanguageResources::MessageText(3011));
  Command1.setCaption(LanguageResources::MessageText(1500));

  letterAtLoad_ = readLetter();
  if (letterAtLoad_ == English) {
    Option1.setValue(true);
  } else if (letterAtLoad_ == German) {
    Option2.setValue(true);
  } else {
    Option1.setValue(false);
    Option2.setValue(false);
  }
}

void LngSwitch::Form_Unload(int& /*Cancel*/) {
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void LngSwitch::Command1_Click() {
  QString letter;
  if (Option1.Value()) {
    letter = English;
  } else if (Option2.Value()) {
    letter = German;
  } else {
    ui::MsgBox(QStringLiteral("Please select a language!"), ui::vbOKOnly | ui::vbCritical,
               QStringLiteral("Select language"));
    return;
  }

  // The key goes with every value under it; the letter is then written anew.
  const QString key = lang::languageKeyPath();
  if (reg::RegDeleteKeyA(reg::HKEY_CURRENT_USER, key) != reg::ERROR_SUCCESS) {
    ui::MsgBox(QStringLiteral("Registry Error!!!\nHKEY_CURRENT_USER\\") + key + QStringLiteral("\\") +
                   lang::languageValueName(),
               ui::vbOKOnly | ui::vbCritical, QStringLiteral("Abort"));
    unload();
    return;
  }
  const QString chosen =
      RegistryHandler::GetRegStringDefault(reg::HKEY_CURRENT_USER, key, lang::languageValueName(), letter);
  if (chosen == letterAtLoad_) {
    unload();
    return;
  }

  const int answer =
      ui::MsgBox(LanguageResources::MessageText(3001) + QStringLiteral("\n") + LanguageResources::MessageText(3002) +
                     QStringLiteral("\n") + LanguageResources::MessageText(3003),
                 ui::vbYesNo, LanguageResources::MessageText(3000));
  if (answer != ui::vbYes) {
    unload();  // the new letter takes effect at the next start
    return;
  }

  // Restart only once the main window has really closed: its settings are written and nothing
  // unsaved is lost. When its close is refused (Cancel, or a failed save) the program goes on
  // and the new letter waits for the next start.
  if (!closeMainWindow()) {
    unload();
    return;
  }
  unload();  // usually gone already with the main window's other windows
  if (RestartAction) RestartAction();
}

void LngSwitch::RestartProgram() {
  const QString program = QCoreApplication::applicationFilePath();
  if (!program.isEmpty()) {
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(Global::StartMinimizedVariable), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.startDetached();
  }
  if (rt::EventLoop::installed()) rt::EventLoop::instance().quit(0);
}
