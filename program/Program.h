// The program's start: the command line handed to the main procedure, which shows the splash
// window and the main window (whose load does the start-up work, a project named on the command
// line included). Used by the executable and by the headless drivers, which start the program by
// its name "opcvindle".
#pragma once

#include "platform/ui/FormRef.h"

#include <QString>

#include <span>

namespace Program {

// Runs the program's main procedure with this command line (the arguments as one text); returns
// when the main window is up and the event loop is to drive the program.
void Start(const QString& commandLine);

// Closes the main window as its close box does (the program may ask the user first, and saves its
// settings); false when no main window is loaded or it refused (a modal window is open, the user
// cancelled).
bool Close();

// The main window while it is loaded, else nullptr.
ui::Form* MainWindow();

// Registers the program with the headless drivers under the name "opcvindle"; each start there
// runs on a fresh simulated world (the built-in one, or the file that VINDLE_WORLD names).
void Register();

// The program's windows. Naming each here makes every window part of the program, also one that
// lower layers reach only through the references that Program.cpp gives them.
std::span<ui::FormRefBase* const> Windows();

}  // namespace Program
