#include "mainwindow/SharedState.h"

#include "core/Globals.h"
#include "grid/ItemLookup.h"
#include "grid/LiveCells.h"
#include "platform/runtime/ErrorHandling.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<void (*)()>& resetsAbove() {
  static std::vector<void (*)()> resets;
  return resets;
}

}  // namespace

void addSharedStateReset(void (*reset)()) {
  std::vector<void (*)()>& resets = resetsAbove();
  if (std::find(resets.begin(), resets.end(), reset) == resets.end()) resets.push_back(reset);
}

void resetSharedState() {
  resetGlobals();
  // The code of a noticed loss goes with the recovery that noticed it, the loss check with the
  // main window that set it.
  rt::setNoticedLossCode(0);
  rt::setLossCheck({});

  CommandLine.clear();
  // Caption.
  ProgramTitle.clear();
  CaptionInstanceText.clear();
  InstanceCounter = 0;
  // Server tree.
  RootNodeText.clear();
  LocalRootNodeText.clear();
  RemoteRootNodeText.clear();
  AddRemoteNodeText.clear();
  GroupShownInGrid = false;
  NoLocalServers = false;
  LastTreeMouseButton = 0;
  NavigatorBrowsed = false;
  grid::LiveCells::instance().clear();
  grid::ItemsByClientHandle::instance().clear();
  // File dialogs.
  for (QString* text :
       {&CurrentItemPath, &CurrentItemFile, &CurrentItemFilter, &CurrentItemDefaultExt, &CurrentProjectPath,
        &CurrentProjectFile, &CurrentProjectFilter, &CurrentProjectDefaultExt, &PrintItemPath, &PrintItemFile,
        &PrintItemFilter, &PrintItemDefaultExt, &PrintProjectPath, &PrintProjectFile, &PrintProjectFilter,
        &PrintProjectDefaultExt, &CurrentItemPathName, &CurrentItemPrintPathName, &CurrentProjectPrintPathName})
    text->clear();
  for (int16_t* index :
       {&CurrentItemFilterIndex, &CurrentProjectFilterExt, &PrintItemFilterIndex, &PrintProjectFilterExt})
    *index = 1;
  // The windows above the main window.
  for (void (*reset)() : resetsAbove()) reset();
}
