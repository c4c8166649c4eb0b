/*
 * Turns date values (days since 1899-12-30, with the time of day as the fraction) into SystemTime
 * records, and formats the date or time half of a record. systemTimeFromDate works on its own. The
 * two formatters each check only their own fields, copy them into rt::DateParts and pass them to
 * rt::formatDate with the English neutral settings and the picture letters of their half.
 */
#include "platform/system/DateTimeFormat.h"

#include "platform/runtime/Conversions.h"

#include <QDate>

#include <cmath>

namespace sys {

namespace {

constexpr int64_t msPerDay = 86400000;

// The English names of the neutral locale.
const rt::RegionalSettings& neutral() {
  static const rt::RegionalSettings settings = rt::RegionalSettings::englishUS();
  return settings;
}

}  // namespace

std::optional<SystemTime> systemTimeFromDate(double date) {
  if (!std::isfinite(date)) return std::nullopt;
  const QDate epoch(1899, 12, 30);
  const double whole = std::trunc(date);
  // The fraction is taken as an absolute value, so it counts forward from midnight even for
  // negative dates: -1.25 gives whole -1 and ms 21600000, which is 06:00 on 1899-12-29.
  auto ms = static_cast<int64_t>(std::llround(std::fabs(date - whole) * static_cast<double>(msPerDay)));
  // Rejects huge day counts before the cast and addDays; the year check below applies the exact
  // range.
  if (std::fabs(whole) > 4.0e6) return std::nullopt;
  auto days = static_cast<int64_t>(whole);
  // A fraction that rounds to a full day rolls over: 0.9999999999 gives ms 86400000, which becomes
  // 0 ms on day 1, 1899-12-31.
  if (ms >= msPerDay) {  // rounded up to the next midnight
    ms -= msPerDay;
    days += 1;
  }
  const QDate day = epoch.addDays(days);
  if (!day.isValid() || day.year() < 100 || day.year() > 9999) return std::nullopt;
  SystemTime t;
  t.wYear = static_cast<uint16_t>(day.year());
  t.wMonth = static_cast<uint16_t>(day.month());
  // QDate numbers Monday 1 to Sunday 7; % 7 maps Sunday to 0, as SystemTime counts.
  t.wDayOfWeek = static_cast<uint16_t>(day.dayOfWeek() % 7);
  t.wDay = static_cast<uint16_t>(day.day());
  // ms is below msPerDay here, so the hour is 0 to 23.
  t.wHour = static_cast<uint16_t>(ms / 3600000);
  t.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  t.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  t.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return t;
}

std::optional<QString> GetDateFormatA(const SystemTime& date, const QString& picture) {
  const QDate day(date.wYear, date.wMonth, date.wDay);
  if (!day.isValid() || date.wYear == 0) return std::nullopt;
  rt::DateParts parts;
  parts.year = day.year();
  parts.month = day.month();
  parts.day = day.day();
  parts.dayOfWeek = day.dayOfWeek() % 7;
  // Only the date letters are passed here; GetTimeFormatA passes the time letters instead.
  return rt::formatDate(parts, picture, neutral(), u"dMyg");
}

std::optional<QString> GetTimeFormatA(const SystemTime& time, const QString& picture) {
  if (time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) return std::nullopt;
  rt::DateParts parts;
  parts.hour = time.wHour;
  parts.minute = time.wMinute;
  parts.second = time.wSecond;
  parts.millisecond = time.wMilliseconds;
  return rt::formatDate(parts, picture, neutral(), u"hHmst");
}

}  // namespace sys
