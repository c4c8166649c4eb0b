// The state of the vendor's configuration service, a value in the local machine's registry: the
// simulated world writes it, and the program reads it while it waits for a lost server.
#pragma once

#include <QString>

namespace reg {

inline const QString ServiceKey = QStringLiteral("SOFTWARE\\Velmora\\Tollet\\Service\\General");
inline const QString ServiceStateValue = QStringLiteral("RTServerState");

}  // namespace reg
