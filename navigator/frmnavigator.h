// The address-space navigator. It is loaded, hidden, with the main window and stays loaded for
// the whole run: closing it only hides it until the main window itself closes. Browsing a
// server's address space is not offered in this version; the window holds its tree and its leaf
// list, which the main window's disconnect empties.
#pragma once

#include "mainwindow/NavigatorServices.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"

#include <cstdint>
#include <memory>

namespace opc {
class OPCServer;
}

class frmNavigator : public ui::Form, public mainwindow::NavigatorServices {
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

  // Adding items (navigator/ItemEntry.cpp). Until the address space can be browsed, the items of a
  // group are typed in by their IDs: SetServer starts the browse tree of the connected server (its
  // root only), AddItemstoGroup shows the item-ID entry for the group named GrpName and returns
  // when it closes.
  void SetServer(const std::shared_ptr<opc::OPCServer>& SrvDisp) override;
  void AddItemstoGroup(const QString& GrpName) override;
  // The browse tree and the leaf list, for the main window (navigator/frmnavigator.cpp).
  int BrowseTreeNodeCount() const override;
  void ClearBrowseTree() override;
  void ClearLeafList() override;

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);

  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::frmNavigator> frmNavigator;
}
