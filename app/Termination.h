// How the program ends on the signals that ask a process to end (SIGTERM, SIGINT, SIGHUP), in
// every state: the windows it waits on close as Escape closes them (an open menu, a message or
// file box, a modal window; innermost first), then the main window closes as its close box does,
// so that the settings are saved and the server disconnected. A question that Escape does not
// answer (the main window's question about the project, a Yes/No box) waits for the user, and a
// command that waits for a server call goes on until the call has returned (as the user's input
// waits then, see ui::dropHeldInput). The program ends within a minute of the signal whatever
// happens: then, or at a second signal of the same kind, it ends at once, as that signal ends a
// process.
#pragma once

namespace ui::qt {
class QtBackend;
}

namespace app {

// The time the program has to end after the first signal, in seconds.
constexpr int TerminationBoundSeconds = 60;

// Installs the handling of the signals; once, after the QApplication and the backend exist.
void endOnTerminationSignals(ui::qt::QtBackend& backend);

}  // namespace app
