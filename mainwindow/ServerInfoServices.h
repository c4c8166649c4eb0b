// What the main window's Help > OPC server info needs of the server information window, a window
// of a folder above this one: the window implements this interface and the program gives the main
// window its reference (program/Program.cpp), so that this folder does not depend on the window's.
// The main window fills the controls named here and then shows the window modally.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/TextBox.h"

namespace mainwindow {

class ServerInfoServices {
 public:
  // InfoText: the server's vendor text.
  virtual ui::TextBox& infoText() = 0;
  // info(Index): the value labels, 1 the version and 2 the start time.
  virtual ui::Label& infoLabel(int Index) = 0;
  // KORVANE_PICTURE: the picture of the maker's own servers; OTHER_PICTURE: of every other one.
  virtual ui::PictureBox& korvanePicture() = 0;
  virtual ui::PictureBox& otherPicture() = 0;

 protected:
  ServerInfoServices() = default;
  ServerInfoServices(const ServerInfoServices&) = default;
  ServerInfoServices& operator=(const ServerInfoServices&) = default;
  ~ServerInfoServices() = default;
};

// The program's server information window, loaded when it is not (as using a window's members
// loads it).
ServerInfoServices& serverInfo();

}  // namespace mainwindow
