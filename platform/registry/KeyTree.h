// The tree of keys of one hive, and its text form. Used by the stores; not part of the registry's
// interface.
#pragma once

#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace reg::detail {

struct KeyNode {
  QString name;                   // as created
  QString folded;                 // the name compared without regard to case
  std::vector<Value> values;      // in order of creation
  std::vector<KeyNode> children;  // sorted by folded name
};

// The deepest key and the longest key path (its names and the backslashes between them) a hive
// holds. A path beyond either is refused when a key is created and counts as damage when a hive's
// text is read: every key line repeats its whole path, so the text of a chain of keys grows with
// the square of its depth.
constexpr int MaxKeyDepth = 512;
constexpr qsizetype MaxKeyPathLength = 32767;
// True when a key of these names may be created.
bool isAllowedPath(const QStringList& parts);

// Case-insensitive form of a key name.
QString foldName(const QString& name);
// The names of a key path; empty parts (leading, trailing or doubled backslashes) are skipped.
QStringList splitPath(const QString& path);

const KeyNode* findKey(const KeyNode& root, const QStringList& parts);
KeyNode* findKey(KeyNode& root, const QStringList& parts);
// Creates the key and every missing parent; *created tells whether anything was added.
KeyNode& createKey(KeyNode& root, const QStringList& parts, bool* created);
// Removes the key with its subkeys; false when it does not exist (or parts is empty).
bool eraseKey(KeyNode& root, const QStringList& parts);
// Position of the value named `name` (case-insensitive), or -1.
int valueIndex(const KeyNode& key, const QString& name);

// The three hives' names as the platform spells them, by index 0..2; hiveIndex gives -1 for any
// other handle.
int hiveIndex(HKEY hive);
QString hiveName(int index);

// Text form of a hive: one [key path] line per key, followed by its values, one per line:
//   "name"="text"        a REG_SZ value (UTF-8 text and one NUL)
//   "name"=dword:0000002a a REG_DWORD value of 4 bytes
//   "name"=hex(3):01,ff  any other value, as its type and bytes
// @ stands for the empty (default) value name. In quoted texts \\ \" \n \r \t \xHH and \uHHHH
// are escapes; in key paths % and control characters are written as %HH (and lone surrogates as
// %uHHHH). Lines starting with ; or # are comments.
QByteArray serializeHive(int hive, const KeyNode& root);
// Parses a hive's text. Lines that cannot be read are skipped and counted in *badLines: also a
// key deeper or longer than the limits above (with its values), and a value whose name its key
// already holds (the later one counts).
KeyNode parseHive(const QByteArray& text, int* badLines);

}  // namespace reg::detail
