// The per-item error list with the Qt window: a cell whose text is cut off shows its whole text
// as a tool tip; a cell that shows its whole text has none.
#include "core/MessageList.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "tests/app/QtProgramFixture.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace apptest {
namespace {

using ErrorListTest = QtProgramTest;

TEST_P(ErrorListTest, CutCellsShowTheirWholeTextAsToolTip) {
  const QString longId = QStringLiteral("Simulation.Branch%1.Leaf").arg(QString(60, QLatin1Char('x')));
  const QString longError = QStringLiteral(
      "The item ID is not defined in the server's address space, "
      "or no longer defined (OPC_E_UNKNOWNITEMID)");
  ui::ListItemRef row = forms::MessageList->MsgListView.ListItems().Add(0, {}, longId);
  row->setSubItems(1, longError);
  row->setSubItems(2, QStringLiteral("Group1"));
  forms::MessageList->Show();
  loop->drain();
  backend->flush();

  auto* area = qobject_cast<QAbstractScrollArea*>(backend->widget(forms::MessageList->MsgListView));
  ASSERT_NE(area, nullptr);
  QWidget* viewport = area->viewport();
  const int y = 5;  // in the first row
  struct Case {
    const char* column;
    int x;  // twips from the list's left, inside the column
    QString tip;
  } cases[] = {
      {"group, whole", 6300 + 850, QString()},  // first: a tip hides only after a while
      {"item ID, cut", 1500, longId},
      {"error, cut", 3000 + 1650, longError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    QToolTip::hideText();
    const QPoint at(c.x / ui::qt::twipsPerPixel(), y);
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &help);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
  }
  QToolTip::hideText();
}

INSTANTIATE_TEST_SUITE_P(Languages, ErrorListTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
