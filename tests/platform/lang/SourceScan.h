// Finds the language-text and message-text numbers that C++ sources ask for, by the rules that
// platform/lang/LanguageResources.h describes.
#pragma once

#include "platform/lang/TextTables.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace langscan {

struct SourceFile {
  QString path;  // as it is reported
  QString content;
};

struct TextUse {
  lang::Table table;
  int32_t number;
  QString where;  // path:line
};

struct ScanResult {
  std::vector<TextUse> uses;
  QStringList unresolved;  // calls whose number the scan cannot see, as path:line: call
};

// Blanks out // and /* */ comments, keeping string and character literals and line breaks.
QString stripComments(const QString& source);

ScanResult scan(const std::vector<SourceFile>& files);

// The .cpp, .cc, .h, .hpp and .inc files under the given folders of `root`, recursively.
std::vector<SourceFile> readSources(const QString& root, const QStringList& folders);

}  // namespace langscan
