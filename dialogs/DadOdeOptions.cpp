/*
 * Lets the user choose which of the item grid's twelve columns are shown and give a column the
 * default width, on two tabs whose frames are swapped by moving them on and off the window. Each
 * activation reads the grid's headers, hidden states and widths into the boxes while settingBoxes_
 * silences their Click handlers. Each box click after that goes straight to the grid through the
 * main window, and a visibility click also to the current group. OK then stores the grid's layout,
 * and Ctrl+Tab steps through the tabs.
 */
#include "dialogs/DadOdeOptions.h"

#include "core/CGroup.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Keys.h"

ui::FormRef<::DadOdeOptions> forms::DadOdeOptions{"DadOdeOptions"};

using lang::LanguageResources;

namespace {

constexpr int ColumnCount = 12;
constexpr int DefaultWidth = 2000;
constexpr int ShownFrameLeft = 210;
constexpr int HiddenFrameLeft = -20000;

// Compared and stored as the grid's 16-bit widths: a wider column raises the overflow error.
int16_t width16(int twips) { return rt::Variant(twips).toInteger(); }

}  // namespace

DadOdeOptions::DadOdeOptions() : Form(QStringLiteral("DadOdeOptions")) {
  setCaption(QStringLiteral("Options"));
  setBorderStyle(ui::vbFixedDialog);
  setKeyPreview(true);
  setWidth(5190);
  setHeight(5235);

  tbsOptions.Move(120, 120, 4935, 4035);
  tbsOptions.Tabs().Add(0, QStringLiteral("Columns"), QStringLiteral("mls_201"));
  tbsOptions.Tabs().Add(0, QStringLiteral("Widths"), QStringLiteral("mls_215"));
  // Frame 0 starts in view; frame 1 is parked far to the left, off the window, until its tab is
  // chosen.
  for (int f = 0; f <= 1; ++f) picOptions[f].Move(f == 0 ? ShownFrameLeft : HiddenFrameLeft, 480, 4695, 3555);
  picOptions[1].setEnabled(false);
  for (int i = 0; i < ColumnCount; ++i) {
    // Two columns of six boxes.
    const int left = 120 + (i / 6) * 2280;
    const int top = 240 + (i % 6) * 540;
    ui::CheckBox& check = DadOdeCheck[i];
    check.setContainer(&picOptions[0]);
    check.Move(left, top, 2160, 375);
    check.Click = [this, i] { DadOdeCheck_Click(i); };
    ui::CheckBox& box = DadOdeDefault[i];
    box.setContainer(&picOptions[1]);
    box.Move(left, top, 2160, 375);
    box.Click = [this, i] { DadOdeDefault_Click(i); };
  }
  // These two stay as each activation sets them, so grid columns 1 and 2 cannot be hidden from
  // this dialog.
  DadOdeCheck[0].setEnabled(false);
  DadOdeCheck[1].setEnabled(false);

  cmdOK.Move(3840, 4320, 1215, 375);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  cmdOK.setDefault(true);
  cmdApply.setCaption(QStringLiteral("mls_1502"));
  cmdApply.setVisible(false);
  cmdCancel.setCaption(QStringLiteral("mls_1501"));
  cmdCancel.setVisible(false);
  cmdCancel.setCancel(true);  // Escape closes without storing, as the close box does

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int& c) { Form_Unload(c); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
  tbsOptions.Click = [this] { tbsOptions_Click(); };
  KeyDown = [this](int& KeyCode, int Shift) { Form_KeyDown(KeyCode, Shift); };
}

DadOdeOptions::~DadOdeOptions() = default;

void DadOdeOptions::Form_Load() {
  LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
  // Centres the dialog on the screen.
  Move((ui::Screen::Width() - Width()) / 2, (ui::Screen::Height() - Height()) / 2);
}

