// The navigator's browse options `DadOdeProp1`: the filters with which the navigator browses the
// server (leaf names, data type, readable and writable items, flat browsing). OK stores them in
// the program-wide browse settings (navigator/BrowseState.h), empties the navigator's leaf cache
// and has the navigator browse the server again from the root; the window is then only hidden and
// keeps the user's choices. Cancel unloads it, so the next opening shows the stored settings.
// The navigator's level browse reads the flat box directly.
//
// Costs: OK costs what a new browse from the root costs (frmNavigator::SetServer).
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

#include <memory>

namespace opc {
class OPCServer;
}

class DadOdeProp1 : public ui::Form {
 public:
  DadOdeProp1();

  ui::Label Label1{this, "Label1"};
  // The leaf-name filter.
  ui::TextBox szFilter{this, "szFilter"};
  ui::Label Label3{this, "Label3"};
  ui::Label Label4{this, "Label4"};
  ui::Label Label2{this, "Label2"};
  // The data-type filter: 18 entries, each with its variant type code as item data.
  ui::ComboBox vtFilter{this, "vtFilter"};
  ui::CheckBox wOn{this, "wOn"};
  ui::CheckBox rOn{this, "rOn"};
  ui::CheckBox flatOption{this, "flatOption"};
  // OK (named "new" in the window's design).
  ui::CommandButton new_{this, "new"};
  ui::CommandButton Cancel{this, "Cancel"};

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Deactivate();
  void Form_Unload(int& Cancel);
  void new_Click();
  void rOn_Click();
  void wOn_Click();
  void Cancel_Click();
  // Puts the program-wide browse settings into the controls.
  void ShowSettings();

  // The connected server, held from activation to deactivation.
  std::shared_ptr<opc::OPCServer> BrowseServer;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::DadOdeProp1> DadOdeProp1;
}
