// The command that shows the grid's column options (View > Options).
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"

void Form1::mnuViewOptions_Click() {
  MousePointerHourglass();
  mainwindow::showModal(mainwindow::windows::DadOdeOptions());
  MousePointerDefault();
}
