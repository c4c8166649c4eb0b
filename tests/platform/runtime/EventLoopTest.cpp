#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

// A posted event that holds the loop longer than the advance it runs in (a box left open, a slow
// call): the clock stays where the nested loop left it, and a timer armed in there fires when it
// falls due afterwards.
TEST(VirtualEventLoop, ANestedLoopThatRunsPastTheAdvanceNeverSetsTheClockBack) {
  struct Hold {
    const char* how;
    std::function<void(rt::VirtualEventLoop&)> run;  // holds the loop for 5000 ms
  };
  const Hold holds[] = {
      {"a nested advance (a box's wait)", [](rt::VirtualEventLoop& loop) { loop.advance(5000); }},
      {"a nested runUntil (a slowed call)",
       [](rt::VirtualEventLoop& loop) {
         bool done = false;
         loop.startTimer(5000, true, [&] { done = true; });
         EXPECT_TRUE(loop.runUntil([&] { return done; }));
       }},
  };
  for (const Hold& hold : holds) {
    SCOPED_TRACE(hold.how);
    rt::VirtualEventLoop loop;
    std::vector<int64_t> seen;  // the clock, looked at on the way
    int64_t firedAt = -1;
    // Armed 4500 ms into the hold, due 500 ms after it.
    loop.startTimer(4500, true, [&] {
      seen.push_back(loop.nowMs());
      loop.startTimer(1000, true, [&] { firedAt = loop.nowMs(); });
    });
    loop.post([&] { hold.run(loop); });
    loop.advance(1000);
    seen.push_back(loop.nowMs());
    loop.advance(600);
    seen.push_back(loop.nowMs());
    EXPECT_EQ(firedAt, 5500);
    EXPECT_EQ(seen, (std::vector<int64_t>{4500, 5000, 5600}));
  }
}

// A nested runUntil that gives up at its limit leaves the clock where it is when something inside
// it (a box held open) has already moved it past the limit.
TEST(VirtualEventLoop, RunUntilAtItsLimitNeverSetsTheClockBack) {
  rt::VirtualEventLoop loop;
  loop.setRunLimitMs(1000);
  loop.startTimer(10000, true, [] {});
  loop.post([&] { loop.advance(5000); });
  EXPECT_FALSE(loop.runUntil([] { return false; }));
  EXPECT_EQ(loop.nowMs(), 5000);
}

// A command that waits on the loop (a server call, a pause) is under way for everything the loop
// runs meanwhile, in a nested wait too; the loop's own runs are not, nor is anything after the wait.
// On the virtual loop and on Qt's.
TEST(EventLoop, ACommandWaitingOnTheLoopIsUnderWayForWhatRunsMeanwhile) {
  static int argc = 1;
  static char name[] = "test_runtime";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);  // kept for the process
  const std::function<std::unique_ptr<rt::EventLoop>()> loops[] = {
      [] { return std::make_unique<rt::VirtualEventLoop>(); },
      [] { return std::make_unique<rt::QtEventLoop>(); },
  };
  for (size_t i = 0; i < std::size(loops); ++i) {
    SCOPED_TRACE(i == 0 ? "virtual loop" : "Qt loop");
    const std::unique_ptr<rt::EventLoop> loop = loops[i]();
    std::vector<std::string> seen;
    const auto look = [&](const char* what) {
      seen.push_back(std::string(what) + (rt::EventLoop::commandWaiting() ? " under way" : " idle"));
    };
    bool done = false;
    loop->post([&] {
      look("before");
      loop->startTimer(5, true, [&] {
        look("in the wait");
        loop->startTimer(5, true, [&] { look("in the nested wait"); });
        loop->waitMs(20);
        look("after the nested wait");
      });
      loop->waitMs(50);
      look("after the wait");
      loop->startTimer(5, true, [&] {
        look("later");
        done = true;
      });
    });
    EXPECT_TRUE(loop->runUntil([&] { return done; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"before idle", "in the wait under way", "in the nested wait under way",
                                              "after the nested wait under way", "after the wait idle", "later idle"}));
    EXPECT_FALSE(rt::EventLoop::commandWaiting());
  }
}

}  // namespace
