/*
 * Builds the server information window. Two pictures are stacked at one spot, with the
 * other-server picture hidden. There are a locked multi-line vendor text, headings, two value
 * labels and an OK button. The overrides in the header hand these controls to the code that fills
 * them. The window itself only registers for translation on Load, sets its caption, and drops the
 * registration on Unload.
 */
#include "discovery/MyOPCServerForm.h"

ui::FormRef<::MyOPCServerForm> forms::MyOPCServerForm{"MyOPCServerForm"};

using lang::LanguageResources;

namespace {

constexpr int ClientWidth = 6540;
constexpr int ClientHeight = 2880;
constexpr int PictureSize = 1080;  // 72 pixels

}  // namespace

MyOPCServerForm::MyOPCServerForm() : Form(QStringLiteral("MyOPCServerForm")) {
  setBorderStyle(ui::vbFixedDialog);
  // The window's outer size is the client size plus the fixed 120 and 525 added here.
  setWidth(ClientWidth + 120);
  setHeight(ClientHeight + 525);

  // Both pictures get the same place and size, so showing one and hiding the other swaps them
  // without moving anything.
  for (ui::PictureBox* picture : {&KORVANE_PICTURE, &OTHER_PICTURE}) {
    picture->Move(120, 120, PictureSize, PictureSize);
    picture->setBorderStyle(0);
    picture->setTabStop(false);
  }
  KORVANE_PICTURE.setPicture(QString::fromLatin1(KorvanePicturePath));
  OTHER_PICTURE.setPicture(QString::fromLatin1(OtherPicturePath));
  OTHER_PICTURE.setVisible(false);

  InfoText.Move(2100, 105, 4215, 1230);
  InfoText.setMultiLine(true);
  InfoText.setScrollBars(2);  // vertical
  // Locked keeps the vendor text readable and scrollable but not editable.
  InfoText.setLocked(true);

  ui::Label& vendorHeading = Label.add(0);
  vendorHeading.Move(1320, 120, 735, 255);
  vendorHeading.setCaption(QStringLiteral("mls_301"));
  Label5.Move(1320, 1425, 795, 255);
  Label5.setCaption(QStringLiteral("mls_302"));
  ui::Label& versionHeading = Label.add(1);
  versionHeading.Move(1320, 1785, 795, 255);
  versionHeading.setCaption(QStringLiteral("mls_303"));
  // Index 2 sits beside the start-time heading (Label5) and index 1 beside the version heading, as
  // infoLabel's callers expect.
  info.add(2).Move(2160, 1425, 4155, 255);
  info.add(1).Move(2160, 1785, 4155, 255);

  cmdOK.Move(5415, 2310, 1005, 450);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  cmdOK.setDefault(true);
  // OK is both the default and the cancel button, so Enter and Escape both close the window.
  cmdOK.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  cmdOK.Click = [this] { cmdOK_Click(); };
}

void MyOPCServerForm::Form_Load() {
  languageHandle_ = LanguageResources::Forms().Add(*this, -1);
  setCaption(LanguageResources::Text(1346));
}

// Unload rather than Hide, so Form_Unload's deregistration runs each time.
void MyOPCServerForm::cmdOK_Click() { unload(); }

void MyOPCServerForm::Form_Unload(int& /*Cancel*/) {
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}
