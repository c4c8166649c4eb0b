// The command state of the item commands by the grid's selection: the left click, and the two
// procedures that switch the commands on selected items on or off. Every menu, toolbar, status-bar
// and timer property here is written unconditionally.
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "grid/SelectionCounts.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/runtime/ErrorHandling.h"

#include <QHash>

namespace grid {

bool formatOffersNotations(int32_t formatType) {
  switch (formatType) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 22:
    case -250:
    case -245:
      return true;
    default:
      return false;
  }
}

bool countSelection(const ui::Grid& grid, const CGroup* group, SelectionCounts& counts) {
  QMultiHash<int32_t, const CItem*> byHandle;
  if (group) {
    byHandle.reserve(group->m_Items.Count());
    for (const std::shared_ptr<CItem>& item : group->m_Items)
      if (item) byHandle.insert(item->m_SrvHdl, item.get());
  }
  const int rowLimit = grid.GridRowLimit();
  for (int i = 0; i < grid.GridSelectionCount(); ++i) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    grid.GridGetSelection(i, r1, c1, r2, c2);
    for (int r = r1; r <= r2; ++r) {
      if (r >= rowLimit || r1 >= rowLimit) return false;
      bool number = false;
      const double handle = grid.GridCellText(r, GridColServerHandle).trimmed().toDouble(&number);
      if (!number) continue;  // no server handle: no item
      const auto key = static_cast<int32_t>(handle);
      for (auto it = byHandle.constFind(key); it != byHandle.cend() && it.key() == key; ++it) {
        const CItem& item = *it.value();
        ++(item.m_MemoryStatus ? counts.active : counts.inactive);
        ++(formatOffersNotations(item.m_FormatType) ? counts.hexCapable : counts.other);
      }
    }
  }
  return true;
}

void setMenusFromCounts(Form1& form, const SelectionCounts& counts) {
  form.mnuItemActivate.setEnabled(true);
  form.mnuItemDeactivate.setEnabled(true);
  // Activate offered while some are inactive, Deactivate while some are active; the check marks
  // tell a selection of one kind.
  if (counts.active == 0) {
    form.mnuItemActivate.setChecked(false);
    form.mnuItemActivate.setEnabled(true);
    form.mnuItemDeactivate.setEnabled(false);
    form.mnuItemDeactivate.setChecked(true);
  } else if (counts.inactive == 0) {
    form.mnuItemActivate.setChecked(true);
    form.mnuItemActivate.setEnabled(false);
    form.mnuItemDeactivate.setEnabled(true);
    form.mnuItemDeactivate.setChecked(false);
  } else {
    form.mnuItemActivate.setChecked(false);
    form.mnuItemActivate.setEnabled(true);
    form.mnuItemDeactivate.setEnabled(true);
    form.mnuItemDeactivate.setChecked(false);
  }

  form.mnuFormatOriginal.setVisible(true);
  form.mnuFormatHex.setVisible(true);
  form.mnuFormatBinaer.setVisible(true);
  form.mnuFormatHex.setEnabled(true);
  form.mnuFormatBinaer.setEnabled(true);
  // The notations only for a selection whose items all have one.
  const bool notations = counts.hexCapable > 0 && counts.other == 0;
  form.mnuFormatHex.setEnabled(notations);
  form.mnuFormatBinaer.setEnabled(notations);
  form.mnuFormatHex.setChecked(false);
  form.mnuFormatBinaer.setChecked(false);
}

}  // namespace grid

using namespace grid;

void Form1::DadOdeGrid_Click(int32_t nRow, int32_t nCol) {
  rt::Procedure proc("ItmWrite", "Sub DadOdeGrid_Click", rt::argText({{"nRow", nRow}, {"nCol", nCol}}));
  proc.run([&] {
    if (!GroupShownInGrid || nRow == 0) {
      LastTreeMouseButton = -1;
      return;
    }
    if (DadOdeGrid.GridRowLimit() < 2) ListCountIsNull();
    if (DadOdeGrid.GridRowLimit() < 2 || DadOdeGrid.GridCellText(nRow, GridColItemID).isEmpty()) {
      LastTreeMouseButton = -1;
      SelectedItemInValid();
      return;
    }
    ListCountIsNull();
    SelectedItemValid(nRow, nCol);

    SelectionCounts counts;
    if (!countSelection(DadOdeGrid, CurrentGroup.get(), counts)) return;
    setMenusFromCounts(*this, counts);

    DadOdeStatusBar.Panels().Item(2)->setText(QString::number(nRow));
    DadOdeStatusBar.Panels().Item(1)->setText(DadOdeGrid.GridCellText(nRow, GridColItemID));
    // On an item cell this enables Activate and Deactivate again: only their check marks follow
    // the counts.
    SelectedItemValid(nRow, nCol);

    // A click in the grid stops the value generator.
    stopGeneratorCycle();
    LastTreeMouseButton = -1;
  });
}

// The commands for the cell at nRow, nCol: on for an item cell, off for any other cell below the
// headers; a header changes nothing. Adding items is offered in every case.
void Form1::SelectedItemValid(int32_t nRow, int32_t nCol) {
  rt::Procedure proc("ItmWrite", "Sub SelectedItemValid", rt::argText({{"nRow", nRow}, {"nCol", nCol}}));
  proc.run([&] {
    if (DadOdeGrid.GridRowLimit() > 1) {
      if (nRow <= 0 || nCol <= 0) return;
      const bool valid = !DadOdeGrid.GridCellText(nRow, GridColItemID).isEmpty() && nRow < DadOdeGrid.GridRowLimit();
      mnuGroupAddItem.setEnabled(valid);
      mnuItemWriteValue.setEnabled(valid);
      mnuItemGenerateValue.setEnabled(valid);
      mnuItemActivate.setEnabled(valid);
      mnuItemDeactivate.setEnabled(valid);
      mnuItemProperties.setEnabled(valid);
      // The generator holds its writes while items are selected.
      GeneratorWriteHold = valid;
      mnuItemRemoveItem.setEnabled(valid);
      DadOdeToolbar.Buttons().Item(16)->setEnabled(valid);
      if (!valid) stopGeneratorCycle();
    }
    mnuItemAddItem.setEnabled(true);
    DadOdeToolbar.Buttons().Item(15)->setEnabled(true);
  });
}

// The selection holds no item: the commands that need one are withdrawn, the generator stops.
void Form1::SelectedItemInValid() {
  rt::Procedure proc("ItmWrite", "Sub SelectedItemInValid");
  proc.run([&] {
    mnuGroupAddItem.setEnabled(false);
    mnuItemWriteValue.setEnabled(false);
    mnuItemGenerateValue.setEnabled(false);
    mnuItemProperties.setEnabled(false);
    GeneratorWriteHold = false;
    mnuItemRemoveItem.setEnabled(false);
    DadOdeToolbar.Buttons().Item(16)->setEnabled(false);
    stopGeneratorCycle();
    mnuItemAddItem.setEnabled(true);
    DadOdeToolbar.Buttons().Item(15)->setEnabled(true);
  });
}

void Form1::selectItemRow(int row) { DadOdeGrid.GridSetSelection(row, -1, row, -1); }
