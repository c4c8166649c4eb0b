// The screens of a virtual display (DesktopFixture.h) as RandR 1.5 monitors: the X screen laid out
// as several monitors, and a monitor taken away while the program runs (as when a monitor is
// unplugged). Qt takes the monitors as its screens.
#pragma once

#include "tests/app/DesktopFixture.h"

#include <QRect>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/uio.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace desktoptest {

struct Monitor {
  const char* name;
  QRect pixels;
  bool primary;
};

// Lays the X screen out as these monitors (the primary one takes the X server's one output), as
// RandR 1.5 describes screens; the reason why it cannot, or nothing.
inline std::string layMonitors(xcb_connection_t* c, const std::vector<Monitor>& monitors) {
  xcb_randr_query_version_reply_t* version =
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
  const bool withMonitors = version && (version->major_version > 1 || version->minor_version >= 5);
  std::free(version);
  if (!withMonitors) return "the X server has no RandR 1.5 monitors";
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_randr_get_screen_resources_current_reply_t* resources =
      xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr);
  std::vector<xcb_randr_output_t> outputs;
  if (resources) {
    const xcb_randr_output_t* o = xcb_randr_get_screen_resources_current_outputs(resources);
    outputs.assign(o, o + xcb_randr_get_screen_resources_current_outputs_length(resources));
  }
  std::free(resources);
  if (outputs.empty()) return "the X server has no output to lay out";
  for (const Monitor& s : monitors) {
    // The monitor's description, followed by its outputs.
    std::vector<uint8_t> info(sizeof(xcb_randr_monitor_info_t) + sizeof(xcb_randr_output_t));
    auto* m = reinterpret_cast<xcb_randr_monitor_info_t*>(info.data());
    m->name = atom(c, s.name);
    m->primary = s.primary;
    m->nOutput = s.primary ? 1 : 0;
    m->x = static_cast<int16_t>(s.pixels.x());
    m->y = static_cast<int16_t>(s.pixels.y());
    m->width = static_cast<uint16_t>(s.pixels.width());
    m->height = static_cast<uint16_t>(s.pixels.height());
    m->width_in_millimeters = static_cast<uint32_t>(s.pixels.width() * 254 / 960);
    m->height_in_millimeters = static_cast<uint32_t>(s.pixels.height() * 254 / 960);
    if (s.primary) std::memcpy(m + 1, outputs.data(), sizeof(xcb_randr_output_t));
    info.resize(sizeof(xcb_randr_monitor_info_t) + m->nOutput * sizeof(xcb_randr_output_t));
    // Sent as the request's two parts (xcb_randr_set_monitor of libxcb 1.15 sends a part it never
    // sets); the library fills in the request's code and length, and may use the two parts before.
    xcb_randr_set_monitor_request_t header{};
    header.window = root;
    iovec parts[4] = {{}, {}, {&header, sizeof(header)}, {info.data(), info.size()}};
    const xcb_protocol_request_t request{2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    const xcb_void_cookie_t sent{xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &request)};
    if (xcb_generic_error_t* e = xcb_request_check(c, sent)) {
      std::free(e);
      return "the X server did not take the screen " + std::string(s.name);
    }
  }
  return {};
}

// Takes the monitor of that name away; the reason why it cannot, or nothing.
inline std::string removeMonitor(xcb_connection_t* c, const char* name) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  if (xcb_generic_error_t* e = xcb_request_check(c, xcb_randr_delete_monitor_checked(c, root, atom(c, name)))) {
    std::free(e);
    return "the X server did not take the screen " + std::string(name) + " away";
  }
  return {};
}

}  // namespace desktoptest
