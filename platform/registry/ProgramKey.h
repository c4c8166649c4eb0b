// The program's own key in the registry; each window or purpose keeps its settings in a subkey
// of it (programKey("Settings"), programKey("RemoteServers"), ...). The simulated world notes its
// class registrations there too.
#pragma once

#include <QAnyStringView>
#include <QString>

namespace reg {

inline const QString ProgramKey = QStringLiteral("SOFTWARE\\VELMORA\\KORVANE\\OPC Vindle");

// ProgramKey's subkey `subkey`.
inline QString programKey(QAnyStringView subkey) { return ProgramKey + QLatin1Char('\\') + subkey.toString(); }

}  // namespace reg
