#include "platform/opc/OpcTypes.h"

namespace opc {

QString standardErrorText(int32_t code) {
  switch (static_cast<uint32_t>(code)) {
    case 0x00000000u:
      return QStringLiteral("The operation completed successfully.");
    case 0x00000001u:
      return QStringLiteral("The operation completed, but not every part of it succeeded.");
    case 0xC0040001u:
      return QStringLiteral("The value of the handle is invalid.");
    case 0xC0040004u:
      return QStringLiteral(
          "The server cannot convert the data between the requested data type and the canonical data type.");
    case 0xC0040005u:
      return QStringLiteral("The requested operation cannot be done on a public group.");
    case 0xC0040006u:
      return QStringLiteral("The item's access rights do not allow the operation.");
    case 0xC0040007u:
      return QStringLiteral("The item ID is not defined in the server address space or no longer exists in it.");
    case 0xC0040008u:
      return QStringLiteral("The item ID does not conform to the server's syntax.");
    case 0xC0040009u:
      return QStringLiteral("The filter string is not valid.");
    case 0xC004000Au:
      return QStringLiteral("The item's access path is not known to the server.");
    case 0xC004000Bu:
      return QStringLiteral("The value is out of range.");
    case 0xC004000Cu:
      return QStringLiteral("Duplicate name not allowed.");
    case 0x0004000Du:
      return QStringLiteral("The server does not support the requested rate but will use the closest available rate.");
    case 0x0004000Eu:
      return QStringLiteral("The value was accepted but the output was clamped.");
    case 0x0004000Fu:
      return QStringLiteral("The operation cannot be performed because the object is referenced.");
    case 0xC0040010u:
      return QStringLiteral("The server's configuration file has an invalid format.");
    case 0xC0040011u:
      return QStringLiteral("The requested object was not found.");
    case 0xC0040203u:
      return QStringLiteral("The specified property ID is not valid for the item.");
    case 0x80004001u:
      return QStringLiteral("Not implemented.");
    case 0x80004002u:
      return QStringLiteral("No such interface supported.");
    case 0x80004003u:
      return QStringLiteral("Invalid pointer.");
    case 0x80004004u:
      return QStringLiteral("Operation aborted.");
    case 0x80004005u:
      return QStringLiteral("Unspecified error.");
    case 0x8000FFFFu:
      return QStringLiteral("Catastrophic failure.");
    case 0x80070005u:
      return QStringLiteral("Access is denied.");
    case 0x80070006u:
      return QStringLiteral("The handle is invalid.");
    case 0x8007000Eu:
      return QStringLiteral("Not enough storage is available to complete this operation.");
    case 0x80070057u:
      return QStringLiteral("The parameter is incorrect.");
    case 0x80010005u:
      return QStringLiteral(
          "An outgoing call cannot be made since the application is dispatching an input-synchronous "
          "call.");
    case 0x80010108u:
      return QStringLiteral("The object invoked has disconnected from its clients.");
    case 0x800706BAu:
      return QStringLiteral("The RPC server is unavailable.");
    case 0x800706BEu:
      return QStringLiteral("The remote procedure call failed.");
    case 0x80040154u:
      return QStringLiteral("Class not registered.");
    case 0x80040200u:
      return QStringLiteral("No connection exists for the events of this object.");
    case 0x80080005u:
      return QStringLiteral("Server execution failed.");
    case 0x80020005u:
      return QStringLiteral("Type mismatch.");
    case 0x80020006u:
      return QStringLiteral("Unknown name.");
    case 0x8002000Au:
      return QStringLiteral("Out of present range.");
    default:
      return {};
  }
}

void raiseResult(int32_t code, const QString& description, const QString& source) {
  QString text = description.isEmpty() ? standardErrorText(code) : description;
  switch (code) {
    case rt::err::E_ACCESSDENIED:
      rt::raise(rt::err::PermissionDenied, source, text);
    case rt::err::E_INVALIDARG:
      rt::raise(rt::err::InvalidProcedureCall, source, text);
    case rt::err::E_OUTOFMEMORY:
      rt::raise(rt::err::OutOfMemory, source, text);
    default:
      rt::raise(code, source, text);
  }
}

}  // namespace opc
