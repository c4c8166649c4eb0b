// The profile functions over INI text files: [section] lines followed by key=value lines.
//
// Section and key names are compared without regard to case and with surrounding blanks ignored.
// A value is read with its surrounding blanks removed and then one pair of enclosing double or
// single quotes. New sections and keys are appended (a new key after the last line of its
// section), a rewritten key keeps its place, and lines are written with CRLF ends. Line breaks
// inside a written section name, key or value are written as blanks, so that a value can never
// start a line of its own.
//
// Each file is kept parsed in memory, so that reading or writing one key costs no more than
// looking it up. Every call first checks whether the file on disk changed (size, times, identity)
// and, if so, reads it again; changes the program made in the meantime and had not yet saved are
// then dropped, as they would have been overwritten by that change anyway.
//
// Writing: a write changes the file in memory and is saved when the event loop next gets control
// (after the handler that writes has returned), so that writing a project key by key saves the
// file once. The first write to a file that does not exist yet, and every write while no event
// loop is installed, saves at once. Every save replaces the whole file atomically: a new file is
// written and synced next to it, then renamed over it. Reading in this program always sees the
// latest writes; code that touches an INI file by other means (copying, deleting, reading it as
// text, or another program) must call ini::flush(file) first. Unsaved changes are also saved at
// program exit and by WritePrivateProfileStringA with all three names null.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ini {

// Reads a value into lpReturnedString and returns its length. lpReturnedString receives exactly
// the characters that the return value counts; at most nSize - 1 characters are returned (nSize
// counts a terminating NUL, as the caller's buffer does). A missing file, section or key gives
// lpDefault less its trailing blanks; an empty value gives the empty text.
// lpKeyName null: the section's key names, each followed by a NUL; lpAppName null: the names of
// all sections, each followed by a NUL. A list that does not fit is cut to nSize - 2 characters.
int32_t GetPrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                 const QString& lpDefault, QString& lpReturnedString, int32_t nSize,
                                 const QString& lpFileName);

// Reads a value as a number: blanks, an optional sign, an optional base prefix 0x, 0o or 0b and the
// digits that follow ("12abc" gives 12, "abc" gives 0). A missing key or an empty value gives
// nDefault.
int32_t GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault,
                              const QString& lpFileName);

// Writes key = value in the section, creating section and key as needed. lpString null deletes
// the key; lpKeyName null deletes the section; all three null saves the file. Returns 1 on
// success, 0 on failure (no section with a key or value; a file that cannot be read or created).
int32_t WritePrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                   const std::optional<QString>& lpString, const QString& lpFileName);

// Saves the unsaved changes of one file, or of every file. False when a save failed (the
// changes then stay unsaved and are tried again by the next save).
bool flush(const QString& fileName);
bool flushAll();

}  // namespace ini
