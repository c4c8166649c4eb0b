// The executable: the Qt event loop and window backend, then the program's main procedure with
// the command line. The program ends when its last window has unloaded.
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
#include <QTimer>

#include <memory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
  ui::qt::QtBackend::install();
  rt::kit::setSwitch(1);
  lang::installErrorKitTexts();

  int result = 0;
  try {
    Program::Start(QApplication::arguments().mid(1).join(QLatin1Char(' ')));

    // Hidden windows count: the program runs until every window has unloaded.
    QTimer lastWindow;
    QObject::connect(&lastWindow, &QTimer::timeout, [] {
      if (ui::Forms().empty()) QCoreApplication::exit(0);
    });
    lastWindow.start(200);
    result = rt::EventLoop::instance().exec();
  } catch (const rt::EndProgram&) {
  }

  // The windows go before the application does.
  ui::FormRefBase::resetAll();
  ui::Backend::install(nullptr);
  return result;
}
