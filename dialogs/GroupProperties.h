// The group properties dialog: what the server reports about the current group (the group shown
// in the grid), and four settings the user may change: name, active state, update rate and dead
// band. OK applies and closes, "Apply" applies and reloads the fields, Cancel closes.
//
// Every setting goes to the server first; the group's record, the tree node and the grid follow
// only what the server accepted. Input that is no number is answered with a message before
// anything is applied, and the dialog stays open.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TreeView.h"

#include <memory>

namespace opc {
class OPCGroup;
}

class GroupProperties : public ui::Form {
 public:
  GroupProperties();
  ~GroupProperties() override;

  ui::ControlArray<ui::Frame> Frames{this, "Frames", {0}};
  ui::ControlArray<ui::Label> Labels{this, "Labels", {0}};
  ui::TextBox GroupName{this, "GroupName"};
  ui::CheckBox ActiveState{this, "ActiveState"};
  ui::Label Label1{this, "Label1"};
  ui::ComboBox UpdateCombo{this, "UpdateCombo"};
  ui::Label Label3{this, "Label3"};
  ui::Label RevisedUpdateRate{this, "RevisedUpdateRate"};
  ui::Label Label2{this, "Label2"};
  ui::Label Language{this, "Language"};
  // Extended layout only: the dead band and the facts below it.
  ui::Label Label9{this, "Label9"};
  ui::ComboBox DeadbandCombo{this, "DeadbandCombo"};
  ui::Label Label10{this, "Label10"};
  ui::Label MySubscribed{this, "MySubscribed"};
  ui::Label Label8{this, "Label8"};
  ui::Label MyPublic{this, "MyPublic"};
  ui::Label Label4{this, "Label4"};
  ui::Label ClientGroupHandle{this, "ClientGroupHandle"};
  ui::Label Label5{this, "Label5"};
  ui::Label ServerGroupHandle{this, "ServerGroupHandle"};
  ui::Label Label6{this, "Label6"};
  ui::Label TimeBias{this, "TimeBias"};
  ui::Label Label7{this, "Label7"};
  ui::Label RequestedUpdateRate{this, "RequestedUpdateRate"};
  // Below the frame.
  ui::CheckBox ExtendedInformation{this, "ExtendedInformation"};
  ui::CommandButton OK{this, "OK"};
  ui::CommandButton Cancel{this, "Cancel"};
  ui::CommandButton cmdDone{this, "cmdDone"};

  // Fills every field from the server; without a current group it says so and offers Cancel only.
  void LoadValues();

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& Cancel);
  void ExtendedInformation_Click();
  void DeadbandCombo_LostFocus();
  void OK_Click();
  void cmdDone_Click();
  void Cancel_Click();
  // Applies the four settings; false when the input was refused before anything was applied.
  bool OKApply();
  void CheckState();
  // The node of the tree that holds the key the name would give the group's node (the connected
  // server's name and the name, compared exactly, as the tree compares keys), such as the new-group
  // node or another server's node; nothing when the key is free or is the group node's own, and for
  // a name that the rename's own checks refuse.
  ui::NodeRef nodeHoldingKeyOf(const QString& newName) const;
  // Renames the group at the server; the record, the tree node (text and key) and the grid's
  // group column follow only when the server accepted the name.
  void renameGroup(const QString& newName);

  std::shared_ptr<opc::OPCGroup> MyOPCGroup;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::GroupProperties> GroupProperties;
}
