// The text tables behind the language component, and the reader of their file format.
//
// File format (UTF-8), one entry a line:
//   # a comment (also ; at the start of a line); blank lines are ignored
//   [Text]           the language texts follow
//   [MessageText]    the message texts follow
//   1433 = text      number, "=", text; blanks around the text are dropped
//   1433 = " text "  a text in double quotes keeps its blanks; the outer quotes are removed
// In a text, \n stands for a line feed, \t for a tab, \" for a double quote and \\ for a backslash.
#pragma once

#include "platform/lang/LanguageResources.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

namespace lang {

enum class Table { Text, Message };

struct TextFile {
  std::map<int32_t, QString> texts;
  std::map<int32_t, QString> messages;
  QStringList problems;  // one line per malformed line, duplicate number or unknown section

  const std::map<int32_t, QString>& table(Table which) const { return which == Table::Text ? texts : messages; }
};

TextFile parseTextFile(const QByteArray& utf8);

// The tables compiled into the program, read once.
const TextFile& builtInTexts(Language language);

}  // namespace lang
