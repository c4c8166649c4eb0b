// The command that shows the grid's column options (View > Options).
#include "mainwindow/ItmWrite.h"
#include "mainwindow/LaterWindows.h"

void Form1::mnuViewOptions_Click() {
  MousePointerHourglass();
  mainwindow::showModalWindow("DadOdeOptions");
  MousePointerDefault();
}
