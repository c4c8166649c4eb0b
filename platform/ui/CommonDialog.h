// The common file dialog control: ShowOpen / ShowSave with DialogTitle, FileName, FileTitle,
// Filter ("description|pattern|description|pattern..."), FilterIndex (1-based), DefaultExt,
// InitDir, Flags and CancelError. A cancelled dialog leaves FileName as it was and raises 32755
// when CancelError is True.
#pragma once

#include "platform/ui/Control.h"

#include <QStringList>

#include <cstdint>

namespace ui {

constexpr int32_t cdlOFNReadOnly = 0x1;
constexpr int32_t cdlOFNOverwritePrompt = 0x2;
constexpr int32_t cdlOFNHideReadOnly = 0x4;
constexpr int32_t cdlOFNNoChangeDir = 0x8;
constexpr int32_t cdlOFNHelpButton = 0x10;
constexpr int32_t cdlOFNNoValidate = 0x100;
constexpr int32_t cdlOFNAllowMultiselect = 0x200;
constexpr int32_t cdlOFNExtensionDifferent = 0x400;
constexpr int32_t cdlOFNPathMustExist = 0x800;
constexpr int32_t cdlOFNFileMustExist = 0x1000;
constexpr int32_t cdlOFNCreatePrompt = 0x2000;
constexpr int32_t cdlOFNShareAware = 0x4000;
constexpr int32_t cdlOFNNoReadOnlyReturn = 0x8000;
constexpr int32_t cdlOFNExplorer = 0x80000;
constexpr int32_t cdlOFNNoDereferenceLinks = 0x100000;
constexpr int32_t cdlOFNLongNames = 0x200000;

class CommonDialog : public Control {
 public:
  CommonDialog(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("CommonDialog"); }
  bool isFocusable() const override { return false; }
  bool hasTabIndex() const override { return false; }

  QString DialogTitle() const { return dialogTitle_; }
  void setDialogTitle(const QString& v) { dialogTitle_ = v; }
  QString FileName() const { return fileName_; }
  void setFileName(const QString& v);
  QString FileTitle() const { return fileTitle_; }
  QString Filter() const { return filter_; }
  void setFilter(const QString& v) { filter_ = v; }
  int FilterIndex() const { return filterIndex_; }
  void setFilterIndex(int v) { filterIndex_ = v; }
  QString DefaultExt() const { return defaultExt_; }
  void setDefaultExt(const QString& v) { defaultExt_ = v; }
  QString InitDir() const { return initDir_; }
  void setInitDir(const QString& v) { initDir_ = v; }
  int32_t Flags() const { return flags_; }
  void setFlags(int32_t v) { flags_ = v; }
  bool CancelError() const { return cancelError_; }
  void setCancelError(bool v) { cancelError_ = v; }

  void ShowOpen();
  void ShowSave();

  // For backends: the filter as (description, patterns) pairs, patterns split at ';'.
  struct FilterEntry {
    QString description;
    QStringList patterns;
  };
  std::vector<FilterEntry> filters() const;
  // The user chose `path` with filter `filterIndex` (1-based; 0 keeps it): sets FileName (with
  // DefaultExt added when the name has no extension) and FileTitle.
  void accept(const QString& path, int filterIndex = 0);
  // For backends: whether the open dialog finds a file at path, as cdlOFNFileMustExist and
  // cdlOFNCreatePrompt ask: a name in its folder, also a link that cannot be followed or a name
  // longer than the file system can look up, so that the program that opens it can say what is
  // wrong with it.
  static bool fileIsThere(const QString& path);
  // For backends: the warning with which the dialog refuses the name `path` (its whole path, the
  // default extension added) and stays open for another, as Flags ask; empty when the dialog takes
  // the name. cdlOFNPathMustExist wants the name's folder there, and so does cdlOFNFileMustExist,
  // which includes it; in the open dialog cdlOFNFileMustExist also wants the file there
  // (fileIsThere). The folder is checked first. Costs a look-up or two in the file system.
  QString refusal(const QString& path, bool save) const;
  // Whether the last Show was a save dialog.
  bool isSave() const { return save_; }

  // For backends: the dialog's own title and messages, in the interface language as the system
  // writes them (platform/runtime/SystemTextLanguage.h). The title is DialogTitle, or the
  // system's "Open" or "Save As" when it is empty. The questions name the file, the warnings
  // its whole path.
  QString windowTitle(bool save) const;
  static QString replaceQuestion(const QString& path);  // a file to save is there already
  static QString createQuestion(const QString& path);   // a file to open is not there
  static QString pathMissingWarning(const QString& path);
  static QString fileMissingWarning(const QString& path);

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 private:
  void show(bool save);
  QString dialogTitle_;
  QString fileName_;
  QString fileTitle_;
  QString filter_;
  int filterIndex_ = 0;
  QString defaultExt_;
  QString initDir_;
  int32_t flags_ = 0;
  bool cancelError_ = false;
  bool save_ = false;
};

}  // namespace ui
