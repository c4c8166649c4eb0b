// The program's start and the closing of its secondary windows.
#pragma once

// True once the main window has unloaded: a later load of the main window in the same run then
// does nothing. The main procedure clears it; the main window's unload sets it as its last step.
inline bool MainWindowUnloaded = false;

namespace Global {

// The program's entry: shows the splash window, sets the process-wide texts and counters, shows
// the main window (whose load does the real start-up work) and closes the splash window. It
// returns as soon as the main window is up; the event loop then drives the program.
void Main();

// Unloads the secondary windows that are loaded, in the program's fixed order; a window that is
// not loaded stays unloaded. A window may refuse (the navigator hides itself while the main window
// is not closing). An error raised by a window's unload goes to the caller and ends the round.
void UnloadAllForms();

// The environment variable that makes Main show its first window minimized ("1"): set for the
// program that the language window restarts. Main reads and clears it.
constexpr const char* StartMinimizedVariable = "VINDLE_START_MINIMIZED";

}  // namespace Global
