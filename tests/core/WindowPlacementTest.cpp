// A window's placement in its settings key: what is written is read back, stored texts become
// lengths within their limits, a window places only what it can take, a place off every screen is
// taken as the default, and a window cut to its screen or at the default place lies wholly within
// what its screen leaves to windows.
#include "core/RegistryHandler.h"
#include "core/WindowPlacement.h"
#include "platform/registry/ProgramKey.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/App.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/Headless.h"
#include "tests/support/ScreenAside.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUuid>

#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace {

// A settings key of its own for each test.
QString generatedKey() { return QStringLiteral("Placement") + QUuid::createUuid().toString(QUuid::Id128); }

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousFolder_ = reg::localFolder();
    reg::setLocalFolder(dir_.path());
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    ui::Headless::install();
  }
  void TearDown() override {
    ui::Backend::install(nullptr);
    rt::EventLoop::install(std::move(previousLoop_));
    reg::setLocalFolder(previousFolder_);
  }
  QString stored(const QString& name) const {
    return RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, reg::programKey(key), name);
  }
  void store(const QString& name, const QString& text) const {
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(key), name, text);
  }

  const QString key = generatedKey();
  const WindowPlacement placement{key};
  const WindowPlacement::Defaults defaults{QStringLiteral("1000"), QStringLiteral("900"), QStringLiteral("7500"),
                                           QStringLiteral("5000")};

 private:
  QTemporaryDir dir_;
  QString previousFolder_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
};

TEST_F(WindowPlacementTest, WhatAWindowStoresAnotherOneOpensWith) {
  ui::Form first(QStringLiteral("frmFirst"));
  first.Move(1234, -300, 8765, 4321);
  placement.store(first);
  placement.setLength(QStringLiteral("SliderPosition"), 2750);
  EXPECT_EQ(stored(QStringLiteral("MainLeft")), QStringLiteral("1234"));
  EXPECT_EQ(stored(QStringLiteral("MainTop")), QStringLiteral("-300"));
  EXPECT_EQ(stored(QStringLiteral("MainWidth")), QStringLiteral("8765"));
  EXPECT_EQ(stored(QStringLiteral("MainHeight")), QStringLiteral("4321"));

  ui::Form next(QStringLiteral("frmNext"));
  placement.restore(next, defaults);
  EXPECT_EQ(next.Left(), 1234);
  EXPECT_EQ(next.Top(), -300);
  EXPECT_EQ(next.Width(), 8765);
  EXPECT_EQ(next.Height(), 4321);
  EXPECT_EQ(placement.length(QStringLiteral("SliderPosition"), QStringLiteral("1")), 2750);
}

TEST_F(WindowPlacementTest, NothingStoredGivesTheDefaultsAndStoresThem) {
  ui::Form form(QStringLiteral("frmFresh"));
  placement.restore(form, defaults);
  EXPECT_EQ(form.Left(), 1000);
  EXPECT_EQ(form.Top(), 900);
  EXPECT_EQ(form.Width(), 7500);
  EXPECT_EQ(form.Height(), 5000);
  EXPECT_EQ(stored(QStringLiteral("MainTop")), QStringLiteral("900"));
  EXPECT_EQ(placement.length(QStringLiteral("Column"), QStringLiteral("1000")), 1000);
  EXPECT_EQ(stored(QStringLiteral("Column")), QStringLiteral("1000"));
}

