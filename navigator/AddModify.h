// The add-list entry dialog `AddModify`: one item ID of the navigator's add list, typed or edited
// by hand. The navigator uses the one window for adding and for changing an entry: it sets the
// captions and the text, clears AddModifyAccepted, shows the dialog modally and, when the dialog
// accepted, reads the text. The dialog itself only refuses an empty text; OK hides it (it stays
// loaded, its status line keeps its last text), Cancel unloads it.
//
// Costs: nothing beyond the controls; the text is not checked against the server.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

class AddModify : public ui::Form {
 public:
  AddModify();
  // The end of the window object: nothing was accepted.
  ~AddModify() override;

  ui::Label Label1{this, "Label1"};
  ui::Label Label2{this, "Label2"};
  // The item ID.
  ui::TextBox AddModifyText{this, "AddModifyText"};
  ui::Label Status{this, "Status"};
  ui::CommandButton AddModifyOK{this, "AddModifyOK"};
  ui::CommandButton Cancel{this, "Cancel"};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void AddModifyOK_Click();
  void Cancel_Click();

  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::AddModify> AddModify;
}
