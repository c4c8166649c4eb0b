// Both languages must have a text for every number the program's sources ask for.
#include "platform/lang/TextTables.h"
#include "tests/platform/lang/SourceScan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

using lang::Language;
using lang::Table;

// Readable failure messages: one entry a line.
std::string lines(const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); }

// Collapses the uses to their (table, number) pairs, dropping the place and any repeats, so the
// expectation can be compared as a set regardless of scan order.
std::set<std::pair<Table, int32_t>> numbersOf(const langscan::ScanResult& result) {
  std::set<std::pair<Table, int32_t>> numbers;
  for (const auto& use : result.uses) numbers.insert({use.table, use.number});
  return numbers;
}

// Each file tests one way of asking for a text: direct calls, lang::TextNo/MessageNo, "mls_"
// strings (even inside a longer string), and one-line wrappers such as text() and msg() that
// forward their argument to Text or MessageText.
TEST(TextScan, FindsTheNumbersOfEveryWayOfAsking) {
  const std::vector<langscan::SourceFile> files{
      {QStringLiteral("a.cpp"), QStringLiteral(R"(
// LanguageResources::Text(7001) in a comment asks for nothing
/* neither does LanguageResources::MessageText(7002)
   mls_7003 */
QString caption = lang::LanguageResources::Text( 1433 ) + LanguageResources::MessageText(1109);
const char* design = "mls_10";  // a design text
const char* url = "http://host/mls_12";
constexpr int32_t qualities[] = {lang::TextNo(1440), lang::MessageNo(200)};
QString text(int32_t number) { return lang::LanguageResources::Text(number); }
QString a = text(1508) + other.text(7004) + pointer->text(7005);
)")},
      {QStringLiteral("b.h"),
       QStringLiteral("inline QString msg(int n) {\n  return lang::LanguageResources::MessageText(n);\n}\n")},
      {QStringLiteral("c.cpp"), QStringLiteral("QString b = msg(1299) + text(7006);\n")},
      {QStringLiteral("d.cpp"), QStringLiteral("QString c =\n  lang::LanguageResources::Text(entry.number);\n")},
      {QStringLiteral("e.cpp"),
       QStringLiteral(
           "Row rows[] = {{lang::TextNo(5)}};\nQString d = lang::LanguageResources::Text(rows[0].number);\n")},
      {QStringLiteral("f.cpp"),
       QStringLiteral("QString LanguageResources::Text(int32_t number) { return find(number); }\n")},
  };
  // The expected set has 1299 but not 7006, so the wrapper msg from the header b.h counts in c.cpp
  // while text from a.cpp does not. Numbers inside comments and member calls such as
  // other.text(7004) are not counted either.
  const langscan::ScanResult result = langscan::scan(files);
  const std::set<std::pair<Table, int32_t>> expected{{Table::Text, 1433}, {Table::Message, 1109}, {Table::Text, 10},
                                                     {Table::Text, 12},   {Table::Text, 1440},    {Table::Message, 200},
                                                     {Table::Text, 1508}, {Table::Message, 1299}, {Table::Text, 5}};
  // e.cpp's rows[0].number is not reported, which means the TextNo(5) in the same file is taken to
  // cover it. f.cpp's definition of Text itself is not reported as a call.
  EXPECT_EQ(numbersOf(result), expected);
  // Unresolved calls are reported as "file:line: call", so d.cpp's call on its second line is the
  // only argument the scan cannot resolve to a number.
  EXPECT_EQ(lines(result.unresolved), "d.cpp:2: LanguageResources::Text(entry.number)");
}

// Comments are removed without removing their newlines, so the line numbers the scan reports still
// match the source file.
TEST(TextScan, StrippingCommentsKeepsLiteralsAndLines) {
  const QString source = QStringLiteral("a = \"//x\"; // c\nb = '/'; /* d\n e */ f = R\"x(/* y */)x\";\n");
  const QString stripped = langscan::stripComments(source);
  // Equal newline counts show that the multi-line block comment left its line break in place.
  EXPECT_EQ(stripped.count(u'\n'), source.count(u'\n'));
  EXPECT_TRUE(stripped.contains(QStringLiteral("\"//x\"")));
  EXPECT_TRUE(stripped.contains(QStringLiteral("'/'")));
  // The block-comment markers inside the raw string must survive, or the scan would drop real code
  // that follows such a string.
  EXPECT_TRUE(stripped.contains(QStringLiteral("R\"x(/* y */)x\"")));
  EXPECT_FALSE(stripped.contains(QStringLiteral("c\n")));
  // No 'd' or 'e' appears outside the block comment, so their absence proves both lines of that
  // comment were removed.
  EXPECT_FALSE(stripped.contains(QLatin1Char('d')));
  EXPECT_FALSE(stripped.contains(QLatin1Char('e')));
}

// The tables must parse with no problems and hold the same numbers. Both directions are checked,
// so a number in only one file fails either way.
TEST(TextTables, AreWellFormedAndHoldTheSameNumbersInBothLanguages) {
  const lang::TextFile& german = lang::builtInTexts(Language::German);
  const lang::TextFile& english = lang::builtInTexts(Language::English);
  EXPECT_EQ(lines(german.problems), "") << "resources/lang/de.txt";
  EXPECT_EQ(lines(english.problems), "") << "resources/lang/en.txt";
  for (const Table table : {Table::Text, Table::Message}) {
    // The name is used only to make the failure message readable.
    const char* name = table == Table::Text ? "Text" : "MessageText";
    for (const auto& [number, text] : german.table(table)) {
      EXPECT_TRUE(english.table(table).count(number)) << name << " " << number << " is in de.txt only";
    }
    for (const auto& [number, text] : english.table(table)) {
      EXPECT_TRUE(german.table(table).count(number)) << name << " " << number << " is in en.txt only";
    }
  }
}

TEST(TextTables, HaveEveryNumberTheSourcesAskFor) {
  const QStringList folders{QStringLiteral("app"),     QStringLiteral("core"),      QStringLiteral("mainwindow"),
                            QStringLiteral("grid"),    QStringLiteral("dialogs"),   QStringLiteral("navigator"),
                            QStringLiteral("files"),   QStringLiteral("discovery"), QStringLiteral("definition"),
                            QStringLiteral("platform")};
  // VINDLE_SOURCE_DIR must expand to a string literal naming the source root, and only the listed
  // folders are read.
  const auto files = langscan::readSources(QStringLiteral(VINDLE_SOURCE_DIR), folders);
  // Stops here if nothing was read, so an empty scan cannot pass the checks below without testing
  // anything.
  ASSERT_FALSE(files.empty()) << "no sources under " << VINDLE_SOURCE_DIR;
  const langscan::ScanResult result = langscan::scan(files);

  // Any call whose number the scan cannot see fails here, since the tables could not be checked
  // for it.
  EXPECT_EQ(lines(result.unresolved), "")
      << "calls whose text number cannot be seen; write the number as a literal or as lang::TextNo(N) / "
         "lang::MessageNo(N)";

  // Every missing number once, with the first place that asks for it.
  std::map<std::pair<Table, int32_t>, QString> missing;
  // Every use is checked against both languages, and a number missing in either one gets an entry
  // in the missing map.
  for (const auto& use : result.uses) {
    for (const Language language : {Language::German, Language::English}) {
      if (lang::builtInTexts(language).table(use.table).count(use.number) == 0) {
        const QString file = language == Language::German ? QStringLiteral("de") : QStringLiteral("en");
        QString& entry = missing[{use.table, use.number}];
        // Only the first use that misses a number sets the place, so the report names the earliest
        // place in scan order.
        if (entry.isEmpty()) entry = use.where + QStringLiteral(", missing in");
        if (!entry.endsWith(file)) entry += QLatin1Char(' ') + file;
      }
    }
  }
  QStringList report;
  // The map is ordered by (table, number), so the report comes out sorted and stays stable between
  // runs.
  for (const auto& [key, entry] : missing) {
    report.append(QStringLiteral("%1 %2 (%3)")
                      .arg(key.first == Table::Text ? QStringLiteral("Text") : QStringLiteral("MessageText"))
                      .arg(key.second)
                      .arg(entry));
  }
  EXPECT_EQ(lines(report), "") << "numbers asked for without a text in resources/lang";
}

}  // namespace
