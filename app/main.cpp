// The executable (app/Run.h). Asked to end by a signal (SIGTERM, SIGINT, SIGHUP), the program
// closes the windows it waits on as Escape does and its main window as the close box does, so
// that its settings are saved and its servers disconnected; a second signal, or a minute passed,
// ends it at once (app/Termination.h).
#include "app/Run.h"

int main(int argc, char** argv) { return app::run(argc, argv); }
