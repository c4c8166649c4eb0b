/*
 * Builds and cuts the TAB-separated item lines and column lists of project files, and checks group
 * names and item IDs before a save. itemLine and the savable checks serve the writer. The reader
 * first passes a line through normalisedItemLine or normalisedList, then cuts it with field. The
 * number converters raise run-time errors that the callers either catch or pass on.
 */
#include "files/ProjectFormat.h"

#include "core/CGroup.h"
#include "core/CItem.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

namespace project {

namespace {

// A character that trimming removes from the ends of a name: ASCII blanks and TABs, line and page
// breaks, and the Unicode blanks (no-break space, ideographic space, next line...).
bool isBlank(QChar c) { return c.isSpace(); }

// A single replace pass only halves a run of TABs, so the loop repeats: three TABs become two,
// then one.
QString collapsedTabs(QString text) {
  const QString two = QStringLiteral("\t\t");
  while (text.contains(two)) text.replace(two, QStringLiteral("\t"));
  return text;
}

// Conversion goes through Variant, so a text that is no number raises a run-time error;
// columnWidths catches it, and the other callers pass it on.
int32_t toLong(const QString& text) { return rt::Variant(text).toLong(); }

}  // namespace

QString itemLine(const CItem& item) {
  const QChar tab = QLatin1Char('\t');
  // The canonical type is written as field 4, which parseItemLine requires to be present but does
  // not keep.
  return item.m_Name + tab + (item.m_MemoryStatus ? QStringLiteral("True") : QStringLiteral("False")) + tab +
         QString::number(item.m_ReqDataType) + tab + QString::number(item.m_CanonType) + tab +
         QString::number(item.m_FormatType) + tab + QString::number(item.m_LineHigh);
}

std::optional<QString> unsavableGroupName(const QStringList& names) {
  // Names are compared in upper case, so "server" or "Groups" in any letter case is refused, and
  // so is a second "PUMP" after "Pump".
  QStringList seen = {QStringLiteral("SERVER"), QStringLiteral("GROUPS")};
  for (const QString& name : names) {
    // A single quote character alone is not counted as enclosed, because at least two characters
    // are needed.
    const bool quoted = name.size() >= 2 && (name.front() == QLatin1Char('"') || name.front() == QLatin1Char('\'')) &&
                        name.back() == name.front();
    if (name.isEmpty() || name.contains(QLatin1Char(']')) || name.contains(QLatin1Char('\r')) ||
        name.contains(QLatin1Char('\n')) || !QStringView(name).isValidUtf16() || isBlank(name.front()) ||
        isBlank(name.back()) || quoted || seen.contains(name.toUpper()))
      return name;
    seen << name.toUpper();
  }
  return std::nullopt;
}

bool savableItemId(const QString& id) {
  return !id.contains(QLatin1Char('\t')) && !id.contains(QLatin1Char('\r')) && !id.contains(QLatin1Char('\n')) &&
         QStringView(id).isValidUtf16();
}

std::optional<QString> unsavableItemId(const CGroup& group) {
  for (const std::shared_ptr<CItem>& item : group.m_Items)
    if (!savableItemId(item->m_Name)) return item->m_Name;
  return std::nullopt;
}

QString unsavableItemIdMessage(const QString& itemId) {
  return lang::LanguageResources::MessageText(1997) + QStringLiteral(" '") + itemId + QStringLiteral("'\r\n") +
         lang::LanguageResources::MessageText(1998);
}

int32_t rowHeight(const QString& text) {
  const int32_t height = toLong(text);
  // For example "40000" raises Overflow, and so does "-1".
  if (height < 0 || height > MaxRowHeight) rt::raise(rt::err::Overflow);
  return height;
}

QString normalisedList(QString text) {
  // "100 200\t\t300" becomes "100\t200\t300".
  text.replace(QLatin1Char(' '), QLatin1Char('\t'));
  return collapsedTabs(text);
}

QString field(const QString& text, int i) {
  qsizetype s = 0;  // 0-based start
  for (int n = 1;; ++n) {
    // Past the last field the result is a null QString, which parseItemLine's required tells apart
    // from an empty field: for "a\tb", field 3 starts at 4, beyond the size of 3.
    if (s > text.size()) return QString();
    qsizetype e = text.indexOf(QLatin1Char('\t'), s);
    if (e < 0) e = text.size();
    if (n == i) return text.mid(s, e - s);
    s = e + 1;
  }
}

std::array<int32_t, 12> columnWidths(const QString& value) {
  const QString text = normalisedList(value);
  std::array<int32_t, 12> widths{};
  for (int i = 1; i <= 12; ++i) {
    int32_t w = 1000;
    try {
      w = toLong(field(text, i));
    } catch (const rt::RuntimeError&) {
      w = 1000;
    }
    // A width that is no number falls back to 1000 through the catch; "50" also becomes 1000,
    // while "1500" stays 1500.
    widths[size_t(i - 1)] = w < 100 ? 1000 : w;
  }
  return widths;
}

std::array<int32_t, 12> columnHides(const QString& value) {
  const QString text = normalisedList(value);
  std::array<int32_t, 12> hides{};
  // A conversion error is not caught here and reaches the caller.
  for (int i = 1; i <= 12; ++i) hides[size_t(i - 1)] = rt::Variant(field(text, i)).toBool() ? -1 : 0;
  return hides;
}

QString normalisedItemLine(const QString& line) {
  // The layout the program writes: six fields, five TABs. The ID may hold blanks and the words
  // "True" and "False" of its own.
  if (line.count(QLatin1Char('\t')) == 5) return line;
  // A last "True" is taken even when a "False" comes after it. For "My Tag True 2 4 0 250", p
  // stops on the "g", so only the ID's final letter and what follows have their blanks turned into
  // TABs, giving "My Tag\tTrue\t2\t4\t0\t250".
  qsizetype p = line.lastIndexOf(QStringLiteral("True"));  // 0-based here
  if (p < 0) p = line.lastIndexOf(QStringLiteral("False"));
  // With no state word, every blank of the line becomes a TAB.
  if (p < 0) {
    p = 0;
  } else {
    // Back to the first character before the state word that is not a blank.
    --p;
    while (p >= 0 && line[p] == QLatin1Char(' ')) --p;
    if (p < 0) p = 0;
  }
  QString rest = line.mid(p);
  rest.replace(QLatin1Char(' '), QLatin1Char('\t'));
  return collapsedTabs(line.left(p) + rest);
}

ItemLine parseItemLine(const QString& line, int32_t k) {
  ItemLine item;
  const qsizetype first = line.indexOf(QLatin1Char('\t'));
  // A line without any TAB gives an ID built from k, and hasFields stays false.
  if (first < 0) {
    item.itemId = QStringLiteral("Invalid ASCII Characters in ItemID") + QString::number(k);
    return item;
  }
  item.itemId = line.left(first);
  // An ID with only the state field after it is returned without the other fields.
  if (line.indexOf(QLatin1Char('\t'), first + 1) < 0) return item;
  item.hasFields = true;
  item.active = field(line, 2) == QLatin1String("True");
  auto required = [&](int i) {
    const QString f = field(line, i);
    if (f.isNull()) rt::raise(rt::err::TypeMismatch);
    return f;
  };
  const int32_t requested = toLong(required(3));
  if (requested < -32768 || requested > 32767) rt::raise(rt::err::Overflow);
  item.requestedType = static_cast<int16_t>(requested);
  (void)required(4);
  item.formatType = toLong(required(5));
  (void)required(6);
  // Field 6 and whatever follows it, at most 99 characters.
  qsizetype s = 0;
  // required(6) has shown that five TABs exist, so s ends at the start of field 6; any later
  // fields are taken into rowHeight's text.
  for (int n = 0; n < 5; ++n) s = line.indexOf(QLatin1Char('\t'), s) + 1;
  item.lineHigh = rowHeight(line.mid(s, 99));
  return item;
}

}  // namespace project
