// The program on a desktop of two screens with openbox (DesktopFixture.h): the primary screen,
// 1024 x 768 pixels at 0, 0, has a panel 40 pixels high along its bottom edge; beside it to the
// right, a screen of 1280 x 1024 has a panel 30 pixels high along its top edge. The window
// manager's work area, one rectangle for the whole desktop, cannot say which screen each panel is
// on; each screen leaves to windows all of itself but its own panel.
//
// A window stored larger than its screen opens as large as what that screen leaves to windows,
// wholly within it, frame and title bar too: the main window (at its default place, and at a place
// on the second screen, over two starts) and the navigator, whose OK, Cancel and Options buttons
// show whole.
//
// Skipped where Xvfb or openbox is missing (scripts/deps installs both), or where the X server
// cannot lay out two screens (RandR monitors).
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "navigator/frmNavigator.h"
#include "platform/registry/ProgramKey.h"
#include "platform/ui/Controls.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "program/Program.h"
#include "tests/app/DesktopFixture.h"
#include "tests/support/StoredMainWindowSize.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTemporaryDir>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/uio.h>

#include <xcb/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

namespace {

using desktoptest::Desktop;

// The two screens in pixels, and what each leaves to windows without its panel.
const QRect First(0, 0, 1024, 768), Second(1024, 0, 1280, 1024);
const QRect FirstUsable(0, 0, 1024, 728), SecondUsable(1024, 30, 1280, 994);

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

// Lays the X screen out as two monitors, the first the primary one (and the X server's one
// output on it), as RandR 1.5 describes screens.
std::string twoScreens(xcb_connection_t* c) {
  xcb_randr_query_version_reply_t* version =
      xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr);
  const bool monitors = version && (version->major_version > 1 || version->minor_version >= 5);
  std::free(version);
  if (!monitors) return "the X server has no RandR 1.5 monitors";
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
  const struct {
    const char* name;
    QRect pixels;
    bool primary;
  } screens[] = {{"FIRST", First, true}, {"SECOND", Second, false}};
  for (const auto& s : screens) {
    // The monitor's description, followed by its outputs: the first takes the X server's one.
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

// Two panels, each a dock window that keeps a strip along an edge of the desktop
// (_NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the extent of each along its edge):
// along the first screen's bottom edge (296 pixels from the desktop's bottom, over the first
// screen's width) and along the second screen's top edge (30 pixels from the desktop's top, over
// the second screen's width). Shown before the window manager starts, which takes every window
// shown then.
void showPanels(xcb_connection_t* c) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const struct {
    QRect pixels;
    std::array<uint32_t, 12> strut;
  } docks[] = {{QRect(0, 728, 1024, 40), {0, 0, 0, 296, 0, 0, 0, 0, 0, 0, 0, 1023}},
               {QRect(1024, 0, 1280, 30), {0, 0, 30, 0, 0, 0, 0, 0, 1024, 2303, 0, 0}}};
  const xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE"), dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK"),
                   strut = atom(c, "_NET_WM_STRUT_PARTIAL");
  for (const auto& d : docks) {
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<int16_t>(d.pixels.x()),
                      static_cast<int16_t>(d.pixels.y()), static_cast<uint16_t>(d.pixels.width()),
                      static_cast<uint16_t>(d.pixels.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      0, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, type, XCB_ATOM_ATOM, 32, 1, &dock);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, strut, XCB_ATOM_CARDINAL, 32, 12, d.strut.data());
    xcb_map_window(c, w);
  }
  xcb_flush(c);
}

// Waits until the window manager manages the two panels (the only windows so far).
std::string panelsTaken(xcb_connection_t* c) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const xcb_atom_t clients = atom(c, "_NET_CLIENT_LIST");
  for (int i = 0; i < 200; ++i) {
    xcb_get_property_reply_t* list =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clients, XCB_ATOM_WINDOW, 0, 1024), nullptr);
    const int taken = list ? xcb_get_property_value_length(list) / 4 : 0;
    std::free(list);
    if (taken >= 2) return {};
    usleep(50000);
  }
  return "openbox did not take the panels";
}

Desktop& twoScreensWithPanels() {
  static Desktop d({"2304x1024",
                    [](xcb_connection_t* c) {
                      std::string why = twoScreens(c);
                      if (why.empty()) showPanels(c);
                      return why;
                    },
                    panelsTaken});
  return d;
}

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class ScreensWindowManagerTest : public desktoptest::DesktopProgramTest {
 protected:
  Desktop& desktop() override { return twoScreensWithPanels(); }
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]}})");
  }
  void SetUp() override {
    DesktopProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), First);
  }

  // A window's frame fills `usable`, its title bar above its client area.
  static void expectFilling(const QWidget* window, const QRect& usable) {
    EXPECT_EQ(text(window->frameGeometry()), text(usable));
    EXPECT_LT(window->frameGeometry().top(), window->geometry().top());  // the title bar
  }
};

