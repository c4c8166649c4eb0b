// The fixture of the tests that select rows in the grid, switch their display formats and write
// values: a server of writable items of the types the notations cover, a read-only item and an
// item that refuses values outside its range, all shown in one group "W" in this order; and three
// more writable items (a 64-bit real, a 32-bit integer and a 64-bit unsigned one) that no group shows
// unless a test adds them.
#pragma once

#include "tests/grid/GridFixture.h"

#include "grid/CellTexts.h"

namespace gridtest {

inline QByteArray writingWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Test.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100,
     "errorTexts": {"0xC0040006": "Not writable here."},
     "space": {"leaves": [
       {"name": "Int16", "type": "I2", "kind": "memory", "value": -1},
       {"name": "UInt16", "type": "UI2", "kind": "memory", "value": 255},
       {"name": "Float", "type": "R4", "kind": "memory", "value": 1.5},
       {"name": "UInt8", "type": "UI1", "kind": "memory", "value": 200},
       {"name": "UInt32", "type": "UI4", "kind": "memory", "value": 7},
       {"name": "Bool", "type": "BOOL", "kind": "memory", "value": false},
       {"name": "Text", "type": "BSTR", "kind": "memory", "value": "hello"},
       {"name": "Triple", "type": "I2[]", "length": 3, "kind": "memory", "value": [1, 2, 3]},
       {"name": "IntVar", "type": "INT", "kind": "memory", "value": 5},
       {"name": "ReadOnly", "type": "I2", "kind": "constant", "value": 42},
       {"name": "Limited", "type": "I2", "kind": "memory", "value": 5,
        "eu": {"type": "analog", "low": 0, "high": 10}, "checkRange": true},
       {"name": "Real", "type": "R8", "kind": "memory", "value": 0},
       {"name": "Long", "type": "I4", "kind": "memory", "value": 0},
       {"name": "Huge", "type": "UI8", "kind": "memory", "value": 0}
     ]}}
  ]}
})");
}

// The rows of group "W".
enum Row { Int16 = 1, UInt16, Float, UInt8, UInt32, Bool, Text, Triple, IntVar, ReadOnly, Limited, SpareRow };

inline QStringList writingItems() {
  return {QStringLiteral("Int16"),  QStringLiteral("UInt16"),   QStringLiteral("Float"),  QStringLiteral("UInt8"),
          QStringLiteral("UInt32"), QStringLiteral("Bool"),     QStringLiteral("Text"),   QStringLiteral("Triple"),
          QStringLiteral("IntVar"), QStringLiteral("ReadOnly"), QStringLiteral("Limited")};
}

class WritingTest : public GridTest {
 protected:
  // Group "W" with every item, shown in the grid; active, so that its values arrive.
  void showWritingGroup(bool active = true) {
    start(writingWorld());
    connectWithGroup(QStringLiteral("W"), active);
    addItems(QStringLiteral("W"), writingItems());
    showGroup(QStringLiteral("W"));
    loop->advance(500);
  }
  ui::Grid& grid() { return form().DadOdeGrid; }
  CItem& item(int row) { return *group(QStringLiteral("W"))->m_Items.Item(row); }
  // The value the server holds for an item now.
  rt::Variant serverValue(int row) {
    rt::Variant value;
    item(row).m_Disp->Read(opc::OPCDevice, &value);
    return value;
  }
  // Its text, as the grid's value texts are made (an array's elements one per line).
  QString serverValueText(int row) { return grid::ItemTexts().valueText(serverValue(row)); }
  // The user's selections: a click on a cell, a drag over a block, a Ctrl+click adding a cell.
  void click(int row, int col = grid::GridColValue) { grid().userCellClick(row, col); }
  void drag(int row1, int row2, int col = grid::GridColValue) { grid().userCellDrag(row1, col, row2, col); }
  void ctrlClick(int row, int col = grid::GridColValue) {
    grid().userCellClick(row, col, ui::vbLeftButton, ui::vbCtrlMask);
  }
};

}  // namespace gridtest
