// A real process of the program for the signal tests (SignalTest.cpp): runs the program as the
// executable does and, once it has started, drags its main window to a size of its own and opens
// the window that the first argument names:
//   none      nothing
//   about     Help > About
//   message   a message box with an OK button
//   question  a Yes/No message box, which Escape does not answer
//   options   View > Options, a dialog
//   load      File > Load project of the project that VINDLE_SIGNAL_PROJECT names, telling
//             "loading" before and "loaded" once the load has returned
// The further arguments are the program's command line. On standard output it tells "started"
// once the main window shows, then "modal <title>" for each modal window as it shows.
#include "app/Run.h"
#include "mainwindow/ItmWrite.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/Program.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

// The size the user gives the main window, in twips (its settings keep it).
constexpr int ChildWidth = 11235;
constexpr int ChildHeight = 7335;

namespace {

void say(const QString& line) {
  std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
  std::fflush(stdout);
}

void open(const std::string& what) {
  ui::qt::QtBackend* backend = ui::qt::QtBackend::current();
  if (!backend || !Program::MainWindow()) return;
  Form1& main = *forms::Form1;
  if (what == "load") {
    say(QStringLiteral("loading"));
    backend->runInput([&] { main.mnuFileLoadProject_Click(qEnvironmentVariable("VINDLE_SIGNAL_PROJECT")); });
    say(QStringLiteral("loaded"));
    return;
  }
  backend->runInput([&] {
    if (what == "about") main.userMenu(main.mnuHelpAboutOPCVindle);
    if (what == "options") main.userMenu(main.mnuViewOptions);
    if (what == "message") ui::MsgBox(QStringLiteral("A message."), ui::vbOKOnly);
    if (what == "question") ui::MsgBox(QStringLiteral("A question?"), ui::vbYesNo | ui::vbQuestion);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "none";
  std::vector<char*> program{argv[0]};
  for (int i = 2; i < argc; ++i) program.push_back(argv[i]);
  program.push_back(nullptr);
  int programArgc = static_cast<int>(program.size()) - 1;
  return app::run(programArgc, program.data(), [what] {
    ui::qt::QtBackend* backend = ui::qt::QtBackend::current();
    if (ui::Form* main = Program::MainWindow())
      backend->runInput([main] { main->userResize(ChildWidth, ChildHeight); });
    // Tells each modal window that shows.
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
      static QPointer<QWidget> last;
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !modal->isVisible() || modal == last) return;
      last = modal;
      say(QStringLiteral("modal ") + modal->windowTitle());
    });
    watch->start(20);
    say(QStringLiteral("started"));
    QTimer::singleShot(0, qApp, [what] { open(what); });
  });
}
