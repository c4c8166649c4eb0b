// The file dialog of the project commands (open and save), with the state the project dialogs
// remember between them: file, folder, filter, default extension and filter index.
#pragma once

#include <QString>

#include <cstdint>

namespace ui {
class CommonDialog;
}

namespace files {

// Shows the dialog for a project file with the remembered state, to open or to save, with its title
// and flags, and returns the full path of the file chosen, which becomes the remembered state. A
// cancel raises run-time error 32755 and changes nothing.
QString showProjectDialog(ui::CommonDialog& dialog, const QString& title, int32_t flags, bool save);

}  // namespace files
