// The project reader's cutting of item lines and column layouts: blanks that separate fields,
// doubled TABs, state words and blanks inside an item ID, lines with too few or too many fields;
// the group names and item IDs that a file cannot hold; and the whole-file writer's names and
// values, read back by the profile functions.
#include "core/CGroup.h"
#include "core/CItem.h"
#include "files/AtomicProfileFile.h"
#include "files/ProjectFormat.h"
#include "platform/ini/Ini.h"
#include "platform/runtime/RuntimeError.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

namespace {

struct ItemLineCase {
  const char* name;
  const char* line;
  const char* itemId;  // expected item ID
  bool hasFields;
  bool active;
  int32_t lineHigh;
  std::optional<int32_t> error;  // the run-time error the line raises instead
};

class ItemLineTest : public ::testing::TestWithParam<ItemLineCase> {};

TEST_P(ItemLineTest, IsReadAsTheReaderCutsIt) {
  const ItemLineCase& c = GetParam();
  const QString line = project::normalisedItemLine(QString::fromUtf8(c.line));
  if (c.error) {
    try {
      project::parseItemLine(line, 3);
      FAIL() << "no error";
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.Number, *c.error);
    }
    return;
  }
  const project::ItemLine item = project::parseItemLine(line, 3);
  EXPECT_EQ(item.itemId, QString::fromUtf8(c.itemId));
  EXPECT_EQ(item.hasFields, c.hasFields);
  EXPECT_EQ(item.active, c.active);
  EXPECT_EQ(item.lineHigh, c.lineHigh);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ItemLineTest,
    ::testing::Values(
        ItemLineCase{"Tabs", "Tank\tTrue\t0\t3\t-250\t300", "Tank", true, true, 300, {}},
        ItemLineCase{"BlanksKeepTheIdsOwn", "Tank 1 Level True 0 3 3 250", "Tank 1 Level", true, true, 250, {}},
        ItemLineCase{"DoubledTabs", "Tank\t\tFalse\t\t0\t3\t3\t260", "Tank", true, false, 260, {}},
        ItemLineCase{"SmallLettersAreInactive", "Tank\ttrue\t0\t3\t3\t250", "Tank", true, false, 250, {}},
        ItemLineCase{"NoTab", "Tank", "Invalid ASCII Characters in ItemID3", false, false, 0, {}},
        ItemLineCase{"StateOnly", "Tank\tTrue", "Tank", false, false, 0, {}},
        // The six TAB-separated fields the program writes are cut at their TABs: the ID
        // keeps its blanks at either end and its own state words.
        ItemLineCase{"StateWordInTheId", "My True x\tFalse\t0\t3\t3\t250", "My True x", true, false, 250, {}},
        ItemLineCase{"StateWordsAndBlanksInTheId",
                     " Tank 1.True level 2 False \tTrue\t0\t5\t5\t260",
                     " Tank 1.True level 2 False ",
                     true,
                     true,
                     260,
                     {}},
        ItemLineCase{
            "UnicodeBlanksInTheId", "\u00a0Lead\u3000\tFalse\t0\t5\t5\t250", "\u00a0Lead\u3000", true, false, 250, {}},
        ItemLineCase{"FourFields", "Tank\tTrue\t0\t3", "", false, false, 0, 13},
        ItemLineCase{"SevenFields", "Tank\tTrue\t0\t3\t3\t250\t9", "", false, false, 0, 13},
        ItemLineCase{"TypeNoNumber", "Tank\tTrue\tx\t3\t3\t250", "", false, false, 0, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColumnLayout, WidthsFallBackAndHidesMustBeNumbers) {
  const std::array<int32_t, 12> widths = project::columnWidths(QStringLiteral("500 50\t\t100"));
  EXPECT_EQ(widths[0], 500);
  EXPECT_EQ(widths[1], 1000);  // below 100
  EXPECT_EQ(widths[2], 100);
  EXPECT_EQ(widths[3], 1000);  // missing
  EXPECT_EQ(project::columnWidths(project::FileCorrupted)[11], 1000);

  const std::array<int32_t, 12> hides = project::columnHides(QStringLiteral("-1 0 0 0 5 0 0 0 0 0 0 -1"));
  EXPECT_EQ(hides[0], -1);
  EXPECT_EQ(hides[4], -1);
  EXPECT_EQ(hides[11], -1);
  EXPECT_EQ(hides[1], 0);
  for (const char* bad : {"FileCorrupted", "0 0 0"}) {
    try {
      project::columnHides(QString::fromUtf8(bad));
      ADD_FAILURE() << bad;
    } catch (const rt::RuntimeError& e) {
      EXPECT_EQ(e.Number, 13) << bad;
    }
  }
}

TEST(GroupNames, ThoseThatCannotStandAsSectionsAreFound) {
  EXPECT_EQ(project::unsavableGroupName({"G1", "Tank [2x", "G2"}), std::nullopt);
  EXPECT_EQ(project::unsavableGroupName({"Tank\u00a0Farm", "a\tb", "True False", "Pair \U0001F600"}), std::nullopt);
  const QString high(QChar(0xD800));
  const QString low(QChar(0xDC00));
  for (const QStringList& names :
       {QStringList{"G1", "a]b"}, QStringList{" G1"}, QStringList{"G1 "}, QStringList{"G1", "g1"},
        QStringList{"groups"}, QStringList{"\"G1\""}, QStringList{"a\nb"}, QStringList{""},
        // Every blank that trimming removes, at either end.
        QStringList{"G1\u00a0"}, QStringList{"G1\u3000"}, QStringList{"G1\u0085"}, QStringList{"\u00a0G1"},
        QStringList{"G1\f"}, QStringList{"G1\v"}, QStringList{"\tG1"},
        // Half of a surrogate pair, which the file cannot hold.
        QStringList{"G1", "A" + high + "B"}, QStringList{low + "G1"}})
    EXPECT_EQ(project::unsavableGroupName(names), names.back()) << names.join('|').toStdString();
}

// An empty name is found also when its text is null, and so are the names after it.
TEST(GroupNames, AnEmptyNameHeldInANullTextIsFound) {
  const std::optional<QString> empty = project::unsavableGroupName({"G1", QString(), "G2"});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(project::unsavableGroupName({"G1", "", "server"}), QString());
}

TEST(ItemIds, ThoseThatAnItemLineCannotHoldAreFound) {
  const auto groupOf = [](const QStringList& ids) {
    CGroup group;
    for (const QString& id : ids) {
      auto item = std::make_shared<CItem>();
      item->m_Name = id;
      group.m_Items.Add(item);
    }
    return group;
  };
  EXPECT_EQ(project::unsavableItemId(groupOf({})), std::nullopt);
  EXPECT_EQ(project::unsavableItemId(groupOf({" Lead", "Tank 1.True", "\u3000Wide\u3000", "Pair \U0001F600", "\"Q\""})),
            std::nullopt);
  const QString high(QChar(0xD800));
  const QString low(QChar(0xDC00));
  for (const QString& bad : QStringList{"a\tb", "a\rb", "a\nb", "Tag" + high, low + "Tag", "A" + low + high + "B"})
    EXPECT_EQ(project::unsavableItemId(groupOf({"Good", bad, "Tag" + high + "2"})), bad)
        << bad.toUtf8().toPercentEncoding().toStdString();
}

// The writer cuts names as the profile functions do (ASCII blanks only), so each name and value it
// writes is found again under the name given.
TEST(AtomicProfileFile, NamesAndValuesReadBackThroughTheProfileFunctions) {
  const QString bom(QChar(0xFEFF));
  const QStringList names = {
      " " + bom + "After a blank", "\u3000Wide\u3000", "\u00a0Nbsp\u00a0", "\u0085Next", "\tTabbed ", "Plain"};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("names.ini"));
  files::AtomicProfileFile file(path);
  for (const QString& name : names) {
    file.write(QStringLiteral("Keys"), name, name);
    file.write(name, QStringLiteral("Value"), name);
  }
  ASSERT_EQ(file.commit(), files::WriteFailure::None);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QString out;
    ini::GetPrivateProfileStringA(QStringLiteral("Keys"), name, QStringLiteral("?"), out, 255, path);
    EXPECT_EQ(out, name);
    ini::GetPrivateProfileStringA(name, QStringLiteral("Value"), QStringLiteral("?"), out, 255, path);
    EXPECT_EQ(out, name);
  }
}

