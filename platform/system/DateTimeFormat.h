// Dates and times as texts by a format picture, in place of GetDateFormatA and GetTimeFormatA,
// and the split of a date value into a system time record.
//
// Pictures work as the platform's do. Date: d, dd (day), ddd, dddd (day name), M, MM (month),
// MMM, MMMM (month name), y (year in the century, no leading zero), yy (two digits), yyyy (the
// whole year), g, gg (era). Time: h, hh (12-hour clock), H, HH (24-hour clock), m, mm, s, ss,
// t (A/P), tt (AM/PM). Text in single quotes is copied as it stands ('' is one quote); every
// other character is copied too. Names are the English ones of the neutral locale.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace sys {

// The platform's SYSTEMTIME. wDayOfWeek counts from 0 (Sunday).
struct SystemTime {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;
  uint16_t wDayOfWeek = 0;
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// A date value (days since 30 December 1899, the time of day as the fraction; for negative
// values the fraction still counts forward from midnight) as a record, rounded to the nearest
// millisecond. None for a value outside the years 100 to 9999 or not a number.
std::optional<SystemTime> systemTimeFromDate(double date);

// The date part of the record by the picture; none when the year, month or day is not a valid
// date (the day of the week and the time are not looked at).
std::optional<QString> GetDateFormatA(const SystemTime& date, const QString& picture);
// The time part of the record by the picture; none when the hour, minute, second or
// millisecond is out of range (the date is not looked at).
std::optional<QString> GetTimeFormatA(const SystemTime& time, const QString& picture);

}  // namespace sys
