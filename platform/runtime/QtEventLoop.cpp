/*
 * Maps the EventLoop calls onto Qt. Posted functions go through a queued invocation on the
 * application object. Each timer is a heap QTimer kept in timers_ under its own id. Nested runs
 * spin processEvents until done() holds.
 */
#include "platform/runtime/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace rt {

QtEventLoop::QtEventLoop() { clock_.start(); }

QtEventLoop::~QtEventLoop() {
  for (auto& [id, timer] : timers_) delete timer;
}

void QtEventLoop::post(std::function<void()> fn) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

TimerId QtEventLoop::startTimer(int intervalMs, bool singleShot, std::function<void()> fn) {
  TimerId id = nextId_++;
  auto* timer = new QTimer();
  timer->setInterval(intervalMs < 1 ? 1 : intervalMs);
  timer->setSingleShot(singleShot);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, [this, id, singleShot, fn = std::move(fn)] {
    // A single-shot timer removes itself before its handler runs, so the handler can start timers
    // or stop this id and find it already gone.
    if (singleShot) stopTimer(id);
    fn();
  });
  timers_[id] = timer;
  timer->start();
  return id;
}

void QtEventLoop::stopTimer(TimerId id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  // deleteLater rather than delete, because stopTimer can be reached from inside this timer's own
  // timeout handler, which is still on the stack.
  it->second->deleteLater();
  timers_.erase(it);
}

void QtEventLoop::doEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

bool QtEventLoop::runUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  return true;
}

int QtEventLoop::exec() { return QCoreApplication::exec(); }

void QtEventLoop::quit(int code) { QCoreApplication::exit(code); }

}  // namespace rt
