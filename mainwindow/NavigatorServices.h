// What the main window's item commands need of the address-space navigator, a window of a folder
// above this one: the navigator implements this interface, and the main window finds the window
// by its name, so that this folder does not depend on the navigator's.
#pragma once

#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TreeView.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace opc {
class OPCServer;
}

namespace mainwindow {

class NavigatorServices {
 public:
  // Starts browsing the server anew: a new browse tree of its address space.
  virtual void SetServer(const std::shared_ptr<opc::OPCServer>& SrvDisp) = 0;
  // Shows the navigator modally for adding items to the group named GrpName; returns when the
  // navigator has closed.
  virtual void AddItemstoGroup(const QString& GrpName) = 0;
  // Removes the item with the server handle SrvHdl from the group GrpName, on the server and in
  // the group's record; tells the user and answers false when the group or the item is missing.
  virtual bool DelItem(const QString& GrpName, const QString& ItemName, int32_t SrvHdl) = 0;

 protected:
  NavigatorServices() = default;
  NavigatorServices(const NavigatorServices&) = default;
  NavigatorServices& operator=(const NavigatorServices&) = default;
  ~NavigatorServices() = default;
};

// The program's navigator, loaded when it is not (as using a window's members loads it), or
// nullptr when the program has no navigator.
inline ui::Form* navigatorWindow() {
  ui::FormRefBase* ref = ui::FormRefBase::find(QStringLiteral("frmNavigator"));
  return ref ? &ref->loadedForm() : nullptr;
}

inline NavigatorServices* navigator() { return dynamic_cast<NavigatorServices*>(navigatorWindow()); }

// The number of nodes of the navigator's browse tree (0 when the program has no navigator).
inline int navigatorTreeNodeCount() {
  ui::Form* window = navigatorWindow();
  auto* tree = window ? dynamic_cast<ui::TreeView*>(window->control(QStringLiteral("NavigatorTreeView"))) : nullptr;
  return tree ? tree->Nodes().Count() : 0;
}

}  // namespace mainwindow
