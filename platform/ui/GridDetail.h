// What the grid's source files share and no user of the grid needs.
#pragma once

namespace ui::detail {

// Padding around a cell's text, in twips (both sides together for X).
constexpr int kCellPaddingX = 120;
constexpr int kCellPaddingY = 60;

// Raises 380 (invalid property value).
[[noreturn]] void invalidValue();

}  // namespace ui::detail
