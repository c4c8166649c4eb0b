// The texts that the grid and the dialogs show for access rights, qualities, result codes, data
// types, locales, item values and time stamps, and the split of a navigator path.
#include "core/Global.h"

#include "core/Globals.h"
#include "core/NodeTags.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/system/DateTimeFormat.h"

#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace Global {

namespace {

// Looks up the program's language text with this number.
QString text(int32_t number) { return lang::LanguageResources::Text(number); }

// Hexadecimal digits in upper case without leading zeros; a negative value as eight digits.
QString hex(int32_t value) { return rt::Hex(rt::Variant(value)); }

}  // namespace

// Rights 1, 2 and 3 give R, W and RW; any other number, 0 included, gives a dash.
QString AccessRightsToString(int32_t rights) {
  switch (rights) {
    case 1:
      return QStringLiteral("R");
    case 2:
      return QStringLiteral("W");
    case 3:
      return QStringLiteral("RW");
    default:
      return QStringLiteral("-");
  }
}

// Only these seven quality codes have a text; any other shows as &H and its hex digits, so 0x55
// gives "&H55".
QString QualityToString(int32_t quality) {
  switch (quality) {
    case 0x00:
      return text(1440);  // bad
    case 0x04:
      return text(1439);  // bad, configuration error
    case 0x14:
      return text(1438);  // bad, last known value
    case 0x18:
      return text(1437);  // bad, communication failure
    case 0x1C:
      return text(1436);  // bad, out of service
    case 0x40:
      return text(1435);  // uncertain
    case 0xC0:
      return text(1434);  // good
    default:
      return QStringLiteral("&H") + hex(quality);
  }
}

QString GetOPCErrorText(const std::shared_ptr<opc::OPCServer>& server, int32_t code) {
  using namespace opc::result;
  using lang::TextNo;
  // Each pair maps a result code to the number of its language text.
  static const std::array<std::pair<int32_t, int32_t>, 17> known = {{
      {S_OK, TextNo(1441)},
      {OPC_S_UNSUPPORTEDRATE, TextNo(1457)},
      {OPC_S_CLAMP, TextNo(1444)},
      {OPC_S_INUSE, TextNo(1446)},
      {OPC_E_INVALIDHANDLE, TextNo(1449)},
      {OPC_E_BADTYPE, TextNo(1443)},
      {OPC_E_PUBLIC, TextNo(1453)},
      {OPC_E_BADRIGHTS, TextNo(1442)},
      {OPC_E_UNKNOWNITEMID, TextNo(1455)},
      {OPC_E_INVALIDITEMID, TextNo(1450)},
      {OPC_E_INVALIDFILTER, TextNo(1448)},
      {OPC_E_UNKNOWNPATH, TextNo(1456)},
      {OPC_E_RANGE, TextNo(1454)},
      {OPC_E_DUPLICATENAME, TextNo(1445)},
      {OPC_E_INVALIDCONFIGFILE, TextNo(1447)},
      {OPC_E_NOTFOUND, TextNo(1452)},
      {OPC_E_INVALID_PID, TextNo(1451)},
  }};
  // A linear search over the pairs; a code with no pair falls through to the lines below.
  for (const auto& [knownCode, number] : known) {
    if (knownCode == code) return text(number);
  }
  // Codes outside the table go to the connected server when one is given, and its answer is
  // returned as it is. Without a server, a code such as -1 gives text 1510 followed by "
  // &HFFFFFFFF", because a negative value is written as eight digits.
  if (server) return server->GetErrorString(code);
  return text(1510) + QStringLiteral(" &H") + hex(code);
}

QString VarTypeToString(int32_t vt) {
  static const std::array<const char*, 24> names = {
      "empty",  "NULL",     "int16",  "int32",  "real32",  "real64",  "currency",    "date",
      "string", "dispatch", "error",  "bool",   "variant", "unknown", "decimal",     nullptr,
      "int8",   "uint8",    "uint16", "uint32", "int64",   "uint64",  "int16,32,64", "uint16,32,64"};
  // The array flag counts only when the element type lies within the name table; VT_ARRAY plus 3
  // gives "int32[ ]".
  const bool isArray = vt >= rt::VT_ARRAY && vt < rt::VT_ARRAY + static_cast<int32_t>(names.size());
  const int32_t element = isArray ? vt - rt::VT_ARRAY : vt;
  // Slot 15 has no name, so that type, alone or as an array, gets text 1509 and the full number in
  // hex, array flag included.
  if (element >= 0 && element < static_cast<int32_t>(names.size()) && names[static_cast<size_t>(element)]) {
    const QString name = QLatin1String(names[static_cast<size_t>(element)]);
    return isArray ? name + QStringLiteral("[ ]") : name;
  }
  return text(1509) + QStringLiteral(" &H") + hex(vt);
}

