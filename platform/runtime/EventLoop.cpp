#include "platform/runtime/EventLoop.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace rt {

namespace {
std::unique_ptr<EventLoop>& current() {
  static std::unique_ptr<EventLoop> loop;
  return loop;
}
}  // namespace

EventLoop& EventLoop::instance() {
  if (!current()) throw std::logic_error("no event loop installed");
  return *current();
}

bool EventLoop::installed() { return current() != nullptr; }

namespace {
// The nested loops running now, outermost first (one user-interface thread: one stack, whatever
// loop is in use): the commands' waits and the loops run for the user.
struct NestedLoop {
  enum class Kind { Pause, Call, User } kind;
  int64_t since = 0;     // when a call's wait began
  bool noticed = false;  // the call's pending notice was shown
};
std::vector<NestedLoop>& nested() {
  static std::vector<NestedLoop> loops;
  return loops;
}
int64_t loopNow() { return EventLoop::installed() ? EventLoop::instance().nowMs() : 0; }
// The call's wait that holds the input now, nullptr when none does.
NestedLoop* holdingCall() {
  auto& loops = nested();
  return !loops.empty() && loops.back().kind == NestedLoop::Kind::Call ? &loops.back() : nullptr;
}
}  // namespace

EventLoop::CommandWait::CommandWait(Waiting what) {
  nested().push_back({what == Waiting::Call ? NestedLoop::Kind::Call : NestedLoop::Kind::Pause, loopNow()});
}
EventLoop::CommandWait::~CommandWait() { nested().pop_back(); }
EventLoop::UserLoop::UserLoop() { nested().push_back({NestedLoop::Kind::User}); }
EventLoop::UserLoop::~UserLoop() { nested().pop_back(); }

bool EventLoop::commandWaiting() {
  return std::any_of(nested().begin(), nested().end(),
                     [](const NestedLoop& l) { return l.kind != NestedLoop::Kind::User; });
}

bool EventLoop::inputHeld() { return holdingCall() != nullptr; }

int64_t EventLoop::heldForMs() {
  const NestedLoop* call = holdingCall();
  return call ? std::max<int64_t>(0, loopNow() - call->since) : 0;
}

bool EventLoop::takePendingNotice(int64_t afterMs) {
  NestedLoop* call = holdingCall();
  if (!call || call->noticed || heldForMs() < afterMs) return false;
  call->noticed = true;
  return true;
}

void EventLoop::waitMs(int ms, Waiting what) {
  const CommandWait waiting(what);
  auto done = std::make_shared<bool>(false);
  const TimerId id = startTimer(std::max(1, ms), true, [done] { *done = true; });
  if (!runUntil([done] { return *done; })) stopTimer(id);
}

std::unique_ptr<EventLoop> EventLoop::install(std::unique_ptr<EventLoop> loop) {
  return std::exchange(current(), std::move(loop));
}

VirtualEventLoop::VirtualEventLoop() = default;
VirtualEventLoop::~VirtualEventLoop() = default;

void VirtualEventLoop::post(std::function<void()> fn) { posted_.push_back(std::move(fn)); }

TimerId VirtualEventLoop::startTimer(int intervalMs, bool singleShot, std::function<void()> fn) {
  if (intervalMs < 1) intervalMs = 1;
  TimerId id = nextId_++;
  timers_[id] = Timer{intervalMs, singleShot, now_ + intervalMs, std::move(fn)};
  return id;
}

void VirtualEventLoop::stopTimer(TimerId id) { timers_.erase(id); }

bool VirtualEventLoop::fireNextDueTimer() {
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it)
    if (mayFire(it->second) && (best == timers_.end() || it->second.due < best->second.due)) best = it;
  if (best == timers_.end()) return false;
  fire(best->first);
  return true;
}

void VirtualEventLoop::fire(TimerId id) {
  auto it = timers_.find(id);
  auto fn = it->second.fn;  // the handler may stop or restart its own timer
  if (it->second.singleShot) {
    timers_.erase(it);
    fn();
    return;
  }
  // A periodic timer does not fire again while its handler runs (a slow call in it outlasts the
  // period), as on Qt's loop. Its next time is set from when it fired: a handler that outlasted
  // its period finds it due again on return, and it takes its turn with the others then due.
  it->second.due = now_ + it->second.interval;
  it->second.running = true;
  struct Returned {
    std::map<TimerId, Timer>& timers;
    TimerId id;
    ~Returned() {
      if (auto it = timers.find(id); it != timers.end()) it->second.running = false;
    }
  } returned{timers_, id};
  fn();
}

int64_t VirtualEventLoop::nextDue() const {
  int64_t next = INT64_MAX;
  for (const auto& [id, t] : timers_)
    if (!t.running) next = std::min(next, t.due);
  return next;
}

bool VirtualEventLoop::runOne() {
  if (!posted_.empty()) {
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    fn();
    return true;
  }
  return fireNextDueTimer();
}

void VirtualEventLoop::doEvents() {
  // Handles what is pending now; events posted meanwhile wait for the next call, as messages
  // posted during a DoEvents do when the queue is read once.
  size_t n = posted_.size();
  for (size_t i = 0; i < n && !posted_.empty(); ++i) {
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    fn();
  }
  // Then each timer that is due now, once, earliest first: one whose handler outlasts its period
  // is due again on return, and waits for the next call.
  std::vector<std::pair<int64_t, TimerId>> due;
  for (const auto& [id, t] : timers_)
    if (mayFire(t)) due.emplace_back(t.due, id);
  std::sort(due.begin(), due.end());
  for (const auto& [when, id] : due)
    if (auto it = timers_.find(id); it != timers_.end() && mayFire(it->second)) fire(id);
}

void VirtualEventLoop::drain() {
  while (!posted_.empty()) {
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    fn();
  }
}

void VirtualEventLoop::advance(int64_t ms) {
  // Ends once its time has come, also when what ran has taken the clock past it (a handler that
  // waits on a slow call, again and again): what is due then waits for the next run.
  const int64_t end = now_ + ms;
  while (now_ <= end) {
    if (runOne()) continue;
    const int64_t next = nextDue();
    if (next > end) break;
    now_ = next;
  }
  now_ = std::max(now_, end);
}

bool VirtualEventLoop::runUntil(const std::function<bool()>& done) {
  const int64_t limit = now_ + runLimit_;
  while (!done()) {
    if (now_ > limit) return false;  // what ran has taken the clock past the limit
    if (runOne()) continue;
    const int64_t next = nextDue();
    if (next == INT64_MAX) return false;
    if (next > limit) {
      now_ = std::max(now_, limit);  // a nested loop may have run past the limit already
      return false;
    }
    now_ = next;
  }
  return true;
}

int VirtualEventLoop::exec() {
  quit_ = false;
  runUntil([this] { return quit_; });
  return quitCode_;
}

void VirtualEventLoop::quit(int code) {
  quit_ = true;
  quitCode_ = code;
}

}  // namespace rt
