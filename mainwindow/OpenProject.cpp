// The open project (see the header).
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

void OpenProject::open(const QString& path, const QString& status) {
  path_ = path;
  form_.setCaption(ProgramTitle + QStringLiteral(" - ") + path);
  form_.showStatus(status);
}

void OpenProject::saveFailed() { path_.clear(); }

void OpenProject::close() {
  path_.clear();
  form_.setCaption(idleCaption());
}

QString OpenProject::idleCaption() { return ProgramTitle + CaptionInstanceText + QString::number(InstanceCounter); }

}  // namespace mainwindow