QString LCIDToString(int32_t lcid) {
  static const std::array<std::pair<int32_t, const char*>, 31> locales = {{
      {0x0000, "LOCALE_NEUTRAL"},
      {0x0400, "LOCALE_USER_DEFAULT"},
      {0x0406, "Danish"},
      {0x0407, "Deutsch (Deutschland)"},
      {0x0409, "English American"},
      {0x040A, "Spanish (Standard/Traditional)"},
      {0x040B, "Finnish Finnish"},
      {0x040C, "French (Standard)"},
      {0x040F, "Icelandic"},
      {0x0410, "Italian (Standard)"},
      {0x0413, "Dutch (Standard)"},
      {0x0414, "Norwegian (Bokmal)"},
      {0x0416, "Portuguese Brazilian"},
      {0x041D, "Swedish"},
      {0x0800, "LOCALE_SYSTEM_DEFAULT"},
      {0x0807, "Deutsch (Schweiz)"},
      {0x0809, "English British"},
      {0x080A, "Spanish Mexican"},
      {0x080C, "French Belgian"},
      {0x0810, "Italian Swiss"},
      {0x0813, "Dutch Belgian(Flemish)"},
      {0x0814, "Norwegian (Nynorsk)"},
      {0x0816, "Portuguese (Standard)"},
      {0x0C07, "Deutsch (Oesterreich)"},
      {0x0C09, "English Australian"},
      {0x0C0A, "Spanish (Modern)"},
      {0x0C0C, "French Canadian"},
      {0x1009, "English Canadian"},
      {0x100C, "French Swiss"},
      {0x1409, "English New Zealand"},
      {0x1809, "English Ireland"},
  }};
  // Only an exact match counts: 0x0419 is not listed and gives text 1458 followed by " &H419".
  for (const auto& [id, name] : locales) {
    if (id == lcid) return QLatin1String(name);
  }
  return text(1458) + QStringLiteral(" &H") + hex(lcid);
}

// Hex and binary take the decimal text of the value. For a type without a notation, Dez2Hex gives
// an empty text and Dez2Bin raises a run-time error.
QString FormatItemText(QString text, int32_t format, int32_t vt) {
  if (format == FormatHex) return Dez2Hex(std::move(text), vt);
  if (format == FormatBinary) return Dez2Bin(std::move(text), vt);
  // The CR and LF characters in an array's text are removed, so its element texts run together on
  // one line.
  if ((vt & rt::VT_ARRAY) != 0) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
  }
  return text;
}

QString FormatTimeStamp(double ts) {
  const std::optional<sys::SystemTime> record = sys::systemTimeFromDate(ts);
  // A date with no system time, or with a year of 1900 or earlier, shows text 1508 in place of a
  // time stamp.
  if (!record || record->wYear <= 1900) return text(1508);
  // Milliseconds are padded to three digits, so 7 becomes "007".
  const QString milliseconds = QString::number(record->wMilliseconds).rightJustified(3, QLatin1Char('0'));
  // The date is written as month/day/year and the time on a 24-hour clock; a part whose formatting
  // fails is left empty.
  const QString date = sys::GetDateFormatA(*record, QStringLiteral("MM'/'dd'/'yyyy")).value_or(QString());
  const QString time = sys::GetTimeFormatA(*record, QStringLiteral("HH':'mm':'ss")).value_or(QString());
  return date + QLatin1Char(' ') + time + QLatin1Char('.') + milliseconds;
}

opc::Array<QString> SplitNodePath(const QString& text, const rt::Variant& sep) {
  const QString separator = sep.toString();
  QStringList segments;
  qsizetype position = 0;
  while (true) {
    // An empty separator cannot split: the whole rest is one segment.
    const qsizetype found = separator.isEmpty() ? -1 : text.indexOf(separator, position, Qt::CaseInsensitive);
    if (found < 0) {
      segments.append(text.mid(position));
      break;
    }
    segments.append(text.mid(position, found - position));
    position = found + separator.size();
  }
  // The first segment must match the navigator root exactly, and an empty text fails too. With "/"
  // as separator, "Connections/A/B" gives A and B, and "Connections" alone gives an empty array.
  if (segments.first() != NodeTags::NavigatorRoot) rt::raise(rt::err::SubscriptOutOfRange);
  opc::Array<QString> branches;
  for (qsizetype i = 1; i < segments.size(); ++i) {
    // The new-definition node's text stands for no branch name and becomes an empty text.
    branches.push_back(segments[i] == NewDefinitionNodeText ? QString() : segments[i]);
  }
  return branches;
}

}  // namespace Global
