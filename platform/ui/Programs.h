// The programs that a headless driver can start by name (the scenario driver's "start" step).
// A program registers its start: what its main procedure does up to the message loop (show the
// first window, load what it loads), given the command line; the driver then drives it.
//
// Registration is explicit (static libraries drop unreferenced registrations): the driver's main
// calls each program's register function.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace ui {

using ProgramStart = std::function<void(const QString& commandLine)>;

void registerProgram(const QString& name, ProgramStart start);
// The start of a registered program; an empty function when none has that name.
ProgramStart findProgram(const QString& name);
QStringList programNames();

}  // namespace ui
