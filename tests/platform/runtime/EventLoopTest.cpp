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

// The two loops a test runs on: the virtual one and Qt's (with the application it needs, kept for
// the process).
std::unique_ptr<rt::EventLoop> qtLoop() {
  static int argc = 1;
  static char name[] = "test_runtime";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  return std::make_unique<rt::QtEventLoop>();
}
const std::function<std::unique_ptr<rt::EventLoop>()> bothLoops[] = {
    [] { return std::make_unique<rt::VirtualEventLoop>(); },
    qtLoop,
};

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
  for (size_t i = 0; i < std::size(bothLoops); ++i) {
    SCOPED_TRACE(i == 0 ? "virtual loop" : "Qt loop");
    const std::unique_ptr<rt::EventLoop> loop = bothLoops[i]();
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

// A periodic timer whose handler waits on the loop for longer than the period (a slow server read
// in a clock's tick) does not fire again inside its own handler: it fires again once the handler
// has returned. On the virtual loop and on Qt's.
TEST(EventLoop, APeriodicTimerDoesNotFireAgainWhileItsHandlerWaits) {
  for (size_t i = 0; i < std::size(bothLoops); ++i) {
    SCOPED_TRACE(i == 0 ? "virtual loop" : "Qt loop");
    const std::unique_ptr<rt::EventLoop> loop = bothLoops[i]();
    int depth = 0, deepest = 0, ticks = 0;
    const rt::TimerId clock = loop->startTimer(5, false, [&] {
      ++ticks;
      ++depth;
      deepest = std::max(deepest, depth);
      if (depth <= 3) loop->waitMs(12, rt::EventLoop::Waiting::Call);  // (bounded: the old loop nested on)
      --depth;
    });
    EXPECT_TRUE(loop->runUntil([&] { return ticks >= 3 && depth == 0; }));
    loop->stopTimer(clock);
    EXPECT_EQ(deepest, 1);
  }
}

// A periodic handler that waits on the loop for part of its period, all of it or longer (a clock
// reading a slow server): the run ends once its time has come, each tick of the virtual clock's
// timers on time or, after a handler that outlasted its period, at once on its return.
TEST(VirtualEventLoop, ARunEndsOnTimeWhateverAPeriodicHandlerWaits) {
  struct Case {
    double periods;              // how long the handler waits, in periods of 100 ms
    std::vector<int64_t> ticks;  // when it fired during advance(1000)
    int64_t endsAt;              // the clock when the advance returns
  };
  const Case cases[] = {
      {0.5, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 1050},
      {1, {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 1100},
      {1.5, {100, 250, 400, 550, 700, 850, 1000}, 1150},
      {6, {100, 700}, 1300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.periods);
    rt::VirtualEventLoop loop;
    std::vector<int64_t> ticks, others;
    loop.startTimer(100, false, [&] {
      ticks.push_back(loop.nowMs());
      if (ticks.size() < 50) loop.waitMs(static_cast<int>(c.periods * 100), rt::EventLoop::Waiting::Call);
    });
    loop.startTimer(250, false, [&] { others.push_back(loop.nowMs()); });
    loop.advance(1000);
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(loop.nowMs(), c.endsAt);
    // The other timer kept its times, also inside the waits.
    ASSERT_GE(others.size(), 4u);
    EXPECT_EQ(std::vector<int64_t>(others.begin(), others.begin() + 4), (std::vector<int64_t>{250, 500, 750, 1000}));
    // The next run ends on time too.
    loop.advance(1000);
    EXPECT_LE(loop.nowMs(), c.endsAt + 1000 + static_cast<int64_t>(c.periods * 100));
    EXPECT_LT(ticks.size(), 50u);
  }
}

// DoEvents handles the timers that are due when it is called, each at most once, also one whose
// handler outlasts its period and is due again on return.
TEST(VirtualEventLoop, DoEventsFiresEachDueTimerAtMostOnce) {
  for (const double periods : {0.5, 1.0, 1.5, 6.0}) {
    SCOPED_TRACE(periods);
    rt::VirtualEventLoop loop;
    int slow = 0, quick = 0;
    int slowInDoEvents = -1, quickInDoEvents = -1;
    loop.startTimer(100, true, [&] {  // armed first: fires first at 100
      const int slowBefore = slow, quickBefore = quick;
      loop.doEvents();
      slowInDoEvents = slow - slowBefore;
      quickInDoEvents = quick - quickBefore;
    });
    loop.startTimer(100, false, [&] {
      ++slow;
      if (slow < 50) loop.waitMs(static_cast<int>(periods * 100), rt::EventLoop::Waiting::Call);
    });
    loop.startTimer(100, false, [&] { ++quick; });
    loop.advance(100);
    EXPECT_EQ(slowInDoEvents, 1);
    EXPECT_GE(quickInDoEvents, 1);
    EXPECT_LT(slow, 50);
  }
}

// The user's input is held while the innermost loop is a command's wait for a server call: not in
// a pause, not in a loop run for the user (a box opened inside the wait), and again in a call's
// wait inside that. The notice of a pending call is due once per call, after the time given.
TEST(VirtualEventLoop, TheInputIsHeldWhileTheInnermostLoopIsACallsWait) {
  auto installed = std::make_unique<rt::VirtualEventLoop>();
  rt::VirtualEventLoop& loop = *installed;
  std::unique_ptr<rt::EventLoop> previous = rt::EventLoop::install(std::move(installed));
  std::vector<std::string> seen;
  const auto look = [&](const char* where) {
    seen.push_back(std::string(where) + (rt::EventLoop::inputHeld() ? " held" : " free"));
  };
  std::vector<bool> notices;  // at 1 s, 6 s and 7 s into the call
  loop.post([&] {
    look("before");
    loop.startTimer(1000, true, [&] {
      look("in the call");
      notices.push_back(rt::EventLoop::takePendingNotice(5000));
      {
        const rt::EventLoop::UserLoop box;
        look("in a box");
        loop.waitMs(100, rt::EventLoop::Waiting::Pause);
        look("after a pause in the box");
        loop.startTimer(10, true, [&] { look("in a call in the box"); });
        loop.waitMs(100, rt::EventLoop::Waiting::Call);
      }
      look("after the box");
    });
    loop.startTimer(6000, true, [&] {
      EXPECT_GE(rt::EventLoop::heldForMs(), 6000);
      notices.push_back(rt::EventLoop::takePendingNotice(5000));
    });
    loop.startTimer(7000, true, [&] { notices.push_back(rt::EventLoop::takePendingNotice(5000)); });
    loop.waitMs(8000, rt::EventLoop::Waiting::Call);
    look("after the call");
    loop.waitMs(10, rt::EventLoop::Waiting::Pause);
  });
  loop.advance(10000);
  EXPECT_EQ(seen, (std::vector<std::string>{"before free", "in the call held", "in a box free",
                                            "after a pause in the box free", "in a call in the box held",
                                            "after the box held", "after the call free"}));
  EXPECT_EQ(notices, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(rt::EventLoop::inputHeld());
  EXPECT_EQ(rt::EventLoop::heldForMs(), 0);
  rt::EventLoop::install(std::move(previous));
}

}  // namespace
