// Activating and deactivating the items of the grid's selected rows (Item > Activate, Item >
// Deactivate, and the item properties dialog's active state).
#include "core/CGroup.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/LaterWindows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"

#include <vector>

namespace {

// Grid column of an item's quality text; deactivating a row puts the marker in front of it.
constexpr int QualityColumn = 6;
// Text colours a row gets: InactiveColor after deactivation, ActiveColor after activation.
constexpr int32_t InactiveColor = 0xFF0000;
constexpr int32_t ActiveColor = 0;

// Sets the items of the selected item rows active or inactive and marks their rows.
void setSelectedItemsActive(Form1& form, bool active, rt::Procedure& proc) {
  ui::Grid& grid = form.DadOdeGrid;
  CGroup& group = mainwindow::must(CurrentGroup);
  const QString marker = lang::LanguageResources::Text(1384) + QLatin1Char(' ');
  // Rows are gathered from every selection range first, keeping only rows from 1 to the item count
  // that lie below the row limit. With a 4-item group, a range 3..6 yields rows 3 and 4.
  // Overlapping ranges list a row twice.
  std::vector<int> rows;
  for (int range = 0; range < grid.GridSelectionCount(); ++range) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    grid.GridGetSelection(range, r1, c1, r2, c2);
    for (int row = r1; row <= r2 && row < grid.GridRowLimit(); ++row)
      if (row >= 1 && row <= group.m_Items.Count()) rows.push_back(row);
  }
  for (const int row : rows) {
    const std::shared_ptr<CItem>& item = group.m_Items.Item(row);
    proc.step([&] { mainwindow::must(item->m_Disp).setIsActive(active); });
    item->m_MemoryStatus = active;
    const QString quality = grid.GridCellText(row, QualityColumn);
    // The startsWith check keeps a row from getting the marker twice when it is deactivated again.
    if (!active && !quality.startsWith(marker)) grid.setGridCellText(row, QualityColumn, marker + quality);
    // Each row is selected alone before its text colour is set, so after the loop the grid's
    // selection is the last listed row.
    grid.GridSetSelection(row, -1, row, -1);
    grid.setGridTextColor(active ? ActiveColor : InactiveColor);
  }
  form.mnuItemActivate.setEnabled(!active);
  form.mnuItemDeactivate.setEnabled(active);
}

}  // namespace

void Form1::AktivateItems() {
  rt::Procedure proc("ItmWrite", "Sub AktivateItems");
  proc.run([&] { setSelectedItemsActive(*this, true, proc); });
}

void Form1::DeaktivateItems() {
  rt::Procedure proc("ItmWrite", "Sub DeaktivateItems");
  proc.run([&] { setSelectedItemsActive(*this, false, proc); });
}
