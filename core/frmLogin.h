// The login window and the change-user command of the main window's hidden Help entry (F3):
// the user name and password the user types are passed to the connected server's "ChangeUser".
// The window is loaded at its first use and afterwards only hidden, so the next use shows the
// user name typed before. The password is never kept: it is cleared from the window as soon as
// the server has been called, and on Cancel.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

class frmLogin : public ui::Form {
 public:
  frmLogin();

  ui::Label lblLabels0{this, QStringLiteral("lblLabels"), 0};
  ui::TextBox txtUserName{this, QStringLiteral("txtUserName")};
  ui::Label lblLabels1{this, QStringLiteral("lblLabels"), 1};
  ui::TextBox txtPassword{this, QStringLiteral("txtPassword")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};
  ui::CommandButton cmdCancel{this, QStringLiteral("cmdCancel")};

  // Set by OK (True, with the two texts) and by Cancel (False).
  bool LoginSucceeded = false;
  QString UserName;
  QString Password;

  // Forgets the password: the variable and the text box.
  void ClearPassword();

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdOK_Click();
  void cmdCancel_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::frmLogin> frmLogin;
}

namespace HelpCommands {

// The change-user command (F3): shows the login window modally and, when the user confirmed,
// calls "ChangeUser" (user name, password, 1) on the connected server (MainWindowHooks::
// ReturnMyOPCServer); a failing call shows "Couldn't change user" and the error's description.
// Every other error is passed over. The password is cleared afterwards in every case.
void ChangeUser();

}  // namespace HelpCommands