// A text whose number lies past the range of a length (also past a number's range) is no length:
// the default comes in its place, and the text stays stored.
TEST_F(WindowPlacementTest, AStoredTextIsTheNumberAtItsStartToTheNearestTwipWithinALength) {
  constexpr int32_t most = std::numeric_limits<int32_t>::max();
  constexpr int32_t least = std::numeric_limits<int32_t>::min();
  const std::string manyDigits(400, '9');
  const struct {
    std::string text;
    std::optional<int32_t> twips;
  } cases[] = {
      {"2500", 2500},
      {"-300", -300},
      {"7000.4", 7000},
      {"7000.6", 7001},
      {"1234.5", 1234},
      {"1235.5", 1236},
      {" 800", 800},
      {"4000 twips", 4000},
      {"wide", 0},
      {"2147483647", most},
      {"-2147483648", least},
      {"&H10", 16},
      {"2147483647.6", std::nullopt},
      {"1e12", std::nullopt},
      {"-1e12", std::nullopt},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1e-400", 0},
      {manyDigits, std::nullopt},
      {"-" + manyDigits, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    const QString text = QString::fromStdString(c.text);
    store(QStringLiteral("Length"), text);
    EXPECT_EQ(placement.length(QStringLiteral("Length"), QStringLiteral("5")), c.twips.value_or(5));
    EXPECT_EQ(WindowPlacement::twips(text), c.twips);
    EXPECT_EQ(stored(QStringLiteral("Length")), text);
  }
}

// A splitter's position is used from the window's left edge to its right edge, a column's width
// from none to the widest window the screens show (28800 twips here); any other value gives the
// default.
TEST_F(WindowPlacementTest, SplittersAndColumnsTakeOnlyValuesWithinTheirRanges) {
  ui::Form form(QStringLiteral("frmPanes"));
  form.Move(0, 0, 10000, 5000);
  const std::string manyDigits(400, '9');
  const struct {
    std::string text;
    int32_t splitter, column;
  } cases[] = {
      {"0", 0, 0},
      {"3000", 3000, 3000},
      {"10000", 10000, 10000},
      {"10001", 2500, 10001},
      {"28800", 2500, 28800},
      {"28801", 2500, 1000},
      {"-1", 2500, 1000},
      {"-2147483648", 2500, 1000},
      {"2147483647", 2500, 1000},
      {"1e400", 2500, 1000},
      {manyDigits, 2500, 1000},
      {"-" + manyDigits, 2500, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    store(QStringLiteral("SliderPosition"), QString::fromStdString(c.text));
    store(QStringLiteral("Column"), QString::fromStdString(c.text));
    EXPECT_EQ(placement.splitterPosition(QStringLiteral("SliderPosition"), QStringLiteral("2500"), form), c.splitter);
    EXPECT_EQ(placement.columnWidth(QStringLiteral("Column"), QStringLiteral("1000")), c.column);
  }
}

// A negative size, or one past a length's range, is taken as the default's, and the other values
// are still placed; a size larger than the screen (28800 x 16200 twips) is made as large as it,
// and the window then moved onto it; across two screens a window may be as wide and high as both
// where it lies on both, and it is never beyond 32767 pixels either way. The stored place is
// 2000, 1500.
TEST_F(WindowPlacementTest, SizesAreTheDefaultsWhenUnusableAndLimitedToTheScreens) {
  const struct {
    const char* what;
    const char* width;
    const char* height;
    QList<QRect> screens;
    int expectedLeft, expectedTop, expectedWidth, expectedHeight;
  } cases[] = {
      {"negative", "-5", "-1", {}, 2000, 1500, 7500, 5000},
      {"a negative width", "-5", "6000", {}, 2000, 1500, 7500, 6000},
      {"past a number's range", "1e400", "99999999999999999999", {}, 2000, 1500, 7500, 5000},
      {"beyond the screen", "2147483647", "16201", {}, 0, 0, 28800, 16200},
      // Not cut, at its stored place: it stays there, partly off the screen, as stored.
      {"as large as the screen", "28800", "16200", {}, 2000, 1500, 28800, 16200},
      {"across two screens, on both",
       "30000",
       "10000",
       {QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)},
       2000,
       1500,
       30000,
       10000},
      {"beyond two screens",
       "2147483647",
       "2147483647",
       {QRect(0, 0, 1920, 1080), QRect(1920, -200, 1280, 1024)},
       0,
       0,
       28800,
       16200},
      {"beyond what a window system takes",
       "2147483647",
       "2147483647",
       {QRect(0, 0, 40000, 40000)},
       2000,
       1500,
       32767 * 15,
       32767 * 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.screens.isEmpty()) ui::Screen::setScreens(c.screens);
    store(QStringLiteral("MainLeft"), QStringLiteral("2000"));
    store(QStringLiteral("MainTop"), QStringLiteral("1500"));
    store(QStringLiteral("MainWidth"), QString::fromLatin1(c.width));
    store(QStringLiteral("MainHeight"), QString::fromLatin1(c.height));
    ui::Form form(QStringLiteral("frmSized"));
    form.Move(100, 100, 9000, 4000);
    placement.restore(form, defaults);
    EXPECT_EQ(form.Left(), c.expectedLeft);
    EXPECT_EQ(form.Top(), c.expectedTop);
    EXPECT_EQ(form.Width(), c.expectedWidth);
    EXPECT_EQ(form.Height(), c.expectedHeight);
    EXPECT_EQ(stored(QStringLiteral("MainWidth")), QString::fromLatin1(c.width));
    ui::Screen::setSize(1920, 1080);
  }
}

// A stored place where no part of the window, at the size it gets, would be on a screen is taken as
// the default place; one where some part of it is stays, also on a second screen beside the
// first, unless its size was cut to the screen: then it moves onto the screen. The screen is 28800
// x 16200 twips; a second one, where a case has it, lies to its right.
TEST_F(WindowPlacementTest, APlaceOffEveryScreenIsTakenAsTheDefault) {
  const int sw = ui::Screen::Width(), sh = ui::Screen::Height();
  ASSERT_EQ(sw, 28800);
  ASSERT_EQ(sh, 16200);
  const struct {
    const char* what;
    const char* left;
    const char* top;
    const char* width;
    bool secondScreen;
    int expectedLeft, expectedTop, expectedWidth = 7500;
  } cases[] = {
      {"far beyond every length", "99999999999999999999", "99999999999999999999", "7500", false, 1000, 900},
      {"far before every length", "-99999999999999999999", "-99999999999999999999", "7500", false, 1000, 900},
      {"only the left edge far off", "99999999999999999999", "300", "7500", false, 1000, 900},
      {"only the top edge far off", "300", "-99999999999999999999", "7500", false, 1000, 900},
      {"at the screen's right edge", "28800", "300", "7500", false, 1000, 900},
      {"at the screen's bottom edge", "300", "16200", "7500", false, 1000, 900},
      {"ending at the screen's left edge", "-7500", "300", "7500", false, 1000, 900},
      {"ending at the screen's top edge", "300", "-5000", "7500", false, 1000, 900},
      {"a twip on the screen at the left", "-7499", "300", "7500", false, -7499, 300},
      {"a twip on the screen at the bottom right", "28799", "16199", "7500", false, 28799, 16199},
      {"as wide as a length can be, from far left", "-2147483000", "300", "2147483647", false, 0, 900, 28800},
      {"as wide as the screen, ending left of it", "-28800", "300", "2147483647", false, 0, 900, 28800},
      {"as wide as the screen, a twip on it", "-28799", "300", "2147483647", false, 0, 300, 28800},
      {"as wide as the screen, at a place on it", "1000", "300", "2147483647", false, 0, 300, 28800},
      {"on the second screen", "30000", "300", "7500", true, 30000, 300},
      {"beyond the second screen", "48000", "300", "7500", true, 1000, 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.secondScreen) ui::Screen::setScreens({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)});
    store(QStringLiteral("MainLeft"), QString::fromLatin1(c.left));
    store(QStringLiteral("MainTop"), QString::fromLatin1(c.top));
    store(QStringLiteral("MainWidth"), QString::fromLatin1(c.width));
    store(QStringLiteral("MainHeight"), QStringLiteral("5000"));
    ui::Form form(QStringLiteral("frmPlaced"));
    placement.restore(form, defaults);
    EXPECT_EQ(form.Left(), c.expectedLeft);
    EXPECT_EQ(form.Top(), c.expectedTop);
    EXPECT_EQ(form.Width(), c.expectedWidth);
    EXPECT_EQ(form.Height(), 5000);
    // What is stored stays until the window stores its own place.
    EXPECT_EQ(stored(QStringLiteral("MainLeft")), QString::fromLatin1(c.left));
    ui::Screen::setSize(1920, 1080);
  }
}

