// The grid's selection as the item commands see it: the selected rows' items counted by their
// active state and by whether their display format has a hexadecimal notation, and the Item and
// Format menus set from those counts. Shared by the grid's left and right click.
//
// A row's item is found by the server handle shown in its column 11; every item of the group with
// that handle counts (a hash of the group's handles, built once per count, so a count costs one
// pass over the selected rows and one over the items). Overlapping ranges count their common rows
// more than once.
#pragma once

#include <cstdint>

class CGroup;
class Form1;

namespace ui {
class Grid;
}

namespace grid {

struct SelectionCounts {
  int active = 0;      // items meant to be active
  int inactive = 0;    // items meant to be inactive
  int hexCapable = 0;  // items whose display format has a hexadecimal notation
  int other = 0;       // items whose display format has none
};

// The display formats with a hexadecimal notation in the Format menu: int16, int32, int8, uint8,
// uint16, "int16,32,64", hexadecimal and binary (uint32 is not among them).
bool formatOffersNotations(int32_t formatType);

// Counts the items of the selected rows; false, with the counts so far, when a selected row
// reaches the spare row below the items (the caller then ends).
bool countSelection(const ui::Grid& grid, const CGroup* group, SelectionCounts& counts);

// Item > Activate / Deactivate and the three Format entries from the counts.
void setMenusFromCounts(Form1& form, const SelectionCounts& counts);

}  // namespace grid
