// The item grid's set-up: the control's display options, the twelve columns with their header
// texts, single-line rows of 250 twips in "MS Sans Serif" 8; and the emptying of the grid.
//
// Columns: 1 item ID, 2 value, 3 display format, 4 data type, 5 access rights, 6 quality,
// 7 time stamp, 8 result of the last write, 9 group name, 10 client handle, 11 server handle,
// 12 error text. Item rows are 1 to GridRowLimit - 1; the last row is an empty spare row.
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"

namespace {

struct DispOption {
  int dispid;
  rt::Variant value;
};

// The header texts of columns 1 to 12.
using lang::TextNo;
constexpr int32_t HeaderTexts[12] = {TextNo(202), TextNo(203), TextNo(204), TextNo(205), TextNo(206), TextNo(207),
                                     TextNo(208), TextNo(209), TextNo(210), TextNo(211), TextNo(212), TextNo(213)};

rt::Variant flag(bool v) { return rt::Variant(v); }
rt::Variant number(int32_t v) { return rt::Variant(v); }

}  // namespace

void Form1::DadOdeGridInit() {
  rt::Procedure proc("ItmWrite", "Sub DadOdeGridInit");
  proc.run([&] {
    ui::Grid& grid = DadOdeGrid;

    // The control's display options, in this order.
    const DispOption options[] = {
        {109, flag(false)},
        {63, flag(false)},
        {112, flag(true)},
        {67, flag(false)},
        {1, flag(false)},
        {72, flag(false)},
        {26, flag(false)},
        {23, flag(true)},
        {24, flag(false)},
        {27, flag(false)},
        {75, flag(false)},
        {21, flag(true)},
        {22, flag(true)},
        {64, flag(true)},
        {34, flag(false)},
        {107, number(1)},
        {299, flag(false)},
        {1361, rt::Variant(QStringLiteral("MS Sans Serif"))},
        {1436, number(0)},
        {1362, number(8)},
        {51, flag(true)},
        {57, flag(true)},
        {58, flag(true)},
        {54, flag(true)},
        {56, flag(true)},
        {73, flag(false)},
        {74, flag(false)},
        {102, flag(false)},
        {103, flag(false)},
        {76, flag(true)},
        {77, flag(true)},
        {1430, flag(true)},
        {52, flag(false)},
        {53, flag(false)},
        {55, flag(false)},
        {71, flag(false)},
        {static_cast<int>(0x80010009u), number(0)},
        {68, flag(false)},
        {86, flag(true)},
        {1307, number(6)},
        {62, flag(true)},
        {66, flag(true)},
        {59, flag(true)},
        {110, flag(false)},
        {111, flag(false)},
        {96, flag(false)},
        {14, flag(true)},
        {6, number(2)},
        {15, flag(true)},
        {16, number(1)},
        {109, number(0)},
        {108, flag(false)},
        {25, number(2)},
        {1308, flag(true)},
    };
    for (const DispOption& o : options) grid.setDispProperty(o.dispid, o.value);

    grid.setGridFirstColumn(1);
    grid.setGridFirstRow(1);
    grid.setGridColumnLimit(12);
    grid.setGridRowLimit(1);
    grid.setDispProperty(20, number(1));
    grid.setDispProperty(17, number(1));

    grid.setDispProperty(1300, rt::Variant(QStringLiteral("MS Sans Serif")));
    grid.setDispProperty(1362, number(8));

    grid.invokeDispMethod(218, {flag(false), flag(false), flag(false)});
    grid.setDispProperty(107, number(1));

    grid.GridRowHeightFixed(grid.GridFirstRow(), grid.GridRowLimit(), 250, true);

    grid.setDispProperty(85, rt::Variant(QString()));

    for (int col = 1; col <= 12; ++col)
      grid.setGridHeaderText(col, lang::LanguageResources::Text(HeaderTexts[col - 1]));

    grid.GridSetSelection(-1, 1, -1, 1);
    grid.GridSetSelection(-1, 2, -1, 12);
    grid.invokeDispMethod(218, {flag(false), flag(false), flag(false)});
  });
}

void Form1::DadOdeGridRemoveItems() {
  rt::Procedure proc("ItmWrite", "Sub DadOdeGridRemoveItems");
  proc.run([&] {
    DadOdeGrid.GridSetSelection(DadOdeGrid.GridFirstRow(), -1, DadOdeGrid.GridRowLimit(), -1);
    DadOdeGrid.GridClearRange(ui::F1ClearValues);
    DadOdeGrid.setGridRowLimit(1);
    // The number of the row clicked last goes with the rows.
    DadOdeStatusBar.Panels().Item(2)->setText(QString());
  });
}

// ---- Column options ----------------------------------------------------------------------------

void Form1::showGridColumn(int n, bool shown) {
  DadOdeGrid.setGridColumnHidden(n, !shown);
  if (shown && DadOdeGrid.GridColumnWidthAlt(n) < 10) DadOdeGrid.setGridColumnWidthAlt(n, 1000);
}

void Form1::setGridColumnWidth(int n, int twips) { DadOdeGrid.setGridColumnWidth(n, twips); }
