/*
 * The navigator window: the constructor places the form, its tree view, list view and label, and
 * routes Load and Unload to Form_Load and Form_Unload. Form_Load registers the form with the
 * language resources and keeps the handle that Form_Unload later removes. The browse-tree and
 * leaf-list methods pass straight through to the two views.
 */
#include "navigator/frmnavigator.h"

#include "core/Globals.h"
#include "platform/runtime/ErrorHandling.h"

ui::FormRef<::frmNavigator> forms::frmNavigator{"frmNavigator"};

frmNavigator::frmNavigator() : Form(QStringLiteral("frmNavigator")) {
  setCaption(QStringLiteral("OPC Vindle"));
  Move(2000, 1500, 7500, 4000);
  NavigatorTreeView.Move(120, 120, 3000, 3000);
  NavigatorListView.Move(3240, 120, 4000, 3000);
  lblInfo.Move(120, 3240, 7100, 255);
  lblInfo.setCaption(QStringLiteral("mls_1990"));

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
}

int frmNavigator::BrowseTreeNodeCount() const { return NavigatorTreeView.Nodes().Count(); }

void frmNavigator::ClearBrowseTree() { NavigatorTreeView.Nodes().Clear(); }

void frmNavigator::ClearLeafList() { NavigatorListView.ListItems().Clear(); }

void frmNavigator::Form_Load() {
  rt::Procedure proc("frmnavigator", "Sub Form_Load");
  // The handle is kept so that Form_Unload can remove this registration by its key.
  proc.run([&] { LanguageFormHandle = lang::LanguageResources::Forms().Add(*this, -1); });
}

// While the main window is open the navigator only hides; it closes with the main window.
void frmNavigator::Form_Unload(int& Cancel) {
  if (!MainWindowClosing) {
    Cancel = -1;
    Hide();
  }
  // This runs even after Cancel was set, so a merely hidden window also leaves the language
  // resources; reset empties the handle, so a later unload skips this.
  if (LanguageFormHandle) {
    lang::LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}
