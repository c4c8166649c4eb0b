// File > Print items with the Qt window: after the print the grid shows Arial 10, and every column
// header still shows its whole text in it.
#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "core/MyMessageBox.h"
#include "mainwindow/ItmWrite.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtGridPrinter.h"
#include "tests/app/QtProgramFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace apptest {
namespace {

using PrintTest = QtProgramTest;

// Makes an empty group G1 current, prints it to a PDF file and then checks the grid's font and
// each visible column header's width in the window.
TEST_P(PrintTest, HeadersFitTheirColumnsInTheFontAfterThePrint) {
  Form1& form = *forms::Form1;
  auto group = std::make_shared<CGroup>();
  group->setName(QStringLiteral("G1"));
  CurrentGroup = group;
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("G1.pdf"));
  // The print goes to a PDF file in the temporary folder; the empty path right after the print
  // turns this off again.
  backend->gridPrinter().setPdfOutput(pdf);
  form.PrintItems();
  backend->gridPrinter().setPdfOutput(QString());
  loop->drain();
  backend->flush();
  // A non-empty file shows that the print ran to its end.
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_EQ(form.DadOdeGrid.font().Name, QStringLiteral("Arial"));

  auto* table = qobject_cast<QTableView*>(backend->widget(form.DadOdeGrid));
  ASSERT_NE(table, nullptr);
  QHeaderView* header = table->horizontalHeader();
  const QFontMetrics metrics(header->font());
  // PM_HeaderMargin is the gap on each side of a header's text, so it counts twice; for example, a
  // margin of 4 px and text 60 px wide need a section of at least 68 px.
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // Grid columns count from 1 while the header's sections count from 0, hence c - 1.
  for (int c = 1; c <= form.DadOdeGrid.GridColumnLimit(); ++c) {
    if (form.DadOdeGrid.GridColumnHidden(c)) continue;
    const QString text = form.DadOdeGrid.GridHeaderText(c);
    EXPECT_GE(header->sectionSize(c - 1), metrics.horizontalAdvance(text) + margins) << text.toStdString();
  }
  // The current group is cleared so the shared tear-down and later tests start without it.
  CurrentGroup.reset();
}

// Runs in German as well as English, so the headers are checked with the texts of both languages.
INSTANTIATE_TEST_SUITE_P(Languages, PrintTest, ::testing::Values(lang::Language::English, lang::Language::German),
                         [](const auto& info) { return std::string(languageName(info.param)); });

// A server lost while the print dialog is open: the dialog runs the event loop for the user as a
// modal window does, so the recovery waits until it has closed, and then brings the group back.
class PrintLossTest : public QtProgramTest {
 protected:
  // One server with a writable memory item and a constant one, both of which go into the group G.
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5},
                           {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7}]}}]}})");
  }
};

TEST_P(PrintLossTest, ALossNoticedUnderThePrintDialogWaitsForIt) {
  const QString sim = QStringLiteral("Test.Sim.1");
  // Points TMPDIR at a folder of its own, so the last check sees only the files the program leaves
  // there.
  const TemporaryFolderAside tmp;
  connectWithGroup(sim, QStringLiteral("G"));
  addItemsAtServer(QStringLiteral("G"), {QStringLiteral("Level"), QStringLiteral("Fixed")},
                   [](CGroup& g, const QString& id, int32_t clientHandle, int32_t serverHandle,
                      const std::shared_ptr<opc::OPCItem>& item) {
                     g.AddItem(id, true, clientHandle, serverHandle, 0, item, 0, item->CanonicalDataType(),
                               item->CanonicalDataType(), 0, Global::AccessRightsToString(item->AccessRights()),
                               QString(), Global::QualityToString(item->Quality()), QStringLiteral("G"), 0);
                   });
  clickNode(sim);
  clickNode(sim + QStringLiteral("G"));
  loop->drain();
  Form1& form = *forms::Form1;

  // In the first dialog of the print: the server goes, and the watchdog notices it; the connection
  // and the groups stay as they are until the dialog has closed.
  const std::shared_ptr<opc::OPCServer> server = form.ReturnMyOPCServer();
  // A copy of the GroupList pointer, so that a rebuilt list shows up as a different pointer.
  const auto groups = GroupList;
  bool inDialog = false;
  bool keptInDialog = false;
  // Starts true, so the check also fails if the dialog branch never runs.
  bool reasonShownInDialog = true;
  QStringList otherBoxes;
  QTimer closer;
  // Fires every 50 ms and runs while the print's dialog runs its own event loop, so the loss
  // happens inside that dialog.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // A message box does not count as the print dialog; noting its text makes any unexpected box
    // fail the test.
    if (qobject_cast<QMessageBox*>(dialog)) {
      otherBoxes << qobject_cast<QMessageBox*>(dialog)->text();
    } else if (!inDialog) {
      inDialog = true;
      opc::World::current().faults().loseServer(sim, 20000);
      // Ten seconds gives the watchdog time to notice the loss while the dialog is still open.
      loop->advance(10000);
      keptInDialog = form.ReturnMyOPCServer() == server && GroupList == groups;
      reasonShownInDialog = forms::MyMessageBox.isLoaded() && forms::MyMessageBox->Visible();
    }
    // Each dialog is rejected, which ends the print, so the recovery can run once the dialog has
    // closed.
    dialog->reject();
  });
  closer.start(50);
  form.mnuFilePrintItems_Click();
  // Sixty seconds lets the recovery after the dialog reconnect the server and bring the group and
  // its two items back.
  loop->advance(60000);
  closer.stop();

  EXPECT_TRUE(inDialog);
  EXPECT_TRUE(keptInDialog);
  EXPECT_FALSE(reasonShownInDialog);
  EXPECT_EQ(otherBoxes, QStringList());
  ASSERT_TRUE(form.ReturnMyOPCServer());
  ASSERT_TRUE(GroupList);
  ASSERT_EQ(GroupList->Count(), 1);
  EXPECT_EQ(GroupList->Item(1)->Name(), QStringLiteral("G"));
  EXPECT_EQ(GroupList->Item(1)->m_Items.Count(), 2);
  EXPECT_EQ(form.DadOdeGrid.GridCellText(1, 1), QStringLiteral("Level"));
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintLossTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
