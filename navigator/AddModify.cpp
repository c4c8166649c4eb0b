/*
 * Builds the add-list entry dialog and wires its events. Form_Load registers the window with the
 * language resources and Form_Unload removes that registration. OK either refuses an empty text in
 * the status line or sets the shared AddModifyAccepted flag and hides the window. Cancel unloads
 * it.
 */
#include "navigator/AddModify.h"

#include "navigator/BrowseState.h"
#include "platform/runtime/ErrorHandling.h"

ui::FormRef<::AddModify> forms::AddModify{"AddModify"};

using lang::LanguageResources;

AddModify::AddModify() : Form(QStringLiteral("AddModify")) {
  setCaption(QStringLiteral("mls_1300"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(5400);
  setHeight(2430);

  Label1.Move(120, 120, 5055, 255);
  Label1.setCaption(QStringLiteral("mls_1301"));
  Label2.Move(120, 375, 5055, 255);
  Label2.setCaption(QStringLiteral("mls_1302"));
  AddModifyText.Move(120, 720, 5055, 315);
  Status.Move(120, 1140, 5055, 255);
  AddModifyOK.Move(2880, 1500, 1095, 375);
  AddModifyOK.setCaption(QStringLiteral("mls_1507"));
  AddModifyOK.setDefault(true);
  Cancel.Move(4080, 1500, 1095, 375);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& c) { Form_Unload(c); };
  AddModifyOK.Click = [this] { AddModifyOK_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
}

AddModify::~AddModify() { AddModifyAccepted = false; }

void AddModify::Form_Load() {
  // The handle is kept so that Form_Unload removes exactly this registration.
  LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
  Status.setCaption(LanguageResources::Text(1331));
}

void AddModify::Form_Unload(int& /*Cancel*/) {
  // The check and the reset keep a second unload, or one without a load, from removing the
  // registration twice.
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

// An empty text is refused in the status line; any other text, blanks included, is accepted.
void AddModify::AddModifyOK_Click() {
  rt::Procedure proc("AddRemove", "Sub AddModifyOK_Click");
  proc.run([&] {
    if (AddModifyText.Text().isEmpty()) {
      Status.setCaption(LanguageResources::Text(1724));
      return;
    }
    // The flag is set before Hide, because the caller's modal Show returns once the window hides
    // and the flag is read right after.
    AddModifyAccepted = true;
    Status.setCaption(QStringLiteral("Variable Added/Modified"));
    AddModifyText.SetFocus();
    Hide();
  });
}

// Cancel leaves AddModifyAccepted as the caller cleared it, so nothing is read.
void AddModify::Cancel_Click() { unload(); }
