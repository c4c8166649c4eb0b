#include "platform/system/DateTimeFormat.h"

#include <QDate>

#include <array>
#include <cmath>

namespace sys {

namespace {

constexpr int64_t msPerDay = 86400000;

const std::array<const char*, 7> dayNames{"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const std::array<const char*, 12> monthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};

QString twoDigits(int value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

// Walks the picture: quoted text is appended as it stands; each run of one letter goes to
// `element` with the letter and the run's length; other characters are appended.
template <typename Element>
QString expand(const QString& picture, const QString& letters, Element element) {
  QString out;
  qsizetype i = 0;
  while (i < picture.size()) {
    const QChar c = picture[i];
    if (c == QLatin1Char('\'')) {
      ++i;
      while (i < picture.size()) {
        if (picture[i] == QLatin1Char('\'')) {
          if (i + 1 < picture.size() && picture[i + 1] == QLatin1Char('\'')) {
            out.append(QLatin1Char('\''));
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out.append(picture[i++]);
      }
      continue;
    }
    if (letters.contains(c)) {
      qsizetype run = 1;
      while (i + run < picture.size() && picture[i + run] == c) ++run;
      out.append(element(c.toLatin1(), static_cast<int>(run)));
      i += run;
      continue;
    }
    out.append(c);
    ++i;
  }
  return out;
}

}  // namespace

std::optional<SystemTime> systemTimeFromDate(double date) {
  if (!std::isfinite(date)) return std::nullopt;
  const QDate epoch(1899, 12, 30);
  const double whole = std::trunc(date);
  auto ms = static_cast<int64_t>(std::llround(std::fabs(date - whole) * static_cast<double>(msPerDay)));
  if (std::fabs(whole) > 4.0e6) return std::nullopt;
  auto days = static_cast<int64_t>(whole);
  if (ms >= msPerDay) {  // rounded up to the next midnight
    ms -= msPerDay;
    days += 1;
  }
  const QDate day = epoch.addDays(days);
  if (!day.isValid() || day.year() < 100 || day.year() > 9999) return std::nullopt;
  SystemTime t;
  t.wYear = static_cast<uint16_t>(day.year());
  t.wMonth = static_cast<uint16_t>(day.month());
  t.wDayOfWeek = static_cast<uint16_t>(day.dayOfWeek() % 7);
  t.wDay = static_cast<uint16_t>(day.day());
  t.wHour = static_cast<uint16_t>(ms / 3600000);
  t.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  t.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  t.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return t;
}

std::optional<QString> GetDateFormatA(const SystemTime& date, const QString& picture) {
  const QDate day(date.wYear, date.wMonth, date.wDay);
  if (!day.isValid() || date.wYear == 0) return std::nullopt;
  return expand(picture, QStringLiteral("dMyg"), [&](char letter, int run) -> QString {
    switch (letter) {
      case 'd':
        if (run == 1) return QString::number(day.day());
        if (run == 2) return twoDigits(day.day());
        if (run == 3) return QString::fromLatin1(dayNames[day.dayOfWeek() - 1]).left(3);
        return QString::fromLatin1(dayNames[day.dayOfWeek() - 1]);
      case 'M':
        if (run == 1) return QString::number(day.month());
        if (run == 2) return twoDigits(day.month());
        if (run == 3) return QString::fromLatin1(monthNames[day.month() - 1]).left(3);
        return QString::fromLatin1(monthNames[day.month() - 1]);
      case 'y':
        if (run == 1) return QString::number(day.year() % 100);
        if (run == 2) return twoDigits(day.year() % 100);
        return QString::number(day.year());
      default:  // g, gg
        return QStringLiteral("A.D.");
    }
  });
}

std::optional<QString> GetTimeFormatA(const SystemTime& time, const QString& picture) {
  if (time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59 || time.wMilliseconds > 999) return std::nullopt;
  return expand(picture, QStringLiteral("hHmst"), [&](char letter, int run) -> QString {
    const int hour12 = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
    switch (letter) {
      case 'h':
        return run == 1 ? QString::number(hour12) : twoDigits(hour12);
      case 'H':
        return run == 1 ? QString::number(time.wHour) : twoDigits(time.wHour);
      case 'm':
        return run == 1 ? QString::number(time.wMinute) : twoDigits(time.wMinute);
      case 's':
        return run == 1 ? QString::number(time.wSecond) : twoDigits(time.wSecond);
      default: {  // t, tt
        const QString marker = time.wHour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        return run == 1 ? marker.left(1) : marker;
      }
    }
  });
}

}  // namespace sys
