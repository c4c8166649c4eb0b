// The project save commands: under a new name (with the save dialog and its remembered state),
// under the remembered name, and the copy of the temporary project that the server-loss recovery
// wrote. Each reports its outcome in the caption and in panel 1 of the status bar.
#include "core/Globals.h"
#include "files/ProjectDialog.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/system/FileSystemObject.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;

void status(Form1& form, const QString& text) { form.DadOdeStatusBar.Panels().Item(1)->setText(text); }

// "Project saved: <path>".
QString savedText(const QString& path) { return LanguageResources::Text(1425) + QStringLiteral(" ") + path; }

// The project save dialog with the remembered project state; the chosen path goes to
// CurrentProjectPathName. A cancel raises 32755.
void showProjectSaveDialog(Form1& form) {
  // Right after the start (the caption is still the idle one) the name proposed is the instance's.
  // The dialog leaves the instance's number alone: the idle caption shows it again after a
  // disconnect.
  if (form.Caption() == ProgramTitle + CaptionInstanceText + QString::number(InstanceCounter))
    CurrentProjectFile = CaptionInstanceText + QString::number(InstanceCounter);
  files::showProjectDialog(form.DadOdeCommonDialog, LanguageResources::Text(101), 0x20B00E, true);
}

// A cancelled project save dialog forgets the project's path.
rt::ErrorAction cancelled(Form1& form, const rt::RuntimeError& e) {
  if (e.Number != rt::err::DialogCancelled) return rt::ErrorAction::Pass;
  ProjectMode = false;
  CurrentProjectPathName.clear();
  status(form, LanguageResources::Text(1426));
  return rt::ErrorAction::Leave;
}

}  // namespace

void Form1::SaveGroupsAs() {
  rt::Procedure proc("ItmWrite", "Sub SaveGroupsAs");
  proc.onError([this](const rt::RuntimeError& e) { return cancelled(*this, e); });
  proc.run([&] {
    showProjectSaveDialog(*this);
    MousePointerHourglass();
    rt::Variant fileName(CurrentProjectPathName);
    const bool saved = FunctionSaveGroups(fileName);
    CurrentProjectPathName = fileName.toString();
    if (saved) {
      setCaption(ProgramTitle + QStringLiteral(" - ") + CurrentProjectPathName);
      status(*this, savedText(CurrentProjectPathName));
      ProjectMode = true;
    } else {
      CurrentProjectPathName.clear();
      ProjectMode = false;
    }
  });
}

void Form1::SaveGroups() {
  rt::Procedure proc("ItmWrite", "Sub SaveGroups");
  proc.run([&] {
    if (CurrentProjectPathName.isEmpty()) {
      SaveGroupsAs();
      return;
    }
    rt::Variant fileName(CurrentProjectPathName);
    const bool saved = FunctionSaveGroups(fileName);
    CurrentProjectPathName = fileName.toString();
    if (saved) {
      setCaption(ProgramTitle + QStringLiteral(" - ") + CurrentProjectPathName);
      status(*this, savedText(CurrentProjectPathName));
    } else {
      CurrentProjectPathName.clear();
    }
  });
}

// The temporary file is only read; the caller deletes it, and only when CurrentProjectPathName is
// set afterwards (the copy succeeded) may it do so without losing the user's work.
void Form1::SaveTempFileAs(const QString& path) {
  rt::Procedure proc("ItmWrite", "Sub SaveTempFileAs", rt::argText({{"path", path}}));
  proc.onError([this](const rt::RuntimeError& e) { return cancelled(*this, e); });
  proc.run([&] {
    showProjectSaveDialog(*this);
    MousePointerHourglass();
    try {
      ini::flush(path);
      sys::FileSystemObject().CopyFile(path, CurrentProjectPathName, true);
    } catch (const rt::RuntimeError&) {
      ui::MsgBox(LanguageResources::MessageText(1125) + QStringLiteral(" ") + CurrentProjectPathName +
                     QStringLiteral(" ") + LanguageResources::MessageText(1126) + QStringLiteral("\r\n") +
                     LanguageResources::MessageText(1127),
                 ui::vbOKOnly, LanguageResources::MessageText(1128));
      CurrentProjectPathName.clear();
      ProjectMode = false;
      return;
    }
    setCaption(ProgramTitle + QStringLiteral(" - ") + CurrentProjectPathName);
    status(*this, savedText(CurrentProjectPathName));
    ProjectMode = true;
  });
}
