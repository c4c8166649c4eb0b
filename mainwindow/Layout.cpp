// The main window's layout: the minimum size, the splitter between tree and grid, the placing of
// every control from the splitter position, the View commands for toolbar and status bar, and
// the start-up timer that keeps the splash window in front.
#include "core/frmSplash.h"
#include "mainwindow/ItmWrite.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Splitter.h"

namespace {

constexpr int MinWidth = 10000;
constexpr int MinHeight = 5000;
constexpr int DragMargin = 500;     // closest distance of the dragged bar to either edge
constexpr int MinPane = 1500;       // smallest tree, and smallest distance to the right edge
constexpr int GridBorders = 160;    // taken from the window width beside the grid
constexpr int TitleInset = 25;      // taken from the tree width for the tree's title
constexpr int DragBarShorter = 20;  // taken from the grip's height for the dragged bar
constexpr int BarWidthDivisor = 2;  // the dragged bar is half the grip's width

}  // namespace

// ---- Splash ---------------------------------------------------------------------------------------

void Form1::splashStep() {
  if (!forms::frmSplash.isLoaded()) return;
  frmSplash& splash = *forms::frmSplash.peek();
  if (ui::GetActiveWindow() == splash.hWnd()) return;
  ui::SetForegroundWindow(splash.hWnd());
  ui::SetActiveWindow(splash.hWnd());
  splash.Refresh();
}

void Form1::Timer4_Timer() {
  rt::Procedure proc("ItmWrite", "Sub Timer4_Timer");
  proc.run([&] { proc.step([&] { splashStep(); }); });
}

// ---- Resize ---------------------------------------------------------------------------------------

void Form1::Form_Resize() {
  rt::Procedure proc("ItmWrite", "Sub Form_Resize");
  proc.run([&] {
    proc.step([&] { splashStep(); });
    proc.resumeNext();
    if (WindowState() == ui::vbMinimized) return;
    if (proc.cond([&] { return Width() < MinWidth; })) proc.step([&] { setWidth(MinWidth); });
    if (proc.cond([&] { return Height() < MinHeight; })) proc.step([&] { setHeight(MinHeight); });
    proc.step([&] {
      int32_t x = imgSplitter.Left();
      SizeControls(x);
    });
  });
}

// ---- Splitter ---------------------------------------------------------------------------------------

void Form1::imgSplitter_MouseDown(int, int, float, float) {
  ui::beginSplitterDrag(imgSplitter, picSplitter, moving_, {BarWidthDivisor, DragBarShorter});
}

void Form1::imgSplitter_MouseMove(int, int, float x, float) {
  ui::dragSplitter(imgSplitter, picSplitter, moving_, x, Width(), DragMargin);
}

void Form1::imgSplitter_MouseUp(int, int, float, float) {
  ui::endSplitterDrag(picSplitter, moving_, [this] {
    int32_t x = picSplitter.Left();
    SizeControls(x);
  });
}

// ---- Placing the controls -----------------------------------------------------------------------------

void Form1::placeBars() {
  const int width = ScaleWidth();
  DadOdeToolbar.Move(0, 0, width);
  picTitles.Move(0, DadOdeToolbar.Visible() ? DadOdeToolbar.Height() : 0, width);
  DadOdeStatusBar.Move(0, ScaleHeight() - DadOdeStatusBar.Height(), width);
}

void Form1::SizeControls(int32_t& x) {
  rt::Procedure proc("ItmWrite", "Sub SizeControls", rt::argText({{"x", x}}));
  proc.run([&] {
    proc.resumeNext();
    if (x < MinPane) x = MinPane;
    if (x > Width() - MinPane) x = Width() - MinPane;

    proc.step([&] { placeBars(); });

    proc.step([&] { DadOdeTreeView.setWidth(x); });
    proc.step([&] { imgSplitter.setLeft(x); });
    proc.step([&] { picSplitter.setLeft(x); });

    proc.step([&] { DadOdeGrid.setLeft(x + imgSplitter.Width()); });
    proc.step([&] { DadOdeGrid.setWidth(Width() - (DadOdeTreeView.Width() + GridBorders)); });

    proc.step([&] { lblTitle[0].setWidth(DadOdeTreeView.Width() - TitleInset); });
    proc.step([&] { lblTitle[1].setLeft(DadOdeGrid.Left()); });
    proc.step([&] { lblTitle[1].setWidth(DadOdeGrid.Width()); });

    proc.step(
        [&] { DadOdeTreeView.setTop(picTitles.Height() + (DadOdeToolbar.Visible() ? DadOdeToolbar.Height() : 0)); });
    proc.step([&] { DadOdeGrid.setTop(DadOdeTreeView.Top()); });

    proc.step([&] {
      DadOdeTreeView.setHeight(ScaleHeight() - (picTitles.Top() + picTitles.Height()) -
                               (DadOdeStatusBar.Visible() ? DadOdeStatusBar.Height() : 0));
    });
    proc.step([&] { DadOdeGrid.setHeight(DadOdeTreeView.Height()); });

    proc.step([&] { imgSplitter.setTop(DadOdeTreeView.Top()); });
    proc.step([&] { imgSplitter.setHeight(DadOdeTreeView.Height()); });
  });
  proc.setArgs(rt::argText({{"x", x}}));
}

// ---- View > Toolbar, View > Status bar ----------------------------------------------------------------

void Form1::mnuViewToolbar_Click() {
  const bool show = !mnuViewToolbar.Checked();
  DadOdeToolbar.setVisible(show);
  mnuViewToolbar.setChecked(show);
  int32_t x = imgSplitter.Left();
  SizeControls(x);
}

void Form1::mnuViewStatusBar_Click() {
  const bool show = !mnuViewStatusBar.Checked();
  DadOdeStatusBar.setVisible(show);
  mnuViewStatusBar.setChecked(show);
  int32_t x = imgSplitter.Left();
  SizeControls(x);
}

// ---- The status text ---------------------------------------------------------------------------

void Form1::showStatus(const QString& text) { DadOdeStatusBar.Panels().Item(1)->setText(text); }
