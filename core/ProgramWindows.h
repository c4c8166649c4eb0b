// The windows of higher folders that the program's start and end handle here: the main window,
// which the start shows and the language window closes, and the secondary windows in the order
// UnloadAllForms unloads them. The program gives them once, as it starts (program/Program.cpp),
// so that each is a reference the compiler checks; a test gives its stand-ins the same way.
#pragma once

#include <span>
#include <vector>

namespace ui {
class FormRefBase;
}

namespace Global {

struct ProgramWindows {
  ui::FormRefBase* mainWindow = nullptr;
  // The main window, the login window and the trace-level window are not among them; nor is the
  // error-reporting kit's error window, which is modal and closed again before the program goes on.
  std::vector<ui::FormRefBase*> secondaryInClosingOrder;
};

// Replaces the windows given before. Not reset with the program-wide state: they are the
// executable's, not a run's.
void setProgramWindows(ProgramWindows windows);
const ProgramWindows& programWindows();

}  // namespace Global
