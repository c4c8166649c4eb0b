// The definition dialog's fields before the data type (reference number, length, data-record
// index and the PROFINET IO frame's extended addressing) and the scan frame's event and
// additional numbers, which come last. See New20Fields.cpp for the shared pattern of the fields.
#include "definition/New20DefinitionForm.h"

#include "definition/New20FieldsShared.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"
#include "platform/ui/Control.h"

using definition::Decimal4;
using lang::LanguageResources;
using namespace definition::fields;

namespace {

// Separates the minimum from the maximum in a field's range text; CheckLengthInput splits its Tag
// at it.
const QString Crlf = QStringLiteral("\r\n");

// A vendor property of the branch as a number; `missing` when it is empty or no number.
Decimal4 numberOr(const rt::Variant& value, Decimal4 missing) {
  // An empty property counts as missing before any conversion is tried.
  if (value.isEmpty()) return missing;
  // A RuntimeError from the conversion also yields `missing`, so callers get a plain number in
  // every case.
  try {
    return Decimal4::fromVariant(value);
  } catch (const rt::RuntimeError&) {
    return missing;
  }
}

}  // namespace

// ---- Reference number ------------------------------------------------------------------------------

// Judges the exact text the key makes, the selection replaced: it must be a 32-bit unsigned
// number. The range text is not read; a fixed number is kept by locking the field.
int New20DefinitionForm::CheckRefNoInput(int Index, int KeyAscii, int Flag) {
  (void)Index;
  (void)Flag;
  const int f = frameIndex();
  // Only frames 2, 3, 7 and 8 have a reference-number field; in any other frame every key is
  // dropped.
  if (f != 2 && f != 3 && f != 7 && f != 8) return 0;
  // Backspace always passes unchecked, so the field can become empty; the change handler then
  // treats it as unfilled.
  if (KeyAscii == KeyBack) return KeyAscii;
  const ui::TextBox& box = RangeSelectRefNo[f];
  const QString text = box.Text();
  // The typed key replaces the selection. For example, text "123" with SelStart 1 and SelLength 1
  // and the key '9' gives "193".
  const QString candidate =
      text.left(box.SelStart()) + QChar(static_cast<char16_t>(KeyAscii)) + text.mid(box.SelStart() + box.SelLength());
  return IsUnsigned32(candidate) ? KeyAscii : 0;
}

bool New20DefinitionForm::IsUnsigned32(const QString& text) {
  // Empty text or any non-digit fails at once, so signs, spaces and decimal points are never
  // accepted.
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  // Leading zeros are skipped, but the last digit is kept. "000" becomes "0", and "0004294967295"
  // is judged as "4294967295".
  qsizetype first = 0;
  while (first < text.size() - 1 && text[first] == QLatin1Char('0')) ++first;
  const QStringView digits = QStringView(text).mid(first);
  const QStringView largest = u"4294967295";
  // Digit strings of equal length compare like numbers. "4294967296" has the same ten digits and
  // compares greater, so it fails. Any shorter string passes.
  if (digits.size() != largest.size()) return digits.size() < largest.size();
  return digits.compare(largest) <= 0;
}

void New20DefinitionForm::RangeSelectRefNo_Change(int Index) {
  (void)Index;
  const int f = frameIndex();
  if (!RangeSelectRefNo.exists(f)) return;
  const bool filled = !RangeSelectRefNo[f].Text().isEmpty();
  // In frames 2 and 3 the data type follows the reference number directly. The combo, OK/Apply and
  // the alias are open only while the field has text.
  if (f == 2 || f == 3) {
    enableButtons(filled);
    if (filled)
      showAlias();
    else
      hideAlias();
    Datatype[f].setEnabled(filled);
    Datatype[f].setBackColor(filled ? ui::vbWindowBackground : ui::vbButtonFace);
  } else if (f == 7) {
    ui::TextBox& length = RangeSelectLength[7];
    length.setEnabled(filled);
    // An unreadable or missing ObjectSize gives 0 here. A negative size frees the length up to
    // 65535.
    const Decimal4 size = numberOr(branchProperty(opc::prop::ObjectSize), Decimal4());
    // Otherwise the length's maximum is ObjectSize / 8. For example, an ObjectSize of 64 gives a
    // range of 1 to 8.
    const Decimal4 longest = size < Decimal4() ? whole(65535) : size / whole(8);
    length.setTag(rangeText(whole(1), longest));
    RangeLength[7].setText(rangeBoxText(whole(1), longest));
    length.setBackColor(filled ? ui::vbWindowBackground : ui::vbButtonFace);
  }
}

