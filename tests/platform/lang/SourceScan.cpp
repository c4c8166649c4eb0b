/*
 * Collects the text and message numbers that C++ sources ask for, so tests can check them against
 * the text tables. readSources loads the source files under the given folders, each folder's files
 * in sorted path order. scan first blanks the comments of every file with stripComments, then
 * works in two passes. The first pass records TextNo/MessageNo markers, mls_ names,
 * LanguageResources::Text/MessageText calls with a literal number, and forwarding functions that
 * pass their one integer parameter on. The second pass counts literal-argument calls of those
 * forwarders. Other calls whose number cannot be seen go to the unresolved list.
 */
#include "tests/platform/lang/SourceScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <set>

namespace langscan {

namespace {

// Used to tell a raw-string R prefix from the last letter of a longer identifier.
bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Counts the line breaks before the position and adds one, so a position on the third line gives
// 3. This is right for stripped text, because stripComments keeps every line break.
int lineOf(const QString& text, qsizetype position) { return static_cast<int>(text.left(position).count(u'\n')) + 1; }

// The "path:line" form shared by TextUse::where and the unresolved entries.
QString where(const SourceFile& file, const QString& text, qsizetype position) {
  return QStringLiteral("%1:%2").arg(file.path).arg(lineOf(text, position));
}

// MessageText calls and MessageNo markers go to the Message table; every other name, that is Text
// or TextNo, goes to Text.
lang::Table tableOf(QStringView name) {
  return name == u"MessageText" || name == u"MessageNo" ? lang::Table::Message : lang::Table::Text;
}

// The argument of a call whose opening parenthesis ends just before `position`, up to the
// matching closing parenthesis.
QString argumentAt(const QString& text, qsizetype position) {
  // Depth starts at 1 because the opening parenthesis is already consumed. For "f(x)" with
  // position 2, the loop stops with end 4, so mid(2, 1) gives "x" without the closing parenthesis.
  int depth = 1;
  qsizetype end = position;
  while (end < text.size() && depth > 0) {
    if (text[end] == QLatin1Char('(')) ++depth;
    if (text[end] == QLatin1Char(')')) --depth;
    ++end;
  }
  return text.mid(position, end - position - 1).trimmed();
}

// A forwarding function found in the first pass, remembered until every file is scanned so that
// its calls can be counted.
struct Wrapper {
  QString name;
  lang::Table table;
  int fileIndex;  // -1: declared in a header, valid everywhere
};

}  // namespace

// Works on a copy and overwrites comment characters in place with spaces, so offsets and line
// numbers of the result match the source.
QString stripComments(const QString& source) {
  QString out = source;
  // rawEnd holds the closing sequence of the raw string being skipped.
  enum class State { Code, LineComment, BlockComment, String, Char, RawString } state = State::Code;
  QString rawEnd;
  for (qsizetype i = 0; i < source.size(); ++i) {
    const QChar c = source[i];
    const QChar next = i + 1 < source.size() ? source[i + 1] : QChar();
    switch (state) {
      case State::Code:
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
          state = State::LineComment;
          out[i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
          state = State::BlockComment;
          out[i] = QLatin1Char(' ');
          out[++i] = QLatin1Char(' ');
        } else if (c == QLatin1Char('"')) {
          // A quote starts a raw string when R comes right before it and R either begins the text
          // or does not end an identifier. The exceptions are the prefixes u8R, uR, UR and LR,
          // whose character before R is one of "8uUL".
          const bool raw =
              i > 0 && source[i - 1] == QLatin1Char('R') &&
              (i < 2 || !isIdentifierChar(source[i - 2]) || QStringLiteral("8uUL").contains(source[i - 2]));
          if (raw) {
            // The delimiter is the text between the quote and the first '('. For R"xy( it is "xy",
            // so rawEnd becomes )xy".
            const qsizetype open = source.indexOf(QLatin1Char('('), i);
            // With no '(' after the opener, the rest of the text is returned as it is.
            if (open < 0) return out;
            rawEnd = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
            state = State::RawString;
            // The loop resumes just after '(', inside the raw body.
            i = open;
          } else {
            state = State::String;
          }
        } else if (c == QLatin1Char('\'') && !(i > 0 && source[i - 1].isDigit())) {
          // A quote right after a digit is a digit separator, as in 1'000, and does not start a
          // character literal.
          state = State::Char;  // (a ' after a digit is a digit separator)
        }
        break;
      case State::LineComment:
        if (c == QLatin1Char('\n')) {
          state = State::Code;
        } else {
          // The line break itself stays and ends the comment.
          out[i] = QLatin1Char(' ');
        }
        break;
      case State::BlockComment:
        if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
          state = State::Code;
          out[i] = QLatin1Char(' ');
          out[++i] = QLatin1Char(' ');
        } else if (c != QLatin1Char('\n')) {
          // Line breaks inside a block comment are kept so that lineOf still counts lines
          // correctly.
          out[i] = QLatin1Char(' ');
        }
        break;
      case State::String:
      case State::Char:
        if (c == QLatin1Char('\\')) {
          // Skips the escaped character, so \" or \' does not end the literal.
          ++i;
        } else if ((state == State::String && c == QLatin1Char('"')) ||
                   (state == State::Char && c == QLatin1Char('\'')) || c == QLatin1Char('\n')) {
          state = State::Code;
        }
        break;
      case State::RawString:
        // The raw string ends at the first occurrence of rawEnd; i moves to its last character.
        if (source.mid(i, rawEnd.size()) == rawEnd) {
          i += rawEnd.size() - 1;
          state = State::Code;
        }
        break;
    }
  }
  return out;
}