// The main window stored larger than the first screen with no place fills what that screen leaves
// to windows; stored on the second screen larger than that, what the second leaves. So does the
// window that the next start opens from what this one stored when it closed.
TEST_F(ScreensWindowManagerTest, TheMainWindowStoredLargerThanItsScreenFillsWhatThatScreenLeaves) {
  struct Case {
    std::string what;
    testsupport::StoredSize size;
    QString left, top;  // nothing stored where empty
    QRect usable;
  };
  std::vector<Case> cases;
  for (const testsupport::StoredSize& size : testsupport::sizesPastTheScreen(First.size(), ui::qt::twipsPerPixel()))
    cases.push_back({"on the first screen", size, QString(), QString(), FirstUsable});
  cases.push_back({"on the second screen",
                   {QStringLiteral("2147483647"), QStringLiteral("2147483647")},
                   QString::number(1200 * ui::qt::twipsPerPixel()),
                   QString::number(100 * ui::qt::twipsPerPixel()),
                   SecondUsable});
  const QString key = reg::programKey(u"Settings");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what + ", " + c.size.width.toStdString() + " x " + c.size.height.toStdString());
    testsupport::storeMainWindowSizeWithoutPlace(c.size);
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainLeft"), c.left);
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QStringLiteral("MainTop"), c.top);
    for (const char* start : {"first", "next"}) {
      SCOPED_TRACE(start);
      Program::Start(QString());
      ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
      expectFilling(windowOf(forms::Form1), c.usable);
      ASSERT_TRUE(Program::Close());
      ASSERT_TRUE(runUntil([] { return !forms::Form1.isLoaded(); }, 10));
    }
  }
}

// The navigator stored larger than the first screen, with no place, opened by Group > Add items:
// it fills what that screen leaves to windows, its OK, Cancel and Options buttons whole.
TEST_F(ScreensWindowManagerTest, TheNavigatorStoredLargerThanItsScreenShowsItsButtonsWhole) {
  const QString key = reg::programKey(u"NavigatorSettings");
  for (const auto& [name, value] : {std::pair{"MainLeft", ""}, std::pair{"MainTop", ""},
                                    std::pair{"MainWidth", "2147483647"}, std::pair{"MainHeight", "2147483647"}})
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name), QString::fromLatin1(value));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString project = dir.filePath(QStringLiteral("group.opp"));
  {
    QFile f(project);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "[Server]\r\nName=Test.Sim.1\r\n\r\n[Groups]\r\nGroupCount=1\r\nGroup1=G1\r\n\r\n[G1]\r\nItemCount=1\r\n"
        "RevisedUpdateRate=1000\r\nLCID=1033\r\nPercentDeadband=0\r\nMemoryGroupStatus=-1\r\n"
        "ColumnWidth=2000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\r\n"
        "ColumnHide=0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1\r\nItem1=Level\tTrue\t0\t5\t0\t250\r\n");
  }
  Program::Start(project);
  ASSERT_TRUE(runUntil(connected, 60)) << "the project did not connect its server";
  ASSERT_TRUE(framed([] { return windowOf(forms::Form1); })) << "the main window is not shown";
  ui::qt::QtBackend::current()->runInput([this] { clickNode(QStringLiteral("Test.Sim.1G1")); });
  bool checked = false;
  EXPECT_TRUE(whileShown(
      [this] {
        ui::qt::QtBackend::current()->runInput([this] { driver.menu(QStringLiteral("Form1.mnuGroupAddItem")); });
      },
      [&](QWidget* window) {
        ASSERT_EQ(window, windowOf(forms::frmNavigator));
        checked = true;
        expectFilling(window, FirstUsable);
        for (int i = 0; i < 3; ++i) {
          const ui::CommandButton& control = forms::frmNavigator.peek()->cmdButtons[i];
          SCOPED_TRACE(control.Caption().toStdString());
          const QWidget* button = ui::qt::QtBackend::current()->widget(control);
          ASSERT_NE(button, nullptr);
          EXPECT_TRUE(button->isVisible());
          const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
          EXPECT_TRUE(FirstUsable.contains(shown)) << text(shown) << " within " << text(FirstUsable);
        }
      }))
      << "the navigator did not show or close";
  EXPECT_TRUE(checked);
}

}  // namespace
