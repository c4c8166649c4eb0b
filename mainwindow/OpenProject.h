// The open project: the project file whose work the groups shown are, or none; and the one owner of
// the main window's caption. File > Save project and the toolbar's Save button write without asking
// only to the open project, and with none they ask for a file, as for work never saved.
//
// Only a completed load or save makes a file the open project (the server-loss recovery's reopen
// counts as the load of the file the user had when the work was kept). These leave none: a load
// that does not complete, a disconnect, a connection made, and a save that fails or is cancelled.
// A copy kept aside (the recovery's temporary project saved under a name of the user's choice) is
// no open project.
//
// The caption is composed here from what is open, and nowhere else: the program's title, " - " and
// the file last loaded or saved, the open project's or the item list's (a load or save of an item
// list names the list, while the project stays open); the idle caption (the title and the
// instance's number) when the open project is given up. A failed or cancelled save leaves the
// caption as it was, so that it still shows what the user worked on, while the next Save asks
// (asking is the safe side). A load or a save of the project also says so in the status bar.
//
// Costs: two paths; each change sets the caption, and the status text of a load or a save, once.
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
  // Whether the caption names a file (a project or an item list), not the idle caption.
  bool captionNamesAFile() const { return !captionFile_.isEmpty(); }

  // The load of the project file `path` completed: it is the open project.
  void loaded(const QString& path);
  // The work was written whole to `path`: it is the open project.
  void saved(const QString& path);
  // A save that failed or was cancelled: no open project; the caption stays.
  void saveFailed();
  // The item list `path` was loaded or saved: the caption names it; the open project stays.
  void itemListShown(const QString& path);
  // No open project, with the idle caption: a load that did not complete, a disconnect, a
  // connection made, the main window's start.
  void close();

  // The main window's caption with no project: the program's title and the instance's number.
  static QString idleCaption();

 private:
  void open(const QString& path, const QString& status);
  void showInCaption(const QString& file);

  Form1& form_;
  QString path_;
  // The file the caption names; empty: the idle caption.
  QString captionFile_;
};

}  // namespace mainwindow
