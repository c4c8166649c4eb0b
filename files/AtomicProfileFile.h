// An INI file written whole and put in place at once, in the layout of the profile functions
// (platform/ini): "[section]" lines, "key=value" lines, a blank line before every section but the
// first, CRLF line ends, UTF-8; names and values as the profile functions write them
// (ini::profileName, ini::profileValue: line breaks as blanks, a lone surrogate as U+FFFD), and a
// value that the profile functions would cut on reading (blanks at either end, enclosing quotes of
// its own) is written in double quotes, so that it reads back as it was.
//
// The keys are collected in memory in the order given (a key of a section written before goes to
// the end of that section, as the profile functions add it); commit() writes them into a new file
// beside the target (named after it, its name cut where the target's name is too long to take
// more), checks every write, syncs the file and renames it over the target, then syncs the folder.
// Until then the target keeps what it held, and a failed commit leaves no new file behind. A
// read-only target is not replaced. Cost: linear in the text written.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace files {

// Why a whole-file write failed.
enum class WriteFailure {
  None,
  FolderMissing,  // the target's folder does not exist
  Refused,        // a read-only target, a folder of that name, or a folder that cannot be written
  WriteError,     // writing, syncing or renaming failed (a full disk...)
  NameTooLong,    // the target's name or path is longer than the file system takes
};

// Writes the bytes into a new file beside the target, checks every write, syncs the file, renames
// it over the target and syncs the folder. The new file's name fits the folder's file system
// whatever the target's name; it has the replaced file's permissions (a new target those of a new
// file). A link is followed: the file it leads to is replaced. On failure the target keeps what it
// held and no new file is left behind.
WriteFailure writeWhole(const QString& target, const QByteArray& bytes);

// The message of a file that could not be written to path: a name or path too long is named as
// such; anything else asks to check the path and the access rights.
QString unwritableMessage(const QString& path, WriteFailure failure);

class AtomicProfileFile {
 public:
  explicit AtomicProfileFile(QString target);

  void write(const QString& section, const QString& key, const QString& value);
  // Why the file could not be written (missing or read-only folder, read-only target, full
  // disk...), or None; the target is then unchanged.
  WriteFailure commit();

 private:
  struct Section {
    QString name;
    QString folded;
    QString lines;
  };
  QString target_;
  std::vector<Section> sections_;
};

}  // namespace files
