// The main window's reach into the windows of the folders above it (the dialogs, the navigator,
// the discovery windows): each is a typed reference that the program gives (program/Program.cpp,
// beside the list of its windows), so that this folder does not depend on theirs and a window
// renamed or removed is an error when the program is built.
#pragma once

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <memory>

namespace mainwindow {

namespace windows {
ui::FormRefBase& AddNewGroup();
ui::FormRefBase& AddRemoteServers();
ui::FormRefBase& DadOdeOptions();
ui::FormRefBase& GenerateValue();
ui::FormRefBase& GroupProperties();
ui::FormRefBase& ItemProperties();
ui::FormRefBase& MyOPCServerForm();
ui::FormRefBase& NetBrowser();
ui::FormRefBase& QueryRegistry();
ui::FormRefBase& ServerProperties();
ui::FormRefBase& WriteValue();
ui::FormRefBase& frmNavigator();
}  // namespace windows

// Shows the window modally without an owner, loading it first. A command that runs under the
// hourglass shows the main window's normal pointer while the window waits for the user, and the
// hourglass again once it has closed (mainwindow/Lifecycle.cpp).
void showModal(ui::FormRefBase& window);

// The object a reference holds; error 91 (object variable not set) when it holds none.
template <class T>
T& must(const std::shared_ptr<T>& ref) {
  if (!ref) rt::raise(rt::err::ObjectNotSet);
  return *ref;
}

}  // namespace mainwindow
