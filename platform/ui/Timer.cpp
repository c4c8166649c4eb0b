/*
 * Runs the timer control on an event-loop timer. restart() always stops first, then starts a new
 * repeating timer only when the control is enabled, Interval is positive and the form is loaded;
 * stop() cancels it and zeroes id_. Interval changes, Enabled changes, form load and unload all go
 * through these two methods, so each of them starts the count over or ends it.
 */
#include "platform/ui/Timer.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Form.h"

namespace ui {

TimerControl::TimerControl(Form* form, QString name, int index) : Control(form, std::move(name), index) {
  setTabStop(false);
}

TimerControl::~TimerControl() { stop(); }

void TimerControl::stop() {
  if (!running_) return;
  running_ = false;
  // stopTimer is called only when an event loop is installed, so destroying a running control
  // without a loop does not reach instance().
  if (rt::EventLoop::installed()) rt::EventLoop::instance().stopTimer(id_);
  id_ = 0;
}

void TimerControl::restart() {
  stop();
  if (!Enabled() || interval_ <= 0 || !parentForm() || !parentForm()->isLoaded()) return;
  running_ = true;
  id_ = rt::EventLoop::instance().startTimer(interval_, false, [this] {
    // The callback checks running_ and Enabled again, so a tick that arrives while either is false
    // raises no Timer.
    if (running_ && Enabled()) raise(Timer);
  });
}

void TimerControl::setInterval(int ms) {
  // Error 380 is raised before interval_ changes, so the old interval and the running timer stay
  // as they were.
  if (ms < 0 || ms > 65535) rt::raise(380);
  const bool differs = ms != interval_;
  interval_ = ms;
  if (differs) changed(QStringLiteral("Interval"));
  // restart runs even when the value is unchanged, so setting the same Interval again starts the
  // count over.
  restart();
}

void TimerControl::setEnabled(bool v) {
  // Enabling a running timer does not restart its count; disabling and enabling does.
  if (v == Enabled()) return;
  Control::setEnabled(v);
  restart();
}

void TimerControl::formLoaded() { restart(); }
void TimerControl::formUnloaded() { stop(); }

QString TimerControl::property(const QString& name) const {
  if (name.trimmed().compare(QLatin1String("Interval"), Qt::CaseInsensitive) == 0) return QString::number(interval_);
  return Control::property(name);
}

void TimerControl::setProperty(const QString& name, const QString& value) {
  if (name.trimmed().compare(QLatin1String("Interval"), Qt::CaseInsensitive) == 0) return setInterval(textInt(value));
  Control::setProperty(name, value);
}

}  // namespace ui
