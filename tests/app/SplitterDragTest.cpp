// The main window's splitter dragged with the mouse in the Qt window: the bar shows at the grip and
// follows the pointer, the tree and the grid stay until the button is released, then the tree ends
// at the bar and the grid begins after the grip, and the bar is gone.
#include "mainwindow/ItmWrite.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtSupport.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace apptest {
namespace {

using SplitterDragTest = QtProgramTest;

void send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, to->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(to, &e);
}

TEST_P(SplitterDragTest, TheDraggedBarPlacesTreeAndGridWhereItIsReleased) {
  Form1& f = *forms::Form1;
  QWidget* grip = backend->widget(f.imgSplitter);
  QWidget* bar = backend->widget(f.picSplitter);
  QWidget* tree = backend->widget(f.DadOdeTreeView);
  QWidget* grid = backend->widget(f.DadOdeGrid);
  ASSERT_TRUE(grip && bar && tree && grid);
  const int twips = ui::qt::twipsPerPixel();
  const int start = f.imgSplitter.Left();
  const int treeWidth = tree->width();

  send(grip, QEvent::MouseButtonPress, {1, 10}, Qt::LeftButton);
  loop->drain();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->x(), grip->x());

  const int right = 100;  // pixels to the right of the press
  send(grip, QEvent::MouseMove, {1 + right, 10}, Qt::LeftButton);
  loop->drain();
  const int dropped = start + (1 + right) * twips;
  EXPECT_EQ(f.picSplitter.Left(), dropped);
  EXPECT_EQ(bar->x(), ui::qt::toPixels(dropped));
  EXPECT_EQ(tree->width(), treeWidth);  // nothing else moves before the release

  send(grip, QEvent::MouseButtonRelease, {1 + right, 10}, Qt::NoButton);
  loop->drain();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(f.imgSplitter.Left(), dropped);
  EXPECT_EQ(tree->width(), ui::qt::toPixels(dropped));
  EXPECT_EQ(grip->x(), ui::qt::toPixels(dropped));
  EXPECT_EQ(grid->x(), ui::qt::toPixels(dropped + f.imgSplitter.Width()));
}

INSTANTIATE_TEST_SUITE_P(Languages, SplitterDragTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
