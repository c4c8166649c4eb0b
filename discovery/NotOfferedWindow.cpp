/*
 * Lays out the shared not-offered dialog: a fixed dialog with one label and an OK button that is
 * both default and cancel, so Enter and Esc both press it. Loading registers the form with the
 * language forms and unloading removes it.
 */
#include "discovery/NotOfferedWindow.h"

#include <utility>

NotOfferedWindow::NotOfferedWindow(QString name) : Form(std::move(name)) {
  setCaption(QStringLiteral("OPC Vindle"));
  setBorderStyle(ui::vbFixedDialog);
  Move(3000, 3000, 5400, 1800);
  lblInfo.Move(240, 240, 4800, 495);
  lblInfo.setCaption(QStringLiteral("mls_1990"));
  cmdOK.Move(3840, 840, 1215, 375);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  cmdOK.setDefault(true);
  cmdOK.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
}

void NotOfferedWindow::Form_Load() { languageHandle_ = lang::LanguageResources::Forms().Add(*this, -1); }

void NotOfferedWindow::Form_Unload(int&) {
  if (languageHandle_) lang::LanguageResources::Forms().Remove(languageHandle_->Key());
  languageHandle_.reset();
}
