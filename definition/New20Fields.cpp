// The definition dialog's numeric fields: their key filters, validators, focus and change
// handlers, and the extended-addressing box.
#include "definition/New20Definition.h"

void New20DefinitionForm::connectNumericFields() {
  RangeSelectByte.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectByte_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectByte_GotFocus(Index); };
    c.LostFocus = [this, Index] { RangeSelectByte_LostFocus(Index); };
  });
  RangeSelectBit.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectBit_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectBit_GotFocus(Index); };
  });
  RangeSelectValues.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectValues_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectValues_GotFocus(Index); };
  });
  RangeSelectRefNo.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectRefNo_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectRefNo_GotFocus(Index); };
    c.Change = [this, Index] { RangeSelectRefNo_Change(Index); };
  });
  RangeSelectLength.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectLength_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectLength_GotFocus(Index); };
    c.Change = [this, Index] { RangeSelectLength_Change(Index); };
  });
  RangeSelectIndex.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectIndex_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectIndex_GotFocus(Index); };
  });
  RangeSelectEventNo.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectEventNo_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectEventNo_GotFocus(Index); };
  });
  RangeSelectAdditionalNo.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& k) { RangeSelectAdditionalNo_KeyPress(Index, k); };
    c.GotFocus = [this, Index] { RangeSelectAdditionalNo_GotFocus(Index); };
  });
  chkExtended.wire([this](ui::CheckBox& c, int Index) { c.Click = [this, Index] { chkExtended_Click(Index); }; });
}

int New20DefinitionForm::CheckByteInput(int /*Index*/, int KeyAscii) { return KeyAscii; }
int New20DefinitionForm::CheckBitInput(int /*Index*/, int KeyAscii) { return KeyAscii; }
int New20DefinitionForm::CheckValuesInput(int /*Index*/, int KeyAscii) { return KeyAscii; }
int New20DefinitionForm::CheckRefNoInput(int /*Index*/, int KeyAscii, int /*Flag*/) { return KeyAscii; }
int New20DefinitionForm::CheckLengthInput(int /*Index*/, int KeyAscii) { return KeyAscii; }
int New20DefinitionForm::CheckIndexInput(int /*Index*/, int KeyAscii, int /*Flag*/) { return KeyAscii; }
int New20DefinitionForm::CheckEventNoInput(int /*Index*/, int KeyAscii) { return KeyAscii; }
int New20DefinitionForm::CheckAdditionalNoInput(int /*Index*/, int KeyAscii) { return KeyAscii; }
bool New20DefinitionForm::IsUnsigned32(const QString& /*text*/) { return false; }

void New20DefinitionForm::chkExtended_Click(int /*Index*/) {}

void New20DefinitionForm::RangeSelectByte_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}
void New20DefinitionForm::RangeSelectBit_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}
void New20DefinitionForm::RangeSelectValues_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}
void New20DefinitionForm::RangeSelectRefNo_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}
void New20DefinitionForm::RangeSelectLength_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}
void New20DefinitionForm::RangeSelectIndex_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}
void New20DefinitionForm::RangeSelectEventNo_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}
void New20DefinitionForm::RangeSelectAdditionalNo_KeyPress(int /*Index*/, int& /*KeyAscii*/) {}

void New20DefinitionForm::RangeSelectByte_GotFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectByte_LostFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectBit_GotFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectValues_GotFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectRefNo_GotFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectRefNo_Change(int /*Index*/) {}
void New20DefinitionForm::RangeSelectLength_GotFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectLength_Change(int /*Index*/) {}
void New20DefinitionForm::RangeSelectIndex_GotFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectEventNo_GotFocus(int /*Index*/) {}
void New20DefinitionForm::RangeSelectAdditionalNo_GotFocus(int /*Index*/) {}
