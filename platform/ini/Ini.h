// The profile functions over INI text files: [section] lines followed by key=value lines.
//
// Section and key names are compared without regard to case and with surrounding blanks (space,
// tab, CR, LF, VT, FF; no other character) ignored.
// A value is read with its surrounding blanks removed and then one pair of enclosing double or
// single quotes. New sections and keys are appended (a new key after the last line of its
// section), a rewritten key keeps its place, and new lines are written with CRLF ends. Line
// breaks inside a section name, key or value are written as blanks, so that a value can never
// start a line of its own; names are looked up so as well. A key name that could not be read back
// as itself (one holding '=', or starting with ';' or '[') is refused.
//
// Texts: a line is read as UTF-8 when its bytes are valid UTF-8, else as Windows-1252 (a file
// written on a Windows system); a written line is UTF-8. Only the file's first three bytes can be
// its byte order mark: a U+FEFF that starts a later line is a character of that line, so a name
// that starts with it reads back whole. What UTF-8 cannot hold (a lone surrogate) is written as
// U+FFFD, and names and values are kept and looked up so, as the file reads back. Every line that
// a write does not touch keeps its bytes and its line end.
//
// Only a regular file (or a link to one) is read or written: a folder, a FIFO or a device (a
// link to /dev/zero) is opened without blocking, read as a file that cannot be read (every value
// is its default) and not written.
//
// Each file is kept parsed in memory, so that reading or writing one key costs no more than
// looking it up: its text, once, with where its sections and keys begin (a few files at a time).
// Names are found through a hash keyed at random for each process, so that no file can be made
// whose names share one hash; the index takes memory in proportion to the lines it indexes.
// Every call first checks whether the file on disk changed (size, times, identity) and, if so,
// reads it again.
//
// Writing: each write is made under an exclusive lock on the file (shared by every program that
// uses these functions, so writers in several processes lose nothing), on the latest text of the
// file, and is on disk when the call returns; a write that cannot be made returns 0 and leaves
// the file as it was. A write that only adds lines at the end of the file (a new key in the last
// section, a new section) appends them; any other write replaces the whole file atomically: a new
// file is written next to it, then renamed over it. What was written is synced to the disk by
// flush, by WritePrivateProfileStringA with all three names null, and at program exit. A lock
// that another program keeps longer than two seconds is reported once; writes to that file then
// fail at once until it is free.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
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
// digits that follow ("12abc" gives 12, "abc" gives 0), in 32 bits ("4294967295" gives -1). A
// missing key, an empty value or a number that needs more than 32 bits ("4294967298", and below
// -2147483648: "-2147483649", "-4294967294") give nDefault.
int32_t GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault,
                              const QString& lpFileName);

// One file as it is at the making: its keys read as the two functions above read them from the
// file, without a look at the disk for each. For reading many keys of one file at once; a change
// of the file afterwards is seen by the next Snapshot (or profile function), not by this one.
class Snapshot {
 public:
  explicit Snapshot(const QString& lpFileName);
  // The file open at the descriptor fd (which stays open), read whole through it under the shared
  // lock that writers respect: the keys of the very file the caller opened, whatever has been put
  // at its path since. Nothing when it cannot be read.
  static std::optional<Snapshot> ofOpenFile(int fd);
  ~Snapshot();
  Snapshot(const Snapshot&) = default;
  Snapshot& operator=(const Snapshot&) = default;

  int32_t GetPrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                   const QString& lpDefault, QString& lpReturnedString, int32_t nSize) const;
  int32_t GetPrivateProfileIntA(const QString& lpAppName, const QString& lpKeyName, int32_t nDefault) const;

 private:
  struct Text;
  Snapshot() = default;
  bool named_ = false;
  std::shared_ptr<const Text> text_;
};

// Writes key = value in the section, creating section and key as needed. lpString null deletes
// the key; lpKeyName null deletes the section; all three null syncs the file. Returns 1 on
// success, 0 on failure (no section with a key or value; a key name that cannot stand in the
// file; a file that cannot be read, locked or written, as on a full disk or a read-only file).
int32_t WritePrivateProfileStringA(const std::optional<QString>& lpAppName, const std::optional<QString>& lpKeyName,
                                   const std::optional<QString>& lpString, const QString& lpFileName);

// The text to write as a value so that GetPrivateProfileStringA reads it back as it is: the value
// itself, or, when reading would cut it (blanks at either end, or a pair of enclosing quotes of
// its own), the value enclosed in double quotes. A value written so by an older writer, without
// the quotes, reads as it always did.
QString readableValue(const QString& value);

// A section or key name as these functions write it and look it up: line breaks as blanks, the
// blanks at either end removed, a lone surrogate as U+FFFD. A writer of the same layout writes
// names so, and they read back as the names given.
QString profileName(const QString& name);

// A value as these functions write it: line breaks as blanks, a lone surrogate as U+FFFD. A
// writer of the same layout writes values so (as readableValue of this), and they read back as
// these functions' own.
QString profileValue(const QString& value);

// Syncs the lines appended to one file, or to every file, to the disk. False when that failed.
bool flush(const QString& fileName);
bool flushAll();

// Forgets the file as these functions keep it in memory (after syncing what was written to it),
// for a reader that found the file is not what it reads: a large file then takes no memory once
// the reader is done with it. The next call reads it again.
void release(const QString& fileName);

}  // namespace ini
