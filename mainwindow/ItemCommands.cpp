// The add-items command. Items are added through the address-space navigator, which this version
// of the program does not offer yet: the command says so and changes nothing.
#include "mainwindow/ItmWrite.h"

void Form1::AddItem() { commandNotAvailable(); }
