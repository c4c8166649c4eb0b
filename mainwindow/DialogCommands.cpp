// The commands that show the group and item dialogs: View > Options, Item > Generate values and
// Item > Properties.
#include "mainwindow/ItmWrite.h"
#include "mainwindow/LaterWindows.h"

namespace {

// One entry of the Item menu: records its code while the grid's context menu is open, else runs it.
void itemMenuEntry(Form1& form, int32_t code) {
  if (form.mnuItemSelected == -1)
    form.mnuItemSelected = code;
  else
    form.mnuItemCase(code);
}

}  // namespace

void Form1::mnuViewOptions_Click() {
  MousePointerHourglass();
  mainwindow::showModalWindow("DadOdeOptions");
  MousePointerDefault();
}

void Form1::mnuItemGenerateValue_Click() { itemMenuEntry(*this, 4); }

void Form1::mnuItemProperties_Click() { itemMenuEntry(*this, 7); }
