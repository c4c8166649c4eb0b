// The program's name, in its one home at the bottom layer: the App object's title (platform/ui/App.h)
// starts from it, and the layers below the windows (the error-reporting kit's data folder, the
// registry files' header) use it where they name the program.
#pragma once

#include <QString>

namespace rt {

inline const QString ProgramName = QStringLiteral("OPC Vindle");

}  // namespace rt