// Half of a surrogate pair, which UTF-8 cannot hold, is written alike in a name and in a value
// (as U+FFFD), so that a value naming a section finds it.
TEST(AtomicProfileFile, ALoneSurrogateIsWrittenAlikeInNamesAndValues) {
  const QString lone = QStringLiteral("Tank ") + QChar(0xD800);
  const QString written = QStringLiteral("Tank ") + QChar(QChar::ReplacementCharacter);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("lone.ini"));
  files::AtomicProfileFile file(path);
  file.write(QStringLiteral("Groups"), QStringLiteral("Group1"), lone);
  file.write(lone, QStringLiteral("ItemCount"), QStringLiteral("0"));
  ASSERT_EQ(file.commit(), files::WriteFailure::None);
  QString value;
  ini::GetPrivateProfileStringA(QStringLiteral("Groups"), QStringLiteral("Group1"), QStringLiteral("?"), value, 255,
                                path);
  EXPECT_EQ(value, written);
  QString count;
  ini::GetPrivateProfileStringA(value, QStringLiteral("ItemCount"), QStringLiteral("?"), count, 255, path);
  EXPECT_EQ(count, QStringLiteral("0"));
}

TEST(ItemLine, IsWrittenWithSixFields) {
  CItem item;
  item.m_Name = QStringLiteral("Tank 1");
  item.m_MemoryStatus = false;
  item.m_ReqDataType = 2;
  item.m_CanonType = 3;
  item.m_FormatType = -245;
  item.m_LineHigh = 300;
  EXPECT_EQ(project::itemLine(item), QStringLiteral("Tank 1\tFalse\t2\t3\t-245\t300"));
}

}  // namespace
