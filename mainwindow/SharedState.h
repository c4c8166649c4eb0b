// The program-wide values that the main window sets when it loads and that its procedures and the
// windows above it share: the caption's parts, the texts of the fixed tree nodes, the state of the
// tree's selection, and the remembered state of the four kinds of file dialog. resetSharedState()
// (below) puts each back as a run starts with it: a variable added here is added there too.
#pragma once

#include "platform/registry/ProgramKey.h"

#include <QString>

#include <cstdint>

// The key of the remembered remote servers: one empty value per server of another computer, named
// by its CServer Name (the tree is built from it, the unload and Server > Delete server write it).
inline QString RemoteServersKey() { return reg::programKey(u"RemoteServers"); }

// The names of the grid columns' settings: whether column n is hidden and its width (the main
// window's "Settings" key; the available-properties list keeps its column widths by the same name).
inline QString HeaderHideSetting(int n) { return QStringLiteral("HeaderHide%1").arg(n); }
inline QString HeaderWidthSetting(int n) { return QStringLiteral("HeaderWidth%1").arg(n); }

// The program's command line: its arguments as one text (the program's start sets it).
inline QString CommandLine;

// ---- Caption -------------------------------------------------------------------------------

// The program's title (ui::App().Title): the caption and the captions that the connection,
// server-loss and file commands set (the title, " - " and a name).
inline QString ProgramTitle;
// A blank and language text 1433: the idle caption is ProgramTitle + CaptionInstanceText +
// InstanceCounter.
inline QString CaptionInstanceText;
// Loads of the main window in this run (1 in every run).
inline int32_t InstanceCounter = 0;

// ---- Server tree -----------------------------------------------------------------------------

// Texts of the fixed nodes of the main tree.
inline QString RootNodeText;
inline QString LocalRootNodeText;
inline QString RemoteRootNodeText;
inline QString AddRemoteNodeText;

// Set when a tree click has made a group of the connected server current; the grid's click does
// nothing while it is false.
inline bool GroupShownInGrid = false;
// Set by the tree build when no local server was found; the first click on the local-servers
// node shows a hint and clears it.
inline bool NoLocalServers = false;
// The button of the last mouse press on the main tree (2: right); -1 after a click in the grid.
inline int16_t LastTreeMouseButton = 0;
// Set once the navigator holds the browse tree of the connected server.
inline bool NavigatorBrowsed = false;

// ---- File dialogs ------------------------------------------------------------------------------
// Named like their registry values under "OPENandSAVE" (item list, project) and "Print" (item
// export, project export); read when the main window loads and written when it unloads.

inline QString CurrentItemPath;
inline QString CurrentItemFile;
inline QString CurrentItemFilter;
inline int16_t CurrentItemFilterIndex = 1;
inline QString CurrentItemDefaultExt;
inline QString CurrentProjectPath;
inline QString CurrentProjectFile;
inline QString CurrentProjectFilter;
inline int16_t CurrentProjectFilterExt = 1;  // the project dialog's filter index
inline QString CurrentProjectDefaultExt;

inline QString PrintItemPath;
inline QString PrintItemFile;
inline QString PrintItemFilter;
inline int16_t PrintItemFilterIndex = 1;
inline QString PrintItemDefaultExt;
inline QString PrintProjectPath;
inline QString PrintProjectFile;
inline QString PrintProjectFilter;
inline int16_t PrintProjectFilterExt = 1;  // the project export dialog's filter index
inline QString PrintProjectDefaultExt;

// The full path chosen last for an item list, an item export and a project export (the project's
// own is the main window's open project, mainwindow/OpenProject.h).
inline QString CurrentItemPathName;
inline QString CurrentItemPrintPathName;
inline QString CurrentProjectPrintPathName;

// ---- Reset ---------------------------------------------------------------------------------

// Puts the program-wide state back as a run starts with it: the variables above, the core's
// (resetGlobals), the grid's live cells and item index, and the values of the windows above the
// main window, whose resets are added below. The program's start calls it, and so does the tests'
// fixture.
void resetSharedState();

// Adds the reset of values that windows above the main window own (the program's list of windows
// adds them, as the layers below cannot name those windows); resetSharedState() runs each once.
void addSharedStateReset(void (*reset)());
