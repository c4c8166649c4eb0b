// The main window's reach into windows of the folders above it (the new-group and group-properties
// dialogs, the navigator, the remote-server dialog): they are found by name, so that this folder
// does not depend on theirs. A command whose window the program does not have yet says so.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <memory>

namespace mainwindow {

// The message of a command whose window the program does not offer yet.
inline void commandNotAvailable() {
  ui::MsgBox(lang::LanguageResources::MessageText(1990), ui::vbOKOnly | ui::vbInformation);
}

// Shows the program's window `name` modally without an owner (loading it first); a program
// without such a window says that the command is not available. A command that runs under the
// hourglass shows the main window's normal pointer while the window waits for the user, and the
// hourglass again once it has closed (mainwindow/Lifecycle.cpp).
void showModalWindow(const char* name);

// The object a reference holds; error 91 (object variable not set) when it holds none.
template <class T>
T& must(const std::shared_ptr<T>& ref) {
  if (!ref) rt::raise(rt::err::ObjectNotSet);
  return *ref;
}

}  // namespace mainwindow