void New20DefinitionForm::RangeSelectRefNo_GotFocus(int Index) {
  (void)Index;
  const int f = frameIndex();
  enableButtons(false);
  hideAlias();
  // The fields below are cleared only in the frames that have a reference number.
  if (f != 2 && f != 3 && f != 7 && f != 8) return;
  // Re-entering the reference number empties every later field, with their range texts. This makes
  // the user pass through data type, offset, bit and count again.
  clearField(Datatype[f], nullptr, true);
  clearField(RangeSelectByte[f], &RangeByte[f], true);
  clearField(RangeSelectBit[f], &RangeBit[f], true);
  // The count's range text is emptied too, and countBound_ is reset.
  closeCount(f, true);
}

// ---- Length ----------------------------------------------------------------------------------------

void New20DefinitionForm::RangeSelectLength_Change(int Index) {
  int key = 0;
  // Runs the key filter with key 0, so the next field opens or closes after every change of the
  // text, not only after keys that pass the filter.
  RangeSelectLength_KeyPress(Index, key);
}

// The next field (the reference number in frame 3, the data type in the PROFINET IO frames) opens
// exactly when the length the field will hold is valid.
int New20DefinitionForm::CheckLengthInput(int Index, int KeyAscii) {
  (void)Index;
  const int f = frameIndex();
  // Frames without a length field let the key through unchanged and touch nothing.
  if (!RangeSelectLength.exists(f)) return KeyAscii;
  ui::TextBox& length = RangeSelectLength[f];
  int result = KeyAscii;

  // A range that cannot be read is 0 to 65534.
  Decimal4 minimum;
  Decimal4 maximum = whole(65534);
  const QString rangeText = length.Tag();
  const qsizetype crlf = rangeText.indexOf(Crlf);
  // The text before CRLF is the minimum; a Tag without CRLF is read whole as the minimum. The
  // maximum is read only when the minimum parsed, so "1\r\n8" gives 1 to 8, while "5" alone gives
  // 5 to 65534.
  const auto low = Decimal4::fromText(crlf < 0 ? QStringView(rangeText) : QStringView(rangeText).left(crlf));
  if (low) {
    minimum = *low;
    if (const auto high = crlf < 0 ? std::nullopt : Decimal4::fromText(QStringView(rangeText).mid(crlf + 2)))
      maximum = *high;
  }
  auto isValid = [&](const std::optional<Decimal4>& v) { return v && *v >= minimum && *v <= maximum; };

  bool valid = false;
  if (KeyAscii == KeyBack) {
    const QString text = length.Text();
    // Backspace is judged by the text without its last character. It is never valid on an empty
    // field.
    valid = !text.isEmpty() && isValid(Decimal4::fromText(QStringView(text).chopped(1)));
  } else {
    const auto typed = Decimal4::fromText(candidateText(length, KeyAscii));
    if (isValid(typed)) {
      valid = true;
    } else {
      result = 0;
      valid = isValid(Decimal4::fromText(length.Text()));  // the text stays as it is
    }
  }

  // In frame 3 the reference number is emptied on every call, so any edit of the length forces it
  // to be typed again. It is editable only while the length is valid.
  if (f == 3) {
    ui::TextBox& ref = RangeSelectRefNo[3];
    ref.setText(QString());
    ref.setEnabled(valid);
    ref.setBackColor(valid ? ui::vbWindowBackground : ui::vbButtonFace);
    ref.setLocked(!valid);
  } else {
    // In the other frames the data type combo is the next field; it is locked and greyed until the
    // length is valid.
    ui::ComboBox& type = Datatype[f];
    type.setEnabled(valid);
    type.setBackColor(valid ? ui::vbWindowBackground : ui::vbButtonFace);
    type.setLocked(!valid);
  }
  return result;
}

void New20DefinitionForm::RangeSelectLength_GotFocus(int Index) {
  (void)Index;
  const int f = frameIndex();
  enableButtons(false);
  hideAlias();
  // Frame 3 has the reference number after the length, so it is cleared there.
  if (f == 3) clearField(RangeSelectRefNo[3], &RangeRefNo[3], true);
  if (f == 3 || f == 7 || f == 8) {
    clearField(Datatype[f], nullptr, false);
    clearField(RangeSelectByte[f], &RangeByte[f], true);
    clearField(RangeSelectBit[f], &RangeBit[f], true);
    closeCount(f, true);
    // Re-judges the current length, so a fixed, locked length reopens the data type at once.
    CheckLengthInput(f, 0);
  }
}

// ---- Data-record index -----------------------------------------------------------------------------

