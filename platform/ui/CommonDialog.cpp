/*
 * Keeps the state of the file dialog control and serves the backend that shows it. show() holds a
 * dispatch guard and a modal guard around Backend::fileDialog, the backend's side of the dialog,
 * which has filters(), windowTitle(), refusal() and accept() at hand for it. setFileName() writes
 * FileName and FileTitle together, so a name set by code or by the user comes with its matching
 * title. Properties are read and written by name through property() and setProperty(), which hand
 * any other name on to Control. The messages come in the interface language through
 * rt::systemText.
 */
#include "platform/ui/CommonDialog.h"

#include "platform/runtime/RegularFile.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/SystemTextLanguage.h"
#include "platform/ui/Backend.h"

#include <QDir>
#include <QFileInfo>

namespace ui {

namespace {
// A local shorthand for the trimmed, case-insensitive name comparison that every control shares.
bool is(const QString& n, const char* s) { return Control::isProperty(n, s); }
}  // namespace

CommonDialog::CommonDialog(Form* form, QString name, int index) : Control(form, std::move(name), index) {
  // TabStop starts False; no view is attached yet, so this change reaches no one.
  setTabStop(false);
}

void CommonDialog::setFileName(const QString& v) {
  fileName_ = v;
  // The title is the last path component, so "/tmp/report.txt" gives "report.txt". An empty name
  // clears the title without consulting QFileInfo.
  fileTitle_ = v.isEmpty() ? QString() : QFileInfo(v).fileName();
}

std::vector<CommonDialog::FilterEntry> CommonDialog::filters() const {
  std::vector<FilterEntry> out;
  if (filter_.isEmpty()) return out;
  const QStringList parts = filter_.split(QLatin1Char('|'));
  // Pieces are read two at a time, and a trailing description without a pattern is dropped.
  // "Text|*.txt;*.log|All|*.*" gives two entries, the first with the patterns *.txt and *.log;
  // empty patterns between ';' are skipped.
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out.push_back(FilterEntry{parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)});
  return out;
}

void CommonDialog::accept(const QString& path, int filterIndex) {
  QString p = path;
  QFileInfo fi(p);
  // With DefaultExt "txt", "notes" becomes "notes.txt", while "notes.md" keeps its suffix.
  // "notes." has an empty suffix too, and the endsWith test keeps it as it is.
  if (!defaultExt_.isEmpty() && fi.suffix().isEmpty() && !p.endsWith(QLatin1Char('.')))
    p += QLatin1Char('.') + defaultExt_;
  setFileName(p);
  // A filterIndex of 0 or below keeps the FilterIndex that code set.
  if (filterIndex > 0) filterIndex_ = filterIndex;
}

bool CommonDialog::fileIsThere(const QString& path) {
  const QFileInfo fi(path);
  // exists() follows links, so a dangling link reports false; it and an over-long name still count
  // as present so that the dialog does not refuse them itself.
  return fi.exists() || fi.isSymLink() || rt::nameTooLong(path);
}

QString CommonDialog::refusal(const QString& path, bool save) const {
  // Either flag asks for the folder. The folder is tested before the file, so a missing folder
  // gives the path warning and not the file warning.
  if ((flags_ & (cdlOFNPathMustExist | cdlOFNFileMustExist)) && !QFileInfo(path).absoluteDir().exists())
    return pathMissingWarning(path);
  // Only the open dialog requires the file itself, since a save may name a new file.
  if (!save && (flags_ & cdlOFNFileMustExist) && !fileIsThere(path)) return fileMissingWarning(path);
  return QString();
}

QString CommonDialog::windowTitle(bool save) const {
  // A DialogTitle set by code takes the place of the system's title.
  if (!dialogTitle_.isEmpty()) return dialogTitle_;
  return save ? rt::systemText("Save As", "Speichern unter") : rt::systemText("Open", "Öffnen");
}

QString CommonDialog::replaceQuestion(const QString& path) {
  return rt::systemText("%1 already exists.\r\nDo you want to replace it?",
                        "%1 ist bereits vorhanden.\r\nMöchten Sie die Datei ersetzen?")
      .arg(QFileInfo(path).fileName());
}

QString CommonDialog::createQuestion(const QString& path) {
  return rt::systemText("%1\r\nThis file does not exist.\r\nDo you want to create it?",
                        "%1\r\nDiese Datei ist nicht vorhanden.\r\nMöchten Sie die Datei erstellen?")
      .arg(QFileInfo(path).fileName());
}

QString CommonDialog::pathMissingWarning(const QString& path) {
  return rt::systemText(
             "%1\r\nThe path does not exist.\r\nCheck the path and try again.",
             "%1\r\nDer Pfad ist nicht vorhanden.\r\nÜberprüfen Sie den Pfad, und wiederholen Sie den Vorgang.")
      .arg(path);
}

QString CommonDialog::fileMissingWarning(const QString& path) {
  return rt::systemText("%1\r\nFile not found.\r\nCheck the file name and try again.",
                        "%1\r\nDie Datei wurde nicht gefunden.\r\nÜberprüfen Sie den Dateinamen, und "
                        "wiederholen Sie den Vorgang.")
      .arg(path);
}

void CommonDialog::show(bool save) {
  // This is recorded before the backend runs, so isSave() answers for the dialog now showing.
  save_ = save;
  bool chosen = false;
  {
    // The guards cover only the backend call: the dispatch count holds back form collection while
    // the dialog's loop runs handlers, and the modal count marks that loop as the one taking
    // input. Both are released before any error is raised.
    DispatchGuard guard;
    ModalGuard modal;
    chosen = Backend::instance().fileDialog(*this, save);
  }
  // A cancel raises only when CancelError is set; otherwise it returns quietly.
  if (!chosen && cancelError_) rt::raise(rt::err::DialogCancelled);
}

void CommonDialog::ShowOpen() { show(false); }
void CommonDialog::ShowSave() { show(true); }

QString CommonDialog::property(const QString& name) const {
  // Dialog properties are matched first, and any other name goes to Control, which raises for
  // names it does not know.
  if (is(name, "DialogTitle")) return dialogTitle_;
  if (is(name, "FileName")) return fileName_;
  if (is(name, "FileTitle")) return fileTitle_;
  if (is(name, "Filter")) return filter_;
  if (is(name, "FilterIndex")) return QString::number(filterIndex_);
  if (is(name, "DefaultExt")) return defaultExt_;
  if (is(name, "InitDir")) return initDir_;
  if (is(name, "Flags")) return QString::number(flags_);
  if (is(name, "CancelError")) return boolText(cancelError_);
  return Control::property(name);
}

void CommonDialog::setProperty(const QString& name, const QString& value) {
  // FileTitle has no entry here: it falls through to Control, which does not know the name and
  // raises.
  if (is(name, "DialogTitle")) return setDialogTitle(value);
  if (is(name, "FileName")) return setFileName(value);
  if (is(name, "Filter")) return setFilter(value);
  if (is(name, "FilterIndex")) return setFilterIndex(textInt(value));
  if (is(name, "DefaultExt")) return setDefaultExt(value);
  if (is(name, "InitDir")) return setInitDir(value);
  // Flags goes through textInt, so "&H1000" and "4096" set the same flag.
  if (is(name, "Flags")) return setFlags(textInt(value));
  if (is(name, "CancelError")) return setCancelError(textBool(value));
  Control::setProperty(name, value);
}

}  // namespace ui
