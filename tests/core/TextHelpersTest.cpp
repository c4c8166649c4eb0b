/*
 * Checks the text helpers of Global: access rights, qualities, OPC result codes, data types,
 * locale ids, item values, time stamps and navigator paths, plus the system version text. Known
 * values map to fixed strings or language-resource texts, and unknown ones to a resource text
 * followed by an "&H" hexadecimal number. The TextHelpers fixture sets English texts and US
 * regional settings first, so the formats and resource texts are fixed. After each test it resets
 * the language and clears NewDefinitionNodeText, which the path test sets. The server-backed
 * result-code test uses CoreWorldTest instead.
 */
#include "core/Global.h"
#include "core/Globals.h"
#include "core/WindowsVersion.h"

#include "platform/lang/LanguageResources.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/system/SystemInfo.h"
#include "tests/core/CoreWorldFixture.h"
#include "tests/support/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using lang::LanguageResources;

class TextHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    LanguageResources::setLanguage(lang::Language::English);
    rt::RegionalSettings::setCurrent(rt::RegionalSettings::englishUS());
  }
  void TearDown() override {
    LanguageResources::reset();
    NewDefinitionNodeText.clear();
  }
};

using testsupport::errorOf;

TEST_F(TextHelpers, AccessRights) {
  // Bit 1 gives R and bit 2 gives W. Any value other than 1, 2 or 3 gives "-", including 0, 4 and
  // -1.
  const std::pair<int32_t, const char*> cases[] = {{1, "R"}, {2, "W"}, {3, "RW"}, {0, "-"}, {4, "-"}, {-1, "-"}};
  for (const auto& [rights, expected] : cases) EXPECT_EQ(Global::AccessRightsToString(rights), expected) << rights;
}

TEST_F(TextHelpers, Qualities) {
  const std::pair<int32_t, int32_t> named[] = {{0x00, 1440}, {0x04, 1439}, {0x14, 1438}, {0x18, 1437},
                                               {0x1C, 1436}, {0x40, 1435}, {0xC0, 1434}};
  for (const auto& [quality, number] : named) {
    EXPECT_EQ(Global::QualityToString(quality), LanguageResources::Text(number)) << quality;
  }
  // An unnamed quality becomes "&H" plus its hexadecimal value. The negative -1 shows all 32 bits
  // as FFFFFFFF.
  EXPECT_EQ(Global::QualityToString(0xD8), "&HD8");
  EXPECT_EQ(Global::QualityToString(-1), "&HFFFFFFFF");
}

TEST_F(TextHelpers, ResultCodesWithoutServer) {
  EXPECT_EQ(Global::GetOPCErrorText(nullptr, 0), LanguageResources::Text(1441));
  EXPECT_EQ(Global::GetOPCErrorText(nullptr, rt::hresult(0xC0040007)), LanguageResources::Text(1455));
  EXPECT_EQ(Global::GetOPCErrorText(nullptr, 0x0004000D), LanguageResources::Text(1457));
  EXPECT_EQ(Global::GetOPCErrorText(nullptr, rt::hresult(0xC0040203)), LanguageResources::Text(1451));
  // With no server, a code outside the table gives text 1510 followed by the code in hexadecimal.
  EXPECT_EQ(Global::GetOPCErrorText(nullptr, rt::hresult(0xC0040002)), LanguageResources::Text(1510) + " &HC0040002");
}

class ResultCodeTexts : public coretest::CoreWorldTest {};

