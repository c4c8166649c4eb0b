/*
 * Tests the system-text helpers against fixed tables. systemErrorText is checked on error codes,
 * systemTimeFromDate and the GetDateFormatA and GetTimeFormatA pictures on dates kept as day
 * counts, and GetVersionExA, systemVersionText, userName and computerName on the running system.
 * Each table row runs under SCOPED_TRACE, so a failure names its input. The two text overloads
 * turn plain and optional strings into std::string for readable failure messages; an absent value
 * shows as "(none)".
 */
#include "platform/system/DateTimeFormat.h"
#include "platform/system/SystemErrorText.h"
#include "platform/system/SystemInfo.h"

#include <QSysInfo>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

std::string text(const QString& s) { return s.toStdString(); }
std::string text(const std::optional<QString>& s) { return s ? s->toStdString() : std::string("(none)"); }

TEST(SystemErrorText, NamesTheCodesTheProgramMeetsAndNothingElse) {
  struct Case {
    uint32_t code;
    const char* expected;
  };
  // Several texts are listed under two codes, such as 5 and 0x80070005, and both codes must give
  // the same text; codes without a system text must give an empty result.
  const Case cases[] = {
      {0x80040154, "Class not registered"},
      {0x800706BA, "The RPC server is unavailable."},
      {1722, "The RPC server is unavailable."},
      {5, "Access is denied."},
      {0x80070005, "Access is denied."},
      {53, "The network path was not found."},
      {0x80070035, "The network path was not found."},
      {1326, "The user name or password is incorrect."},
      {67, "The network name cannot be found."},
      {1222, "The network is not present or not started."},
      {1208, "An extended error has occurred."},
      {234, "More data is available."},
      {259, "No more data is available."},
      {86, "The specified network password is not correct."},
      {1223, "The operation was canceled by the user."},
      {0x80004005, "Unspecified error"},
      {0x80010108, "The object invoked has disconnected from its clients."},
      // No system text: OPC codes, run-time error numbers, unknown codes.
      {0xC0040007, ""},
      {0x80044100, ""},
      {6, ""},
      {13, ""},
      {462, ""},
      {0x8007FFFF, ""},
      {0xFFFFFFFF, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The table holds codes as unsigned, and the cast passes the same 32 bits as the signed value
    // the function takes.
    const QString result = sys::systemErrorText(static_cast<int32_t>(c.code));
    EXPECT_EQ(text(result), c.expected);
    // Each text must come back without surrounding spaces or line breaks.
    EXPECT_EQ(result, result.trimmed());
    EXPECT_FALSE(result.contains(QLatin1Char('\n')) || result.contains(QLatin1Char('\r')));
  }
}

TEST(DateTimeFormat, DateValuesBecomeRecords) {
  struct Case {
    double date;
    // The expected value is std::nullopt where the value lies outside the range a record can hold
    // or is not a number.
    std::optional<sys::SystemTime> expected;
  };
  // Day 0 is 1899-12-30, a Saturday (day of week 6), and the fraction is the time of day. For
  // 45365 + 32707042 ms, 32707042 ms is 9 h (32400000) + 5 min (300000) + 7 s (7000) + 42 ms,
  // which gives 09:05:07.042 on 2024-03-14. The 5.4 ms of the next row round to 5 ms.
  const Case cases[] = {
      {0.0, sys::SystemTime{1899, 12, 6, 30, 0, 0, 0, 0}},
      {367.0, sys::SystemTime{1901, 1, 2, 1, 0, 0, 0, 0}},
      {45365 + 32707042.0 / 86400000.0, sys::SystemTime{2024, 3, 4, 14, 9, 5, 7, 42}},
      {45365 + 5.4 / 86400000.0, sys::SystemTime{2024, 3, 4, 14, 0, 0, 0, 5}},
      {1.99999999999, sys::SystemTime{1900, 1, 1, 1, 0, 0, 0, 0}},  // rounds up to the next midnight
      {-1.25, sys::SystemTime{1899, 12, 5, 29, 6, 0, 0, 0}},        // the fraction counts forward
      {2958465.9999, sys::SystemTime{9999, 12, 5, 31, 23, 59, 51, 360}},
      {2958466.0, std::nullopt},
      {-657435.0, std::nullopt},  // before the year 100
      {std::nan(""), std::nullopt},
      {1e300, std::nullopt},
  };
  // For -1.25 the whole part gives 1899-12-29 and the fraction 0.25 adds six hours. For
  // 2958465.9999 the fraction is 86391.36 s, which is 23:59:51.360 on 9999-12-31; one more day has
  // no record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const auto result = sys::systemTimeFromDate(c.date);
    // Presence is checked first with ASSERT, so a row that expects nullopt never reaches the
    // dereference of an empty result.
    ASSERT_EQ(result.has_value(), c.expected.has_value());
    if (!result) continue;
    const sys::SystemTime& r = *result;
    const sys::SystemTime& e = *c.expected;
    // All fields are compared as one vector, so a failure shows every field of both records at
    // once.
    EXPECT_EQ(
        std::vector<int>({r.wYear, r.wMonth, r.wDayOfWeek, r.wDay, r.wHour, r.wMinute, r.wSecond, r.wMilliseconds}),
        std::vector<int>({e.wYear, e.wMonth, e.wDayOfWeek, e.wDay, e.wHour, e.wMinute, e.wSecond, e.wMilliseconds}));
  }
}

