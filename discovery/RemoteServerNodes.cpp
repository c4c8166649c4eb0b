/*
 * Adds a remote server entry in two calls: addServerRecord sets CurrentServer first, then
 * addServerNodes builds that server's tree nodes and sorts.
 */
#include "discovery/RemoteServerNodes.h"

#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/runtime/ErrorHandling.h"

namespace RemoteServerNodes {

Added addServerRecord(const QString& entry) {
  if (!ServerList) return Added::NoList;
  // Add yields no record for a known key, so CurrentServer is cleared in that case.
  CurrentServer = ServerList->Add(entry, entry);
  return CurrentServer ? Added::New : Added::Known;
}

void addServerNodes() {
  if (!CurrentServer || !forms::Form1.isLoaded()) return;
  Form1& main = *forms::Form1;
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    proc.step([&] { main.addRemoteServerNodes(); });
    LastAddedNode.reset();
    proc.step([&] { main.sortSelectedNode(); });
  });
}

}  // namespace RemoteServerNodes