TEST_F(ResultCodeTexts, CodesOutsideTheTableGoToTheServer) {
  const auto server = opc::OPCServer::create();
  server->Connect(QStringLiteral("Acme.DA.1"));
  // With a server, a code outside the table is passed to its GetErrorString, while a code in the
  // table still comes from the language resources.
  EXPECT_EQ(Global::GetOPCErrorText(server, rt::hresult(0xE0000001)), "The server's own text.");
  EXPECT_EQ(Global::GetOPCErrorText(server, rt::hresult(0xC0040002)), server->GetErrorString(rt::hresult(0xC0040002)));
  EXPECT_EQ(Global::GetOPCErrorText(server, rt::hresult(0xC0040007)), LanguageResources::Text(1455));

  opc::World::current().faults().failCall(QStringLiteral("Acme.DA.1"), QStringLiteral("GetErrorString"),
                                          rt::err::E_FAIL);
  // When GetErrorString fails, its error E_FAIL reaches the caller; no fallback text is returned.
  EXPECT_EQ(coretest::errorOf([&] { Global::GetOPCErrorText(server, rt::hresult(0xE0000001)); }), rt::err::E_FAIL);
}

TEST_F(TextHelpers, DataTypes) {
  const std::pair<int32_t, const char*> named[] = {
      {0, "empty"},       {1, "NULL"},         {2, "int16"},         {5, "real64"},
      {8, "string"},      {11, "bool"},        {14, "decimal"},      {16, "int8"},
      {19, "uint32"},     {22, "int16,32,64"}, {23, "uint16,32,64"}, {8192, "empty[ ]"},
      {8194, "int16[ ]"}, {8195, "int32[ ]"},  {8200, "string[ ]"},  {8215, "uint16,32,64[ ]"}};
  // The 8192 bit marks an array: 8194 is 8192 + 2, giving "int16[ ]".
  for (const auto& [vt, expected] : named) EXPECT_EQ(Global::VarTypeToString(vt), expected) << vt;

  const QString unknown = LanguageResources::Text(1509);
  const std::pair<int32_t, const char*> others[] = {
      {15, " &HF"}, {8207, " &H200F"}, {24, " &H18"}, {8216, " &H2018"}, {-1, " &HFFFFFFFF"}};
  // An unknown type, or an array of one, gives text 1509 plus the whole value in hexadecimal. For
  // example, 8207 is 8192 + 15, shown as &H200F.
  for (const auto& [vt, suffix] : others) EXPECT_EQ(Global::VarTypeToString(vt), unknown + suffix) << vt;
}

TEST_F(TextHelpers, Locales) {
  const std::pair<int32_t, const char*> named[] = {{0, "LOCALE_NEUTRAL"},
                                                   {1024, "LOCALE_USER_DEFAULT"},
                                                   {1031, "Deutsch (Deutschland)"},
                                                   {1033, "English American"},
                                                   {1053, "Swedish"},
                                                   {2048, "LOCALE_SYSTEM_DEFAULT"},
                                                   {2067, "Dutch Belgian(Flemish)"},
                                                   {3079, "Deutsch (Oesterreich)"},
                                                   {6153, "English Ireland"}};
  for (const auto& [lcid, expected] : named) EXPECT_EQ(Global::LCIDToString(lcid), expected) << lcid;
  // An unlisted locale id gives text 1458 plus its hexadecimal value: 1049 is &H419.
  EXPECT_EQ(Global::LCIDToString(1049), LanguageResources::Text(1458) + " &H419");
  EXPECT_EQ(Global::LCIDToString(-1), LanguageResources::Text(1458) + " &HFFFFFFFF");
}

