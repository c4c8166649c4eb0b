// The new-group dialog: the user names a new OPC group and chooses its active state, update rate
// and dead band. "Done" creates the group and closes, "Create more" creates it and stays open.
//
// The window also hosts the one function that creates groups, AddNewGroup_Func, which the
// project reader calls too (then the group's settings come from the project file); using it loads
// the window, hidden.
#pragma once

#include "mainwindow/GroupCreationServices.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

#include <QString>

#include <memory>

class CGroup;

namespace opc {
class OPCServer;
class OPCGroups;
class OPCGroup;
}  // namespace opc

class AddNewGroup : public ui::Form, public mainwindow::GroupCreationServices {
 public:
  AddNewGroup();
  ~AddNewGroup() override;

  // Inside the frame: name, active state, update rate, language and (extended layout) dead band.
  ui::ControlArray<ui::Frame> Frames{this, "Frames", {0}};
  ui::ControlArray<ui::Label> Labels{this, "Labels", {0, 1}};
  ui::TextBox GroupName{this, "GroupName"};
  ui::CheckBox ActiveState{this, "ActiveState"};
  ui::ComboBox UpdateCombo{this, "UpdateCombo"};
  ui::Label Label2{this, "Label2"};
  ui::ComboBox LanguageCombo{this, "LanguageCombo"};
  ui::Label Label1{this, "Label1"};
  ui::ComboBox DeadbandCombo{this, "DeadbandCombo"};
  // Below the frame.
  ui::CheckBox ExtendedInformation{this, "ExtendedInformation"};
  ui::CommandButton cmdDone{this, "cmdDone"};
  ui::CommandButton Cancel{this, "Cancel"};
  ui::CommandButton CreateMultible{this, "CreateMultible"};

  // Creates a group named NewGroup on the connected server and its CGroup record: the record is
  // appended to GroupList and becomes CurrentGroup, and its OPC group the main window's group.
  // The group is created inactive; MemoryGroupStatus remembers the wished state. Returns the
  // server's name for the group, or "" when no group was made (a message has said why). A name
  // longer than 127 characters is shortened in the caller's variable. The settings come from the
  // group's section of the project being opened (`projectFile`, the file as the project reader
  // read it), or else from the dialog.
  QString AddNewGroup_Func(QString& NewGroup, const ini::Snapshot* projectFile = nullptr) override;
  // Takes a new group that got no node away again: from the server and GroupList; the group that
  // was current before becomes current again.
  void takeBackGroup(const QString& name, const std::shared_ptr<CGroup>& previousGroup,
                     const std::shared_ptr<opc::OPCGroup>& previousOPCGroup) override;

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& Cancel);
  void ExtendedInformation_Click();
  void DeadbandCombo_LostFocus();
  void cmdDone_Click();
  void CreateMultible_Click();
  void Cancel_Click();

  // Takes a new group whose node could not be inserted away again (takeBackGroup), then tells the
  // user.
  void removeGroupWithoutNode(const QString& name, const std::shared_ptr<CGroup>& previousGroup,
                              const std::shared_ptr<opc::OPCGroup>& previousOPCGroup);

  std::shared_ptr<opc::OPCServer> MyOpcServer;
  std::shared_ptr<opc::OPCGroups> MyOPCGroups;
  std::shared_ptr<opc::OPCGroup> MyOPCGroup;  // the new group while AddNewGroup_Func runs
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::AddNewGroup> AddNewGroup;
}