void DadOdeOptions::Form_Activate() {
  rt::Procedure proc("frmOptions.frm", "Sub Form_Activate");
  proc.run([&] {
    columns_ = ColumnCount;
    const ui::Grid& grid = forms::Form1->DadOdeGrid;
    // One slot more than there are columns, so grid column n (1 to 12) indexes the vectors
    // directly and slot 0 stays unused.
    hiddenOnActivate_.assign(static_cast<size_t>(columns_) + 1, false);
    widthOnActivate_.assign(static_cast<size_t>(columns_) + 1, 0);
    settingBoxes_ = true;
    for (int n = 1; n <= columns_; ++n) {
      ui::CheckBox& check = DadOdeCheck[n - 1];
      ui::CheckBox& box = DadOdeDefault[n - 1];
      check.setCaption(grid.GridHeaderText(n));
      box.setCaption(grid.GridHeaderText(n));
      const bool hidden = grid.GridColumnHidden(n);
      check.setValue(hidden ? ui::vbUnchecked : ui::vbChecked);
      // Keeps the group's remembered layout in step with the grid: -1 for a hidden column, 0 for a
      // shown one.
      if (CurrentGroup) CurrentGroup->setColumnHide(n, hidden ? -1 : 0);
      if (hidden) {
        box.setValue(ui::vbUnchecked);
        box.setEnabled(false);
      } else {
        box.setEnabled(true);
        // The default box is checked only when the column's width, as a 16-bit value, is exactly
        // 2000.
        box.setValue(width16(grid.GridColumnWidth(n)) == DefaultWidth ? ui::vbChecked : ui::vbUnchecked);
      }
      hiddenOnActivate_[static_cast<size_t>(n)] = hidden;
      widthOnActivate_[static_cast<size_t>(n)] = grid.GridColumnWidth(n);
    }
    settingBoxes_ = false;
    cmdApply.setEnabled(false);
  });
  // Cleared again after the run returns, so a run that stopped before the end of the loop cannot
  // leave the Click handlers silenced.
  settingBoxes_ = false;
}

void DadOdeOptions::Form_Unload(int& /*Cancel*/) {
  hiddenOnActivate_.clear();
  widthOnActivate_.clear();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

void DadOdeOptions::DadOdeCheck_Click(int index) {
  // Ignores the clicks that the activation causes while it sets the boxes.
  if (settingBoxes_) return;
  rt::Procedure proc("frmOptions.frm", "Sub DadOdeCheck_Click", rt::argText({{"index", index}}));
  proc.run([&] {
    const int n = index + 1;
    const bool shown = DadOdeCheck[index].Value() == ui::vbChecked;
    forms::Form1->showGridColumn(n, shown);
    // A hidden column has no width to set, so its default box is disabled.
    DadOdeDefault[index].setEnabled(shown);
    if (CurrentGroup) CurrentGroup->setColumnHide(n, shown ? 0 : -1);
    cmdApply.setEnabled(true);
  });
}

void DadOdeOptions::DadOdeDefault_Click(int index) {
  if (settingBoxes_) return;
  if (DadOdeDefault[index].Value() == ui::vbChecked) {
    // Box index is zero-based and grid columns are one-based, so box 0 sets column 1.
    forms::Form1->setGridColumnWidth(index + 1, DefaultWidth);
    cmdApply.setEnabled(true);
  } else {
    // The box cannot be cleared: checking it again sets the default width again.
    DadOdeDefault[index].setValue(ui::vbChecked);
  }
}

void DadOdeOptions::cmdOK_Click() {
  // The layout is stored before unloading, as the close box and Escape never store it.
  SetSettings();
  unload();
}

// Closes without storing, as the close box does; the changes already applied to the grid stay.
void DadOdeOptions::cmdCancel_Click() { unload(); }

void DadOdeOptions::tbsOptions_Click() {
  rt::Procedure proc("frmOptions.frm", "Sub tbsOptions_Click");
  proc.run([&] {
    const ui::TabRef selected = tbsOptions.SelectedItem();
    for (int i = 0; i < tbsOptions.Tabs().Count(); ++i) {
      // Tab indexes start at 1 and frames at 0; with no selected tab every frame is moved away and
      // disabled.
      const bool shown = selected && selected->Index() == i + 1;
      picOptions[i].setLeft(shown ? ShownFrameLeft : HiddenFrameLeft);
      picOptions[i].setEnabled(shown);
    }
  });
}

void DadOdeOptions::Form_KeyDown(int& KeyCode, int Shift) {
  rt::Procedure proc("frmOptions.frm", "Sub Form_KeyDown", rt::argText({{"KeyCode", KeyCode}, {"Shift", Shift}}));
  proc.run([&] {
    // Only Ctrl alone with Tab counts; Ctrl+Shift+Tab is ignored.
    if (Shift != ui::vbCtrlMask || KeyCode != ui::vbKeyTab) return;
    const int count = tbsOptions.Tabs().Count();
    const ui::TabRef selected = tbsOptions.SelectedItem();
    // From the last tab, or with none selected, it wraps to the first: with two tabs, 1 goes to 2
    // and 2 goes to 1.
    const int next = selected && selected->Index() < count ? selected->Index() + 1 : 1;
    tbsOptions.setSelectedItem(tbsOptions.Tabs().Item(next));
  });
}

void DadOdeOptions::SetSettings() {
  rt::Procedure proc("frmOptions.frm", "Sub SetSettings");
  proc.run([&] {
    forms::Form1->writeColumnSettings();
    cmdApply.setEnabled(false);
  });
}
