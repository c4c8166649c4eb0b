// The address-space navigator. It is loaded, hidden, with the main window and stays loaded for
// the whole run: closing it only hides it until the main window itself closes. Browsing a
// server's address space is not offered in this version; the window holds its tree and its leaf
// list, which the main window's disconnect empties.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"

#include <cstdint>

class frmNavigator : public ui::Form {
 public:
  frmNavigator();

  ui::TreeView NavigatorTreeView{this, QStringLiteral("NavigatorTreeView")};
  ui::ListView NavigatorListView{this, QStringLiteral("NavigatorListView")};
  ui::Label lblInfo{this, QStringLiteral("lblInfo")};

  // Values that the definition dialogs hand over.
  QString MyValue;
  int32_t MyNumber = 0;
  QString ErrorString;
  QString AvailablePropertiesDialogVariable;

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);

  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::frmNavigator> frmNavigator;
}
