// The scenario driver: runs scenario files against the registered programs, headless.
//   vindle_scenario <file.scenario>...
#include "core/LngSwitch.h"
#include "program/Program.h"
#include "tools/scenario/SampleProgram.h"
#include "tools/scenario/Scenario.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  sample::registerSampleProgram();
  Program::Register();
  // The language window restarts the program by starting its executable again; in a run the
  // program ends there instead.
  LngSwitch::RestartAction = &scenario::programRestarts;

  QTextStream out(stdout);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    out << "usage: vindle_scenario <file.scenario>...\n";
    return 2;
  }
  int result = 0;
  for (const QString& file : args) result |= scenario::runFile(file, out);
  out.flush();
  return result;
}
