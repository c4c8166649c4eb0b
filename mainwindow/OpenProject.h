// The open project: the project file whose work the groups shown are, or none. It is the one
// owner of that fact: File > Save project and the toolbar's Save button write without asking only
// to this file, and with none they ask for a file, as for work never saved.
//
// Only a completed load or save makes a file the open project (the server-loss recovery's reopen
// counts as the load of the file the user had when the work was kept). These leave none: a load
// that does not complete, a disconnect, a connection made, and a save that fails or is cancelled.
// The caption follows: the program's title, " - " and the path while a file is open; the idle
// caption (the title and the instance's number) when the open project is given up. A failed or
// cancelled save leaves the caption as it was, so that it still shows what the user worked on,
// while the next Save asks (asking is the safe side). A load or a save also says so in the status
// bar. A copy kept aside (the recovery's temporary project saved under a name of the user's
// choice) is no open project.
//
// Costs: one path; each change sets the caption, and the status text of a load or a save, once.
#pragma once

#include <QString>

class Form1;

namespace mainwindow {

class OpenProject {
 public:
  explicit OpenProject(Form1& form) : form_(form) {}
  OpenProject(const OpenProject&) = delete;
  OpenProject& operator=(const OpenProject&) = delete;

  // The open project's file, or the empty text when there is none.
  const QString& path() const { return path_; }
  bool isOpen() const { return !path_.isEmpty(); }

  // The load of the project file `path` completed: it is the open project.
  void loaded(const QString& path);
  // The work was written whole to `path`: it is the open project.
  void saved(const QString& path);
  // A save that failed or was cancelled: no open project; the caption stays.
  void saveFailed();
  // No open project, with the idle caption: a load that did not complete, a disconnect, a
  // connection made.
  void close();

  // The main window's caption with no project: the program's title and the instance's number.
  static QString idleCaption();

 private:
  void open(const QString& path, const QString& status);

  Form1& form_;
  QString path_;
};

}  // namespace mainwindow
