// Adding items to a group by typing their item IDs: the navigator's way of adding items while
// browsing the server's address space is not offered in this version. The user types one item ID
// per line; OK adds them to the group in one call, records every item the server accepted and
// lists the refused ones with the server's reason, then closes.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

#include <QString>

class ItemEntry : public ui::Form {
 public:
  ItemEntry();

  ui::Label lblItemIDs{this, "lblItemIDs"};
  ui::TextBox txtItemIDs{this, "txtItemIDs"};
  ui::CommandButton cmdOK{this, "cmdOK"};
  ui::CommandButton cmdCancel{this, "cmdCancel"};

  // The group that receives the items (its name, as in the tree).
  QString GroupName;

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdOK_Click();
  void cmdCancel_Click();

  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::ItemEntry> ItemEntry;
}
