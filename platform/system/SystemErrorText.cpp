/*
 * Looks up message texts in two constant tables sorted by code: one for Win32 codes, one for COM
 * result codes. Each entry holds an English and a German text, and rt::systemText chooses between
 * them by interface language. systemErrorText sends a code to one table by its bit pattern, and
 * find searches that table by binary search. A static_assert checks at compile time that both
 * tables are strictly ascending, which the search depends on when entries are added.
 */
#include "platform/system/SystemErrorText.h"

#include "platform/runtime/SystemTextLanguage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sys {

namespace {

// One code with both of its texts, held as string literals.
struct Entry {
  // Codes are compared unsigned, so COM results with the top bit set rank above every Win32 code.
  uint32_t code;
  const char* text;    // English
  const char* german;  // as a German user's system writes it
};

// Win32 error codes, sorted by code.
constexpr std::array win32 = std::to_array<Entry>({
    {0, "The operation completed successfully.", "Der Vorgang wurde erfolgreich beendet."},
    {1, "Incorrect function.", "Unzulässige Funktion."},
    {2, "The system cannot find the file specified.", "Das System kann die angegebene Datei nicht finden."},
    {3, "The system cannot find the path specified.", "Das System kann den angegebenen Pfad nicht finden."},
    {5, "Access is denied.", "Zugriff verweigert"},
    {14, "Not enough storage is available to complete this operation.",
     "Nicht genügend Speicher verfügbar, um diesen Vorgang abzuschließen."},
    {51, "The remote computer is not available. Check that it is switched on and not busy.",
     "Der Remotecomputer ist nicht verfügbar. Prüfen Sie, ob er eingeschaltet und nicht ausgelastet ist."},
    {53, "The network path was not found.", "Der Netzwerkpfad wurde nicht gefunden."},
    {64, "The specified network name is no longer available.", "Der angegebene Netzwerkname ist nicht mehr verfügbar."},
    {67, "The network name cannot be found.", "Der Netzwerkname wurde nicht gefunden."},
    {86, "The specified network password is not correct.", "Das angegebene Netzwerkkennwort ist falsch."},
    {87, "The parameter is incorrect.", "Falscher Parameter."},
    {234, "More data is available.", "Weitere Daten sind verfügbar."},
    {259, "No more data is available.", "Keine weiteren Daten verfügbar."},
    {1203,
     "The network path was either typed incorrectly, does not exist, or the network provider is not currently "
     "available.",
     "Der Netzwerkpfad wurde entweder falsch eingegeben, existiert nicht, oder der Netzwerkanbieter ist zurzeit nicht "
     "verfügbar."},
    {1208, "An extended error has occurred.", "Ein erweiterter Fehler ist aufgetreten."},
    {1219,
     "Multiple connections to a server or shared resource by the same user, using more than one user name, are "
     "not allowed.",
     "Mehrfache Verbindungen zu einem Server oder einer freigegebenen Ressource von demselben Benutzer unter "
     "Verwendung mehrerer Benutzernamen sind nicht zulässig."},
    {1222, "The network is not present or not started.",
     "Das Netzwerk ist nicht vorhanden oder wurde nicht gestartet."},
    {1223, "The operation was canceled by the user.", "Der Vorgang wurde vom Benutzer abgebrochen."},
    {1231, "The network location cannot be reached.", "Auf den Netzwerkpfad kann nicht zugegriffen werden."},
    {1326, "The user name or password is incorrect.", "Der Benutzername oder das Kennwort ist falsch."},
    {1327, "Account restrictions are preventing this user from signing in.",
     "Kontoeinschränkungen verhindern die Anmeldung dieses Benutzers."},
    {1331, "This user can't sign in because this account is currently disabled.",
     "Dieser Benutzer kann sich nicht anmelden, da das Konto zurzeit deaktiviert ist."},
    {1355, "The specified domain either does not exist or could not be contacted.",
     "Die angegebene Domäne ist nicht vorhanden oder konnte nicht kontaktiert werden."},
    {1722, "The RPC server is unavailable.", "Der RPC-Server ist nicht verfügbar."},
    {1726, "The remote procedure call failed.", "Der Remoteprozeduraufruf ist fehlgeschlagen."},
    {1753, "There are no more endpoints available from the endpoint mapper.",
     "Von der Endpunktzuordnung sind keine weiteren Endpunkte verfügbar."},
    {1909, "The referenced account is currently locked out and may not be logged on to.",
     "Das Konto ist zurzeit gesperrt und kann nicht für die Anmeldung verwendet werden."},
    {2250, "This network connection does not exist.", "Die Netzwerkverbindung ist nicht vorhanden."},
});

// COM result codes outside the Win32 facility, sorted by code.
constexpr std::array com = std::to_array<Entry>({
    {0x80004001, "Not implemented", "Nicht implementiert"},
    {0x80004002, "No such interface supported", "Schnittstelle nicht unterstützt"},
    {0x80004003, "Invalid pointer", "Ungültiger Zeiger"},
    {0x80004004, "Operation aborted", "Vorgang abgebrochen"},
    {0x80004005, "Unspecified error", "Unbekannter Fehler"},
    {0x8000FFFF, "Catastrophic failure", "Schwerwiegender Fehler"},
    {0x80010001, "Call was rejected by callee.", "Der Aufruf wurde vom Aufgerufenen abgelehnt."},
    {0x80010005, "It is illegal to call out while inside message filter.",
     "Während der Ausführung eines Meldungsfilters kann kein externer Aufruf erfolgen."},
    {0x80010108, "The object invoked has disconnected from its clients.",
     "Das aufgerufene Objekt wurde von den Clients getrennt."},
    {0x8001010A, "The message filter indicated that the application is busy.",
     "Der Meldungsfilter zeigt an, dass die Anwendung ausgelastet ist."},
    {0x80020003, "Member not found.", "Mitglied nicht gefunden."},
    {0x80020005, "Type mismatch.", "Typkonflikt."},
    {0x80020006, "Unknown name.", "Unbekannter Name."},
    {0x80020009, "Exception occurred.", "Ausnahmefehler."},
    {0x8002000A, "Out of present range.", "Außerhalb des gültigen Bereichs."},
    {0x8002000E, "Invalid number of parameters.", "Ungültige Anzahl Parameter."},
    {0x80040154, "Class not registered", "Klasse nicht registriert"},
    {0x800401F3, "Invalid class string", "Ungültige Klassenzeichenfolge"},
    {0x80080005, "Server execution failed", "Fehler bei der Serverausführung"},
});

// Returns the text for the code in the chosen language, or an empty QString when the table has no
// such code.
template <std::size_t N>
QString find(const std::array<Entry, N>& table, uint32_t code) {
  // lower_bound returns the first entry whose code is not below the one sought; this is correct
  // only because the table is sorted ascending.
  const auto it = std::lower_bound(table.begin(), table.end(), code,
                                   [](const Entry& entry, uint32_t value) { return entry.code < value; });
  // A code that is not in the table lands on a neighbour: 4 finds the entry for 5, the codes
  // differ, and the result is empty.
  return it != table.end() && it->code == code ? rt::systemText(it->text, it->german) : QString();
}

// Requires strict increase, which also rules out duplicate codes; with duplicates, lower_bound
// would only ever reach the first one.
constexpr bool sorted(const auto& table) {
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i - 1].code >= table[i].code) return false;
  }
  return true;
}
// A table edited out of order stops the build instead of making lookups fail without notice.
static_assert(sorted(win32) && sorted(com));

}  // namespace

QString systemErrorText(int32_t code) {
  // The signed code is read as its bit pattern: &H800706BA arrives negative and becomes
  // 0x800706BA.
  const auto value = static_cast<uint32_t>(code);
  // A high half of 0x8007 marks the Win32 facility, and the low 16 bits are the Win32 code:
  // 0x800706BA gives 0x06BA, 1722, the text for an unavailable RPC server.
  if ((value & 0xFFFF0000u) == 0x80070000u) return find(win32, value & 0xFFFFu);
  // Codes up to 0xFFFF are looked up as Win32 codes directly; 5 gives "Access is denied.".
  if (value <= 0xFFFFu) return find(win32, value);
  // Every other code is searched only in the COM table: 0x80020005 gives "Type mismatch.", while
  // 0x00010000 matches nothing and gives an empty text.
  return find(com, value);
}

}  // namespace sys
