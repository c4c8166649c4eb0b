// The open project and the caption (see the header).
#include "mainwindow/OpenProject.h"

#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"

namespace mainwindow {

using lang::LanguageResources;

void OpenProject::loaded(const QString& path) {
  // "Project <path> loaded."
  open(path, LanguageResources::Text(1422) + QStringLiteral(" ") + path + QStringLiteral(" ") +
                 LanguageResources::Text(1423));
}

void OpenProject::saved(const QString& path) {
  // "Project saved: <path>".
  open(path, LanguageResources::Text(1425) + QStringLiteral(" ") + path);
}

// Shared by loaded and saved: the path becomes the open project, the caption names it and the
// status bar shows the text.
void OpenProject::open(const QString& path, const QString& status) {
  path_ = path;
  showInCaption(path);
  form_.showStatus(status);
}

// Only the path goes: captionFile_ stays, so captionNamesAFile stays true while isOpen turns
// false.
void OpenProject::saveFailed() { path_.clear(); }

void OpenProject::itemListShown(const QString& path) { showInCaption(path); }

void OpenProject::close() {
  path_.clear();
  showInCaption(QString());
}

// An empty file gives the idle caption; a file gives the title, " - " and the file.
void OpenProject::showInCaption(const QString& file) {
  captionFile_ = file;
  form_.setCaption(file.isEmpty() ? idleCaption() : ProgramTitle + QStringLiteral(" - ") + file);
}

// The instance's number is InstanceCounter written in decimal after CaptionInstanceText.
QString OpenProject::idleCaption() { return ProgramTitle + CaptionInstanceText + QString::number(InstanceCounter); }

}  // namespace mainwindow
