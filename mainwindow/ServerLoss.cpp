// The connected server's request to its clients to disconnect. The program does not yet save
// the work, wait for the server and reconnect: the notice is ignored, and the next command on the
// server reports the lost connection as every command does.
#include "mainwindow/ItmWrite.h"

void Form1::MyOPCServer_ServerShutDown(const QString& Reason) { (void)Reason; }
