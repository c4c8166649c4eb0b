// Opening a project file.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/Dialogs.h"

// Projects cannot be opened in this version: the user is told so, and nothing is loaded.
bool Form1::OpenProjectFile(bool& flag) {
  (void)flag;
  LoadProjectWithoutDialog = false;
  ui::MsgBox(lang::LanguageResources::MessageText(1990), ui::vbOKOnly | ui::vbInformation);
  ProjectMode = false;
  return false;
}
