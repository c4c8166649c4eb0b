// The executable: the Qt event loop and window backend, then the program's main procedure with
// the command line. The program ends when its last window has unloaded. Asked to end by a signal
// (SIGTERM, SIGINT, SIGHUP), it closes its main window as the close box does, so that its
// settings are saved and its servers disconnected; a second signal ends it at once.
#include "platform/lang/ErrorKitTexts.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/Program.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>

#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int number) {
  // The second signal takes its usual course.
  std::signal(number, SIG_DFL);
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// The signals that ask the program to end reach the event loop as a close of the main window.
void closeOnSignals(ui::qt::QtBackend& backend) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&backend] {
    char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
    }
    // One close at a time: a request that comes while the program asks the user is the same one.
    static bool closing = false;
    if (closing) return;
    closing = true;
    backend.runInput([] { Program::Close(); });
    closing = false;
  });
  for (int number : {SIGTERM, SIGINT, SIGHUP}) std::signal(number, onSignal);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
  ui::qt::QtBackend& backend = ui::qt::QtBackend::install();
  rt::kit::setSwitch(1);
  lang::installErrorKitTexts();

  int result = 0;
  try {
    // Hidden windows count: the program runs until every window has unloaded.
    backend.setLastWindowUnloaded([] { QCoreApplication::exit(0); });
    closeOnSignals(backend);
    Program::Start(QApplication::arguments().mid(1).join(QLatin1Char(' ')));
    if (!ui::Forms().empty()) result = rt::EventLoop::instance().exec();
  } catch (const rt::EndProgram&) {
  }

  // The windows go before the application does.
  ui::FormRefBase::resetAll();
  ui::Backend::install(nullptr);
  return result;
}
