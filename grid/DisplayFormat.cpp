// The Format commands: the values of the selected rows as received, in hexadecimal or in binary
// controller notation. Each starts from the value the item's OPC object holds (never from the
// text shown), rewrites the row's value and display-format cells and keeps the choice in the
// item's record, which the live updates and the write dialog follow.
//
// A row whose value has no notation in the item's type (a type without one, such as
// "int16,32,64", or a value that does not fit the type) keeps its texts and its display format,
// as a row of a type without a notation does; the error reaches no one.
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"

#include <QHash>

using lang::LanguageResources;
using namespace grid;

namespace {

// The value text as received of an array or a scalar value, cut above LongestValueText.
QString valueAsReceived(const rt::Variant& value) {
  QString text = valueAsText(value, LanguageResources::Text(1374));
  cutLongValue(text);
  return text;
}

// Walks the selection and converts each selected row's items with `convert`. A selection that
// reaches the spare row below the items switches the item commands off and ends the walk; the
// rows converted before keep their new texts.
void convertSelection(Form1& form, const char* procedureName, const std::function<void(CItem&, int row)>& convert) {
  rt::Procedure proc("ItmWrite", procedureName);
  // On an error the item references are released before the kit sees it.
  proc.onError([](const rt::RuntimeError&) {
    CurrentOPCItem.reset();
    return rt::ErrorAction::Pass;
  });
  proc.run([&] {
    ui::Grid& grid = form.DadOdeGrid;
    QMultiHash<int32_t, CItem*> byHandle;
    if (CurrentGroup) {
      for (const std::shared_ptr<CItem>& item : CurrentGroup->m_Items)
        if (item) byHandle.insert(item->m_SrvHdl, item.get());
    }
    for (int i = 0; i < grid.GridSelectionCount(); ++i) {
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      grid.GridGetSelection(i, r1, c1, r2, c2);
      for (int r = r1; r <= r2; ++r) {
        if (r >= grid.GridRowLimit() || r1 >= grid.GridRowLimit()) {
          form.SelectedItemInValid();
          CurrentOPCItem.reset();
          return;
        }
        bool number = false;
        const double handle = grid.GridCellText(r, GridColServerHandle).trimmed().toDouble(&number);
        if (!number) continue;
        const auto key = static_cast<int32_t>(handle);
        for (auto it = byHandle.constFind(key); it != byHandle.cend() && it.key() == key; ++it) {
          CurrentOPCItem = it.value()->m_Disp;
          proc.step([&] { convert(*it.value(), r); });
        }
      }
    }
    CurrentOPCItem.reset();
  });
}

// The row in a controller notation: its text, or nothing when the value has none.
void showInNotation(ui::Grid& grid, CItem& item, int row, int32_t formatType) {
  QString text;
  try {
    if (!item.m_Disp) return;
    const QString value = item.m_Disp->Value().toString();
    text = formatType == Global::FormatHex ? Global::Dez2Hex(value, item.m_CanonType)
                                           : Global::Dez2Bin(value, item.m_CanonType);
  } catch (const rt::RuntimeError&) {
    return;  // no notation for this value: the row stays as it is
  }
  if (text.isEmpty()) return;
  item.m_FormatType = formatType;
  grid.setGridCellText(row, GridColValue, text);
  if (formatType == Global::FormatHex)
    grid.setGridCellText(row, GridColFormat, LanguageResources::Text(92));
  else
    grid.setGridCellText(row, GridColFormat, LanguageResources::Text(93));
}

}  // namespace

void Form1::ConvertToOriginal() {
  convertSelection(*this, "Sub ConvertToOriginal", [this](CItem& item, int row) {
    if (!item.m_Disp) rt::raise(rt::err::ObjectNotSet);
    DadOdeGrid.setGridCellText(row, GridColValue, valueAsReceived(item.m_Disp->Value()));
    DadOdeGrid.setGridCellText(row, GridColFormat, LanguageResources::Text(91));
    item.m_FormatType = item.m_CanonType;
  });
}

void Form1::ConvertToHex() {
  convertSelection(*this, "Sub ConvertToHex",
                   [this](CItem& item, int row) { showInNotation(DadOdeGrid, item, row, Global::FormatHex); });
}

void Form1::ConvertToBinaer() {
  convertSelection(*this, "Sub ConvertToBinaer",
                   [this](CItem& item, int row) { showInNotation(DadOdeGrid, item, row, Global::FormatBinary); });
}
