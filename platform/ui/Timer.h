// The timer control: while its form is loaded, Enabled and Interval > 0, it raises Timer every
// Interval ms of the event loop (so only while the loop runs: also inside modal windows, message
// boxes and popup menus). Interval 0 never fires; at most 65,535. Setting Interval, or enabling a
// disabled timer, restarts the count.
//
//   ui::Timer Timer1{this, "Timer1"};
//   Timer1.setInterval(1000);
//   Timer1.Timer = [this] { Timer1_Timer(); };
#pragma once

#include "platform/runtime/EventLoop.h"
#include "platform/ui/Control.h"

namespace ui {

class TimerControl : public Control {
 public:
  TimerControl(Form* form, QString name, int index = -1);
  ~TimerControl() override;
  QString typeName() const override { return QStringLiteral("Timer"); }
  bool isFocusable() const override { return false; }
  bool hasTabIndex() const override { return false; }

  int Interval() const { return interval_; }
  void setInterval(int ms);  // 380 outside 0..65535
  void setEnabled(bool v) override;
  // Whether an event-loop timer is running for it now.
  bool isRunning() const { return running_; }

  std::function<void()> Timer;

  void formLoaded() override;
  void formUnloaded() override;
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 private:
  void restart();
  void stop();
  int interval_ = 0;
  bool running_ = false;
  rt::TimerId id_ = 0;
};

using Timer = TimerControl;

}  // namespace ui
