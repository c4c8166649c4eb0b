// The fixture of the group and item dialog tests: the grid tests' set-up with a world whose server
// revises update rates to multiples of 100, has items with EU ranges, properties with repeated,
// empty and failing descriptions, an array, a byte item that refuses large values and a constant
// item that refuses every write.
#pragma once

#include "tests/grid/GridFixture.h"

#include <functional>

namespace dialogtest {

using gridtest::message;
using gridtest::text;

inline QByteArray dialogsWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Test.Sim.1", "da": 2, "locales": [1033, 1031], "minUpdateRate": 100, "updateRateStep": 100,
     "errorTexts": {"0xE0010001": "The device does not answer."},
     "space": {"leaves": [
       {"name": "Level", "type": "R8", "kind": "constant", "value": 12.5,
        "eu": {"type": "analog", "low": 0, "high": 100}, "units": "m", "description": "Tank level",
        "props": {"5001": "Tank 1",
                  "5002": {"description": "Calibrated", "value": 1},
                  "5003": {"description": "Calibrated", "value": 2},
                  "5004": {"description": "", "value": 3},
                  "5005": {"description": "Serial", "error": "0xE0010001"}}},
       {"name": "Count", "type": "I4", "kind": "memory", "value": 0},
       {"name": "Small", "type": "UI1", "kind": "memory", "value": 0},
       {"name": "Triple", "type": "I2[]", "length": 3, "kind": "constant", "value": [1, 2, 3]},
       {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7}
     ]}}
  ]}
})");
}

class DialogTest : public gridtest::GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start(dialogsWorld());
  }
  // A connection with group "G1" (inactive unless `active`) holding the items, shown in the grid.
  void showItems(const QStringList& ids, bool active = false) {
    connectWithGroup(QStringLiteral("G1"), active);
    addItems(QStringLiteral("G1"), ids);
    showGroup(QStringLiteral("G1"));
  }
  // Opens a modal dialog with `open` (a menu path of the main window, or code); `act` runs while
  // it is open.
  void withDialog(const QString& name, const std::function<void()>& open, std::function<void()> act) {
    headless().expectForm(name).act([act = std::move(act)](ui::Form&) { act(); });
    open();
    loop->drain();
  }
  void withMenu(const QString& name, const QString& menu, std::function<void()> act) {
    withDialog(
        name, [&] { driver.menu(menu); }, std::move(act));
  }
  // Selects whole grid rows r1..r2, as a click on the row headers does.
  void selectRows(int r1, int r2) { form().DadOdeGrid.GridSetSelection(r1, -1, r2, -1); }
  QString prop(const QString& path) { return driver.prop(path); }
};

}  // namespace dialogtest