TEST_F(TextHelpers, ItemValues) {
  // The texts of item values, each in a display format; as received, a text of an array type loses
  // its line breaks.
  const struct {
    QString text;
    int32_t format, vt;
    QString expected;
  } cases[] = {
      {QStringLiteral("255"), Global::FormatHex, rt::VT_I2, QStringLiteral("W#16#00FF")},
      {QStringLiteral("5"), Global::FormatBinary, rt::VT_UI1, QStringLiteral("B#2#0000.0101")},
      {QStringLiteral("2.5"), rt::VT_R8, rt::VT_R8, QStringLiteral("2.5")},
      {QStringLiteral("True"), rt::VT_BOOL, rt::VT_BOOL, QStringLiteral("True")},
      {QString(), rt::VT_I4, rt::VT_I4, QString()},
      {QStringLiteral("a\r\nb\nc"), 8200, 8200, QStringLiteral("abc")},
      {QStringLiteral("a\r\nb"), rt::VT_BSTR, rt::VT_BSTR, QStringLiteral("a\r\nb")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Global::FormatItemText(c.text, c.format, c.vt), c.expected) << c.text.toStdString();

  // A text that is no number of the item's type has no hexadecimal form.
  EXPECT_NE(errorOf([] { Global::FormatItemText(QString(), Global::FormatHex, rt::VT_I4); }), 0);
}

TEST_F(TextHelpers, TimeStamps) {
  // Milliseconds are added as a fraction of a day, the unit of these date values.
  const double msPerDay = 86400000.0;
  const double day1901 = rt::DateSerial(1901, 1, 1);
  const double stamp = rt::DateSerial(2024, 3, 14) + rt::TimeSerial(9, 5, 7);
  const std::pair<double, const char*> cases[] = {
      {day1901, "01/01/1901 00:00:00.000"},
      {day1901 + 5 / msPerDay, "01/01/1901 00:00:00.005"},
      {day1901 + 42 / msPerDay, "01/01/1901 00:00:00.042"},
      {stamp + 42 / msPerDay, "03/14/2024 09:05:07.042"},
      {stamp + 999.6 / msPerDay, "03/14/2024 09:05:08.000"},
      {rt::DateSerial(9999, 12, 31) + rt::TimeSerial(23, 59, 59), "12/31/9999 23:59:59.000"},
  };
  for (const auto& [ts, expected] : cases) EXPECT_EQ(Global::FormatTimeStamp(ts), expected) << ts;

  const QString noTimeStamp = LanguageResources::Text(1508);
  // Zero, any time before 1901, negatives, a value past year 9999, NaN and infinity all give text
  // 1508.
  const double invalid[] = {0,
                            rt::DateSerial(1900, 12, 31) + rt::TimeSerial(23, 59, 59),
                            -1.5,
                            1e10,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  for (double ts : invalid) EXPECT_EQ(Global::FormatTimeStamp(ts), noTimeStamp) << ts;
}

TEST_F(TextHelpers, NavigatorPaths) {
  const QString sep = QStringLiteral("@/@/@TARN@/@/@");
  NewDefinitionNodeText = QStringLiteral("New definition");
  const struct {
    QString path;
    QStringList expected;
  } cases[] = {
      {"Connections" + sep + "A" + sep + "B", {"A", "B"}},
      {"Connections", {}},
      {"Connections@/@/@tarn@/@/@A", {"A"}},
      {"Connections" + sep + "A" + sep + sep + "B" + sep, {"A", "", "B", ""}},
      {"Connections" + sep + "New definition" + sep + "B", {"", "B"}},
      {"Connections" + sep + "Connections", {"Connections"}},
  };
  for (const auto& c : cases) {
    const opc::Array<QString> branches = Global::SplitNodePath(c.path, rt::Variant(sep));
    EXPECT_EQ(QStringList(branches.begin(), branches.end()), c.expected) << c.path.toStdString();
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(branches(1), c.expected.first());  // positions count from 1
    }
  }
  // The first part must be exactly "Connections", matched with case. A different root, an empty
  // path or a lower-case root all raise SubscriptOutOfRange.
  for (const QString& path : {QString("Other" + sep + "A"), QString(), QString("connections" + sep + "A")}) {
    EXPECT_EQ(errorOf([&] { Global::SplitNodePath(path, rt::Variant(sep)); }), rt::err::SubscriptOutOfRange)
        << path.toStdString();
  }
}

// This system is named as it is, never as a version of another system.
TEST(WindowsVersion, NamesTheRunningSystem) {
  // The text must match sys::systemVersionText() exactly and must not be empty or contain
  // "Windows".
  const QString text = WindowsVersion::GetWindowsVersion();
  EXPECT_EQ(text, sys::systemVersionText());
  EXPECT_FALSE(text.isEmpty());
  EXPECT_FALSE(text.contains(QStringLiteral("Windows")));
}

}  // namespace
