// The write dialog: the user writes one value to the items of the rows selected in the main
// window's item grid. It shows the value of the first selected row's item, lets the user edit it
// in decimal, hexadecimal or binary controller notation and convert the text between them, checks
// it against that item's type, and writes it to every selected row in one call, synchronously
// (the rows are rewritten at once) or asynchronously (the write completion rewrites them), once
// (the dialog closes) or repeatedly (it stays open).
//
// The dialog is modal, so the grid's selection cannot change while it is open. One write costs
// one pass over the selected rows, one conversion per row, one call to the server and, for a
// synchronous write, one pass over the group's items to find the written ones (WriteSub.cpp).
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/RichTextBox.h"

#include <QString>

#include <cstdint>
#include <memory>

class CItem;

namespace opc {
class OPCServer;
class OPCGroup;
}  // namespace opc

class WriteValue : public ui::Form {
 public:
  WriteValue();
  ~WriteValue() override;

  // The value text (a rich-text box used as a plain multi-line text box).
  ui::RichTextBox WriteVal{this, "WriteVal"};
  // The notation of the text: 0 decimal (as typed), 1 hexadecimal, 2 binary.
  ui::Frame Formatconversion{this, "Formatconversion"};
  ui::ControlArray<ui::OptionButton> Format{this, "Format", {0, 1, 2}};
  // 0 synchronous, 1 asynchronous write.
  ui::ControlArray<ui::OptionButton> WriteSyncAsync{this, "WriteSyncAsync", {0, 1}};
  // The completion of an asynchronous write refreshes the group at once (inside the event).
  ui::CheckBox ServerAsyncEventBlockadeCheckbox{this, "ServerAsyncEventBlockadeCheckbox"};
  ui::CommandButton WriteOnce{this, "WriteOnce"};
  ui::CommandButton WriteMultible{this, "WriteMultible"};
  ui::CommandButton Cancel{this, "Cancel"};
  ui::Label Label6{this, "Label6"};

  // Whether `item` can be written to an item of type CanonType in the selected notation. On
  // failure ErrNum is the message number, and the message is shown when CanonType is the type of
  // the dialog's item.
  bool ValidateValue(const QString& item, int32_t CanonType, int32_t& ErrNum);

  // Writes the box's text to the items of the selected rows.
  void WriteSub();

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Deactivate();
  void Form_Unload(int& Cancel);
  void Format_Click(int Index);
  void WriteSyncAsync_Click(int Index);
  void ServerAsyncEventBlockadeCheckbox_Click();
  void WriteOnce_Click();
  void WriteMultible_Click();
  void Cancel_Click();
  void WriteVal_KeyDown(int& KeyCode, int Shift);

  // The index of the selected notation option.
  int selectedFormat() const;

  std::shared_ptr<opc::OPCGroup> MyOPCGroup;
  std::shared_ptr<opc::OPCServer> MyOPCServer;
  // The item of the first selected row: its type validates the text, its display format decides
  // whether the notations are offered.
  std::shared_ptr<CItem> MyItem;
  // The last text and notation accepted; a failed notation switch returns to them.
  QString LastText;
  int16_t LastFormat = 0;
  // Set while a notation option is selected again (or by the activation): that selection
  // converts nothing.
  bool FormatRestore = false;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::WriteValue> WriteValue;
}
