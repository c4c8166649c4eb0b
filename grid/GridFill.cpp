// Filling the item grid from the current group: one row per item, in the order of the group's
// item list. The value and time-stamp cells are deferred (LiveCells): their texts are made when
// they are read or painted. Each row gets its text colour directly, with no selection change.
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "grid/ItemLookup.h"
#include "grid/LiveCells.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"

#include <QHash>

using lang::LanguageResources;
using namespace grid;

void Form1::AddItemToListBox() {
  rt::Procedure proc("ItmWrite", "Sub AddItemToListBox");
  proc.run([&] {
    if (!CurrentGroup) return;
    CGroup& group = *CurrentGroup;
    MousePointerHourglass();

    // The column layout, for the group's record.
    for (int c = 1; c <= 12; ++c) {
      proc.step([&] {
        group.setColumnWidth(c, DadOdeGrid.GridColumnWidth(c));
        group.setColumnHide(c, DadOdeGrid.GridColumnHidden(c) ? -1 : 0);
      });
    }
    MousePointerHourglass();

    // The heights of the rows shown now, by position.
    proc.step([&] {
      int k = 1;
      for (const std::shared_ptr<CItem>& item : group.m_Items) {
        if (k < DadOdeGrid.GridRowLimit()) {
          item->m_LineHigh = DadOdeGrid.GridRowHeight(k);
          ++k;
        }
      }
    });
    MousePointerHourglass();
    proc.step([&] { DadOdeGridRemoveItems(); });

    const ItemTexts texts;
    LiveCells& live = LiveCells::instance();
    live.clear();
    // The row tables are sized once for the whole group.
    const int rowsNeeded = DadOdeGrid.GridRowLimit() + static_cast<int>(group.m_Items.Count());
    live.reserve(rowsNeeded);
    DadOdeGrid.reserveRows(rowsNeeded);
    QHash<int32_t, QString> dataTypes;  // the data-type texts, one per type
    int32_t row = 0;
    for (const std::shared_ptr<CItem>& itemRef : group.m_Items) {
      CItem& item = *itemRef;
      MousePointerHourglass();
      const int r = DadOdeGrid.GridRowLimit();
      ++row;
      item.m_Index = row;
      RowCells cells(DadOdeGrid, r);
      proc.step([&] { DadOdeGrid.setGridCellText(r, GridColItemID, item.m_Name); });
      proc.step([&] {
        auto type = dataTypes.constFind(item.m_CanonType);
        if (type == dataTypes.cend())
          type = dataTypes.insert(item.m_CanonType, Global::VarTypeToString(item.m_CanonType));
        DadOdeGrid.setGridCellText(r, GridColDataType, type.value());
      });
      proc.step([&] { cells.accessRights(item.m_AccessRights); });
      proc.step([&] { cells.quality(item.m_Quality); });
      proc.step([&] { live.showStamp(DadOdeGrid, r, item.m_dblTimeStamp); });
      proc.step([&] { cells.groupName(mainwindow::must(item.m_Disp)); });
      proc.step([&] { live.showHandles(DadOdeGrid, r, item.m_ClientHdl, item.m_SrvHdl); });
      proc.step([&] { cells.format(texts, item.m_FormatType, item.m_CanonType); });
      proc.step([&] {
        const rt::Variant value = mainwindow::must(item.m_Disp).Value();
        if (LiveCells::deferrable(value, item.m_FormatType, item.m_CanonType))
          live.showValue(DadOdeGrid, r, value);
        else
          cells.value(texts.valueText(value), item.m_FormatType, item.m_CanonType);
      });
      MousePointerHourglass();
      if (item.m_LineHigh != 0) proc.step([&] { DadOdeGrid.GridRowHeightFixed(r, r, item.m_LineHigh, false); });
      proc.step([&] { DadOdeGrid.setRowsTextColor(r, r, item.m_MemoryStatus ? ActiveItemColor : InactiveItemColor); });
      proc.step([&] { DadOdeGrid.setGridRowLimit(DadOdeGrid.GridRowLimit() + 1); });
    }
    proc.step([&] {
      const int spare = DadOdeGrid.GridRowLimit() + 2;
      DadOdeGrid.GridSetSelection(spare, -1, spare, -1);
    });
    ItemsByClientHandle::instance().rebuild(CurrentGroup);
  });
}
