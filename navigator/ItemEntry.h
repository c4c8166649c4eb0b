// Adding items to a group by typing their item IDs: the navigator's way of adding items while
// browsing the server's address space is not offered in this version. The user types one item ID
// per line; OK (cmdButtons(0)) adds them to the group in one call, records every item the server
// accepted and lists the refused ones with the server's reason; the window then closes, or, when
// the server refused some, stays open with the refused IDs for the user to correct. Cancel
// (cmdButtons(1)) closes it without adding anything.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace opc {
class OPCGroup;
}

class ItemEntry : public ui::Form {
 public:
  ItemEntry();

  ui::Label lblItemIDs{this, "lblItemIDs"};
  ui::TextBox txtItemIDs{this, "txtItemIDs"};
  // 0 OK (adds the items), 1 Cancel.
  ui::ControlArray<ui::CommandButton> cmdButtons{this, "cmdButtons", {0, 1}};

  // The group that receives the items (its name, as in the tree).
  QString GroupName;

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdButtons_Click(int16_t Index);

  // The OPC group of the group that receives the items.
  std::shared_ptr<opc::OPCGroup> WorkOPCGroup;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::ItemEntry> ItemEntry;
}
