// The one event loop of the user-interface thread: timers, posted events and the pending-messages
// pump. The program runs it on Qt's loop; tests run it on a virtual clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace rt {

using TimerId = int64_t;

class EventLoop {
 public:
  virtual ~EventLoop() = default;

  // The loop in use. One must have been installed.
  static EventLoop& instance();
  static bool installed();
  // Installs a loop and returns the previous one (tests install a fresh virtual loop each).
  static std::unique_ptr<EventLoop> install(std::unique_ptr<EventLoop> loop);

  // Milliseconds since the loop started (monotonic).
  virtual int64_t nowMs() const = 0;
  // Runs fn later on the loop, after the current call has returned (a posted message).
  virtual void post(std::function<void()> fn) = 0;
  // Runs fn later on the loop as the loop's own housekeeping (freeing unloaded windows): it runs
  // no program code, so a loop that treats posted events as user input leaves it untouched.
  virtual void postHousekeeping(std::function<void()> fn) { post(std::move(fn)); }
  // Calls fn every intervalMs (once when singleShot) while the loop runs; intervalMs >= 1.
  virtual TimerId startTimer(int intervalMs, bool singleShot, std::function<void()> fn) = 0;
  virtual void stopTimer(TimerId id) = 0;
  // Handles every posted event and due timer, then returns (the run-time's DoEvents).
  virtual void doEvents() = 0;
  // Runs the loop until done() is true (a nested loop: modal windows, popup menus).
  // Returns false when the loop cannot go on (virtual loop: nothing left to run, or the
  // virtual time limit was reached) with done() still false.
  virtual bool runUntil(const std::function<bool()>& done) = 0;
  // The outermost loop of the program; returns when quit() is called.
  virtual int exec() = 0;
  virtual void quit(int code = 0) = 0;

  // A command under way that waits on the loop (a server call, a pause): the loop handles events
  // meanwhile, as it does at its top level, but the command still holds what it works on, so what
  // they start must not take it away (the server-loss recovery waits for the command's end). A
  // scope guard: the command waits while one lives.
  class CommandWait {
   public:
    CommandWait();
    ~CommandWait();
    CommandWait(const CommandWait&) = delete;
    CommandWait& operator=(const CommandWait&) = delete;
  };
  // Whether a command waits on the loop now, at any depth.
  static bool commandWaiting();
  // The waiting command's time: runs the loop for ms (>= 1) under a CommandWait. The virtual loop
  // gives up at its run limit.
  void waitMs(int ms);
};

// A loop on a virtual clock for tests: time moves only when the loop has nothing else to do
// and waits for a timer, or when the test advances it. It never runs back.
class VirtualEventLoop : public EventLoop {
 public:
  VirtualEventLoop();
  ~VirtualEventLoop() override;

  int64_t nowMs() const override { return now_; }
  void post(std::function<void()> fn) override;
  TimerId startTimer(int intervalMs, bool singleShot, std::function<void()> fn) override;
  void stopTimer(TimerId id) override;
  void doEvents() override;
  bool runUntil(const std::function<bool()>& done) override;
  int exec() override;
  void quit(int code = 0) override;

  // Runs the loop for ms of virtual time: posted events, then every timer due on the way. What
  // ran meanwhile may have held the loop for longer (a nested loop); the clock then stays there.
  void advance(int64_t ms);
  // Handles posted events until none is left (timers only if already due).
  void drain();
  // A nested runUntil gives up after this much virtual time without done() (default 24 h).
  void setRunLimitMs(int64_t ms) { runLimit_ = ms; }
  bool hasPending() const { return !posted_.empty(); }
  size_t activeTimers() const { return timers_.size(); }

 private:
  struct Timer {
    int interval;
    bool singleShot;
    int64_t due;
    std::function<void()> fn;
  };
  bool runOne();            // one posted event or one due timer; false when none
  bool fireNextDueTimer();  // the earliest due timer, if any is due now
  int64_t now_ = 0;
  int64_t runLimit_ = 24LL * 3600 * 1000;
  TimerId nextId_ = 1;
  std::deque<std::function<void()>> posted_;
  std::map<TimerId, Timer> timers_;
  bool quit_ = false;
  int quitCode_ = 0;
};

}  // namespace rt
