// What identifies one version of a file on disk, for the stores kept in files that read a file
// again only when another writer changed it; and the sync of a folder after a file in it was
// replaced, so that the rename lasts.
#pragma once

#include <QString>

#include <sys/stat.h>

#include <cstdint>

namespace rt {

// Every save replaces the file, so a change of any of these means another writer was there.
struct FileStamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of an existing file from its status.
FileStamp stampOf(const struct stat& st);

// The stamp of the file at path; exists is false when there is none. False on other errors
// (the stamp is then empty).
bool stampOfPath(const QString& path, FileStamp* stamp);

// Syncs the folder itself (its entries); does nothing when it cannot be opened.
void syncFolder(const QString& folder);

}  // namespace rt
