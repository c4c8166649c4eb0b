// The reason box: while the main window waits for a lost server it shows why the server was lost,
// and its button lets the user stop the wait. The main window writes the reason, shows the box
// without blocking the other windows and unloads it when the wait ends.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

class MyMessageBox : public ui::Form {
 public:
  MyMessageBox();

  ui::TextBox ReasonText{this, QStringLiteral("ReasonText")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdOK_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::MyMessageBox> MyMessageBox;
}
