// Opening a project or an item list for reading, and the messages that name a file that cannot be
// read. Only a regular file (or a link to one) is read: a folder, a FIFO or a device is not.
#pragma once

#include <QFile>
#include <QString>

namespace ini {
class Snapshot;
}
namespace rt {
class RuntimeError;
}

namespace files {

// Opens the file at path into file. Raises run-time error 76 when its folder does not exist, 53
// when the file does not, 52 when its path cannot be followed (links that lead round in a loop),
// ERROR_FILENAME_EXCED_RANGE when its name or path is longer than the file system takes, and 75
// when it is no regular file or cannot be opened for another reason. The cause is the
// open's own, so that nothing can change at the path between a look and the open. The open does
// not block, so a FIFO at the path cannot hang the program.
void openToRead(QFile& file, const QString& path);

// Opens the file at path as openToRead does and reads it whole through that one open: the keys of
// the file that was opened, whatever is put at the path meanwhile. Raises 75 also when it cannot
// be read.
ini::Snapshot readToEnd(const QString& path);

// Shows the message of an error that openToRead raised, naming path: missingText is the message
// text for a file that does not exist. False, and nothing shown, for any other error.
bool reportUnreadable(const rt::RuntimeError& error, const QString& path, int missingText);

}  // namespace files
