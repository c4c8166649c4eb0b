// The menu entries and toolbar buttons that reach the connection and group commands.
//
// The entries of the Group menu serve the menu bar and the group nodes' context menu alike: while
// the context menu is open (its choice variable is -1) an entry only records its code, and the
// node click runs the command once the menu has closed; chosen from the menu bar, it runs the
// command at once.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

namespace {

// One entry of the Group menu: records its code while the context menu is open, else runs it.
void groupEntry(Form1& form, int32_t code) {
  if (form.mnuGroupSelected == -1)
    form.mnuGroupSelected = code;
  else
    form.mnuGroupCase(code);
}

}  // namespace

// ---- Group menu -------------------------------------------------------------------------------------

void Form1::mnuGroupAddGroup_Click() { groupEntry(*this, 1); }
void Form1::mnuGroupRemoveGroup_Click() { groupEntry(*this, 2); }
void Form1::mnuGroupAddItem_Click() { groupEntry(*this, 3); }
void Form1::mnuGroupActivate_Click() { groupEntry(*this, 4); }
void Form1::mnuGroupDeactivate_Click() {
  MousePointerHourglass();
  groupEntry(*this, 5);
  MousePointerDefault();
}
void Form1::mnuGroupProperties_Click() { groupEntry(*this, 6); }

// ---- Toolbar ----------------------------------------------------------------------------------------

void Form1::DadOdeToolbar_ButtonClick(ui::ButtonRef Button) {
  rt::Procedure proc("ItmWrite", "Sub DadOdeToolbar_ButtonClick", QStringLiteral("(Button=< MSComctlLib.Button>)"));
  proc.run([&] {
    MousePointerHourglass();
    const int index = mainwindow::must(Button).Index();
    auto groupNodeImages = [&](int image, int selectedImage) {
      ui::Node& node = mainwindow::must(DadOdeTreeView.SelectedItem());
      node.setImage(image);
      node.setSelectedImage(selectedImage);
    };
    switch (index) {
      case 2:  // ItemsLoad
        proc.step([&] { GroupStatusMemory(false); });
        proc.step([&] { mnuFileLoadProject_Click(); });
        proc.step([&] { GroupStatusMemory(true); });
        break;
      case 4:  // ItemsSaveAs: as File > Save project
        proc.step([&] { GroupStatusMemory(false); });
        proc.step([&] { SaveGroups(); });
        proc.step([&] { GroupStatusMemory(true); });
        break;
      case 9:  // ServerConnect
        proc.step([&] { ServerConnect(); });
        break;
      case 10: {  // ServerDisconnect
        const int answer =
            ui::MsgBox(lang::LanguageResources::MessageText(1109), ui::vbYesNoCancel | ui::vbQuestion, ui::App().Title);
        if (answer == ui::vbYes) {
          bool saved = false;
          proc.step([&] { saved = SaveProjectAsCommand(); });
          if (saved) proc.step([&] { ServerDisconnect(); });
        } else if (answer == ui::vbNo) {
          proc.step([&] { ServerDisconnect(); });
        }
        break;
      }
      case 12:  // GroupActivate
        proc.step([&] { GroupStatus(true); });
        proc.step([&] { groupNodeImages(9, 14); });
        break;
      case 13:  // GroupDeactivate
        proc.step([&] { GroupStatus(false); });
        proc.step([&] { groupNodeImages(25, 26); });
        break;
      case 15:  // ItemAdd
        proc.step([&] { AddItem(); });
        break;
      case 16:  // ItemRemove
        proc.step([&] { GroupStatusMemory(false); });
        proc.step([&] { RemoveItem(); });
        proc.step([&] { GroupStatusMemory(true); });
        break;
      case 6:  // ItemsPrint
        proc.step([&] { GroupStatusMemory(false); });
        proc.step([&] { PrintItems(); });
        proc.step([&] { GroupStatusMemory(true); });
        break;
      default:  // separators
        break;
    }
  });
  MousePointerDefault();
}
