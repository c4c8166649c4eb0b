/*
 * Maps a run-time or system error number to its standard description, passing an English and a
 * German text to systemText, which picks one by the system's text language; numbers without a case
 * of their own get the generic application-defined error text.
 */
#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/SystemTextLanguage.h"

namespace rt {

// Each text as the run-time writes it in English and in German.
QString standardDescription(int32_t number) {
  // Only the listed codes have their own text; any other number, 0 and unlisted negative codes
  // included, reaches the default.
  switch (number) {
    case err::InvalidProcedureCall:
      return systemText("Invalid procedure call or argument", "Unzulässiger Prozeduraufruf oder ungültiges Argument");
    case err::Overflow:
      return systemText("Overflow", "Überlauf");
    case err::OutOfMemory:
      // Also the number guarded() gives std::bad_alloc, so a memory failure in a step is described
      // by this text.
      return systemText("Out of memory", "Nicht genügend Speicher");
    case err::SubscriptOutOfRange:
      return systemText("Subscript out of range", "Index außerhalb des gültigen Bereichs");
    case err::DivisionByZero:
      return systemText("Division by zero", "Division durch Null");
    case err::TypeMismatch:
      return systemText("Type mismatch", "Typen unverträglich");
    case err::BadFileNameOrNumber:
      return systemText("Bad file name or number", "Dateiname oder -nummer falsch");
    case err::FileNotFound:
      return systemText("File not found", "Datei nicht gefunden");
    case err::DeviceIOError:
      return systemText("Device I/O error", "Geräte-E/A-Fehler");
    case err::DiskFull:
      return systemText("Disk full", "Datenträger voll");
    case err::InputPastEndOfFile:
      return systemText("Input past end of file", "Einlesen hinter Dateiende");
    case err::PermissionDenied:
      return systemText("Permission denied", "Zugriff verweigert");
    case err::PathFileAccessError:
      return systemText("Path/File access error", "Fehler beim Zugriff auf Pfad/Datei");
    case err::PathNotFound:
      return systemText("Path not found", "Pfad nicht gefunden");
    case err::ObjectNotSet:
      return systemText("Object variable or With block variable not set",
                        "Objektvariable oder With-Blockvariable nicht festgelegt");
    case err::InvalidUseOfNull:
      return systemText("Invalid use of Null", "Unzulässige Verwendung von Null");
    case err::InvalidPropertyValue:
      return systemText("Invalid property value", "Unzulässiger Eigenschaftswert");
    case err::CantShowNonModal:
      return systemText("Can't show non-modal form when modal form is displayed",
                        "Nicht-modales Formular kann nicht angezeigt werden, wenn ein modales Formular angezeigt wird");
    case err::NoSuchMember:
      return systemText("Object doesn't support this property or method",
                        "Objekt unterstützt diese Eigenschaft oder Methode nicht");
    case err::NoSuchMemberLate:
      return systemText("Object doesn't support this action", "Objekt unterstützt diese Aktion nicht");
    // RemoteMachineUnavailable is the code handled as expected in the header's onError example,
    // which leaves the procedure on it.
    case err::RemoteMachineUnavailable:
      return systemText("The remote server machine does not exist or is unavailable",
                        "Der Remote-Server-Computer existiert nicht oder ist nicht verfügbar");
    // The text of a cancelled dialog; leaveOn can end a procedure quietly on such a number.
    case err::DialogCancelled:
      return systemText("Cancel was selected.", "Abbrechen wurde gewählt.");
    case err::ElementNotFound:
      return systemText("Element not found", "Element nicht gefunden");
    case err::KeyNotUnique:
      return systemText("Key is not unique in collection", "Schlüssel ist in der Auflistung nicht eindeutig");

    // From here the cases are system result codes; they share one switch with the run-time
    // numbers, so no number may appear twice or the switch does not compile.
    case err::E_FAIL:
      return systemText("Unspecified error", "Unbekannter Fehler");
    case err::E_INVALIDARG:
      return systemText("The parameter is incorrect.", "Falscher Parameter.");
    case err::E_OUTOFMEMORY:
      return systemText("Not enough storage is available to complete this operation.",
                        "Nicht genügend Speicher verfügbar, um diesen Vorgang abzuschließen.");
    case err::E_ACCESSDENIED:
      // The German text equals PermissionDenied's, so two numbers can give the same German
      // description.
      return systemText("Access is denied.", "Zugriff verweigert");
    case err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL:
      return systemText(
          "An outgoing call cannot be made since the application is dispatching an input-synchronous call.",
          "Ein ausgehender Aufruf kann nicht ausgeführt werden, da die Anwendung einen eingabesynchronen Aufruf "
          "weiterleitet.");
    // The code isLossCode always treats as the lost server's, whatever loss code has been noticed.
    case err::RPC_E_DISCONNECTED:
      return systemText("The object invoked has disconnected from its clients.",
                        "Das aufgerufene Objekt wurde von den Clients getrennt.");
    case err::RPC_S_SERVER_UNAVAILABLE:
      return systemText("The RPC server is unavailable.", "Der RPC-Server ist nicht verfügbar.");
    case err::ERROR_FILENAME_EXCED_RANGE:
      return systemText("The filename or extension is too long.", "Der Dateiname oder die Erweiterung ist zu lang.");
    case err::REGDB_E_CLASSNOTREG:
      return systemText("Class not registered", "Klasse nicht registriert");
    case err::DISP_E_TYPEMISMATCH:
      // Differs from TypeMismatch's text by its final period in English and by wording in German.
      return systemText("Type mismatch.", "Typkonflikt.");
    case err::DISP_E_OVERFLOW:
      return systemText("Out of present range.", "Außerhalb des gültigen Bereichs.");
    case err::DISP_E_UNKNOWNNAME:
      return systemText("Unknown name.", "Unbekannter Name.");
    default:
      // Also the text for every unlisted program-defined number.
      return systemText("Application-defined or object-defined error", "Anwendungs- oder objektdefinierter Fehler");
  }
}

}  // namespace rt
