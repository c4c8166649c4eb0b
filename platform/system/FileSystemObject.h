// The file-system object of the platform ("Scripting.FileSystemObject"): the temporary folder,
// a new temporary file, and copying, deleting and testing files.
//
// In place of the pair GetSpecialFolder(2) + GetTempName, which only makes up a name that
// another process could take first, CreateTempFile creates the file itself: exclusively, with a
// name that no other file has, readable and writable by its owner only (mode 0600).
//
// Failures raise run-time errors as the platform's object does: 53 file not found, 58 file
// already exists, 70 permission denied, 75 path/file access error, 5 for an unknown special folder.
#pragma once

#include <QString>

#include <cstdint>

namespace sys {

// The special folders of GetSpecialFolder; only the temporary folder exists on this system.
constexpr int32_t TemporaryFolder = 2;

class FileSystemObject {
 public:
  // The path of the special folder (TemporaryFolder: the folder named by $TMPDIR, else /tmp).
  QString GetSpecialFolder(int32_t folder) const;
  // Creates a new empty file in the temporary folder, named like "vindle" + random + ".tmp",
  // exclusively and with mode 0600, and returns its full path.
  QString CreateTempFile() const;
  // Copies the file; an existing destination is replaced only when `overwrite` is true. The
  // destination is written completely or not at all.
  void CopyFile(const QString& source, const QString& destination, bool overwrite = true) const;
  void DeleteFile(const QString& path) const;
  // True for an existing file (not a folder).
  bool FileExists(const QString& path) const;
};

}  // namespace sys
