/*
 * Builds the reason box: a locked, vertically scrolling multi-line text for the reason and one
 * button. The button asks the main window, through its hook, to stop waiting, and then closes the
 * box. While loaded, the box is registered with the language resources.
 */
#include "core/MyMessageBox.h"

#include "core/MainWindowHooks.h"

ui::FormRef<MyMessageBox> forms::MyMessageBox{"MyMessageBox"};

using lang::LanguageResources;

MyMessageBox::MyMessageBox() : Form(QStringLiteral("MyMessageBox")) {
  setBorderStyle(ui::vbFixedDialog);
  setCaption(QStringLiteral("mls_696"));
  setWidth(5715);
  setHeight(2985);

  ReasonText.Move(120, 120, 5355, 1335);
  ReasonText.setMultiLine(true);
  ReasonText.setLocked(true);
  ReasonText.setScrollBars(ui::vbVertical);
  cmdOK.Move(4260, 1620, 1215, 375);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  cmdOK.setDefault(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  cmdOK.Click = [this] { cmdOK_Click(); };
}

void MyMessageBox::Form_Load() { languageHandle_ = LanguageResources::Forms().Add(*this, -1); }

void MyMessageBox::Form_Unload(int& /*Cancel*/) {
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void MyMessageBox::cmdOK_Click() {
  // With an empty hook there is no main window, so only the box closes.
  if (MainWindowHooks::CancelAutoReload) MainWindowHooks::CancelAutoReload();
  unload();
}
