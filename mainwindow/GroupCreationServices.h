// What the project reader needs of the new-group dialog, a window of a folder above this one: the
// dialog hosts the one function that creates groups and implements this interface, and the program
// gives the reader its reference (program/Program.cpp), so that this folder does not depend on the
// dialogs'.
#pragma once

#include <QString>

namespace ini {
class Snapshot;
}

namespace mainwindow {

class GroupCreationServices {
 public:
  // Creates a group named NewGroup, with the settings of its section of the project being opened
  // (`projectFile`, the file as the reader read it) or else the dialog's, and answers the name the
  // server gave it, or the empty text when no group was created.
  virtual QString AddNewGroup_Func(QString& NewGroup, const ini::Snapshot* projectFile) = 0;

 protected:
  GroupCreationServices() = default;
  GroupCreationServices(const GroupCreationServices&) = default;
  GroupCreationServices& operator=(const GroupCreationServices&) = default;
  ~GroupCreationServices() = default;
};

// The program's new-group dialog, loaded (hidden) when it is not.
GroupCreationServices& groupCreation();

}  // namespace mainwindow
