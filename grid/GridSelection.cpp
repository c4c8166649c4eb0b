// The command state of the item commands by the grid's selection.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/runtime/ErrorHandling.h"

// The selection holds no item: the commands that need one are withdrawn, the generator stops.
void Form1::SelectedItemInValid() {
  rt::Procedure proc("ItmWrite", "Sub SelectedItemInValid");
  proc.run([&] {
    mnuGroupAddItem.setEnabled(false);
    mnuItemWriteValue.setEnabled(false);
    mnuItemGenerateValue.setEnabled(false);
    mnuItemProperties.setEnabled(false);
    GeneratorWriteHold = false;
    mnuItemRemoveItem.setEnabled(false);
    DadOdeToolbar.Buttons().Item(16)->setEnabled(false);
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    mnuItemAddItem.setEnabled(true);
    DadOdeToolbar.Buttons().Item(15)->setEnabled(true);
  });
}
