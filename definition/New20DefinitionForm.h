// The item-definition dialog `New20DefinitionForm` of the vendor's DA 2.0 servers: the user defines
// a new item under a branch of the address space. The navigator shows it modally from the
// new-definition node it keeps under a browsed branch; the branch being defined is the parent of
// the navigator tree's selected node, for the dialog's whole life.
//
// The branch's object type (vendor property 5105) chooses one of nine frames, each an element of
// the control array OBJECTTYPE; the frame index is fixed at loading, kept as decimal text in the
// dialog's Tag, and selects the element of every input array:
//   0 DP, 1 ZQ data, 2 block receive, 3 block send, 4 scan, 5 alias branch,
//   6 timers and counters, 7 PROFINET IO, 8 PROFINET IO data record.
// The user fills the frame's fields from left to right; each numeric field judges every key
// against the range the fields before it set, and a valid value opens the next field. When the
// definition is complete, OK and Apply compose the item ID and have the navigator create it on the
// server ("&aliascreate"), with an optional alias.
//
// Its procedures live in:
//   New20DefinitionForm.cpp  the design, loading, activation, data types, composing and creating
//   New20Fields.cpp      the numeric fields: key filters, validators, focus and change handlers
//
// Costs: opening reads up to four vendor properties of the branch (one server call each) and fills
// the data-type list (linear in it); a key in a numeric field is O(length of the field's text),
// plus at most two property reads where a field's range depends on the branch; creating a
// definition runs one or two command items and browses the branch's one level.
#pragma once

#include "definition/Decimal4.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/Variant.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TreeView.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace opc {
class OPCServer;
}

class frmNavigator;
struct LeafEntry;

class New20DefinitionForm : public ui::Form {
 public:
  New20DefinitionForm();
  ~New20DefinitionForm() override;

  using Decimal4 = definition::Decimal4;

  // ==== Controls ==================================================================================
  // Each array holds the elements of the frames that have that column (see the design in the
  // constructor); the element of a frame has the frame's index.