int New20DefinitionForm::CheckIndexInput(int Index, int KeyAscii, int Flag) {
  (void)Index;
  (void)Flag;
  // The index field exists only as element 8. It is judged in every frame, but its follow-ups run
  // only in frame 8.
  ui::TextBox& index = RangeSelectIndex[8];
  int result = KeyAscii;
  bool valid = false;
  if (KeyAscii == KeyBack) {
    // Backspace counts as valid whenever the field had text before the key.
    valid = !index.Text().isEmpty();
  } else {
    const auto typed = Decimal4::fromText(candidateText(index, KeyAscii));
    const auto range = readRange(index.Tag());
    valid = typed && range && *typed >= range->first && *typed <= range->second;
    if (!valid) result = 0;
  }

  // Buttons stay off here because the length and later fields still follow. Each call empties the
  // length, so an index edit forces the length to be typed again.
  if (frameIndex() == 8) {
    enableButtons(false);
    ui::TextBox& length = RangeSelectLength[8];
    length.setText(QString());
    length.setEnabled(valid);
    if (valid) {
      length.setBackColor(ui::vbWindowBackground);
      length.setTag(rangeText(whole(1), whole(65535)));
      RangeLength[8].setText(rangeBoxText(whole(1), whole(65535)));
    } else {
      length.setBackColor(ui::vbButtonFace);
      length.setTag(QString());
      RangeLength[8].setText(QString());
    }
  }
  return result;
}

void New20DefinitionForm::RangeSelectIndex_GotFocus(int Index) { (void)Index; }

// ---- Scan event and additional numbers -------------------------------------------------------------

namespace {

// The key judged against the field's range; Backspace passes and `backValid` says how it leaves
// the field.
bool judgeScanKey(const ui::TextBox& box, int key, bool backValid, int& result,
                  const std::optional<std::pair<Decimal4, Decimal4>>& range) {
  // How Backspace leaves the field is decided by the caller, since the two scan fields differ.
  if (key == KeyBack) return backValid;
  const auto typed = Decimal4::fromText(candidateText(box, key));
  // Both ends of the range are inclusive. A field without a readable range rejects every typed
  // key.
  if (typed && range && *typed >= range->first && *typed <= range->second) return true;
  result = 0;
  return false;
}

}  // namespace

int New20DefinitionForm::CheckEventNoInput(int Index, int KeyAscii) {
  (void)Index;
  ui::TextBox& event = RangeSelectEventNo[4];
  int result = KeyAscii;
  // For the event number, Backspace stays valid while the field had text.
  const bool open = judgeScanKey(event, KeyAscii, !event.Text().isEmpty(), result, readRange(event.Tag()));
  // Each call empties the additional number and sets its range to 0–9 only while the event number
  // is valid.
  if (frameIndex() == 4) {
    enableButtons(false);
    ui::TextBox& additional = RangeSelectAdditionalNo[4];
    additional.setText(QString());
    additional.setEnabled(open);
    if (open) {
      additional.setBackColor(ui::vbWindowBackground);
      additional.setTag(rangeText(whole(0), whole(9)));
      RangeAdditionalNo[4].setText(rangeBoxText(whole(0), whole(9)));
    } else {
      additional.setBackColor(ui::vbButtonFace);
      additional.setTag(QString());
      RangeAdditionalNo[4].setText(QString());
    }
  }
  return result;
}

int New20DefinitionForm::CheckAdditionalNoInput(int Index, int KeyAscii) {
  (void)Index;
  ui::TextBox& additional = RangeSelectAdditionalNo[4];
  int result = KeyAscii;
  // Backspace counts as valid only when at least one character remains after it.
  const bool open =
      judgeScanKey(additional, KeyAscii, additional.Text().size() >= 2, result, readRange(additional.Tag()));
  if (frameIndex() == 4) {
    // The additional number is the scan frame's last field, so only its validity enables OK/Apply
    // and the alias.
    enableButtons(open);
    if (open)
      showAlias();
    else
      hideAlias();
  }
  return result;
}

void New20DefinitionForm::RangeSelectEventNo_GotFocus(int Index) {
  (void)Index;
  enableButtons(false);
  hideAlias();
  // Editing the event number again empties the additional number that depended on it.
  if (frameIndex() == 4) clearField(RangeSelectAdditionalNo[4], &RangeAdditionalNo[4], true);
}

void New20DefinitionForm::RangeSelectAdditionalNo_GotFocus(int Index) {
  (void)Index;
  enableButtons(false);
  hideAlias();
}

