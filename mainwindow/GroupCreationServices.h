// What the project reader needs of the new-group dialog, a window of a folder above this one: the
// dialog hosts the one function that creates groups and implements this interface, and the program
// gives the reader its reference (program/Program.cpp), so that this folder does not depend on the
// dialogs'.
#pragma once

#include <QString>

#include <memory>

class CGroup;

namespace ini {
class Snapshot;
}

namespace opc {
class OPCGroup;
}

namespace mainwindow {

class GroupCreationServices {
 public:
  // Creates a group named NewGroup, with the settings of its section of the project being opened
  // (`projectFile`, the file as the reader read it) or else the dialog's, and answers the name the
  // server gave it, or the empty text when no group was created.
  virtual QString AddNewGroup_Func(QString& NewGroup, const ini::Snapshot* projectFile) = 0;
  // Takes the group that the last creation made, named `name`, away again (a group the tree has no
  // node for): off the server and out of GroupList; the group and the OPC group that were current
  // before it are current again.
  virtual void takeBackGroup(const QString& name, const std::shared_ptr<CGroup>& previousGroup,
                             const std::shared_ptr<opc::OPCGroup>& previousOPCGroup) = 0;

 protected:
  GroupCreationServices() = default;
  GroupCreationServices(const GroupCreationServices&) = default;
  GroupCreationServices& operator=(const GroupCreationServices&) = default;
  ~GroupCreationServices() = default;
};

// The program's new-group dialog, loaded (hidden) when it is not.
GroupCreationServices& groupCreation();

}  // namespace mainwindow
