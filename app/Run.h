// The executable's whole run: the Qt event loop and window backend, the handling of the signals
// that ask it to end (app/Termination.h), then the program's main procedure with the command line.
// The program ends when its last window has unloaded.
#pragma once

#include <functional>

namespace app {

// Runs the program with the process's arguments and returns its exit code. `started`, when
// given, runs once the program's start is done, before the event loop takes over (tests use it
// to act in a real process of the program).
int run(int argc, char** argv, const std::function<void()>& started = {});

}  // namespace app
