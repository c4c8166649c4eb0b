// Adding items to a group by their item IDs: one call for all, client handles from the program's
// counter, the accepted items recorded in the group, the refused ones listed with the server's
// reason, and a group that is gone.
#include "tests/grid/GridFixture.h"

#include "core/MessageList.h"
#include "navigator/ItemEntry.h"
#include "navigator/frmnavigator.h"

namespace gridtest {
namespace {

class ItemEntryTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start();
    connectWithGroup(QStringLiteral("G1"));
    CurrentGroup.reset();
  }
  // The navigator's adding of items to the group; `act` runs while the entry window is open.
  void addItemsTo(const QString& groupName, const std::function<void()>& act) {
    headless().expectForm(QStringLiteral("ItemEntry")).act([act](ui::Form&) { act(); });
    forms::frmNavigator->AddItemstoGroup(groupName);
  }
};

TEST_F(ItemEntryTest, AddsTheTypedItemsAndListsTheRefusedOnes) {
  NextItemClientHandle = 40;
  QStringList refusedRows;
  addItemsTo(QStringLiteral("G1"), [&] {
    driver.type(QStringLiteral("ItemEntry.txtItemIDs"), QStringLiteral("Ramp\r  No.Such \r\rFixed"));
    headless().expectForm(QStringLiteral("MessageList")).act([&](ui::Form& f) {
      auto& list = dynamic_cast<MessageList&>(f);
      for (int i = 1; i <= list.MsgListView.ListItems().Count(); ++i) {
        ui::ListItemRef row = list.MsgListView.ListItems().Item(i);
        refusedRows << row->Text() + QLatin1Char('|') + row->SubItems(1) + QLatin1Char('|') + row->SubItems(2);
      }
      driver.click(QStringLiteral("MessageList.Command1"));
    });
    driver.click(QStringLiteral("ItemEntry.cmdButtons(0)"));
    // The refused item is back in the box for the user to correct; Cancel closes the window.
    EXPECT_EQ(driver.prop(QStringLiteral("ItemEntry.txtItemIDs.Text")), QStringLiteral("No.Such"));
    driver.click(QStringLiteral("ItemEntry.cmdButtons(1)"));
  });

  EXPECT_FALSE(forms::ItemEntry.isLoaded());
  const QString unknown = form().ReturnMyOPCServer()->GetErrorString(opc::result::OPC_E_UNKNOWNITEMID);
  EXPECT_EQ(refusedRows, QStringList{QStringLiteral("No.Such|") + unknown + QStringLiteral("|G1")});
  const std::shared_ptr<CGroup> g = group(QStringLiteral("G1"));
  ASSERT_EQ(g->m_Items.Count(), 2);
  EXPECT_EQ(CurrentGroup, g);
  EXPECT_EQ(Form1Probe::eventGroup(form()), g->Disp());
  const CItem& ramp = *g->m_Items.Item(1);
  EXPECT_EQ(ramp.m_Name, QStringLiteral("Ramp"));
  EXPECT_EQ(ramp.m_ClientHdl, 40);
  EXPECT_EQ(g->m_Items.Item(2)->m_ClientHdl, 42);  // the refused item used up its handle
  EXPECT_EQ(NextItemClientHandle, 43);
  EXPECT_EQ(ramp.m_CanonType, rt::VT_I4);
  EXPECT_EQ(ramp.m_FormatType, rt::VT_I4);
  EXPECT_TRUE(ramp.m_MemoryStatus);
  EXPECT_EQ(ramp.m_AccessRights, QStringLiteral("R"));
  EXPECT_EQ(ramp.m_Disp->ClientHandle(), 40);
  EXPECT_EQ(ramp.m_SrvHdl, ramp.m_Disp->ServerHandle());
  EXPECT_EQ(ramp.m_Index, 0);  // no row until the grid is filled
  // Added while not subscribed: the group is subscribed and stays inactive until it is shown.
  EXPECT_TRUE(g->Disp()->IsSubscribed());
  EXPECT_FALSE(g->Disp()->IsActive());
  EXPECT_EQ(forms::MessageList.isLoaded() ? forms::MessageList->MsgListView.ListItems().Count() : 0, 0);
}

TEST_F(ItemEntryTest, NothingTypedAddsNothing) {
  addItemsTo(QStringLiteral("G1"), [&] {
    headless().expectMsgBox(message(1276)).style(ui::vbOKOnly);
    driver.click(QStringLiteral("ItemEntry.cmdButtons(0)"));
    driver.click(QStringLiteral("ItemEntry.cmdButtons(1)"));
  });
  EXPECT_EQ(group(QStringLiteral("G1"))->m_Items.Count(), 0);
  EXPECT_FALSE(forms::ItemEntry.isLoaded());
}

TEST_F(ItemEntryTest, AGroupThatIsGoneIsTold) {
  addItemsTo(QStringLiteral("Gone"), [&] {
    driver.type(QStringLiteral("ItemEntry.txtItemIDs"), QStringLiteral("Ramp"));
    headless().expectMsgBox(message(1277)).style(ui::vbOKOnly);
    driver.click(QStringLiteral("ItemEntry.cmdButtons(0)"));
  });
  EXPECT_FALSE(forms::ItemEntry.isLoaded());
  EXPECT_EQ(group(QStringLiteral("G1"))->m_Items.Count(), 0);
  EXPECT_EQ(NextItemClientHandle, 1);
}

TEST_F(ItemEntryTest, TheServerGivesTheNavigatorItsBrowseRoot) {
  forms::frmNavigator->SetServer(form().ReturnMyOPCServer());
  EXPECT_EQ(forms::frmNavigator->NavigatorTreeView.Nodes().Count(), 1);
  EXPECT_TRUE(forms::frmNavigator->NavigatorTreeView.Nodes().find(QStringLiteral("Connections")));
}

}  // namespace
}  // namespace gridtest
