#include "platform/runtime/RuntimeError.h"

namespace rt {

QString standardDescription(int32_t number) {
  switch (number) {
    case err::InvalidProcedureCall: return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow: return QStringLiteral("Overflow");
    case err::TypeMismatch: return QStringLiteral("Type mismatch");
    case err::SubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    default: return QStringLiteral("Application-defined or object-defined error");
  }
}

}  // namespace rt
