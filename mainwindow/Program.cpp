#include "mainwindow/Program.h"

#include "core/Globals.h"
#include "core/Main.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/opc/World.h"
#include "platform/ui/Programs.h"

void Program::Start(const QString& commandLine) {
  CommandLine = commandLine;
  Global::Main();
}

void Program::Register() {
  ui::registerProgram(QStringLiteral("opcvindle"), [](const QString& commandLine) {
    // Every start is a run of its own: the program-wide state as a new process has it.
    InstanceCounter = 0;
    ServerList.reset();
    CurrentServer.reset();
    GroupList.reset();
    CurrentGroup.reset();
    opc::World::reset();
    opc::World::installDefault();
    Start(commandLine);
  });
}