  // The nine frames.
  ui::ControlArray<ui::Frame> OBJECTTYPE{this, "OBJECTTYPE", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  // Extended addressing, PROFINET IO only.
  ui::ControlArray<ui::CheckBox> chkExtended{this, "chkExtended", {7}};
  // Data type: a drop-down combo box (frame 6's is never visible).
  ui::ControlArray<ui::Label> DataTypeLabel{this, "DataTypeLabel", {0, 1, 2, 3, 4, 5, 7, 8}};
  ui::ControlArray<ui::ComboBox> Datatype{this, "Datatype", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  // Byte offset.
  ui::ControlArray<ui::Label> RangeByteLabel{this, "RangeByteLabel", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeSelectByte{this, "RangeSelectByte", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeByte{this, "RangeByte", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  // Bit number, or string length for "STRING".
  ui::ControlArray<ui::Label> RangeBitLabel{this, "RangeBitLabel", {0, 1, 2, 3, 4, 5, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeSelectBit{this, "RangeSelectBit", {0, 1, 2, 3, 4, 5, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeBit{this, "RangeBit", {0, 1, 2, 3, 4, 5, 7, 8}};
  // Count.
  ui::ControlArray<ui::Label> NoValuesLabel{this, "NoValuesLabel", {0, 1, 2, 3, 4, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeSelectValues{this, "RangeSelectValues", {0, 1, 2, 3, 4, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeNoValues{this, "RangeNoValues", {0, 1, 2, 3, 4, 7, 8}};
  // Reference number.
  ui::ControlArray<ui::Label> RefNoLabel{this, "RefNoLabel", {2, 3, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeSelectRefNo{this, "RangeSelectRefNo", {2, 3, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeRefNo{this, "RangeRefNo", {2, 3, 7, 8}};
  // Length.
  ui::ControlArray<ui::Label> LengthLabel{this, "LengthLabel", {3, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeSelectLength{this, "RangeSelectLength", {3, 7, 8}};
  ui::ControlArray<ui::TextBox> RangeLength{this, "RangeLength", {3, 7, 8}};
  // Data-record index.
  ui::ControlArray<ui::Label> RangeIndexLabel{this, "RangeIndexLabel", {8}};
  ui::ControlArray<ui::TextBox> RangeSelectIndex{this, "RangeSelectIndex", {8}};
  ui::ControlArray<ui::TextBox> RangeIndex{this, "RangeIndex", {8}};
  // Scan event and additional numbers.
  ui::ControlArray<ui::Label> EventNoLabel{this, "EventNoLabel", {4}};
  ui::ControlArray<ui::TextBox> RangeSelectEventNo{this, "RangeSelectEventNo", {4}};
  ui::ControlArray<ui::TextBox> RangeEventNo{this, "RangeEventNo", {4}};
  ui::ControlArray<ui::Label> AdditionalNoLabel{this, "AdditionalNoLabel", {4}};
  ui::ControlArray<ui::TextBox> RangeSelectAdditionalNo{this, "RangeSelectAdditionalNo", {4}};
  ui::ControlArray<ui::TextBox> RangeAdditionalNo{this, "RangeAdditionalNo", {4}};
  // The alias row.
  ui::ControlArray<ui::Label> ItemAliasLabel{this, "ItemAliasLabel", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  ui::ControlArray<ui::TextBox> AliasName{this, "AliasName", {0, 1, 2, 3, 4, 5, 6, 7, 8}};
  // Below the frames.
  ui::CommandButton cmdOK{this, "cmdOK"};
  ui::CommandButton Cancel{this, "Cancel"};
  ui::CommandButton Apply{this, "Apply"};

  // ==== State =====================================================================================

  // The connected server, taken at every activation; released when the dialog unloads.
  std::shared_ptr<opc::OPCServer> DefinitionServer;
  // The data-type table: the names of the data-type box and their widths in bits (decimal text),
  // parallel; position k of the box (from 0) is element k of both (the lists are held from 0
  // here). TypeBits keeps its widths from one opening to the next: a list given as text brings
  // none.
  QStringList TypeNames;
  QStringList TypeBits;
  // The property 5104 value of the last activation.
  rt::Variant TypeListValue;
  int32_t TypeTextLength = 0;
  // Not 0 when the branch offers the bit type "X".
  int32_t BitTypeOffered = 0;

  // ==== Shared helpers (New20DefinitionForm.cpp) ======================================================

  // The frame index from the Tag: 0 to 8, or -1 before loading chose a frame.
  int frameIndex() const;
  // The key of the branch being defined (the parent of the navigator's selected node); empty
  // without one.
  QString branchKey() const;
  // Vendor property `number` of the branch, through the navigator; Empty when unreadable.
  rt::Variant branchProperty(int32_t number) const;
  // The width in bits of the data type at list position k (from 0); nothing when the width table
  // has no such element or it is no whole number (a missing width counts as "any other width").
  std::optional<int> typeWidth(int k) const;
  // Bytes one element of a type of that width takes: 1 and 8 -> 1, 16 -> 2, 32 -> 4, 64 -> 8,
  // 128 -> 16; nothing for width 0, every other width and a missing one.
  static std::optional<int> elementSize(std::optional<int> width);
  // Whether a data-type name is the string type (one rule everywhere: case-insensitive).
  static bool isStringType(const QString& name);
  // A field's range text (its Tag): minimum CRLF maximum; and its range box text: minimum CRLF
  // language text 1315 CRLF maximum, with a blank on each side of the word when `blanks`.
  static QString rangeText(Decimal4 minimum, Decimal4 maximum);
  static QString rangeBoxText(Decimal4 minimum, Decimal4 maximum, bool blanks = false);
  // The bounds of a range text; nothing when the text holds no two numbers.
  static std::optional<std::pair<Decimal4, Decimal4>> readRange(const QString& text);
  // Field states: open = enabled with the window background; closed = disabled with the button
  // face. Neither touches the text, the range text or the range box.
  static void openField(ui::Control& field);
  static void closeField(ui::Control& field);
  // The alias box of the frame: hidden = emptied and invisible; shown = emptied and visible.
  void hideAlias();
  void showAlias();
  // OK and Apply together.
  void enableButtons(bool enabled);

  // ==== Events of the dialog (New20DefinitionForm.cpp) ================================================

  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& Cancel);
  void SelectObjectTypeFrame();
  void Cancel_Click();
  void cmdOK_Click();
  void Apply_Click();
  // Composes the item ID of the frame and has it created; CloseDialog erases the type names.
  void ApplyDefinition(bool& CloseDialog);
  // Creates the definition on the server and lists it in the navigator.
  void AddDefinitionToNavigator(const QString& ItemNewDefinition, int32_t CountSuffix);
  // The parts of the activation.
  void readTypeProperty(ui::Node& selected);
  static bool isTextTable(const rt::Variant& v);
  void fillTypeList(int f);
  void resetFrame(int f);
  Decimal4 upperLimit(int f);
  void firstRanges(int f, Decimal4 S);
  int chosenType(int f) const;
  std::optional<Decimal4> highestOffset(int f, int k, Decimal4 S);
  bool fieldValid(const ui::TextBox& field, bool letterK = false) const;
  bool definitionComplete(int f) const;
  static void appendToCache(frmNavigator& nav, const QString& key, const LeafEntry& entry);
  void Datatype_GotFocus(int Index);
  void Datatype_DropDown(int Index);
  void Datatype_Change(int Index);
  void Datatype_Click(int Index);
  void Datatype_LostFocus(int Index);

  // Numeric fields: key filters, validators, focus and change handlers (New20Fields.cpp)
  // ---- begin of the numeric fields' block ----
  // Wires the events of the numeric fields and of chkExtended; called by the constructor.
  void connectNumericFields();
  // Validators: the control-array index (not used; the frame index is taken from the Tag) and the
  // key code; the result is the key to let through, or 0 to discard it. Key code 0 asks to judge
  // the field's current text again and to decide the fields after it.
  int CheckByteInput(int Index, int KeyAscii);
  int CheckBitInput(int Index, int KeyAscii);
  int CheckValuesInput(int Index, int KeyAscii);
  int CheckRefNoInput(int Index, int KeyAscii, int Flag = 0);
  int CheckLengthInput(int Index, int KeyAscii);
  int CheckIndexInput(int Index, int KeyAscii, int Flag = 0);
  int CheckEventNoInput(int Index, int KeyAscii);
  int CheckAdditionalNoInput(int Index, int KeyAscii);
  // True when the text is an unsigned 32-bit number (digits, up to 4294967295).
  static bool IsUnsigned32(const QString& text);
  // Extended addressing switched on or off (also called by the activation with the frame index).
  void chkExtended_Click(int Index);
  // Key filters.
  void RangeSelectByte_KeyPress(int Index, int& KeyAscii);
  void RangeSelectBit_KeyPress(int Index, int& KeyAscii);
  void RangeSelectValues_KeyPress(int Index, int& KeyAscii);
  void RangeSelectRefNo_KeyPress(int Index, int& KeyAscii);
  void RangeSelectLength_KeyPress(int Index, int& KeyAscii);
  void RangeSelectIndex_KeyPress(int Index, int& KeyAscii);
  void RangeSelectEventNo_KeyPress(int Index, int& KeyAscii);
  void RangeSelectAdditionalNo_KeyPress(int Index, int& KeyAscii);
  // Focus and change handlers.
  void RangeSelectByte_GotFocus(int Index);
  void RangeSelectByte_LostFocus(int Index);
  void RangeSelectBit_GotFocus(int Index);
  void RangeSelectValues_GotFocus(int Index);
  void RangeSelectRefNo_GotFocus(int Index);
  void RangeSelectRefNo_Change(int Index);
  void RangeSelectLength_GotFocus(int Index);
  void RangeSelectLength_Change(int Index);
  void RangeSelectIndex_GotFocus(int Index);
  void RangeSelectEventNo_GotFocus(int Index);
  void RangeSelectAdditionalNo_GotFocus(int Index);
  // The pieces the validators share (New20Fields.cpp).
  // Whether the branch is a PROFIBUS DP branch: its key begins with "\DP" or "[DP".
  bool isDpBranch() const;
  // Whether the PROFINET IO frame's extended addressing is set.
  bool isExtended() const;
  // The list position of the data-type box's text in frame f; nothing for an empty or unknown text.
  std::optional<int> chosenTypePosition(int f) const;
  // The second half of CheckByteInput: what the judged offset c opens (r: the key handed back;
  // m, M: the byte range).
  void byteFollowUps(int f, bool valid, Decimal4 c, int r, Decimal4 m, Decimal4 M);
  // The count limit N for the offset c and the byte maximum M, by the chosen type's width.
  Decimal4 countLimit(int f, Decimal4 c, Decimal4 M) const;
  // CheckBitInput for the byte offset the byte validator is judging (nothing: the field's text).
  int checkBit(int KeyAscii, std::optional<Decimal4> byteOffset);
  // The count's range after a valid bit number or string length.
  void countFromBit(int f, bool isString, Decimal4 value, std::optional<Decimal4> byteOffset);
  // The count field of frame f opened empty, closed (its range text kept or emptied), ranged.
  void openCount(int f);
  void closeCount(int f, bool emptyRangeText);
  void setCountRange(int f, Decimal4 minimum, Decimal4 maximum, bool writeBox);
  // The scan frame's event number opened empty with its range (OK and Apply disabled); both scan
  // numbers closed with their ranges emptied.
  void openScanEventNumber();
  void closeScanNumbers();
  // The bound the count's focus handler of frame 2 started from, with the range text it wrote, so
  // that a second visit starts from the same bound.
  std::optional<std::pair<Decimal4, QString>> countBound_;
  // ---- end of the numeric fields' block ----

 private:
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::New20DefinitionForm> New20DefinitionForm;
}