ScanResult scan(const std::vector<SourceFile>& files) {
  // Matches only a plain decimal argument, such as Text( 12 ).
  static const QRegularExpression literalCall(
      QStringLiteral(R"(\bLanguageResources\s*::\s*(Text|MessageText)\s*\(\s*([0-9]+)\s*\))"));
  // Matches up to the opening parenthesis; the argument is read separately with argumentAt so that
  // nested parentheses are handled.
  static const QRegularExpression anyCall(QStringLiteral(R"(\bLanguageResources\s*::\s*(Text|MessageText)\s*\()"));
  static const QRegularExpression marked(QStringLiteral(R"(\b(TextNo|MessageNo)\s*\(\s*([0-9]+)\s*\))"));
  static const QRegularExpression design(QStringLiteral(R"(\bmls_([0-9]+)\b)"));
  // Matches a parameter such as "int n" or "const lang::X id", as it appears in the definition of
  // the called function itself.
  static const QRegularExpression declaration(QStringLiteral(R"(^(?:const\s+)?[\w:]+\s+[A-Za-z_]\w*$)"));
  static const QRegularExpression identifier(QStringLiteral(R"(^[A-Za-z_]\w*$)"));
  // A function that takes one integer: name, parameter name, opening brace of its body.
  static const QRegularExpression oneIntegerFunction(QStringLiteral(
      R"(([A-Za-z_]\w*)\s*\(\s*(?:const\s+)?(?:std::)?(?:int32_t|int|qint32|long|int64_t|qint64|uint32_t|unsigned)\s+([A-Za-z_]\w*)\s*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:->\s*[\w:]+\s*)?\{)"));

  ScanResult result;
  std::vector<QString> texts;
  texts.reserve(files.size());
  // Comments are stripped once; both passes reuse these texts, and their positions line up with
  // the file contents.
  for (const SourceFile& file : files) texts.push_back(stripComments(file.content));

  std::vector<Wrapper> wrappers;
  for (int index = 0; index < static_cast<int>(files.size()); ++index) {
    const SourceFile& file = files[index];
    const QString& text = texts[index];
    // Tables for which this file has explicit markers. All markers are gathered before any call is
    // looked at, so a marker anywhere in the file counts.
    std::set<lang::Table> markedTables;
    for (auto it = marked.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      const lang::Table table = tableOf(m.capturedView(1));
      markedTables.insert(table);
      result.uses.push_back({table, m.captured(2).toInt(), where(file, text, m.capturedStart())});
    }
    for (auto it = design.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      // mls_ numbers always count in the Text table.
      result.uses.push_back({lang::Table::Text, m.captured(1).toInt(), where(file, text, m.capturedStart())});
    }
    for (auto it = anyCall.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      const lang::Table table = tableOf(m.capturedView(1));
      const QString argument = argumentAt(text, m.capturedEnd());
      // The argument is a literal when it is non-empty and all digits. Such calls are skipped here
      // and counted once by the literalCall loop.
      bool literal = !argument.isEmpty();
      for (const QChar c : argument) literal = literal && c.isDigit();
      if (literal) continue;                                 // counted below
      if (declaration.match(argument).hasMatch()) continue;  // the definition of the function itself
      if (identifier.match(argument).hasMatch()) {
        // A forwarding function: the nearest one-integer function before the call, passing its parameter on.
        const qsizetype from = std::max<qsizetype>(0, m.capturedStart() - 400);
        const QString before = text.mid(from, m.capturedStart() - from);
        QRegularExpressionMatch header;
        for (auto h = oneIntegerFunction.globalMatch(before); h.hasNext();) header = h.next();
        // The call must pass the function's own parameter.
        if (header.hasMatch() && header.captured(2) == argument) {
          const bool inHeader = file.path.endsWith(QLatin1String(".h")) || file.path.endsWith(QLatin1String(".hpp"));
          // A forwarder declared in a .h or .hpp file gets -1, so its callers are searched in
          // every file; otherwise only in its own file.
          wrappers.push_back({header.captured(1), table, inHeader ? -1 : index});
          continue;
        }
      }
      // A file that marks numbers for this table is taken to list them, so the call is not
      // reported.
      if (markedTables.count(table) != 0) continue;
      result.unresolved.append(QStringLiteral("%1: LanguageResources::%2(%3)")
                                   .arg(where(file, text, m.capturedStart()), m.captured(1), argument));
    }
    for (auto it = literalCall.globalMatch(text); it.hasNext();) {
      const auto m = it.next();
      result.uses.push_back({tableOf(m.capturedView(1)), m.captured(2).toInt(), where(file, text, m.capturedStart())});
    }
  }

  // Runs after all files are scanned, so a forwarder found in a late header still covers earlier
  // files.
  for (const Wrapper& wrapper : wrappers) {
    const QRegularExpression call(
        QStringLiteral(R"((?<![\w.>])%1\s*\(\s*([0-9]+)\s*\))").arg(QRegularExpression::escape(wrapper.name)));
    for (int index = 0; index < static_cast<int>(files.size()); ++index) {
      if (wrapper.fileIndex >= 0 && wrapper.fileIndex != index) continue;
      for (auto it = call.globalMatch(texts[index]); it.hasNext();) {
        const auto m = it.next();
        result.uses.push_back(
            {wrapper.table, m.captured(1).toInt(), where(files[index], texts[index], m.capturedStart())});
      }
    }
  }
  return result;
}

// Folders are read in the given order and the paths of each folder are sorted, so the order of the
// results is stable. Unreadable files are skipped, paths are made relative to root, and contents
// are decoded as UTF-8.
std::vector<SourceFile> readSources(const QString& root, const QStringList& folders) {
  static const QStringList patterns{QStringLiteral("*.cpp"), QStringLiteral("*.cc"), QStringLiteral("*.h"),
                                    QStringLiteral("*.hpp"), QStringLiteral("*.inc")};
  std::vector<SourceFile> files;
  const QDir base(root);
  for (const QString& folder : folders) {
    QStringList paths;
    QDirIterator it(base.filePath(folder), patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) paths.append(it.next());
    paths.sort();
    for (const QString& path : paths) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      files.push_back({base.relativeFilePath(path), QString::fromUtf8(file.readAll())});
    }
  }
  return files;
}

}  // namespace langscan
