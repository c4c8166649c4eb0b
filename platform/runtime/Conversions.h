// The run-time's helper functions around its conversions: the regional settings they follow,
// the leading-number read of a text, hexadecimal and octal text, integer parts, and dates
// (serial numbers, parts, pictures and parsing). The conversions themselves are members of
// Variant and VariantChangeType (Variant.h).
#pragma once

#include "platform/runtime/Variant.h"

#include <QString>
#include <QStringList>

class QLocale;

namespace rt {

// The user's regional settings that the conversions of texts, numbers and dates follow.
// Pictures use the letters of the system's date and time formatting (see formatDate).
struct RegionalSettings {
  QString decimalSeparator = QStringLiteral(".");
  QString groupSeparator = QStringLiteral(",");
  QString currencySymbol = QStringLiteral("$");
  QString shortDateFormat = QStringLiteral("M/d/yyyy");
  QString timeFormat = QStringLiteral("h:mm:ss tt");
  QString amDesignator = QStringLiteral("AM");
  QString pmDesignator = QStringLiteral("PM");
  QStringList monthNames;        // twelve, January first
  QStringList abbrevMonthNames;  // twelve
  QStringList dayNames;          // seven, Sunday first
  QStringList abbrevDayNames;    // seven

  // English (United States): "." and ",", "$", M/d/yyyy and h:mm:ss tt.
  static RegionalSettings englishUS();
  // The settings of the system the program runs on (QLocale::system()).
  static RegionalSettings system();
  // The settings of a locale, with the year of its short date format written with four digits
  // (a date shown with two would read back in another century).
  static RegionalSettings of(const QLocale& locale);
  // The settings in use: the system's until setCurrent is called (tests fix them).
  static const RegionalSettings& current();
  static void setCurrent(const RegionalSettings& settings);
};

// --- Numbers ---------------------------------------------------------------------------------

// The run-time's Val: the number at the start of the text. Blanks, tabs and line feeds are
// ignored wherever they stand; the decimal separator is always "."; "&H" and "&O" introduce
// hexadecimal and octal digits (values up to &HFFFF are 16-bit and up to &HFFFFFFFF 32-bit
// two's complement numbers, so Val("&HFFFF") is -1); a text without a number gives 0.
// Raises 6 (overflow) for a number beyond the double range or more than 32 bits of digits.
double Val(const QString& text);

// Hex$ and Oct$: upper-case digits without leading zeros; a negative value as the two's
// complement of its type (Integer and Boolean 16 bits, Long 32, 64-bit integers 64; bytes
// and the unsigned types as they are). Other types are first converted like CLng. Empty
// gives "0"; Null raises 94; a text that is no number raises 13, a value beyond Long 6.
QString Hex(const Variant& value);
QString Oct(const Variant& value);

// Fix drops the fraction towards zero, Int towards minus infinity (Int(-0.5) is -1).
double Fix(double value);
double Int(double value);

// The text of a double as CStr writes it: 15 significant digits (7 for a single), no
// trailing zeros, "E+nn"/"E-nn" outside the range of plain notation, the regional decimal
// separator.
QString doubleToString(double value);
QString singleToString(float value);

// --- Dates -----------------------------------------------------------------------------------
// A date is a double: days since 30 December 1899, the time of day as the fraction (for days
// before that date the fraction still counts forward from midnight: -1.25 is 29 December
// 1899, 06:00). The range is 1 January 100 to 31 December 9999.

constexpr double kMinDate = -657434.0;  // the day 1 January 100 (any time of it)
constexpr double kMaxDate = 2958465.0;  // the day 31 December 9999 (any time of it)

struct DateParts {
  int year = 1899;
  int month = 12;
  int day = 30;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 6;  // 0 Sunday .. 6 Saturday
};

// Splits a date into its parts (milliseconds rounded); false outside the date range.
bool dateToParts(double date, DateParts& parts);
// The date of the parts (day of week ignored); false for a part out of its range or a date
// outside the range. Years 0 to 29 mean 2000 to 2029, 30 to 99 mean 1930 to 1999.
bool partsToDate(const DateParts& parts, double& date);

// The run-time's DateSerial and TimeSerial: months and days beyond their range roll over
// into the next or previous year and month; raises 5 for a result outside the date range.
double DateSerial(int year, int month, int day);
double TimeSerial(int hour, int minute, int second);
// The current local date and time.
double Now();

// Formats a date with a picture of the system's date and time formatting: d dd ddd dddd,
// M MM MMM MMMM, y yy yyyy, h hh (12-hour), H HH (24-hour), m mm, s ss, t tt (AM/PM
// designator), and text in single quotes ('' is a quote); every other character stands as
// it is. Names and designators come from the regional settings. The date is rounded to the
// second first; raises 5 for a date outside the range. The parts form takes the parts as
// they are (milliseconds are not shown by any picture letter).
QString formatDate(double date, const QString& picture);
QString formatDate(const DateParts& parts, const QString& picture);
// The same with the names and designators of `settings`, where only the letters in `fields` are
// fields (every other letter stands as it is); g and gg, when among them, write the era "A.D.".
QString formatDate(const DateParts& parts, const QString& picture, const RegionalSettings& settings,
                   QStringView fields);

// Reads a date and/or time text as CDate does: the date's elements in the order of the
// regional short date format (another order when that one gives no valid date; a
// four-digit first element is the year), month names, "/", "-", blanks and commas between
// them; a time as h:mm[:ss] with an optional AM/PM designator; two-digit years 0 to 29 are
// 2000 to 2029. False when the text is not a date.
bool parseDate(const QString& text, double& date);

}  // namespace rt