TEST(DateTimeFormat, PicturesAsThePlatformReadsThem) {
  // The fields are year, month, day of week, day, hour, minute, second and milliseconds: morning
  // is Thursday 2024-03-14 09:05:07.042, afternoon 2005-11-04 13:00:09, and midnight 1901-01-01
  // 00:00.
  const sys::SystemTime morning{2024, 3, 4, 14, 9, 5, 7, 42};
  const sys::SystemTime afternoon{2005, 11, 0, 4, 13, 0, 9, 0};
  const sys::SystemTime midnight{1901, 1, 2, 1, 0, 0, 0, 0};
  struct Case {
    const sys::SystemTime* time;
    bool date;
    const char* picture;
    const char* expected;
  };
  // Quoted text is copied as it stands, and a doubled quote inside quotes gives one apostrophe.
  // Letters outside quotes are fields: "y" writes 2005 as 5, "gg" writes the era, "tt" writes AM
  // or PM and "t" its first letter, and "hh" writes hour 0 as 12.
  const Case cases[] = {
      {&morning, true, "MM'/'dd'/'yyyy", "03/14/2024"},
      {&midnight, true, "MM'/'dd'/'yyyy", "01/01/1901"},
      {&afternoon, true, "d.M.yy", "4.11.05"},
      {&afternoon, true, "y", "5"},
      {&morning, true, "dddd, MMMM d, yyyy", "Thursday, March 14, 2024"},
      {&morning, true, "ddd MMM", "Thu Mar"},
      {&morning, true, "'It''s' yyyy 'in' gg", "It's 2024 in A.D."},
      {&morning, true, "yyyy-'MM", "2024-MM"},  // an open quote runs to the end
      {&morning, false, "HH':'mm':'ss", "09:05:07"},
      {&afternoon, false, "HH':'mm':'ss", "13:00:09"},
      {&afternoon, false, "h:mm tt", "1:00 PM"},
      {&midnight, false, "hh t, H:m:s", "12 A, 0:0:0"},
      {&morning, false, "'HH' HH", "HH 09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    const QString picture = QString::fromUtf8(c.picture);
    // Rows marked as dates go to GetDateFormatA and the others to GetTimeFormatA, so each picture
    // is read by one function only.
    EXPECT_EQ(text(c.date ? sys::GetDateFormatA(*c.time, picture) : sys::GetTimeFormatA(*c.time, picture)), c.expected);
  }
}

TEST(DateTimeFormat, InvalidRecordsGiveNoText) {
  // 2023 has no February 29, unlike 2024 further down.
  EXPECT_EQ(sys::GetDateFormatA(sys::SystemTime{2023, 2, 0, 29, 0, 0, 0, 0}, QStringLiteral("d")), std::nullopt);
  EXPECT_EQ(sys::GetDateFormatA(sys::SystemTime{2024, 13, 0, 1, 0, 0, 0, 0}, QStringLiteral("d")), std::nullopt);
  // A value-initialized record has month and day 0 and is no valid date either.
  EXPECT_EQ(sys::GetDateFormatA(sys::SystemTime{}, QStringLiteral("d")), std::nullopt);
  // Hour 24 and minute 60 lie past their ranges.
  EXPECT_EQ(sys::GetTimeFormatA(sys::SystemTime{2024, 1, 0, 1, 24, 0, 0, 0}, QStringLiteral("H")), std::nullopt);
  EXPECT_EQ(sys::GetTimeFormatA(sys::SystemTime{2024, 1, 0, 1, 0, 60, 0, 0}, QStringLiteral("H")), std::nullopt);
  // The time does not matter for the date, nor the date for the time.
  EXPECT_EQ(text(sys::GetDateFormatA(sys::SystemTime{2024, 2, 0, 29, 99, 99, 99, 9999}, QStringLiteral("dd"))), "29");
  EXPECT_EQ(text(sys::GetTimeFormatA(sys::SystemTime{0, 0, 0, 0, 23, 59, 59, 999}, QStringLiteral("HH"))), "23");
}

TEST(SystemInfo, TheVersionDescribesTheRunningSystem) {
  sys::OsVersionInfo info;
  ASSERT_TRUE(sys::GetVersionExA(info));
  const QString kernel = QSysInfo::kernelVersion();
  // The reported major and minor versions are the first two numbers of the kernel version; a
  // kernel "6.1.0" requires 6 and 1.
  EXPECT_TRUE(kernel.startsWith(QStringLiteral("%1.%2").arg(info.dwMajorVersion).arg(info.dwMinorVersion)))
      << text(kernel);
  // The platform id is the NT value even though the text version names the real system and must
  // not mention Windows.
  EXPECT_EQ(info.dwPlatformId, sys::VER_PLATFORM_WIN32_NT);
  const QString name = sys::systemVersionText();
  EXPECT_TRUE(name.contains(kernel)) << text(name);
  EXPECT_TRUE(name.contains(QSysInfo::prettyProductName())) << text(name);
  EXPECT_FALSE(name.contains(QLatin1String("Windows"))) << text(name);

  sys::OsVersionInfo wrongSize;
  wrongSize.dwOSVersionInfoSize = 156;
  // A size field the call does not accept makes it fail without filling the record, so
  // kernelVersion stays empty.
  EXPECT_FALSE(sys::GetVersionExA(wrongSize));
  EXPECT_TRUE(wrongSize.kernelVersion.isEmpty());
}

TEST(SystemInfo, TheUserAndTheComputerHaveNames) {
  // Both names must be found on the system that runs the tests.
  EXPECT_FALSE(sys::userName().isEmpty());
  EXPECT_FALSE(sys::computerName().isEmpty());
}

}  // namespace
