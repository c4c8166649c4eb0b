#include "platform/runtime/EventLoop.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(VirtualEventLoop, PostedEventsRunAfterTheCallAndTimersOnTheVirtualClock) {
  rt::VirtualEventLoop loop;
  std::vector<int> seen;
  loop.post([&] { seen.push_back(1); });
  auto id = loop.startTimer(100, false, [&] { seen.push_back(static_cast<int>(loop.nowMs())); });
  EXPECT_TRUE(seen.empty());
  loop.advance(350);
  EXPECT_EQ(seen, (std::vector<int>{1, 100, 200, 300}));
  loop.stopTimer(id);
  loop.advance(1000);
  EXPECT_EQ(seen.size(), 4u);
}

TEST(VirtualEventLoop, RunUntilAdvancesToTheNextTimerAndGivesUpWhenNothingIsLeft) {
  rt::VirtualEventLoop loop;
  bool done = false;
  loop.startTimer(17 * 60 * 1000, true, [&] { done = true; });
  EXPECT_TRUE(loop.runUntil([&] { return done; }));
  EXPECT_EQ(loop.nowMs(), 17 * 60 * 1000);
  EXPECT_FALSE(loop.runUntil([] { return false; }));
}

}  // namespace
