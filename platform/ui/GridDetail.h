// What the grid's source files share and no user of the grid needs.
#pragma once

namespace ui::detail {

// Raises 380 (invalid property value).
[[noreturn]] void invalidValue();

}  // namespace ui::detail
