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

  // What a command waits for on the loop: a pause of its own, or the answer of a server call.
  enum class Waiting { Pause, Call };
  // A command under way that waits on the loop (a server call, a pause): the loop handles events
  // meanwhile, as it does at its top level, but the command still holds what it works on, so what
  // they start must not take it away (the server-loss recovery waits for the command's end). A
  // scope guard: the command waits while one lives. While a call waits in the innermost loop, the
  // user's input is held (inputHeld).
  class CommandWait {
   public:
    explicit CommandWait(Waiting what = Waiting::Pause);
    ~CommandWait();
    CommandWait(const CommandWait&) = delete;
    CommandWait& operator=(const CommandWait&) = delete;
  };
  // A loop run for the user inside whatever runs now: a modal window, a message, input or file
  // box, a popup menu, a drag. A scope guard: while one lives and no command waits inside it, its
  // loop is the innermost one and takes the user's input.
  class UserLoop {
   public:
    UserLoop();
    ~UserLoop();
    UserLoop(const UserLoop&) = delete;
    UserLoop& operator=(const UserLoop&) = delete;
  };
  // Whether a command waits on the loop now, at any depth.
  static bool commandWaiting();
  // Whether the user's input is held now: the innermost loop is a command's wait for a server
  // call. Held input is dropped, not given later; painting, the program's timers and posted events
  // go on.
  static bool inputHeld();
  // How long the call that holds the input has waited so far (0 when the input is not held).
  static int64_t heldForMs();
  // Whether the notice of a pending call is due now: the input is held by a call that has waited
  // at least afterMs and has not had its notice yet. Once true, false for the rest of that call.
  static bool takePendingNotice(int64_t afterMs);
  // The waiting command's time: runs the loop for ms (>= 1) under a CommandWait of that kind. The
  // virtual loop gives up at its run limit.
  void waitMs(int ms, Waiting what = Waiting::Pause);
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
  // ran meanwhile may have held the loop for longer (a nested loop); the clock then stays there,
  // and the run ends: what is due by then waits for the next run.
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
    bool running = false;  // its handler is on the stack: it does not fire again until it returns
  };
  bool runOne();            // one posted event or one due timer; false when none
  bool fireNextDueTimer();  // the earliest due timer, if any is due now
  void fire(TimerId id);    // runs the timer's handler (the timer exists)
  bool mayFire(const Timer& t) const { return !t.running && t.due <= now_; }
  int64_t nextDue() const;  // when the next timer that may fire falls due (INT64_MAX: none)
  int64_t now_ = 0;
  int64_t runLimit_ = 24LL * 3600 * 1000;
  TimerId nextId_ = 1;
  std::deque<std::function<void()>> posted_;
  std::map<TimerId, Timer> timers_;
  bool quit_ = false;
  int quitCode_ = 0;
};

}  // namespace rt
