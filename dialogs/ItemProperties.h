// The item properties dialog: what the server reports about the item in the grid's first
// selected row (found by the client handle in the row), with its engineering-unit range
// (properties 103 and 102), and the item's active state, which Apply and OK set. Its Properties
// button lists every property the server offers for the item (AvailablePropertiesDialog).
//
// The fields are a snapshot: every activation of the dialog reads them again.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/RichTextBox.h"

#include <memory>

class CItem;
namespace opc {
class OPCServer;
class OPCItem;
}  // namespace opc

class ItemProperties : public ui::Form {
 public:
  ItemProperties();
  ~ItemProperties() override;

  ui::ControlArray<ui::Frame> Frames{this, "Frames", {0}};
  ui::ControlArray<ui::Label> Labels{this, "Labels", {0}};
  ui::RichTextBox ItemName{this, "ItemName"};
  ui::CheckBox ActiveState{this, "ActiveState"};
  ui::CommandButton AvailableProperties{this, "AvailableProperties"};
  ui::Label Label9{this, "Label9"};
  ui::Label GroupMember{this, "GroupMember"};
  ui::Label Label8{this, "Label8"};
  ui::Label AccessPath{this, "AccessPath"};
  ui::Label Label3{this, "Label3"};
  ui::Label AccessRights{this, "AccessRights"};
  ui::Label Label2{this, "Label2"};
  ui::Label ItemID{this, "ItemID"};
  ui::Label Label1{this, "Label1"};
  ui::Label CanonicalDataType{this, "CanonicalDataType"};
  ui::Label Label10{this, "Label10"};
  ui::Label EUType{this, "EUType"};
  ui::Label Label11{this, "Label11"};
  ui::Label EUInfo{this, "EUInfo"};
  ui::Label Label12{this, "Label12"};
  ui::Label Quality{this, "Quality"};
  ui::Label Label4{this, "Label4"};
  ui::Label ClientGroupHandle{this, "ClientGroupHandle"};
  ui::Label Label5{this, "Label5"};
  ui::Label ServerGroupHandle{this, "ServerGroupHandle"};
  ui::Label Label6{this, "Label6"};
  ui::Label TimeBias{this, "TimeBias"};
  ui::Label Label7{this, "Label7"};
  ui::RichTextBox TextBox{this, "TextBox"};
  ui::CommandButton OK{this, "OK"};
  ui::CommandButton Cancel{this, "Cancel"};
  ui::CommandButton Apply{this, "Apply"};

  // Fills every field from the item in the grid's first selected row.
  void LoadValues();
  // Sets the item active or inactive by the check box, then reads the fields again.
  void ApplyActiveState();

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& Cancel);
  void Apply_Click();
  void OK_Click();
  void Cancel_Click();
  void AvailableProperties_Click();

  std::shared_ptr<opc::OPCServer> MyOpcServer;
  int32_t firstRow_ = 0, firstCol_ = 0, lastRow_ = 0, lastCol_ = 0;
  std::shared_ptr<CItem> itItem_;
  std::shared_ptr<opc::OPCItem> MyOPCItem;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::ItemProperties> ItemProperties;
}
