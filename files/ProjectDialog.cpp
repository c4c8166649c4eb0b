/*
 * Fills the common dialog from the remembered project state (file, folder, filter, default
 * extension, filter index), shows it to open or to save, and stores what the user chose back into
 * that state.
 */
#include "files/ProjectDialog.h"

#include "mainwindow/SharedState.h"
#include "platform/ui/CommonDialog.h"

namespace files {

QString showProjectDialog(ui::CommonDialog& dialog, const QString& title, int32_t flags, bool save) {
  dialog.setDialogTitle(title);
  dialog.setFileName(CurrentProjectFile);
  dialog.setFilter(CurrentProjectFilter);
  dialog.setDefaultExt(CurrentProjectDefaultExt);
  dialog.setFilterIndex(CurrentProjectFilterExt);
  dialog.setFlags(flags);
  dialog.setInitDir(CurrentProjectPath);
  dialog.setCancelError(true);
  if (save)
    dialog.ShowSave();
  else
    dialog.ShowOpen();
  const QString full = dialog.FileName();
  CurrentProjectFile = dialog.FileTitle();
  // The folder is the full path without the file title: "C:\p\a.prj" with the title "a.prj" leaves
  // "C:\p\".
  CurrentProjectPath = full.left(full.size() - CurrentProjectFile.size());
  CurrentProjectFilter = dialog.Filter();
  CurrentProjectDefaultExt = dialog.DefaultExt();
  CurrentProjectFilterExt = static_cast<int16_t>(dialog.FilterIndex());
  return full;
}

}  // namespace files