// What a screen leaves to windows (1024 x 768 pixels here, without a panel 40 pixels high at its
// bottom or top): a window larger than that is cut to it, and one cut or at the default place
// (1000, 900, stored there or not) is moved into it; one within it, or one at its stored place and
// size, stays. On two such screens side by side, a window may lie across both.
TEST_F(WindowPlacementTest, AWindowCutOrAtTheDefaultPlaceLiesWhollyWithinItsScreensUsableArea) {
  const QRect bottomPanel(0, 0, 1024, 728), topPanel(0, 40, 1024, 728);
  const QList<QRect> twoScreens{QRect(0, 0, 1024, 768), QRect(1024, 0, 1024, 768)};
  const struct {
    const char* what;
    QList<QRect> usable;  // one screen of 1024 x 768 pixels when no second one is given
    const char *left, *top, *width, *height;
    int expectedLeft, expectedTop, expectedWidth, expectedHeight;
    QList<QRect> screens = {};
  } cases[] = {
      {"nothing stored but a size", {bottomPanel}, nullptr, nullptr, "2147483647", "2147483647", 0, 0, 15360, 10920},
      {"the default place stored", {bottomPanel}, "1000", "900", "30000", "20000", 0, 0, 15360, 10920},
      {"as large as the screen", {bottomPanel}, nullptr, nullptr, "15360", "11520", 0, 0, 15360, 10920},
      {"as large as the usable area", {bottomPanel}, nullptr, nullptr, "15360", "10920", 0, 0, 15360, 10920},
      {"not cut, at the default place", {bottomPanel}, nullptr, nullptr, "15000", "10000", 360, 900, 15000, 10000},
      {"below a panel at the top", {topPanel}, nullptr, nullptr, "2147483647", "2147483647", 0, 600, 15360, 10920},
      {"within the usable area", {bottomPanel}, "2000", "1500", "7500", "5000", 2000, 1500, 7500, 5000},
      {"at its stored place, over the panel", {bottomPanel}, "2000", "1500", "7500", "10000", 2000, 1500, 7500, 10000},
      {"cut at its stored place", {bottomPanel}, "2000", "1500", "7500", "11000", 2000, 0, 7500, 10920},
      {"across two screens", twoScreens, "10000", "1500", "12000", "5000", 10000, 1500, 12000, 5000, twoScreens},
      {"cut on the second screen", twoScreens, "20000", "1500", "2147483647", "2147483647", 15360, 0, 15360, 11520,
       twoScreens},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::ScreenAside screen(1024, 768);
    ui::Screen::setScreens(c.screens.isEmpty() ? QList<QRect>{QRect(0, 0, 1024, 768)} : c.screens, c.usable);
    const QString own = generatedKey();
    auto set = [&](const char* name, const char* text) {
      if (text)
        RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(own), QString::fromLatin1(name),
                                      QString::fromLatin1(text));
    };
    set("MainLeft", c.left);
    set("MainTop", c.top);
    set("MainWidth", c.width);
    set("MainHeight", c.height);
    ui::Form form(QStringLiteral("frmUsable"));
    WindowPlacement(own).restore(form, defaults);
    EXPECT_EQ(form.Left(), c.expectedLeft);
    EXPECT_EQ(form.Top(), c.expectedTop);
    EXPECT_EQ(form.Width(), c.expectedWidth);
    EXPECT_EQ(form.Height(), c.expectedHeight);
  }
}

