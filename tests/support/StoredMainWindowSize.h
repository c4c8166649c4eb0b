// The main window's stored sizes that reach past the screen, for the tests of how such a window
// opens in the real window: as large as a length can be, larger than the screen, and just the
// screen's size, each stored with no place.
#pragma once

#include "core/RegistryHandler.h"
#include "platform/registry/ProgramKey.h"

#include <QSize>
#include <QString>

#include <vector>

namespace testsupport {

struct StoredSize {
  QString width, height;  // in twips, as the registry holds them
};

inline std::vector<StoredSize> sizesPastTheScreen(const QSize& screenPixels, int twipsPerPixel) {
  return {
      {QStringLiteral("2147483647"), QStringLiteral("2147483647")},
      {QStringLiteral("30000"), QStringLiteral("20000")},
      {QString::number(screenPixels.width() * twipsPerPixel), QString::number(screenPixels.height() * twipsPerPixel)}};
}

// Stores the main window's size, and no place, for its next start.
inline void storeMainWindowSizeWithoutPlace(const StoredSize& size) {
  const QString key = reg::programKey(u"Settings");
  for (const char* name : {"MainLeft", "MainTop"})
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), QString());
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainWidth"), size.width);
  RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainHeight"), size.height);
}

}  // namespace testsupport
