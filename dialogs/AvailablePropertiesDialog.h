// The list of every property that the connected server offers for one item ID: id, description,
// data type, current value and the result of reading it. The item ID comes through
// AvailablePropertiesDialogVariable; the whole list is read once, while the window loads, with
// one QueryAvailableProperties and one GetItemProperties call. It changes nothing on the server.
//
// Rows are keyed by the property id, so repeated or empty descriptions each keep their own row.
// The window's placement and its column widths are kept in the registry ("AvailableProperty").
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/runtime/Variant.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListView.h"

#include <QString>

#include <memory>

namespace opc {
class OPCServer;
}

// The item ID handed to the dialog: set by whoever shows it, emptied by the dialog once read (the
// navigator's popups set the key of a tree node, which may be its root "Connections").
inline QString AvailablePropertiesDialogVariable;

class AvailablePropertiesDialog : public ui::Form {
 public:
  AvailablePropertiesDialog();
  ~AvailablePropertiesDialog() override;

  ui::ListView PropertyListView{this, "PropertyListView"};
  ui::CommandButton OKButton{this, "OKButton"};
  ui::StatusBar MyStatusBar{this, "MyStatusBar"};

  // Lays the controls out from the window's width and height.
  void SizeControls();
  // The text of a value that may be an array: every element followed by a TAB, nested arrays
  // flattened depth first, after `start`.
  static QString ConvertArrayToString(const rt::Variant& value, const QString& start);

 private:
  void Form_Load();
  void Form_Resize();
  void OKButton_Click();
  void Form_Unload(int& Cancel);
  // Reads the properties of the item ID into the list (the load's listing).
  void listProperties();

  std::shared_ptr<opc::OPCServer> MyOpcServer;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::AvailablePropertiesDialog> AvailablePropertiesDialog;
}
