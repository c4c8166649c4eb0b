/*
 * Sets up Qt, the event loop, the window backend and the error kit, then starts the program with
 * its arguments joined by spaces. The event loop runs only while a window exists, and afterwards
 * the windows and then the backend are dropped, all before the QApplication goes.
 */
#include "app/Run.h"

#include "app/Termination.h"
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
#include <QStringList>

#include <memory>

int app::run(int argc, char** argv, const std::function<void()>& started) {
  QApplication application(argc, argv);
  // The end comes from setLastWindowUnloaded below, not from Qt's count of closed windows.
  QApplication::setQuitOnLastWindowClosed(false);
  rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
  ui::qt::QtBackend& backend = ui::qt::QtBackend::install();
  rt::kit::setSwitch(1);
  lang::installErrorKitTexts();

  int result = 0;
  try {
    // Hidden windows count: the program runs until every window has unloaded.
    backend.setLastWindowUnloaded([] { QCoreApplication::exit(0); });
    endOnTerminationSignals(backend);
    Program::Start(QApplication::arguments().mid(1).join(QLatin1Char(' ')));
    if (started) started();
    // With no window after the start, the loop is skipped and the exit code stays 0, as it does
    // when EndProgram is thrown.
    if (!ui::Forms().empty()) result = rt::EventLoop::instance().exec();
  } catch (const rt::EndProgram&) {
  }

  // The windows go before the application does.
  ui::FormRefBase::resetAll();
  ui::Backend::install(nullptr);
  return result;
}
