// The grid's other mouse events: the right click opens the Format menu (over the display-format
// column) or the Item menu as a context menu, set up from the selected items; double-clicks size
// a header's column or row, open the write dialog on a value, or add items below the last one;
// moving the pointer names what the cell under it is for.
#include "core/Globals.h"
#include "core/NodeTags.h"
#include "grid/CellTexts.h"
#include "grid/SelectionCounts.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"

using lang::LanguageResources;
using namespace grid;

namespace {

// Sizes in twips: a column's width by a header double-click while the grid holds items, and by a
// header right double-click; a row's height by a row-header double-click while it holds items.
constexpr int HeaderDblClickWidth = 2000;
constexpr int HeaderRDblClickWidth = 2500;
constexpr int RowHeaderDblClickHeight = 512;

}  // namespace

void Form1::DadOdeGrid_RClick(int32_t nRow, int32_t nCol) {
  rt::Procedure proc("ItmWrite", "Sub DadOdeGrid_RClick", rt::argText({{"nRow", nRow}, {"nCol", nCol}}));
  proc.run([&] {
    if (DadOdeGrid.GridRowLimit() <= 1) return;
    ListCountIsNull();
    SelectedItemValid(nRow, nCol);
    SelectionCounts counts;
    // A selection that reaches the spare row below the items opens no menu.
    if (!countSelection(DadOdeGrid, CurrentGroup.get(), counts)) return;
    setMenusFromCounts(*this, counts);

    // The menu's entries record their code while it is open; the command runs once it has closed.
    if (nCol == GridColFormat) {
      mnuFormatSelected = -1;
      PopupMenu(mnuFormat);
      mnuFormatCase(mnuFormatSelected);
    } else {
      mnuItemSelected = -1;
      PopupMenu(mnuItem);
      mnuItemCase(mnuItemSelected);
    }
  });
}

void Form1::DadOdeGrid_RDblClick(int32_t nRow, int32_t nCol) {
  if (nRow == 0 && nCol > 0 && nCol <= DadOdeGrid.GridColumnLimit())
    DadOdeGrid.setGridColumnWidth(nCol, HeaderRDblClickWidth);
}

void Form1::DadOdeGrid_DblClick(int32_t nRow, int32_t nCol) {
  rt::Procedure proc("ItmWrite", "Sub DadOdeGrid_DblClick", rt::argText({{"nRow", nRow}, {"nCol", nCol}}));
  proc.run([&] {
    const bool holdsItems = DadOdeGrid.GridRowLimit() > 1;
    if (nRow == 0 && nCol != 0) {
      // A column header: a fixed width while the grid holds items, else fitted to the header.
      if (holdsItems)
        DadOdeGrid.GridColumnWidthFixed(nCol, nCol, HeaderDblClickWidth, false);
      else
        DadOdeGrid.GridColumnWidthAuto(-1, nCol, -1, nCol, true);
      if (!DadOdeGrid.ToolTipText().isEmpty()) DadOdeGrid.setToolTipText(QString());
      return;
    }
    if (nRow != 0 && nCol == 0) {
      // A row header: a fixed height while the grid holds items, else fitted to the row's lines.
      if (holdsItems)
        DadOdeGrid.GridRowHeightFixed(nRow, nRow, RowHeaderDblClickHeight, false);
      else
        DadOdeGrid.GridRowHeightAuto(nRow, DadOdeGrid.GridFirstColumn(), nRow, DadOdeGrid.GridColumnLimit(), true);
      if (!DadOdeGrid.ToolTipText().isEmpty()) DadOdeGrid.setToolTipText(QString());
      return;
    }

    // A cell of an item row: its item ID opens the item's properties, its value the write dialog
    // over the grid; both take their items from the selection.
    if (nRow >= 1 && nRow <= DadOdeGrid.GridRowLimit() - 1 && nCol > 0) {
      if (nCol == GridColItemID) {
        MousePointerHourglass();
        mainwindow::showModal(mainwindow::windows::ItemProperties());
        MousePointerDefault();
      } else if (nCol == GridColValue) {
        MousePointerHourglass();
        ui::Form& dialog = mainwindow::windows::WriteValue().loadedForm();
        dialog.setLeft(Left() + DadOdeGrid.Left());
        dialog.setTop(Top() + DadOdeGrid.Top());
        dialog.Show(ui::vbModal);
        MousePointerDefault();
      }
    }
    // The spare row below the items adds items to the group of the selected tree node.
    if (nRow == DadOdeGrid.GridRowLimit() && nCol > 0) {
      const ui::NodeRef node = DadOdeTreeView.SelectedItem();
      if (node && node->Tag() == NodeTags::Group) mnuItemAddItem_Click();
    }
  });
}

void Form1::DadOdeGrid_MouseMove(int Button, int Shift, float x, float y) {
  rt::Procedure proc("ItmWrite", "Sub DadOdeGrid_MouseMove",
                     rt::argText({{"Button", Button}, {"Shift", Shift}, {"x", x}, {"y", y}}));
  proc.run([&] {
    int row = 0, col = 0;
    DadOdeGrid.GridCellAtPoint(qRound(x), qRound(y), row, col);
    DadOdeGrid.setToolTipText(QString());
    if (row >= DadOdeGrid.GridRowLimit() || (row == 0 && col == 0)) return;
    if (row == 0) {
      DadOdeGrid.setToolTipText(LanguageResources::Text(562));
      return;
    }
    static constexpr int32_t CellTips[] = {lang::TextNo(561), lang::TextNo(560), lang::TextNo(563),
                                           lang::TextNo(564)};  // row header, item ID, value, format
    if (col >= 0 && col <= 3) DadOdeGrid.setToolTipText(LanguageResources::Text(CellTips[col]));
  });
}
