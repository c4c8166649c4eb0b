/*
 * Gives the fixed text for known result codes and turns a result code into a run-time error.
 * standardErrorText matches the code as an unsigned 32-bit value and returns its text in the
 * system's language through rt::systemText, or empty text for any code it does not list.
 * raiseResult uses that text when the caller gives no description, and maps three codes to the
 * run-time's own error numbers.
 */
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/SystemTextLanguage.h"

namespace opc {

// Each text in English and as a German user's system writes it.
QString standardErrorText(int32_t code) {
  // The cast lets a negative code match its case: -2147467259 becomes 0x80004005 and gives
  // "Unspecified error.".
  switch (static_cast<uint32_t>(code)) {
    // Codes 0 and 1 describe success, full or partial, so they have texts even though they are not
    // failures.
    case 0x00000000u:
      return rt::systemText("The operation completed successfully.", "Der Vorgang wurde erfolgreich beendet.");
    case 0x00000001u:
      return rt::systemText("The operation completed, but not every part of it succeeded.",
                            "Der Vorgang wurde beendet, aber nicht jeder Teil davon war erfolgreich.");
    // The OPC-specific codes follow. A code not listed, even one numerically between two cases,
    // falls to the default and has no text.
    case 0xC0040001u:
      return rt::systemText("The value of the handle is invalid.", "Der Wert des Handles ist ungültig.");
    case 0xC0040004u:
      return rt::systemText(
          "The server cannot convert the data between the requested data type and the canonical data type.",
          "Der Server kann die Daten nicht zwischen dem angeforderten und dem kanonischen Datentyp umwandeln.");
    case 0xC0040005u:
      return rt::systemText("The requested operation cannot be done on a public group.",
                            "Der angeforderte Vorgang ist in einer öffentlichen Gruppe nicht möglich.");
    case 0xC0040006u:
      return rt::systemText("The item's access rights do not allow the operation.",
                            "Die Zugriffsrechte des Items erlauben den Vorgang nicht.");
    case 0xC0040007u:
      return rt::systemText("The item ID is not defined in the server address space or no longer exists in it.",
                            "Die Item-ID ist im Adressraum des Servers nicht definiert oder nicht mehr vorhanden.");
    case 0xC0040008u:
      return rt::systemText("The item ID does not conform to the server's syntax.",
                            "Die Item-ID entspricht nicht der Syntax des Servers.");
    case 0xC0040009u:
      return rt::systemText("The filter string is not valid.", "Die Filterzeichenfolge ist ungültig.");
    case 0xC004000Au:
      return rt::systemText("The item's access path is not known to the server.",
                            "Der Zugriffspfad des Items ist dem Server nicht bekannt.");
    case 0xC004000Bu:
      return rt::systemText("The value is out of range.", "Der Wert liegt außerhalb des gültigen Bereichs.");
    case 0xC004000Cu:
      return rt::systemText("Duplicate name not allowed.", "Doppelte Namen sind nicht zulässig.");
    // This code and the next one say the operation went ahead, with the closest rate or with a
    // clamped output.
    case 0x0004000Du:
      return rt::systemText(
          "The server does not support the requested rate but will use the closest available rate.",
          "Der Server unterstützt die angeforderte Rate nicht, verwendet aber die nächstgelegene verfügbare Rate.");
    case 0x0004000Eu:
      return rt::systemText("The value was accepted but the output was clamped.",
                            "Der Wert wurde angenommen, die Ausgabe aber begrenzt.");
    case 0x0004000Fu:
      return rt::systemText("The operation cannot be performed because the object is referenced.",
                            "Der Vorgang ist nicht möglich, weil auf das Objekt verwiesen wird.");
    case 0xC0040010u:
      return rt::systemText("The server's configuration file has an invalid format.",
                            "Die Konfigurationsdatei des Servers hat ein ungültiges Format.");
    case 0xC0040011u:
      return rt::systemText("The requested object was not found.", "Das angeforderte Objekt wurde nicht gefunden.");
    case 0xC0040203u:
      return rt::systemText("The specified property ID is not valid for the item.",
                            "Die angegebene Eigenschafts-ID ist für das Item nicht gültig.");
    // From here on the texts cover general result codes that any component can return, such as
    // unimplemented members, bad pointers and bad parameters.
    case 0x80004001u:
      return rt::systemText("Not implemented.", "Nicht implementiert.");
    case 0x80004002u:
      return rt::systemText("No such interface supported.", "Schnittstelle nicht unterstützt.");
    case 0x80004003u:
      return rt::systemText("Invalid pointer.", "Ungültiger Zeiger.");
    case 0x80004004u:
      return rt::systemText("Operation aborted.", "Vorgang abgebrochen.");
    case 0x80004005u:
      return rt::systemText("Unspecified error.", "Unbekannter Fehler.");
    case 0x8000FFFFu:
      return rt::systemText("Catastrophic failure.", "Schwerwiegender Fehler.");
    case 0x80070005u:
      return rt::systemText("Access is denied.", "Zugriff verweigert");
    case 0x80070006u:
      return rt::systemText("The handle is invalid.", "Das Handle ist ungültig.");
    case 0x8007000Eu:
      return rt::systemText("Not enough storage is available to complete this operation.",
                            "Nicht genügend Speicher verfügbar, um diesen Vorgang abzuschließen.");
    case 0x80070057u:
      return rt::systemText("The parameter is incorrect.", "Falscher Parameter.");
    case 0x80010005u:
      return rt::systemText(
          "An outgoing call cannot be made since the application is dispatching an input-synchronous "
          "call.",
          "Ein ausgehender Aufruf kann nicht ausgeführt werden, da die Anwendung einen eingabesynchronen Aufruf "
          "weiterleitet.");
    case 0x80010108u:
      return rt::systemText("The object invoked has disconnected from its clients.",
                            "Das aufgerufene Objekt wurde von den Clients getrennt.");
    case 0x800706BAu:
      return rt::systemText("The RPC server is unavailable.", "Der RPC-Server ist nicht verfügbar.");
    case 0x800706BEu:
      return rt::systemText("The remote procedure call failed.", "Der Remoteprozeduraufruf ist fehlgeschlagen.");
    // These texts cover the same conditions Connect reports for a ProgID without a CLSID and for a
    // server that is down or stopping.
    case 0x80040154u:
      return rt::systemText("Class not registered.", "Klasse nicht registriert.");
    case 0x80040200u:
      return rt::systemText("No connection exists for the events of this object.",
                            "Für die Ereignisse dieses Objekts besteht keine Verbindung.");
    case 0x80080005u:
      return rt::systemText("Server execution failed.", "Fehler bei der Serverausführung.");
    case 0x80020005u:
      return rt::systemText("Type mismatch.", "Typkonflikt.");
    case 0x80020006u:
      return rt::systemText("Unknown name.", "Unbekannter Name.");
    case 0x8002000Au:
      return rt::systemText("Out of present range.", "Außerhalb des gültigen Bereichs.");
    // Unknown codes return empty text and leave the choice to the caller. GetErrorString builds
    // its own "Unknown error" text, and raiseResult passes the empty text on.
    default:
      return {};
  }
}

// Raises a run-time error for a result code. A non-empty description wins; otherwise the code's
// standard text is used, which is itself empty for an unlisted code.
void raiseResult(int32_t code, const QString& description, const QString& source) {
  QString text = description.isEmpty() ? standardErrorText(code) : description;
  // Access denied, invalid argument and out of memory become the run-time's permission denied,
  // invalid procedure call and out of memory errors, keeping the text and source. Every other code
  // is raised with the code itself as the error number.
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
