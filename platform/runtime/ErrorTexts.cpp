#include "platform/runtime/RuntimeError.h"

namespace rt {

QString standardDescription(int32_t number) {
  switch (number) {
    case err::InvalidProcedureCall:
      return QStringLiteral("Invalid procedure call or argument");
    case err::Overflow:
      return QStringLiteral("Overflow");
    case err::OutOfMemory:
      return QStringLiteral("Out of memory");
    case err::SubscriptOutOfRange:
      return QStringLiteral("Subscript out of range");
    case err::DivisionByZero:
      return QStringLiteral("Division by zero");
    case err::TypeMismatch:
      return QStringLiteral("Type mismatch");
    case err::BadFileNameOrNumber:
      return QStringLiteral("Bad file name or number");
    case err::FileNotFound:
      return QStringLiteral("File not found");
    case err::DeviceIOError:
      return QStringLiteral("Device I/O error");
    case err::DiskFull:
      return QStringLiteral("Disk full");
    case err::InputPastEndOfFile:
      return QStringLiteral("Input past end of file");
    case err::PermissionDenied:
      return QStringLiteral("Permission denied");
    case err::PathFileAccessError:
      return QStringLiteral("Path/File access error");
    case err::PathNotFound:
      return QStringLiteral("Path not found");
    case err::ObjectNotSet:
      return QStringLiteral("Object variable or With block variable not set");
    case err::InvalidUseOfNull:
      return QStringLiteral("Invalid use of Null");
    case err::InvalidPropertyValue:
      return QStringLiteral("Invalid property value");
    case err::CantShowNonModal:
      return QStringLiteral("Can't show non-modal form when modal form is displayed");
    case err::NoSuchMember:
      return QStringLiteral("Object doesn't support this property or method");
    case err::NoSuchMemberLate:
      return QStringLiteral("Object doesn't support this action");
    case err::RemoteMachineUnavailable:
      return QStringLiteral("The remote server machine does not exist or is unavailable");
    case err::DialogCancelled:
      return QStringLiteral("Cancel was selected.");
    case err::ElementNotFound:
      return QStringLiteral("Element not found");
    case err::KeyNotUnique:
      return QStringLiteral("Key is not unique in collection");

    case err::E_FAIL:
      return QStringLiteral("Unspecified error");
    case err::E_INVALIDARG:
      return QStringLiteral("The parameter is incorrect.");
    case err::E_OUTOFMEMORY:
      return QStringLiteral("Not enough storage is available to complete this operation.");
    case err::E_ACCESSDENIED:
      return QStringLiteral("Access is denied.");
    case err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL:
      return QStringLiteral(
          "An outgoing call cannot be made since the application is dispatching an input-synchronous call.");
    case err::RPC_E_DISCONNECTED:
      return QStringLiteral("The object invoked has disconnected from its clients.");
    case err::RPC_S_SERVER_UNAVAILABLE:
      return QStringLiteral("The RPC server is unavailable.");
    case err::REGDB_E_CLASSNOTREG:
      return QStringLiteral("Class not registered");
    case err::DISP_E_TYPEMISMATCH:
      return QStringLiteral("Type mismatch.");
    case err::DISP_E_OVERFLOW:
      return QStringLiteral("Out of present range.");
    case err::DISP_E_UNKNOWNNAME:
      return QStringLiteral("Unknown name.");
    default:
      return QStringLiteral("Application-defined or object-defined error");
  }
}

}  // namespace rt