// A window stores its place from the pixel it is at: the default place 1000, 900 opens at the
// pixels 67, 60 (15 twips each) and is stored back as 1005, 900. A stored place that opens at the
// default's pixels is the default place: a window as high as the screen (1024 x 768 pixels, all of
// it usable) is moved onto it there, and keeps its stored place a pixel beside.
TEST_F(WindowPlacementTest, AStoredPlaceAtTheDefaultsPixelIsTheDefaultPlace) {
  const struct {
    int left, top;
    bool atDefault;
  } cases[] = {
      {1005, 900, true}, {998, 900, true},   {1012, 900, true},  {1000, 893, true},  {1005, 907, true},
      {997, 900, false}, {1013, 900, false}, {1005, 892, false}, {1005, 908, false}, {1005, 1005, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
    const testsupport::ScreenAside screen(1024, 768);
    const WindowPlacement own{generatedKey()};
    own.setLength(QStringLiteral("MainLeft"), c.left);
    own.setLength(QStringLiteral("MainTop"), c.top);
    own.setLength(QStringLiteral("MainWidth"), 7500);
    own.setLength(QStringLiteral("MainHeight"), 11520);
    ui::Form form(QStringLiteral("frmDefault"));
    own.restore(form, defaults);
    EXPECT_EQ(form.Left(), c.left);
    EXPECT_EQ(form.Top(), c.atDefault ? 0 : c.top);
    EXPECT_EQ(form.Width(), 7500);
    EXPECT_EQ(form.Height(), 11520);
  }
}

TEST_F(WindowPlacementTest, AMinimizedOrMaximizedWindowIsPlacedOnlyInItsNormalState) {
  for (const int state : {ui::vbMinimized, ui::vbMaximized}) {
    SCOPED_TRACE(state);
    const WindowPlacement own{generatedKey()};
    ui::Form form(QStringLiteral("frmState"));
    form.Move(100, 200, 9000, 4000);
    form.setWindowState(state);
    own.restore(form, defaults);
    form.setWindowState(ui::vbNormal);
    EXPECT_EQ(form.Left(), 100);
    EXPECT_EQ(form.Top(), 200);
    EXPECT_EQ(form.Width(), 9000);
    EXPECT_EQ(form.Height(), 4000);
    // The values are still read, so the defaults are stored.
    EXPECT_EQ(own.length(QStringLiteral("MainWidth"), QStringLiteral("1")), 7500);
  }
}

}  // namespace
