// The project save commands: under a new name (with the save dialog and its remembered state),
// to the open project, and the copy of the temporary project that the server-loss recovery wrote.
// Each returns whether it wrote; the open project (mainwindow/OpenProject.h) reports a save in the
// caption and in panel 1 of the status bar.
#include "files/AtomicProfileFile.h"
#include "files/ProjectDialog.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QFileInfo>

namespace {

using lang::LanguageResources;

void status(Form1& form, const QString& text) { form.DadOdeStatusBar.Panels().Item(1)->setText(text); }

// The project save dialog with the remembered project state: the path chosen. A cancel raises
// 32755. Work that came from a project file (`workFile`) is proposed under that file's name, in its
// folder.
QString showProjectSaveDialog(Form1& form, const QString& workFile = QString()) {
  if (!workFile.isEmpty()) {
    const QFileInfo file(workFile);
    CurrentProjectFile = file.fileName();
    CurrentProjectPath = file.absolutePath() + QLatin1Char('/');
  } else if (!form.openProject().captionNamesAFile()) {
    // While the caption names no file (right after the start, after a disconnect) the name
    // proposed is the instance's. The dialog leaves the instance's number alone: the idle caption
    // shows it again after a disconnect.
    CurrentProjectFile = CaptionInstanceText + QString::number(InstanceCounter);
  }
  return files::showProjectDialog(form.DadOdeCommonDialog, LanguageResources::Text(101), 0x20B00E, true);
}

// A cancelled project save dialog says so in the status bar.
bool wasCancelled(Form1& form, const rt::RuntimeError& e) {
  if (e.Number != rt::err::DialogCancelled) return false;
  status(form, LanguageResources::Text(1426));
  return true;
}

}  // namespace

bool Form1::saveProjectTo(const QString& path) {
  rt::Variant fileName(path);
  if (!FunctionSaveGroups(fileName)) {
    openProject_.saveFailed();
    return false;
  }
  openProject_.saved(path);
  return true;
}

// A cancelled dialog gives up the open project, as a failed save does: the next Save asks.
bool Form1::SaveGroupsAs() {
  bool saved = false;
  rt::Procedure proc("ItmWrite", "Sub SaveGroupsAs");
  proc.onError([this](const rt::RuntimeError& e) {
    if (!wasCancelled(*this, e)) return rt::ErrorAction::Pass;
    openProject_.saveFailed();
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    const QString path = showProjectSaveDialog(*this);
    MousePointerHourglass();
    saved = saveProjectTo(path);
  });
  return saved;
}

bool Form1::SaveGroups() {
  bool saved = false;
  rt::Procedure proc("ItmWrite", "Sub SaveGroups");
  proc.run([&] {
    const QString path = openProject_.path();
    saved = path.isEmpty() ? SaveGroupsAs() : saveProjectTo(path);
  });
  return saved;
}

// The temporary file is only read; the caller deletes it, and only when the copy is there may it
// do so without losing the user's work. The copy is kept aside: the open project stays what it
// is, and so does the caption.
bool Form1::SaveTempFileAs(const QString& path, const QString& workFile) {
  bool copied = false;
  rt::Procedure proc("ItmWrite", "Sub SaveTempFileAs", rt::argText({{"path", path}}));
  proc.onError([this](const rt::RuntimeError& e) {
    return wasCancelled(*this, e) ? rt::ErrorAction::Leave : rt::ErrorAction::Pass;
  });
  proc.run([&] {
    const QString chosen = showProjectSaveDialog(*this, workFile);
    MousePointerHourglass();
    // The copy is written as every project is: whole, put in place at once, the cause named.
    ini::flush(path);
    QFile temporary(path);
    const bool read = temporary.open(QIODevice::ReadOnly);
    const QByteArray bytes = read ? temporary.readAll() : QByteArray();
    const files::WriteFailure failure = read && temporary.error() == QFileDevice::NoError
                                            ? files::writeWhole(chosen, bytes)
                                            : files::WriteFailure::WriteError;
    if (failure != files::WriteFailure::None) {
      ui::MsgBox(files::unwritableMessage(chosen, failure), ui::vbOKOnly, LanguageResources::MessageText(1128));
      return;
    }
    // "Project saved: <path>".
    status(*this, LanguageResources::Text(1425) + QStringLiteral(" ") + chosen);
    copied = true;
  });
  return copied;
}
