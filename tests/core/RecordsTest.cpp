/*
 * Checks the group record CGroup and the global batch arrays that hold item data in bulk. The
 * CGroup tests start from a default object and cover its plain properties, a column layout of
 * positions 0 to 12, and the item list in m_Items, which AddItem fills and the 1-based getters
 * read. True/false properties read back any non-zero value as -1. Positions out of range come back
 * from errorOf as SubscriptOutOfRange. The ItemBatch fixture erases the global arrays after each
 * test, because they are shared state that would otherwise carry into the next test.
 */
#include "core/CGroup.h"
#include "core/Global.h"

#include "platform/runtime/RuntimeError.h"
#include "tests/support/Errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::errorOf;

// Fixes every other argument: no error, no display object, requested type 0, line high 250, rights
// RW, quality Good and group G1. Only the name, both handles and the type vary, and the type fills
// both the canonical and the format field.
void addItem(CGroup& group, const QString& name, int32_t clientHdl, int32_t srvHdl, int32_t canonType) {
  group.AddItem(name, true, clientHdl, srvHdl, 0, nullptr, 0, canonType, canonType, 250, "RW", "", "Good", "G1",
                45000.5);
}

TEST(CGroup, StartsEmpty) {
  CGroup group;
  EXPECT_EQ(group.Name(), QString());
  EXPECT_FALSE(group.IsActive());
  EXPECT_EQ(group.LCID(), 0);
  EXPECT_EQ(group.PercentDeadband(), 0.0f);
  EXPECT_EQ(group.RequestedUpdateRate(), 0);
  EXPECT_EQ(group.RevisedUpdateRate(), 0);
  EXPECT_EQ(group.MemoryGroupStatus(), 0);
  EXPECT_EQ(group.IsSubscribed(), 0);
  EXPECT_EQ(group.SrvHdl(), 0);
  EXPECT_EQ(group.ClientHdl(), 0);
  EXPECT_EQ(group.Disp(), nullptr);
  EXPECT_EQ(group.m_Items.Count(), 0);
  // Columns 0 to 12 are the whole layout; 13 is refused, as the layout test below shows.
  for (int32_t column = 0; column <= 12; ++column) {
    EXPECT_EQ(group.ColumnWidth(column), 0);
    EXPECT_EQ(group.ColumnHide(column), 0);
  }
  // With no items, even position 1 is out of range.
  EXPECT_EQ(errorOf([&] { group.GetItemSrvHdl(1); }), rt::err::SubscriptOutOfRange);
}

TEST(CGroup, TrueFalsePropertiesReadMinusOneOrZero) {
  CGroup group;
  // Each entry pairs a setter with its getter, so one table of stored and read values runs against
  // all three properties.
  const struct {
    const char* name;
    std::function<void(int32_t)> set;
    std::function<int32_t()> get;
  } properties[] = {
      {"MemoryGroupStatus", [&](int32_t v) { group.setMemoryGroupStatus(v); },
       [&] { return group.MemoryGroupStatus(); }},
      {"IsSubscribed", [&](int32_t v) { group.setIsSubscribed(v); }, [&] { return group.IsSubscribed(); }},
      {"ColumnHide(4)", [&](int32_t v) { group.setColumnHide(4, v); }, [&] { return group.ColumnHide(4); }},
  };
  for (const auto& property : properties) {
    SCOPED_TRACE(property.name);
    // Any non-zero value, positive or negative, reads back as -1, and only 0 reads as 0. Example:
    // 5 is stored and -1 is read.
    for (const auto& [stored, read] : {std::pair{5, -1}, {0, 0}, {-1, -1}, {1, -1}}) {
      property.set(stored);
      EXPECT_EQ(property.get(), read) << "stored " << stored;
    }
  }
}

