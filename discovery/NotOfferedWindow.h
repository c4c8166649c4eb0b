// A window of the network part that is not offered in this version: it only says so, in one
// label, and closes with its OK button. The windows differ in their name and in what OK does.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"

class NotOfferedWindow : public ui::Form {
 public:
  ui::Label lblInfo{this, QStringLiteral("lblInfo")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};

 protected:
  // The design shared by these windows; the window wires cmdOK.Click itself.
  explicit NotOfferedWindow(QString name);

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);

  lang::LanguageFormHandleRef languageHandle_;
};
