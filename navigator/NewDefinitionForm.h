// The older item-definition dialog `NewDefinitionForm`, for the vendor's servers of the DA 1.0
// interface. The navigator opens it from the new-definition node of a branch, whose Tag holds the
// server's answer to the scope command: the data types that can be defined in the branch and the
// address limits of each. The user picks a data type and fills the range fields in order (a byte
// address, a bit number for the bit type "X", an element count on branches of the ZQ syntax); each
// key is checked against the limits, and OK and Apply are enabled only when the fields form a
// complete definition. OK and Apply compose the definition ("W012", "X012.3"), have the navigator
// run it as the object command of the branch, and add the new item to the navigator's leaf list
// and leaf cache. OK then hides the dialog; every showing starts afresh from the node's Tag.
//
// Costs: a key costs a few conversions; OK and Apply cost one command item on the server and one
// item-ID lookup.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace opc {
class OPCServer;
}

class NewDefinitionForm : public ui::Form {
 public:
  NewDefinitionForm();

  ui::Label Label1{this, "Label1"};
  // The data types of the branch, in the server's order (the position is the key to the limits).
  ui::ControlArray<ui::ComboBox> Datatype{this, "Datatype", {0}};
  ui::Label Label2{this, "Label2"};
  ui::Label Label3{this, "Label3"};
  ui::Label Label4{this, "Label4"};
  // 0 byte address, 1 bit number (type "X" only), 2 element count (ZQ branches only). Each field's
  // Tag holds its limits: lower, CR LF, upper (both inclusive).
  ui::ControlArray<ui::TextBox> RangeSelect{this, "RangeSelect", {0, 1, 2}};
  // The limits of the field above each.
  ui::ControlArray<ui::Label> Range{this, "Range", {0, 1, 2}};
  ui::CommandButton cmdOK{this, "cmdOK"};
  ui::CommandButton Cancel{this, "Cancel"};
  ui::CommandButton Apply{this, "Apply"};

 private:
  // ---- Data types and range input ----
  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& Cancel);
  void Datatype_Click(int Index);
  void Datatype_Change(int Index);
  void Datatype_DropDown(int Index);
  void Datatype_GotFocus(int Index);
  void Datatype_LostFocus(int Index);
  void RangeSelect_GotFocus(int Index);
  void RangeSelect_KeyPress(int Index, int& KeyAscii);
  void RangeSelect_LostFocus(int Index);
  // The key to let through (the typed key, the upper-case "K", or 0 to discard it); keeps
  // FieldValid and the later fields and the buttons up to date.
  int16_t ValidateRangeInput(int Index, int KeyAscii, int unused);

  // ---- Composing and adding the item ----
  void cmdOK_Click();
  void Apply_Click();
  void Cancel_Click();
  void ApplyDefinition(bool& closing);
  void AddDefinedItem(QString& Definition, int32_t& Count);

  // ---- Helpers ----
  void enableButtons(bool enabled);
  // Empties, disables and greys a range field and empties its limits label.
  void resetField(int Index);
  // Enables a range field for input with these limits (shown in its label as `shown`).
  void openField(int Index, int32_t lower, int32_t upper, const QString& shown);
  // Element k (1-based) of the scope; raises 9 outside the elements.
  QString scopeField(int k) const;
  // Whether the parent of the navigator's selected node is a PROFIBUS DP branch.
  bool dpParent() const;
  bool isBitType() const;

  QString ScopeText;
  QStringList ScopeFields;
  std::array<bool, 3> FieldValid{};
  // 1-based position of "[ZQ" in the selected node's path; 0 on branches of another syntax.
  int32_t ZQPosition = 0;
  std::shared_ptr<opc::OPCServer> DefinitionServer;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace newdefinition {

// The scope answer cut into its elements: control characters separate (a run of them once), and
// ten empty elements follow.
QStringList splitScope(const QString& scope);
// A limit field as a whole number: the number before the first point when there is one, else the
// number truncated towards zero; nothing when it is no number.
std::optional<int32_t> limitOf(const QString& field);
// The byte text of a definition: brought to three characters ("7" gives "007", "1234" gives
// "234"); "K" stays.
QString byteText(const QString& byte);
// The element count of a count field: its number when that is 2 or more, else 1.
int32_t countOf(const QString& count);

}  // namespace newdefinition

namespace forms {
extern ui::FormRef<::NewDefinitionForm> NewDefinitionForm;
}
