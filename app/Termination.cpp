#include "app/Termination.h"

#include "platform/runtime/EventLoop.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/Program.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t firstSignal = 0;

// The bound has passed: the program ends as the first signal ends a process.
void onBound(int) {
  static const char text[] = "opcvindle: not ended within a minute of the signal to end; ending now\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
  const int number = firstSignal != 0 ? firstSignal : SIGTERM;
  std::signal(number, SIG_DFL);
  std::raise(number);
  ::_exit(128 + number);
}

void onSignal(int number) {
  // The second signal of a kind takes its usual course.
  std::signal(number, SIG_DFL);
  if (firstSignal == 0) {
    firstSignal = number;
    std::signal(SIGALRM, onBound);
    ::alarm(TerminationBoundSeconds);
  }
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Closes what the program waits on, one window at a time, then asks the main window to close.
class Ending {
 public:
  explicit Ending(ui::qt::QtBackend& backend) : backend_(backend) {}

  void request() {
    if (requested_) return;
    requested_ = true;
    later(0);
  }

 private:
  using ModalEscape = ui::qt::QtBackend::ModalEscape;

  void later(int ms) {
    QTimer::singleShot(ms, qApp, [this] { step(); });
  }

  void step() {
    // Once the close has been asked, it goes on as the close box's does: its question waits for
    // the user, and a close that the user refused leaves the end to the bound.
    if (closeAsked_ || ui::Forms().empty()) return;
    // A command that waits for a server call holds the user's input, and so the closing too, until
    // the call has returned.
    if (rt::EventLoop::inputHeld()) {
      later(250);
      return;
    }
    switch (backend_.escapeModalWindow()) {
      case ModalEscape::Closing:
        later(20);
        return;
      case ModalEscape::Waiting:
        later(250);
        return;
      case ModalEscape::None:
        break;
    }
    // A main window that is still loading closes once it shows.
    ui::Form* main = Program::MainWindow();
    if (!main || !main->Visible()) {
      later(250);
      return;
    }
    closeAsked_ = true;
    backend_.runInput([] { Program::Close(); });
  }

  ui::qt::QtBackend& backend_;
  bool requested_ = false;
  bool closeAsked_ = false;
};

}  // namespace

void endOnTerminationSignals(ui::qt::QtBackend& backend) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  static Ending ending(backend);
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
    }
    ending.request();
  });
  for (int number : {SIGTERM, SIGINT, SIGHUP}) std::signal(number, onSignal);
}

}  // namespace app
