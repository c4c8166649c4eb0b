// The navigator's layout: tree, leaf list and add list side by side under the title strip, two
// splitters between them, the arrow buttons in the gap before the add list, the command buttons
// under it. Position, size, both splitters and two list-column widths are kept per user in the
// registry ("NavigatorSettings", WindowPlacement): restored at load and activation, stored at
// deactivation and close, only while the window is in its normal state.
#include "core/Globals.h"
#include "core/WindowPlacement.h"
#include "mainwindow/SharedState.h"
#include "navigator/frmNavigator.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Splitter.h"

using lang::LanguageResources;

namespace {

constexpr int MinWidth = 7500;
constexpr int MinHeight = 4000;
constexpr int DragMargin = 500;            // closest distance of a dragged bar to either edge
constexpr int MinTree = 2500;              // smallest tree, and smallest distance between the splitters
constexpr int MinSecond = 5000;            // smallest position of the second splitter
constexpr int AddListRoom = 3300;          // room right of the second splitter
constexpr int ArrowGap = 500;              // between the second splitter and the add list
constexpr int RightBorder = 125;           // right of the add list
constexpr int ButtonBorder = 140;          // right of the last command button
constexpr int ButtonGap = 50;              // between command buttons, and above them
constexpr int DragBarShorter = 20;         // taken from the grip's height for the dragged bar
constexpr int FirstBarWidthDivisor = 2;    // the first dragged bar is half its grip's width
constexpr int SecondBarWidthDivisor = 10;  // the second one a tenth of its grip's width
constexpr int ListViewBorders = 140;       // taken from the window width beside the tree

// The window's placement, both splitters and two list-column widths.
WindowPlacement placement() { return WindowPlacement(u"NavigatorSettings"); }
const QString ColumnWidth1 = QStringLiteral("TreeViewColumn1");
const QString ColumnWidth2 = QStringLiteral("TreeViewColumn2");

}  // namespace

// ---- Laying out ---------------------------------------------------------------------------------------

void frmNavigator::SizeControls(int32_t& X) {
  // The status bar lies along the bottom edge (the window layer docks no controls).
  DadOdeStatusBar.Move(0, ScaleHeight() - DadOdeStatusBar.Height(), ScaleWidth());
  picTitles.setWidth(ScaleWidth());
  if (X < MinTree) X = MinTree;
  if (imgSplitter2.Left() - MinTree < X) X = imgSplitter2.Left() - MinTree;
  NavigatorTreeView.setWidth(X);
  imgSplitter.setLeft(X);
  picSplitter.setLeft(X);
  NavigatorListView.setLeft(X + imgSplitter.Width());
  NavigatorListView.setWidth(Width() - (NavigatorTreeView.Width() + ListViewBorders));
  lblTitle[0].setWidth(NavigatorTreeView.Width());
  if (lblTitle[1].Visible())
    NavigatorListView.setTop(NavigatorTreeView.Top());
  else
    NavigatorListView.setTop(lblTitle[0].Top());
  NavigatorTreeView.setHeight(ScaleHeight() - (picTitles.ScaleHeight() + picTitles.Top() + DadOdeStatusBar.Height()));
  if (lblTitle[1].Visible())
    NavigatorListView.setHeight(NavigatorTreeView.Height());
  else
    NavigatorListView.setHeight(NavigatorTreeView.Height() + lblTitle[0].Height());
  imgSplitter.setTop(NavigatorTreeView.Top());
  imgSplitter.setHeight(NavigatorTreeView.Height());
}

void frmNavigator::SizeControls2(int32_t& X) {
  if (X < MinSecond) X = MinSecond;
  if (imgSplitter.Left() + MinTree > X) X = imgSplitter.Left() + MinTree;
  if (Width() - AddListRoom < X) X = Width() - AddListRoom;
  imgSplitter2.setLeft(X);
  picSplitter2.setLeft(X);
  NavigatorListView.setWidth(X - NavigatorListView.Left());
  addList.setLeft(X + ArrowGap);
  addList.setWidth(Width() - (addList.Left() + RightBorder));
  addList.setTop(NavigatorTreeView.Top());
  addList.setHeight(NavigatorTreeView.Height() - cmdButtons[0].Height() - 100);
  lblTitle[1].setLeft(NavigatorListView.Left());
  lblTitle[1].setWidth(NavigatorListView.Width());
  lblTitle[2].setLeft(addList.Left());
  lblTitle[2].setWidth(addList.Width());
  cmdButtons[0].setTop(addList.Top() + addList.Height() + ButtonGap);
  cmdButtons[1].setTop(cmdButtons[0].Top());
  cmdButtons[2].setTop(cmdButtons[0].Top());
  cmdButtons[1].setLeft(Width() - cmdButtons[1].Width() - ButtonBorder);
  cmdButtons[0].setLeft(cmdButtons[1].Left() - cmdButtons[0].Width() - ButtonGap);
  cmdButtons[2].setLeft(cmdButtons[0].Left() - cmdButtons[2].Width() - ButtonGap);
  cmdRight.setTop(addList.Top() + addList.Height() / 2 - 500);
  cmdRight.setLeft(picSplitter2.Left() + 40);
  cmdLeft.setTop(cmdRight.Top() + cmdRight.Height() + 100);
  cmdLeft.setLeft(picSplitter2.Left() + 40);
  imgSplitter2.setTop(addList.Top());
  imgSplitter2.setHeight(NavigatorListView.Height());
}

