// The program-wide browse settings and counters that the navigator shares with its browse-options
// dialog and with the network browser. The navigator's load sets the settings to their defaults
// (read and write access, hierarchical, no name filter, any data type); the browse-options dialog
// changes them. resetBrowseState() (below) puts every value back as a run starts with it: a
// variable added here is added there too.
#pragma once

#include <QString>

#include <cstdint>

// ---- Browse settings --------------------------------------------------------------------------

// 1 for a ticked box, 0 for a clear one.
inline int16_t BrowseReadOn = 1;
inline int16_t BrowseWriteOn = 1;
inline int16_t BrowseFlatOption = 0;
// The leaf-name filter ("*" for any name).
inline QString BrowseFilter = QStringLiteral("*");
// The position of the chosen data-type entry of the options dialog, in decimal.
inline QString BrowseDataTypeIndex = QStringLiteral("0");
// The data-type filter: a variant type code, 0 for any type.
inline int16_t BrowseDataType = 0;
// 0 any, 1 readable, 2 writable: derived from BrowseReadOn and BrowseWriteOn by SetServer.
inline int32_t BrowseAccessRights = 0;
// True only while SetServer builds a flat address space.
inline bool FlatAddressSpace = false;

// ---- Counters -----------------------------------------------------------------------------------

// Grows by one for every name read (drives the progress bar); the options dialog resets it to 1.
inline int32_t BrowseCounter = 0;
// Numbers the placeholders of unbrowsed branches; never reset.
inline int32_t DummyNodeCounter = 0;

// ---- Navigator window ---------------------------------------------------------------------------

// True after the user closed the navigator, after Cancel and after a failed group lookup; False
// again at every load and activation and after a commit.
inline bool NavigatorCanceled = false;
// True when the add-list entry dialog's OK accepted a text; the navigator clears it before each
// use of that dialog, and the end of the dialog's window object clears it too.
inline bool AddModifyAccepted = false;
// The number of the navigator's private drag format.
inline int16_t NavigatorClipboardFormat = 0;
// The pointer position over the add list at which its tooltip was last reset (twips).
inline int32_t AddListLastMouseX = 0;
inline int32_t AddListLastMouseY = 0;

// ---- Resets -------------------------------------------------------------------------------------

// The options dialog's defaults of the settings that the navigator's load sets.
inline void setBrowseDefaults() {
  BrowseReadOn = 1;
  BrowseWriteOn = 1;
  BrowseFlatOption = 0;
  BrowseFilter = QStringLiteral("*");
  BrowseDataTypeIndex = QStringLiteral("0");
}

// Every value above as a run starts with it (the program's reset of its shared state runs it).
inline void resetBrowseState() {
  setBrowseDefaults();
  BrowseDataType = 0;
  BrowseAccessRights = 0;
  FlatAddressSpace = false;
  BrowseCounter = 0;
  DummyNodeCounter = 0;
  NavigatorCanceled = false;
  AddModifyAccepted = false;
  NavigatorClipboardFormat = 0;
  AddListLastMouseX = 0;
  AddListLastMouseY = 0;
}
