// The event loop of the running program, on Qt's event dispatcher.
#pragma once

#include "platform/runtime/EventLoop.h"

#include <QElapsedTimer>

#include <map>

class QTimer;

namespace rt {

class QtEventLoop : public EventLoop {
 public:
  QtEventLoop();  // needs a QCoreApplication (or QApplication)
  ~QtEventLoop() override;

  int64_t nowMs() const override { return clock_.elapsed(); }
  void post(std::function<void()> fn) override;
  TimerId startTimer(int intervalMs, bool singleShot, std::function<void()> fn) override;
  void stopTimer(TimerId id) override;
  void doEvents() override;
  bool runUntil(const std::function<bool()>& done) override;
  int exec() override;
  void quit(int code = 0) override;

 private:
  QElapsedTimer clock_;
  TimerId nextId_ = 1;
  std::map<TimerId, QTimer*> timers_;
};

}  // namespace rt
