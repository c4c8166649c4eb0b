/*
 * Turns the common controls' error numbers into runtime errors with their descriptions, and holds
 * two small helpers of the collections: taking the quotes off a key and numbering drag images.
 */
#include "platform/ui/CommonCollections.h"

#include "platform/runtime/RuntimeError.h"

namespace ui {

void raiseCommonControlsError(int32_t number) {
  QString text;
  switch (number) {
    case ccerr::IndexOutOfBounds:
      text = QStringLiteral("Index out of bounds");
      break;
    case ccerr::ElementNotFound:
      text = QStringLiteral("Element not found");
      break;
    case ccerr::KeyNotUnique:
      text = QStringLiteral("Key is not unique in collection");
      break;
    case ccerr::InvalidKey:
      text = QStringLiteral("Invalid key");
      break;
    case ccerr::ControlDeleted:
      text = QStringLiteral("Control has been deleted");
      break;
    case ccerr::InvalidPropertyValue:
      text = QStringLiteral("Invalid property value");
      break;
    default:
      break;
  }
  // A number that has no case here is raised with an empty description.
  rt::raise(number, {}, text);
}

namespace cc {

QString unquote(const QString& s) {
  // The quotes come off only when both ends are quotes and the text has at least two characters,
  // so a lone quote is left as it is.
  if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) return s.mid(1, s.size() - 2);
  return s;
}

int nextDragImage() {
  static int counter = 0;
  // The first call gives 1, and each later call gives one more, across all controls.
  return ++counter;
}

}  // namespace cc
}  // namespace ui
