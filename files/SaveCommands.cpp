// Saving the project.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/Dialogs.h"

// Projects cannot be saved in this version: the user is told so, and the save counts as not
// done (no project file, ProjectMode False), so that nothing that waits for it goes on.
void Form1::SaveGroupsAs() {
  ui::MsgBox(lang::LanguageResources::MessageText(1990), ui::vbOKOnly | ui::vbInformation);
  ProjectMode = false;
  CurrentProjectPathName.clear();
}

void Form1::SaveGroups() { SaveGroupsAs(); }
