// Reading the current group: the request with the group's server handle as transaction id, the
// attribute cells written at once, a refused request, an item with a newer time stamp, and the
// failures that end the read with a message.
#include "GridFixture.h"

#include "core/Global.h"

namespace gridtest {
namespace {

using namespace grid;

// Tests start from an inactive group G1 holding Fixed and Text, shown in rows 1 and 2, so values
// change only through reads.
class GroupReadTest : public GridTest {
 protected:
  // Items are added before showGroup because only items present when the group is shown get a row;
  // an item added later keeps index 0.
  void SetUp() override {
    GridTest::SetUp();
    start();
    // An inactive group: values reach the grid only through reads.
    connectWithGroup(QStringLiteral("G1"), /*active=*/false);
    addItems(QStringLiteral("G1"), {QStringLiteral("Fixed"), QStringLiteral("Text")});
    showGroup(QStringLiteral("G1"));
  }
  // Dereferenced without a check, so the position must exist; position 1 is the item of row 1.
  CItem& item(int position) { return *group(QStringLiteral("G1"))->m_Items.Item(position); }
  // Marks all twelve columns of both rows, so a test can see which cells a read rewrote and which
  // it left alone.
  void setAll(const QString& text) {
    for (int r = 1; r <= 2; ++r)
      for (int c = 1; c <= 12; ++c) form().DadOdeGrid.setGridCellText(r, c, text);
  }
};

TEST_F(GroupReadTest, TheReadsCompletionIsAcceptedAndFillsTheValues) {
  setAll(QStringLiteral("x"));
  form().ReadAsync();
  // At once: the attribute cells from the OPC items; the values come with the completion.
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("x"));
  EXPECT_EQ(cell(1, GridColServerHandle), QString::number(item(1).m_SrvHdl));
  EXPECT_EQ(cell(1, GridColClientHandle), QString::number(item(1).m_ClientHdl));
  EXPECT_EQ(cell(2, GridColDataType), QStringLiteral("string"));
  EXPECT_EQ(cell(2, GridColAccessRights), QStringLiteral("R"));
  EXPECT_EQ(cell(1, GridColGroupName), QStringLiteral("G1"));
  EXPECT_EQ(cell(1, GridColFormat), text(91));
  EXPECT_EQ(cell(1, GridColResult), QStringLiteral("x"));
  EXPECT_TRUE(group(QStringLiteral("G1"))->Disp()->IsSubscribed());

  // Draining delivers the completion: the values arrive, row 1's error text becomes the server's
  // text for code 0, and panel 3 shows 2 for the two items.
  loop->drain();
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("7"));
  EXPECT_EQ(cell(2, GridColValue), QStringLiteral("hello"));
  EXPECT_EQ(cell(1, GridColErrorText), form().ReturnMyOPCServer()->GetErrorString(0));
  EXPECT_EQ(panel(3), QStringLiteral("2"));
}

TEST_F(GroupReadTest, AnInactiveItemsMarkerReturnsOnlyWithTheCompletion) {
  // The immediate pass writes the plain quality text; only the completion puts text(1384) and a
  // space before it.
  item(1).m_MemoryStatus = false;
  form().ReadAsync();
  EXPECT_EQ(cell(1, GridColQuality), text(1434));
  loop->drain();
  EXPECT_EQ(cell(1, GridColQuality), text(1384) + QStringLiteral(" ") + text(1434));
}

TEST_F(GroupReadTest, ARefusedReadStillRewritesTheAttributeCells) {
  setAll(QStringLiteral("x"));
  // AsyncRead returns E_FAIL: panel 1 reports text(1330), but the attribute cells written before
  // the call remain and the value keeps its marker.
  faults().failCall(Sim, QStringLiteral("AsyncRead"), opc::result::E_FAIL);
  form().ReadAsync();
  loop->drain();
  EXPECT_EQ(panel(1), text(1330));
  EXPECT_EQ(cell(1, GridColServerHandle), QString::number(item(1).m_SrvHdl));
  EXPECT_EQ(cell(2, GridColDataType), QStringLiteral("string"));
  EXPECT_EQ(cell(1, GridColQuality), text(1434));
  EXPECT_EQ(cell(1, GridColValue), QStringLiteral("x"));
}

TEST_F(GroupReadTest, AnItemWithANewerTimeStampGetsOnlyItsErrorText) {
  setAll(QStringLiteral("x"));
  // With row 1's record newer than the read, the immediate pass leaves its columns 1 to 11 alone
  // and writes only its error text, while row 2 is handled as usual.
  item(1).m_dblTimeStamp = 99999.0;  // far in the future
  form().ReadAsync();
  EXPECT_NE(cell(1, GridColErrorText), QStringLiteral("x"));
  for (int c = 1; c <= 11; ++c) EXPECT_EQ(cell(1, c), QStringLiteral("x")) << c;
  EXPECT_EQ(cell(2, GridColServerHandle), QString::number(item(2).m_SrvHdl));
}

TEST_F(GroupReadTest, WithoutAGroupNothingIsRead) {
  CurrentGroup.reset();
  headless().expectMsgBox(message(200)).style(ui::vbOKOnly);
  form().ReadAsync();
}

TEST_F(GroupReadTest, ALostServerEndsTheReadAndTheConnection) {
  // The box joins the description and message(1110); after draining, the form holds no server and
  // the grid keeps one row.
  faults().failCall(Sim, QStringLiteral("IsSubscribed"), opc::result::E_FAIL, QStringLiteral("Gone."));
  headless().expectMsgBox(QStringLiteral("Gone.\n") + message(1110)).title(message(1110));
  form().ReadAsync();
  loop->drain();
  EXPECT_FALSE(form().ReturnMyOPCServer());
  EXPECT_EQ(rowLimit(), 1);
}

// One table row: the test name, the code IsSubscribed raises, and builders of the expected box
// text from the server's description and of its title.
struct FailureCase {
  const char* name;
  int32_t code;  // raised by the group's IsSubscribed
  std::function<QString(const QString& description)> text;
  std::function<QString()> title;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReadFailureTest : public GroupReadTest, public ::testing::WithParamInterface<FailureCase> {};

// These codes stop the read before the attribute cells are written, so the server handle keeps its
// marker, and unlike E_FAIL the server stays connected.
TEST_P(ReadFailureTest, EndsTheReadWithItsMessage) {
  setAll(QStringLiteral("x"));
  const FailureCase& c = GetParam();
  faults().failCall(Sim, QStringLiteral("IsSubscribed"), c.code, QStringLiteral("Refused."));
  headless().expectMsgBox(c.text(QStringLiteral("Refused."))).title(c.title());
  form().ReadAsync();
  loop->drain();
  EXPECT_EQ(cell(1, GridColServerHandle), QStringLiteral("x"));
  EXPECT_TRUE(form().ReturnMyOPCServer());
}

// Each instantiation is named after its case, so case names must stay unique and valid as test
// names.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadFailureTest,
    ::testing::Values(
        FailureCase{"InvalidCall", opc::result::E_INVALIDARG,
                    [](const QString&) {
                      return message(1198) + QStringLiteral("\n\n") + message(1199) + QStringLiteral("\n");
                    },
                    [] { return message(1200); }},
        FailureCase{"PermissionDenied", opc::result::E_ACCESSDENIED,
                    [](const QString& d) { return d + QStringLiteral("\n\n") + message(1107); },
                    [] { return message(1108) + QStringLiteral(" '") + NewGroupNodeText + QStringLiteral("'"); }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gridtest
