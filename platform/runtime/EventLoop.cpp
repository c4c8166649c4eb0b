#include "platform/runtime/EventLoop.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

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
// Commands that wait on the loop now (one user-interface thread: one count, whatever loop is in use).
int& commandWaits() {
  static int n = 0;
  return n;
}
}  // namespace

EventLoop::CommandWait::CommandWait() { ++commandWaits(); }
EventLoop::CommandWait::~CommandWait() { --commandWaits(); }
bool EventLoop::commandWaiting() { return commandWaits() > 0; }

void EventLoop::waitMs(int ms) {
  const CommandWait waiting;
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
    if (it->second.due <= now_ && (best == timers_.end() || it->second.due < best->second.due)) best = it;
  if (best == timers_.end()) return false;
  TimerId id = best->first;
  auto fn = best->second.fn;  // the handler may stop or restart its own timer
  if (best->second.singleShot)
    timers_.erase(best);
  else
    best->second.due = now_ + best->second.interval;
  (void)id;
  fn();
  return true;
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
  while (fireNextDueTimer()) {
  }
}

void VirtualEventLoop::drain() {
  while (!posted_.empty()) {
    auto fn = std::move(posted_.front());
    posted_.pop_front();
    fn();
  }
}

void VirtualEventLoop::advance(int64_t ms) {
  const int64_t end = now_ + ms;
  for (;;) {
    while (runOne()) {
    }
    int64_t next = end + 1;
    for (auto& [id, t] : timers_) next = std::min(next, t.due);
    if (next > end) break;
    now_ = next;
  }
  now_ = std::max(now_, end);
}

bool VirtualEventLoop::runUntil(const std::function<bool()>& done) {
  const int64_t limit = now_ + runLimit_;
  while (!done()) {
    if (runOne()) continue;
    if (timers_.empty()) return false;
    int64_t next = INT64_MAX;
    for (auto& [id, t] : timers_) next = std::min(next, t.due);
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
