// Opening a file that the user chose and that must be a regular file: a project, an item list, a
// world file, an INI file. A FIFO would block the open (or every read) until some other program
// writes to it, and a device such as /dev/zero never ends; both are refused.
#pragma once

#include <QString>

#include <sys/types.h>

namespace rt {

// Opens the file at path with flags (O_RDONLY or O_RDWR; O_CLOEXEC and O_NOCTTY are added) when
// it is a regular file or a link to one. The open itself does not block, so that a FIFO put at
// the path, even after the caller looked at it, cannot hang the caller. Returns the descriptor,
// or -1 with errno set: EINVAL for a file of another kind (a folder, a FIFO, a device, a socket).
int openRegular(const QString& path, int flags);

// Whether the file system refuses to look up path because its name or path is too long.
bool nameTooLong(const QString& path);

// The reason for errno err after openRegular, for a log line.
QString openError(int err);

}  // namespace rt
