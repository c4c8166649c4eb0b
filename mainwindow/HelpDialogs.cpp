// The hidden Help entries reached by their shortcut keys: F3 changes the user at the connected
// server, F4 sets the trace level of the OPC component.
#include "core/MyTraceLevel.h"
#include "core/frmLogin.h"
#include "mainwindow/ItmWrite.h"

void Form1::mnuHelpChangeUser_Click() { HelpCommands::ChangeUser(); }

void Form1::mnuHelpChangeTraceLevel_Click() { HelpCommands::ChangeTraceLevel(); }