// ---- Extended PROFINET IO addressing ---------------------------------------------------------------

// Switches the PROFINET IO frame between addressing by data type and byte offset, and the extended
// form that puts a reference number and a length first, fixed or free by the branch's properties.
void New20DefinitionForm::chkExtended_Click(int Index) {
  (void)Index;
  // Acts only when the dialog shows frame 7.
  if (Tag() != QStringLiteral("7")) return;
  std::initializer_list<ui::Control*> extendedControls = {&RefNoLabel[7],  &RangeSelectRefNo[7],  &RangeRefNo[7],
                                                          &LengthLabel[7], &RangeSelectLength[7], &RangeLength[7]};
  ui::TextBox& ref = RangeSelectRefNo[7];
  ui::TextBox& length = RangeSelectLength[7];
  ui::TextBox& byte = RangeSelectByte[7];
  ui::ComboBox& type = Datatype[7];

  // Unchecked: the extended controls are hidden, the byte caption goes back to text 654, and the
  // data type is reopened empty and focused.
  if (chkExtended[7].Value() != 1) {
    for (ui::Control* c : extendedControls) c->setVisible(false);
    ref.setEnabled(false);
    RangeByteLabel[7].setCaption(LanguageResources::Text(654));
    type.setText(QString());
    type.setEnabled(true);
    type.setLocked(false);
    type.setBackColor(ui::vbWindowBackground);
    if (type.canFocus()) type.SetFocus();
    return;
  }

  for (ui::Control* c : extendedControls) c->setVisible(true);
  byte.setLocked(false);

  // A missing or non-numeric ReferenceNumber gives -1 and leaves the field free from 0 to
  // 4294967295. Any other value is written in and locked.
  const Decimal4 fixedRef = numberOr(branchProperty(opc::prop::ReferenceNumber), whole(-1));
  if (fixedRef < Decimal4()) {
    RangeRefNo[7].setText(rangeBoxText(whole(0), whole(4294967295LL)));
    ref.setTag(rangeText(whole(0), whole(4294967295LL)));
    ref.setLocked(false);
  } else {
    RangeRefNo[7].setText(rangeBoxText(fixedRef, fixedRef));
    ref.setTag(rangeText(fixedRef, fixedRef));
    ref.setText(fixedRef.toText());
    ref.setLocked(true);
  }

  // A missing ObjectSize gives 0. Because 0 is not negative, it makes a fixed length of 0.
  const Decimal4 size = numberOr(branchProperty(opc::prop::ObjectSize), Decimal4());
  // A negative size is passed through to mark a free length. For example, an ObjectSize of 128
  // gives a fixed, locked length of 16.
  const Decimal4 bound = size < Decimal4() ? size : size / whole(8);
  if (size < Decimal4()) {
    RangeLength[7].setText(rangeBoxText(whole(1), whole(65535)));
    length.setTag(rangeText(whole(1), whole(65535)));
    length.setLocked(false);
  } else {
    RangeLength[7].setText(rangeBoxText(bound, bound));
    length.setTag(rangeText(bound, bound));
    length.setText(bound.toText());
    length.setLocked(true);
  }

  ref.setEnabled(true);
  RangeByteLabel[7].setCaption(LanguageResources::Text(1514));

  // The plain layout's byte offset of a "B" becomes the reference number, when there is one.
  if (type.Text() == QStringLiteral("B") && !byte.Text().isEmpty()) {
    ref.setText(byte.Text());
    byte.setText(QStringLiteral("0"));
    // For example, a bound of 16 gives a byte range of 0 to 15. Without a bound the range is 0 to
    // 65534.
    const Decimal4 highest = bound >= Decimal4() ? bound - whole(1) : whole(65534);
    RangeByte[7].setText(rangeBoxText(whole(0), highest));
    byte.setTag(rangeText(whole(0), highest));
    // Re-judges the new offset "0" so that the bit, count and buttons follow the new range.
    CheckByteInput(7, 0);
  } else {
    // Only free values are emptied; fixed reference numbers and lengths keep what was written
    // above.
    if (fixedRef < Decimal4()) ref.setText(QString());
    if (bound < Decimal4()) length.setText(QString());
    clearField(type, nullptr, false);
    // The data type stays locked until a valid length unlocks it in CheckLengthInput.
    type.setLocked(true);
    clearField(byte, &RangeByte[7], true);
    clearField(RangeSelectBit[7], nullptr, false);
    closeCount(7, true);
  }
  // A fixed length is locked and never typed, so it is judged here to unlock the data type.
  if (bound >= Decimal4()) CheckLengthInput(7, 0);
}
