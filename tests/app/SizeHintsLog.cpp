// The test program's writes of size hints and requests of places and sizes (SizeHintsLog.h).
#include "tests/app/SizeHintsLog.h"

#include <dlfcn.h>

#include <mutex>

namespace desktoptest {

namespace {

// One mutex guards both logs; like the logs, it is a function-local static, so it is built on
// first use whichever call comes first.
std::mutex& lock() {
  static std::mutex m;
  return m;
}
std::vector<SizeHintsWritten>& log() {
  static std::vector<SizeHintsWritten> l;
  return l;
}
std::vector<ConfigureAsked>& configures() {
  static std::vector<ConfigureAsked> l;
  return l;
}

// The hints' flags for a least and a greatest size, and the words that carry them (ICCCM 4.1.2.3).
constexpr uint32_t PMinSize = 1u << 4, PMaxSize = 1u << 5;
constexpr uint32_t HintWords = 18;

// The hints are read in ICCCM word order: flags at 0, least width and height at 5 and 6, greatest
// at 7 and 8. Both sizes are copied whatever the flags say, so hasMin and hasMax tell whether each
// size counts. The entry is built before the lock is taken, so the lock covers only the append.
void note(xcb_window_t window, const uint32_t* words) {
  SizeHintsWritten w;
  w.window = window;
  w.hasMin = words[0] & PMinSize;
  w.hasMax = words[0] & PMaxSize;
  w.min = QSize(static_cast<int>(words[5]), static_cast<int>(words[6]));
  w.max = QSize(static_cast<int>(words[7]), static_cast<int>(words[8]));
  const std::lock_guard<std::mutex> g(lock());
  log().push_back(w);
}

// A request of a place or size: its values come in the order of the mask's bits.
void noteConfigure(xcb_window_t window, uint16_t mask, const uint32_t* values) {
  ConfigureAsked a;
  a.window = window;
  // The fields and bits share one order, and `at` moves on only past a bit that is set. For
  // example, a mask of X | WIDTH with values {10, 300} gives x = 10 and width = 300, and leaves y
  // and height at -1.
  int* fields[] = {&a.x, &a.y, &a.width, &a.height};
  const uint16_t bits[] = {XCB_CONFIG_WINDOW_X, XCB_CONFIG_WINDOW_Y, XCB_CONFIG_WINDOW_WIDTH, XCB_CONFIG_WINDOW_HEIGHT};
  size_t at = 0;
  for (int i = 0; i < 4; ++i)
    if (mask & bits[i]) *fields[i] = static_cast<int>(static_cast<int32_t>(values[at++]));
  const std::lock_guard<std::mutex> g(lock());
  configures().push_back(a);
}

// The entries of `noted` about `window`, from the `from`-th on (the lock held).
template <typename Entry>
std::vector<Entry> ofWindowSince(const std::vector<Entry>& noted, size_t from, xcb_window_t window) {
  std::vector<Entry> out;
  // A `from` at or past the end gives an empty result.
  for (size_t i = from; i < noted.size(); ++i)
    if (noted[i].window == window) out.push_back(noted[i]);
  return out;
}

}  // namespace

// A test takes this count before acting and passes it as `from` afterwards, so that it sees only
// the requests made since.
size_t configuresNoted() {
  const std::lock_guard<std::mutex> g(lock());
  return configures().size();
}

std::vector<ConfigureAsked> configuresAskedSince(size_t from, xcb_window_t window) {
  const std::lock_guard<std::mutex> g(lock());
  return ofWindowSince(configures(), from, window);
}

size_t sizeHintsNoted() {
  const std::lock_guard<std::mutex> g(lock());
  return log().size();
}

std::vector<SizeHintsWritten> sizeHintsWrittenSince(size_t from, xcb_window_t window) {
  const std::lock_guard<std::mutex> g(lock());
  return ofWindowSince(log(), from, window);
}

}  // namespace desktoptest

extern "C" __attribute__((visibility("default"))) xcb_void_cookie_t xcb_change_property(
    xcb_connection_t* c, uint8_t mode, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format,
    uint32_t length, const void* data) {
  using Call = xcb_void_cookie_t (*)(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t, xcb_atom_t, uint8_t,
                                     uint32_t, const void*);
  // The next definition is looked up once, on the first call, and every later call reuses it.
  static const auto next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "xcb_change_property"));
  // Only a whole replacement of the hints is noted: 32-bit words, at least the 18 that hold the
  // sizes, and in replace mode.
  if (property == XCB_ATOM_WM_NORMAL_HINTS && format == 32 && length >= desktoptest::HintWords &&
      mode == XCB_PROP_MODE_REPLACE)
    desktoptest::note(window, static_cast<const uint32_t*>(data));
  return next(c, mode, window, property, type, format, length, data);
}

extern "C" __attribute__((visibility("default"))) xcb_void_cookie_t xcb_configure_window(xcb_connection_t* c,
                                                                                         xcb_window_t window,
                                                                                         uint16_t mask,
                                                                                         const void* values) {
  using Call = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_window_t, uint16_t, const void*);
  static const auto next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "xcb_configure_window"));
  constexpr uint16_t PlaceOrSize =
      XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
  // Requests that set no place or size bit, such as stacking alone, are not noted but are still
  // passed on.
  if ((mask & PlaceOrSize) && values) desktoptest::noteConfigure(window, mask, static_cast<const uint32_t*>(values));
  return next(c, window, mask, values);
}