TEST(CGroup, ColumnLayoutHoldsColumnsZeroToTwelve) {
  CGroup group;
  group.setColumnWidth(0, 100);
  group.setColumnWidth(12, 1200);
  EXPECT_EQ(group.ColumnWidth(0), 100);
  EXPECT_EQ(group.ColumnWidth(12), 1200);
  // One past the top column and one below the first.
  for (int32_t column : {13, -1}) {
    SCOPED_TRACE(column);
    EXPECT_EQ(errorOf([&] { group.setColumnWidth(column, 5); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { group.ColumnWidth(column); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { group.setColumnHide(column, 1); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { group.ColumnHide(column); }), rt::err::SubscriptOutOfRange);
  }
  // The failed writes left column 0 as it was.
  EXPECT_EQ(group.ColumnWidth(0), 100);
}

TEST(CGroup, AddItemStoresEachArgumentInItsField) {
  CGroup group;
  // Each argument gets a distinct value, so two swapped fields would show. The negative format
  // type checks that the value is stored as given.
  group.AddItem("Channel1.Tag", true, 11, 22, 33, nullptr, 4, 5, -250, 270, "RW", "path", "Good", "Group A", 45123.25);
  ASSERT_EQ(group.m_Items.Count(), 1);
  // Items are counted from 1, so Item(1) is the first one added.
  const CItem& item = *group.m_Items.Item(1);
  EXPECT_EQ(item.m_Name, "Channel1.Tag");
  EXPECT_TRUE(item.m_MemoryStatus);
  EXPECT_EQ(item.m_ClientHdl, 11);
  EXPECT_EQ(item.m_SrvHdl, 22);
  EXPECT_EQ(item.m_Error, 33);
  EXPECT_EQ(item.m_Disp, nullptr);
  EXPECT_EQ(item.m_ReqDataType, 4);
  EXPECT_EQ(item.m_CanonType, 5);
  EXPECT_EQ(item.m_FormatType, -250);
  EXPECT_EQ(item.m_LineHigh, 270);
  EXPECT_EQ(item.m_AccessRights, "RW");
  EXPECT_EQ(item.m_AccessPath, "path");
  EXPECT_EQ(item.m_Quality, "Good");
  EXPECT_EQ(item.m_GroupName, "Group A");
  EXPECT_EQ(item.m_dblTimeStamp, 45123.25);
  EXPECT_EQ(item.m_Index, 0);  // until the grid is filled
}

TEST(CGroup, ItemGettersCountPositionsFromOne) {
  CGroup group;
  addItem(group, "A", 1, 101, rt::VT_I2);
  addItem(group, "B", 2, 102, rt::VT_R4);
  addItem(group, "C", 3, 103, rt::VT_BSTR);
  EXPECT_EQ(group.GetItemSrvHdl(3), 103);
  EXPECT_EQ(group.GetItemClientHdl(2), 2);
  EXPECT_EQ(group.GetItemCanonType(1), rt::VT_I2);
  EXPECT_EQ(group.GetItemDisp(1), nullptr);
  // 0 and -1 lie below the first position, and 4 is one past the last of three.
  for (int16_t position : {0, 4, -1}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(errorOf([&] { group.GetItemSrvHdl(position); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { group.GetItemClientHdl(position); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { group.GetItemDisp(position); }), rt::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { group.GetItemCanonType(position); }), rt::err::SubscriptOutOfRange);
  }

  // Removing the first item moves the others down: the item at 2 becomes 1 and the item at 3
  // becomes 2.
  group.m_Items.Remove(1);
  EXPECT_EQ(group.m_Items.Count(), 2);
  EXPECT_EQ(group.GetItemSrvHdl(1), 102);
  EXPECT_EQ(group.GetItemSrvHdl(2), 103);
  // Only two items remain, so 3 is now out of range.
  EXPECT_EQ(errorOf([&] { group.m_Items.Remove(3); }), rt::err::SubscriptOutOfRange);
}

class ItemBatch : public ::testing::Test {
 protected:
  // The batch arrays are globals, so a test's arrays would reach the next test unless they are
  // erased here.
  void TearDown() override { Global::EraseItemArrays(); }
};

TEST_F(ItemBatch, RedimSizesAllArraysTogetherWithEmptyPositions) {
  // The arrays are 1-based, so size 3 holds positions 1 to 3.
  Global::RedimItemArrays(3);
  Global::BatchItemIDs[3] = "X";
  Global::BatchMemoryStatus[1] = true;
  Global::BatchServerHandles[2] = 7;
  Global::BatchTimeStamps[1] = 1.5;

  // Shrinking to 2 resizes every array listed below and does not keep the earlier values:
  // positions 1 and 2 read as empty afterwards.
  Global::RedimItemArrays(2);
  const int32_t counts[] = {
      Global::BatchItemIDs.Count(),     Global::BatchMemoryStatus.Count(),       Global::BatchClientHandles.Count(),
      Global::BatchAccessPaths.Count(), Global::BatchLineHighs.Count(),          Global::BatchServerHandles.Count(),
      Global::BatchErrors.Count(),      Global::BatchRequestedDataTypes.Count(), Global::BatchCanonTypes.Count(),
      Global::BatchFormatTypes.Count(), Global::BatchItemAccessPaths.Count(),    Global::BatchAccessRights.Count(),
      Global::BatchQualities.Count(),   Global::BatchTimeStamps.Count(),         Global::BatchGroupNames.Count(),
      Global::BatchOPCItems.Count(),
  };
  for (int32_t count : counts) EXPECT_EQ(count, 2);
  EXPECT_FALSE(Global::BatchMemoryStatus[1]);
  EXPECT_EQ(Global::BatchServerHandles[2], 0);
  EXPECT_EQ(Global::BatchTimeStamps[1], 0.0);
  EXPECT_EQ(Global::BatchItemIDs[2], QString());
  EXPECT_EQ(Global::BatchOPCItems[2], nullptr);
  // Position 3 went with the shrink, and position 0 is never valid.
  EXPECT_EQ(errorOf([] { Global::BatchItemIDs[3]; }), rt::err::SubscriptOutOfRange);
  EXPECT_EQ(errorOf([] { Global::BatchItemIDs[0]; }), rt::err::SubscriptOutOfRange);

  // Erasing leaves each array with no positions, so even position 1 fails.
  Global::EraseItemArrays();
  for (int32_t count : {Global::BatchItemIDs.Count(), Global::BatchOPCItems.Count(), Global::BatchErrors.Count()}) {
    EXPECT_EQ(count, 0);
  }
  EXPECT_EQ(errorOf([] { Global::BatchErrors[1]; }), rt::err::SubscriptOutOfRange);
}

TEST_F(ItemBatch, RedimBelowOneFailsAndKeepsTheBatch) {
  Global::RedimItemArrays(2);
  Global::BatchClientHandles[2] = 9;
  // A size below 1 fails before anything is resized, so the size and the stored 9 survive.
  EXPECT_EQ(errorOf([] { Global::RedimItemArrays(0); }), rt::err::SubscriptOutOfRange);
  EXPECT_EQ(Global::BatchClientHandles.Count(), 2);
  EXPECT_EQ(Global::BatchClientHandles[2], 9);
}

}  // namespace
