/*
 * Builds the login dialog and runs the change-user command. OK with a non-empty user name copies
 * both texts into UserName and Password, sets LoginSucceeded and hides the window. Cancel clears
 * the flag and the password. ChangeUser reads these public fields after the modal Show returns and
 * passes them to the server. It clears the password at the end whatever happened.
 */
#include "core/frmLogin.h"

#include "core/MainWindowHooks.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

ui::FormRef<frmLogin> forms::frmLogin{"frmLogin"};

using lang::LanguageResources;

frmLogin::frmLogin() : Form(QStringLiteral("frmLogin")) {
  setBorderStyle(ui::vbFixedDialog);
  setCaption(QStringLiteral("Login"));
  setWidth(3870);
  setHeight(2100);

  lblLabels0.Move(105, 150, 1080, 270);
  lblLabels0.setCaption(QStringLiteral("&User Name:"));
  txtUserName.Move(1290, 135, 2325, 345);
  lblLabels1.Move(105, 540, 1080, 270);
  lblLabels1.setCaption(QStringLiteral("&Password:"));
  txtPassword.Move(1290, 525, 2325, 345);
  // Each typed character shows as "*".
  txtPassword.setPasswordChar(QStringLiteral("*"));
  cmdOK.Move(495, 1020, 1140, 390);
  cmdOK.setCaption(QStringLiteral("OK"));
  cmdOK.setDefault(true);
  cmdCancel.Move(2100, 1020, 1140, 390);
  cmdCancel.setCaption(QStringLiteral("Cancel"));
  cmdCancel.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  cmdCancel.Click = [this] { cmdCancel_Click(); };
}

// The registration is removed again in Form_Unload.
void frmLogin::Form_Load() { languageHandle_ = LanguageResources::Forms().Add(*this, -1); }

void frmLogin::Form_Unload(int& /*Cancel*/) {
  // An unloading window, closed without OK or Cancel, leaves no password behind.
  ClearPassword();
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void frmLogin::ClearPassword() {
  Password.clear();
  txtPassword.setText(QString());
}

void frmLogin::cmdOK_Click() {
  // An empty user name keeps the window shown, so the modal Show does not return, and focus goes
  // back to the name box.
  if (txtUserName.Text().isEmpty()) {
    ui::MsgBox(QStringLiteral("Invalid Username, try again!"), ui::vbOKOnly, QStringLiteral("Login"));
    txtUserName.SetFocus();
    LoginSucceeded = false;
    return;
  }
  UserName = txtUserName.Text();
  Password = txtPassword.Text();
  LoginSucceeded = true;
  // Hiding rather than unloading keeps the form loaded. The texts stay readable by ChangeUser, and
  // the next opening shows the same user name.
  Hide();
}

void frmLogin::cmdCancel_Click() {
  LoginSucceeded = false;
  ClearPassword();
  Hide();
}

void HelpCommands::ChangeUser() {
  rt::Procedure proc;
  // With resumeNext, an error in one step is passed over and the run goes on to the next step.
  proc.resumeNext();
  proc.run([&] {
    proc.step([&] { forms::frmLogin->Show(ui::vbModal); });
    // A window that is no longer loaded counts as no confirmation, just like a false
    // LoginSucceeded.
    if (proc.cond([&] { return forms::frmLogin.isLoaded() && forms::frmLogin->LoginSucceeded; })) {
      std::shared_ptr<opc::OPCServer> server;
      proc.step([&] {
        // When the hook is unset or returns nothing, server stays null and nothing is sent.
        if (MainWindowHooks::ReturnMyOPCServer) server = MainWindowHooks::ReturnMyOPCServer();
      });
      if (server) {
        // Clearing the error first means err() below describes only the ChangeUser call.
        proc.clearErr();
        const bool changed = proc.step([&] {
          server->CallByName(QStringLiteral("ChangeUser"),
                             {rt::Variant(forms::frmLogin->UserName), rt::Variant(forms::frmLogin->Password),
                              rt::Variant(int32_t{1})});
        });
        // A lost server's recovery tells of the loss.
        if (!changed && !proc.metLostServer()) {
          // The description is taken before the message box's own step runs.
          const QString description = proc.err().Description;
          // The server's reason follows the message after a colon.
          proc.step([&] {
            ui::MsgBox(QStringLiteral("Couldn't change user: ") + description, ui::vbOKOnly, ui::App().Title);
          });
        }
      }
    }
  });
  // The password is not kept once the server has been called (or nothing was sent).
  if (frmLogin* login = forms::frmLogin.peek()) login->ClearPassword();
}
