/*
 * Builds a RuntimeError, filling an empty description with the number's standard text and
 * composing the what() text once; raise throws one.
 */
#include "platform/runtime/RuntimeError.h"

namespace rt {

RuntimeError::RuntimeError(int32_t number, QString source, QString description)
    : Number(number), Source(std::move(source)), Description(std::move(description)) {
  if (Description.isEmpty()) Description = standardDescription(number);
  what_ = QStringLiteral("run-time error %1: %2").arg(Number).arg(Description).toStdString();
}

void raise(int32_t number, const QString& source, const QString& description) {
  throw RuntimeError(number, source, description);
}

}  // namespace rt
