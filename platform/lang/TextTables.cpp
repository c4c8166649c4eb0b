/*
 * Turns the UTF-8 text files embedded in the program into two number-to-text maps, [Text] and
 * [MessageText], per language. parseTextFile walks the file line by line, tracking the current
 * section, and records every malformed, misplaced, empty or duplicate entry in the problems list
 * instead of stopping. builtInTexts parses each embedded language once, on first use, and returns
 * the same parsed result on every later call. Lookups elsewhere use only the maps; the problems
 * list is left for whoever inspects it.
 */
#include "platform/lang/TextTables.h"

#include <QList>

#include <cstddef>

namespace lang::detail {
// Written at build time from resources/lang (EmbedTexts.cmake).
extern const unsigned char germanTexts[];
extern const std::size_t germanTextsSize;
extern const unsigned char englishTexts[];
extern const std::size_t englishTextsSize;
}  // namespace lang::detail

namespace lang {

namespace {

QString unescape(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != QLatin1Char('\\') || i + 1 == text.size()) {
      result.append(c);
      continue;
    }
    const QChar next = text[++i];
    if (next == QLatin1Char('n')) {
      result.append(QLatin1Char('\n'));
    } else if (next == QLatin1Char('t')) {
      result.append(QLatin1Char('\t'));
    } else if (next == QLatin1Char('"') || next == QLatin1Char('\\')) {
      result.append(next);
    } else {
      result.append(c);
      result.append(next);
    }
  }
  return result;
}

}  // namespace

TextFile parseTextFile(const QByteArray& utf8) {
  TextFile file;
  QString content = QString::fromUtf8(utf8);
  // A leading byte-order mark would otherwise become part of the first line and hide a section
  // header or number.
  if (content.startsWith(QChar(0xFEFF))) content.remove(0, 1);
  // Splitting on line feeds only is enough because trimming each line below also drops a carriage
  // return.
  const QStringList lines = content.split(QLatin1Char('\n'));
  std::map<int32_t, QString>* section = nullptr;
  for (qsizetype index = 0; index < lines.size(); ++index) {
    const QString line = lines[index].trimmed();
    // Built for every line, skipped ones included, so reported numbers are one-based line numbers
    // of the file.
    const QString where = QStringLiteral("line %1: ").arg(index + 1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      const QString name = line.mid(1, line.size() - 2).trimmed();
      if (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        section = &file.texts;
      } else if (name.compare(QLatin1String("MessageText"), Qt::CaseInsensitive) == 0) {
        section = &file.messages;
      } else {
        // After an unknown section, its entries are each reported as outside [Text] and
        // [MessageText] rather than filed anywhere.
        section = nullptr;
        file.problems.append(where + QStringLiteral("unknown section [%1]").arg(name));
      }
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
      file.problems.append(where + QStringLiteral("no \"=\""));
      continue;
    }
    const QString numberText = line.left(equals).trimmed();
    bool ok = !numberText.isEmpty();
    // Only plain digits are accepted, so "-5" or "+5" is reported instead of being read by toInt.
    for (const QChar c : numberText) ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Digits too large for int32_t make toInt fail and are reported like any other non-number.
    const int32_t number = ok ? numberText.toInt(&ok) : 0;
    if (!ok) {
      file.problems.append(where + QStringLiteral("\"%1\" is not a text number").arg(numberText));
      continue;
    }
    if (section == nullptr) {
      file.problems.append(where + QStringLiteral("text %1 outside [Text] and [MessageText]").arg(number));
      continue;
    }
    QString text = line.mid(equals + 1).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
      // The closing quote must not be an escaped one: an even number of backslashes before it.
      qsizetype backslashes = 0;
      while (backslashes < text.size() - 2 && text[text.size() - 2 - backslashes] == QLatin1Char('\\')) ++backslashes;
      // With an odd count the quotes stay: for "abc\" the closing quote is escaped, so the text
      // keeps its first quote and unescaping gives the literal text "abc" with both quotes.
      if (backslashes % 2 == 0) text = text.mid(1, text.size() - 2);
    }
    text = unescape(text);
    // An empty text, including "", is reported and not stored, so a lookup of that number falls
    // back to the marker.
    if (text.isEmpty()) {
      file.problems.append(where + QStringLiteral("text %1 is empty").arg(number));
      continue;
    }
    // emplace keeps the first text of a number; a later duplicate is only reported.
    if (!section->emplace(number, text).second) {
      file.problems.append(where + QStringLiteral("text %1 appears twice").arg(number));
    }
  }
  return file;
}

// fromRawData wraps the embedded bytes without copying them; the arrays are static, and parsing
// finishes before either function-local static is used.
const TextFile& builtInTexts(Language language) {
  static const TextFile german = parseTextFile(QByteArray::fromRawData(
      reinterpret_cast<const char*>(detail::germanTexts), static_cast<qsizetype>(detail::germanTextsSize)));
  static const TextFile english = parseTextFile(QByteArray::fromRawData(
      reinterpret_cast<const char*>(detail::englishTexts), static_cast<qsizetype>(detail::englishTextsSize)));
  return language == Language::German ? german : english;
}

}  // namespace lang
