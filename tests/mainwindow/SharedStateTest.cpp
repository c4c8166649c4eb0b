// The program's one reset of its shared state: the values that the windows above the main window
// own go back as a run starts with them, so that one run (or test) does not see another's.
#include "tests/support/ProgramFixture.h"

#include "dialogs/AvailablePropertiesDialog.h"
#include "discovery/NetBrowser.h"
#include "navigator/BrowseState.h"

namespace programtest {
namespace {

using SharedStateTest = ProgramTest;

TEST_F(SharedStateTest, TheResetPutsBackTheValuesOfTheWindowsAboveTheMainWindow) {
  BrowseReadOn = 0;
  BrowseWriteOn = 0;
  BrowseFlatOption = 1;
  BrowseFilter = QStringLiteral("Ra*");
  BrowseDataTypeIndex = QStringLiteral("3");
  BrowseDataType = 5;
  BrowseAccessRights = 2;
  FlatAddressSpace = true;
  BrowseCounter = 17;
  DummyNodeCounter = 4;
  NavigatorCanceled = true;
  AddModifyAccepted = true;
  NavigatorClipboardFormat = 49152;
  AddListLastMouseX = 300;
  AddListLastMouseY = 600;
  DomainDummyCounter = 2;
  ComputerDummyCounter = 3;
  OPCServerDummyCounter = 4;
  NetBrowserClipboardFormat = 49153;
  AvailablePropertiesDialogVariable = QStringLiteral("Ramp");

  resetProgramState();

  EXPECT_EQ(BrowseReadOn, 1);
  EXPECT_EQ(BrowseWriteOn, 1);
  EXPECT_EQ(BrowseFlatOption, 0);
  EXPECT_EQ(BrowseFilter, QStringLiteral("*"));
  EXPECT_EQ(BrowseDataTypeIndex, QStringLiteral("0"));
  EXPECT_EQ(BrowseDataType, 0);
  EXPECT_EQ(BrowseAccessRights, 0);
  EXPECT_FALSE(FlatAddressSpace);
  EXPECT_EQ(BrowseCounter, 0);
  EXPECT_EQ(DummyNodeCounter, 0);
  EXPECT_FALSE(NavigatorCanceled);
  EXPECT_FALSE(AddModifyAccepted);
  EXPECT_EQ(NavigatorClipboardFormat, 0);
  EXPECT_EQ(AddListLastMouseX, 0);
  EXPECT_EQ(AddListLastMouseY, 0);
  EXPECT_EQ(DomainDummyCounter, 0);
  EXPECT_EQ(ComputerDummyCounter, 0);
  EXPECT_EQ(OPCServerDummyCounter, 0);
  EXPECT_EQ(NetBrowserClipboardFormat, 0);
  EXPECT_EQ(AvailablePropertiesDialogVariable, QString());
}

}  // namespace
}  // namespace programtest