// Both layout procedures, the second with the second bar's position as the first one left it; a
// failing one stops where it failed.
void frmNavigator::layOut(const ui::Control& first, const ui::Control& second) {
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    proc.step([&] {
      int32_t x = first.Left();
      SizeControls(x);
    });
    proc.step([&] {
      int32_t x = second.Left();
      SizeControls2(x);
    });
  });
}

void frmNavigator::layOutBoth() { layOut(imgSplitter, imgSplitter2); }

// ---- Stored layout ----------------------------------------------------------------------------------

void frmNavigator::ResizeWindow() {
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    placement().restore(
        *this, {QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("5000"), QStringLiteral("5000")});
    proc.step([&] {
      NavigatorListView.ColumnHeaders().Item(1)->setWidth(
          placement().columnWidth(ColumnWidth1, QStringLiteral("1000")));
    });
    proc.step([&] {
      NavigatorListView.ColumnHeaders().Item(2)->setWidth(
          placement().columnWidth(ColumnWidth2, QStringLiteral("1000")));
    });
    lblTitle[0].setCaption(QStringLiteral("   ") + LanguageResources::Text(1342) + QStringLiteral(" "));
    lblTitle[1].setCaption(QStringLiteral(" ") + LanguageResources::Text(1343) + QStringLiteral(" "));
    if (CurrentGroup)
      lblTitle[2].setCaption(QStringLiteral(" ") + LanguageResources::Text(1344) + QStringLiteral(" ") +
                             CurrentGroup->Name());
    proc.step([&] {
      imgSplitter.setLeft(placement().splitterPosition(WindowPlacement::SliderPosition, QStringLiteral("2500"), *this));
    });
    proc.step([&] {
      imgSplitter2.setLeft(
          placement().splitterPosition(WindowPlacement::SliderPosition2, QStringLiteral("4000"), *this));
    });
    if (WindowState() == ui::vbMinimized) return;
    if (proc.cond([&] { return Width() < MinWidth; })) proc.step([&] { setWidth(MinWidth); });
    if (proc.cond([&] { return Height() < MinHeight; })) proc.step([&] { setHeight(MinHeight); });
    layOutBoth();
  });
}

void frmNavigator::SaveWindow() {
  if (WindowState() != ui::vbNormal) return;
  placement().store(*this);
  placement().setLength(WindowPlacement::SliderPosition, imgSplitter.Left());
  placement().setLength(WindowPlacement::SliderPosition2, imgSplitter2.Left());
  placement().setLength(ColumnWidth1, NavigatorListView.ColumnHeaders().Item(1)->Width());
  placement().setLength(ColumnWidth2, NavigatorListView.ColumnHeaders().Item(2)->Width());
}

// ---- Splitters -------------------------------------------------------------------------------------------

void frmNavigator::imgSplitter_MouseDown(int, int, float, float) {
  ui::beginSplitterDrag(imgSplitter, picSplitter, SplitterMoving, {FirstBarWidthDivisor, DragBarShorter});
}

void frmNavigator::imgSplitter_MouseMove(int, int, float X, float) {
  ui::dragSplitter(imgSplitter, picSplitter, SplitterMoving, X, Width(), DragMargin);
}

void frmNavigator::imgSplitter_MouseUp(int, int, float, float) {
  ui::endSplitterDrag(picSplitter, SplitterMoving, [this] { layOut(picSplitter, picSplitter2); });
}

void frmNavigator::imgSplitter2_MouseDown(int, int, float, float) {
  ui::beginSplitterDrag(imgSplitter2, picSplitter2, Splitter2Moving, {SecondBarWidthDivisor, DragBarShorter});
}

void frmNavigator::imgSplitter2_MouseMove(int, int, float X, float) {
  ui::dragSplitter(imgSplitter2, picSplitter2, Splitter2Moving, X, Width(), DragMargin);
}

void frmNavigator::imgSplitter2_MouseUp(int, int, float, float) {
  ui::endSplitterDrag(picSplitter2, Splitter2Moving, [this] { layOut(picSplitter, picSplitter2); });
}
