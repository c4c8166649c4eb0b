/*
 * Defines the lookup of a group by name and the two resets of the program-wide variables declared
 * in core/Globals.h. resetGlobals first releases the connection's objects through
 * releaseConnectionGlobals. It then returns every other variable, the item batch and the main
 * window's hooks to their start-up values.
 */
#include "core/Globals.h"

#include "core/Global.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "platform/runtime/RuntimeError.h"

std::shared_ptr<CGroup> groupNamed(const QString& name) {
  // A missing list is an error, not an empty result, so a caller can tell no list from no match.
  if (!GroupList) rt::raise(rt::err::ObjectNotSet);
  for (const std::shared_ptr<CGroup>& group : *GroupList)
    if (group->Name() == name) return group;
  return nullptr;
}

void releaseConnectionGlobals() {
  LastAddedNode.reset();
  CurrentServer.reset();
  ServerList.reset();
  // Only the pointers are cleared here; the controls they pointed at are not destroyed.
  CurrentProgressBarFrameFrame = nullptr;
  CurrentProgressBarFrame = nullptr;
  CurrentProgressBar = nullptr;
  CurrentOPCItem.reset();
  CurrentOPCBrowser.reset();
  CurrentGroup.reset();
  GroupList.reset();
}

void resetGlobals() {
  releaseConnectionGlobals();
  // Servers.
  ConnectedProgID.clear();
  ConnectedServerName.clear();
  ConnectedServerNode.clear();
  ConnectedKorvaneServer = false;
  ServerOPCVersion = 0;
  // Groups and items.
  CurrentGroupName.clear();
  // Both counters go back to 1, so after a reset client handles start over from 1.
  NextItemClientHandle = 1;
  LastGroupClientHandle = 1;
  // Trees.
  NewGroupNodeText.clear();
  NewDefinitionNodeText.clear();
  // Navigator.
  AliasBranchItemID.clear();
  ListViewItemSelected = false;
  // Writing and generating.
  GeneratorWriteHold = false;
  WriteSyncMode = true;
  ServerAsyncEventBlockade = false;
  // Windows.
  MainWindowClosing = false;

  // The item batch, the main window's unload and its hooks.
  Global::EraseItemArrays();
  MainWindowUnloaded = false;
  MainWindowHooks::ReturnMyOPCServer = nullptr;
  MainWindowHooks::CancelAutoReload = nullptr;
  MainWindowHooks::StopSplashTimer = nullptr;
}
