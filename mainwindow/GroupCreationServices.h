// What the project reader needs of the new-group dialog, a window of a folder above this one: the
// dialog hosts the one function that creates groups and implements this interface, and the reader
// finds the window by its name, so that this folder does not depend on the dialogs'.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <QString>

namespace mainwindow {

class GroupCreationServices {
 public:
  // Creates a group named NewGroup (the settings come from the project being read while the main
  // window is in project mode) and answers the name the server gave it, or the empty text when no
  // group was created.
  virtual QString AddNewGroup_Func(QString& NewGroup) = 0;

 protected:
  GroupCreationServices() = default;
  GroupCreationServices(const GroupCreationServices&) = default;
  GroupCreationServices& operator=(const GroupCreationServices&) = default;
  ~GroupCreationServices() = default;
};

// The program's new-group dialog, loaded (hidden) when it is not, or nullptr when the program has
// no such dialog.
inline GroupCreationServices* groupCreation() {
  ui::FormRefBase* ref = ui::FormRefBase::find(QStringLiteral("AddNewGroup"));
  return ref ? dynamic_cast<GroupCreationServices*>(&ref->loadedForm()) : nullptr;
}

}  // namespace mainwindow
