// The server information window `MyOPCServerForm`: the about box of the connected OPC server,
// with a picture that tells the maker's own servers from any other, the server's vendor text,
// its start time and its version. The window only registers for translation and closes; the
// main window's Help > OPC server info fills it (through mainwindow::ServerInfoServices) and
// shows it modally. OK unloads it, so every opening creates a new window. Nothing is stored.
#pragma once

#include "mainwindow/ServerInfoServices.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

class MyOPCServerForm : public ui::Form, public mainwindow::ServerInfoServices {
 public:
  MyOPCServerForm();

  // The pictures' resources.
  static constexpr const char* KorvanePicturePath = ":/pictures/korvane-server.png";  // 72 x 72 pixels
  static constexpr const char* OtherPicturePath = ":/pictures/other-server.png";      // 72 x 72 pixels

  // Both pictures lie on one place; the design shows the maker's.
  ui::PictureBox KORVANE_PICTURE{this, QStringLiteral("KORVANE_PICTURE")};
  ui::PictureBox OTHER_PICTURE{this, QStringLiteral("OTHER_PICTURE")};
  ui::TextBox InfoText{this, QStringLiteral("InfoText")};
  // Headings: 0 of the vendor text, 1 of the version; Label5 of the start time.
  ui::ControlArray<ui::Label> Label{this, QStringLiteral("Label")};
  ui::Label Label5{this, QStringLiteral("Label5")};
  // Values: 1 the version, 2 the start time.
  ui::ControlArray<ui::Label> info{this, QStringLiteral("info")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};

  // mainwindow::ServerInfoServices
  ui::TextBox& infoText() override { return InfoText; }
  ui::Label& infoLabel(int Index) override { return info[Index]; }
  ui::PictureBox& korvanePicture() override { return KORVANE_PICTURE; }
  ui::PictureBox& otherPicture() override { return OTHER_PICTURE; }

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdOK_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::MyOPCServerForm> MyOPCServerForm;
}
