// The numeric fields of the definition dialog: byte offset, bit or string length, count,
// reference number, length, data-record index and the scan frame's event and additional numbers.
// Each field's key filter lets only its own characters reach its validator; the validator judges
// the key against the field's range text (its Tag: minimum CRLF maximum) and decides again which
// later fields of the frame are open, and whether OK and Apply are enabled. The key code 0 asks a
// validator to judge the field's current text. Every control is the element of the frame index in
// the dialog's Tag; the index an event passes is not used.
#include "definition/New20DefinitionForm.h"

#include "definition/New20FieldsShared.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"
#include "platform/ui/Control.h"

#include <utility>

using definition::Decimal4;
using lang::LanguageResources;
using namespace definition::fields;

namespace {

const QString Digits = QStringLiteral("0123456789");

// Whether the key's character is in the set (letters without regard to case) or is Backspace.
bool keyAllowed(int key, const QString& set) {
  if (key == KeyBack) return true;
  if (key <= 0 || key > 0xFFFF) return false;
  return set.contains(QChar(static_cast<char16_t>(key)), Qt::CaseInsensitive);
}

Decimal4 times(Decimal4 d, int64_t factor) { return Decimal4::fromScaled(d.scaled() * factor); }

}  // namespace

// ---- Wiring ----------------------------------------------------------------------------------------

void New20DefinitionForm::connectNumericFields() {
  RangeSelectByte.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectByte_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectByte_GotFocus(Index); };
    c.LostFocus = [this, Index] { RangeSelectByte_LostFocus(Index); };
  });
  RangeSelectBit.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectBit_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectBit_GotFocus(Index); };
  });
  RangeSelectValues.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectValues_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectValues_GotFocus(Index); };
  });
  RangeSelectRefNo.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectRefNo_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectRefNo_GotFocus(Index); };
    c.Change = [this, Index] { RangeSelectRefNo_Change(Index); };
  });
  RangeSelectLength.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectLength_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectLength_GotFocus(Index); };
    c.Change = [this, Index] { RangeSelectLength_Change(Index); };
  });
  RangeSelectIndex.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectIndex_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectIndex_GotFocus(Index); };
  });
  RangeSelectEventNo.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectEventNo_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectEventNo_GotFocus(Index); };
  });
  RangeSelectAdditionalNo.wire([this](ui::TextBox& c, int Index) {
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelectAdditionalNo_KeyPress(Index, KeyAscii); };
    c.GotFocus = [this, Index] { RangeSelectAdditionalNo_GotFocus(Index); };
  });
  chkExtended.wire([this](ui::CheckBox& c, int Index) { c.Click = [this, Index] { chkExtended_Click(Index); }; });
}

// ---- Key filters -----------------------------------------------------------------------------------

void New20DefinitionForm::RangeSelectByte_KeyPress(int Index, int& KeyAscii) {
  const QString set = frameIndex() == 6 ? Digits : Digits + QLatin1Char('K');
  KeyAscii = keyAllowed(KeyAscii, set) ? CheckByteInput(Index, KeyAscii) : 0;
}

void New20DefinitionForm::RangeSelectBit_KeyPress(int Index, int& KeyAscii) {
  KeyAscii = keyAllowed(KeyAscii, Digits) ? CheckBitInput(Index, KeyAscii) : 0;
}

void New20DefinitionForm::RangeSelectValues_KeyPress(int Index, int& KeyAscii) {
  KeyAscii = keyAllowed(KeyAscii, Digits) ? CheckValuesInput(Index, KeyAscii) : 0;
}

void New20DefinitionForm::RangeSelectRefNo_KeyPress(int Index, int& KeyAscii) {
  KeyAscii = keyAllowed(KeyAscii, Digits) ? CheckRefNoInput(Index, KeyAscii, 0) : 0;
}

// The key code 0 passes too: the change event asks with it for a check of the current text.
void New20DefinitionForm::RangeSelectLength_KeyPress(int Index, int& KeyAscii) {
  KeyAscii = KeyAscii == 0 || keyAllowed(KeyAscii, Digits) ? CheckLengthInput(Index, KeyAscii) : 0;
}

void New20DefinitionForm::RangeSelectIndex_KeyPress(int Index, int& KeyAscii) {
  KeyAscii = keyAllowed(KeyAscii, Digits) ? CheckIndexInput(Index, KeyAscii, 0) : 0;
}

void New20DefinitionForm::RangeSelectEventNo_KeyPress(int Index, int& KeyAscii) {
  KeyAscii = keyAllowed(KeyAscii, Digits) ? CheckEventNoInput(Index, KeyAscii) : 0;
}

void New20DefinitionForm::RangeSelectAdditionalNo_KeyPress(int Index, int& KeyAscii) {
  KeyAscii = keyAllowed(KeyAscii, Digits) ? CheckAdditionalNoInput(Index, KeyAscii) : 0;
}

// ---- Shared pieces ---------------------------------------------------------------------------------

bool New20DefinitionForm::isDpBranch() const {
  const QString head = branchKey().left(3);
  return head == QStringLiteral("\\DP") || head == QStringLiteral("[DP");
}

bool New20DefinitionForm::isExtended() const { return chkExtended.exists(7) && chkExtended[7].Value() == 1; }

std::optional<int> New20DefinitionForm::chosenTypePosition(int f) const {
  const ui::ComboBox& box = Datatype[f];
  const QString text = box.Text();
  if (text.isEmpty()) return std::nullopt;
  for (int k = 0; k < box.ListCount(); ++k)
    if (box.List(k) == text) return k;
  return std::nullopt;
}

void New20DefinitionForm::openScanEventNumber() {
  enableButtons(false);
  RangeSelectEventNo[4].setText(QString());
  openField(RangeSelectEventNo[4]);
  RangeSelectEventNo[4].setTag(rangeText(whole(1), whole(65535)));
  RangeEventNo[4].setText(rangeBoxText(whole(1), whole(65535)));
}

void New20DefinitionForm::closeScanNumbers() {
  clearField(RangeSelectEventNo[4], &RangeEventNo[4], true);
  clearField(RangeSelectAdditionalNo[4], &RangeAdditionalNo[4], true);
}

void New20DefinitionForm::closeCount(int f, bool emptyRangeText) {
  if (!RangeSelectValues.exists(f)) return;
  clearField(RangeSelectValues[f], &RangeNoValues[f], emptyRangeText);
  if (emptyRangeText) countBound_.reset();
}

void New20DefinitionForm::openCount(int f) {
  RangeSelectValues[f].setText(QString());
  openField(RangeSelectValues[f]);
}

void New20DefinitionForm::setCountRange(int f, Decimal4 minimum, Decimal4 maximum, bool writeBox) {
  RangeSelectValues[f].setTag(rangeText(minimum, maximum));
  if (writeBox) RangeNoValues[f].setText(rangeBoxText(minimum, maximum));
  countBound_.reset();
}

// ---- Byte offset -------------------------------------------------------------------------------------

int New20DefinitionForm::CheckByteInput(int Index, int KeyAscii) {
  (void)Index;
  const int f = frameIndex();
  ui::TextBox& byte = RangeSelectByte[f];
  int result = KeyAscii;
  bool valid = false;
  Decimal4 candidate;

  if (byte.Locked() && KeyAscii != 0) return 0;
  const auto range = readRange(byte.Tag());
  const Decimal4 minimum = range ? range->first : Decimal4();
  const Decimal4 maximum = range ? range->second : Decimal4();
  // A discarded key leaves the text as it is: the field is as valid as that text.
  auto judgeUnchanged = [&] {
    const auto kept = Decimal4::fromText(byte.Text());
    candidate = kept.value_or(Decimal4());
    valid = within(kept, range);
  };

  if (KeyAscii == KeyBack) {
    const QString text = byte.Text();
    if (text.size() > 1) {
      const auto shorter = Decimal4::fromText(QStringView(text).chopped(1));
      candidate = shorter.value_or(Decimal4());
      valid = shorter && range && *shorter >= minimum;
    }
  } else if (QChar(static_cast<char16_t>(KeyAscii)).toUpper() == QLatin1Char('K') &&
             (Datatype[f].Text().toUpper() == QStringLiteral("B") ||
              Datatype[f].Text().toUpper() == QStringLiteral("W")) &&
             isDpBranch()) {
    if (byte.Text().isEmpty() && f != 6) {
      result = 'K';
      valid = true;
    } else {
      result = 0;
      judgeUnchanged();
    }
  } else {
    const auto typed = Decimal4::fromText(candidateText(byte, KeyAscii));
    if (within(typed, range)) {
      candidate = *typed;
      valid = true;
    } else if (typed && range && *typed < minimum) {
      candidate = *typed;  // further digits may still reach the range
    } else {
      result = 0;
      judgeUnchanged();
    }
  }

  byteFollowUps(f, valid, candidate, result, minimum, maximum);
  return result;
}

// What a byte offset opens: the bit or string-length field, the count with the room left from the
// offset, or the end of the definition. The byte field's key is not applied yet, so the offset is
// the candidate, never the field's text.
void New20DefinitionForm::byteFollowUps(int f, bool valid, Decimal4 c, int r, Decimal4 m, Decimal4 M) {
  const QString type = Datatype[f].Text();
  const bool hasBit = RangeSelectBit.exists(f);
  auto closeBit = [&] {
    if (!hasBit) return;
    RangeSelectBit[f].setText(QString());
    closeField(RangeSelectBit[f]);
    RangeBit[f].setText(QString());
  };
  const bool holdsK = RangeSelectByte[f].Text() == QStringLiteral("K") || r == 'K';

  if (!valid) {
    closeBit();
    if (f == 0) {
      closeCount(f, false);
      enableButtons(holdsK);
      if (holdsK)
        showAlias();
      else
        hideAlias();
    } else if (f == 6) {
      enableButtons(false);
      hideAlias();
    } else {
      closeCount(f, false);
      if (f == 4) closeScanNumbers();
      hideAlias();
      enableButtons(false);
    }
    return;
  }

  if (type.toUpper() == QStringLiteral("X") && hasBit) {
    ui::TextBox& bit = RangeSelectBit[f];
    bit.setText(QString());
    openField(bit);
    const int highest = f == 7 && !isExtended() ? 0 : 7;
    bit.setTag(rangeText(whole(0), whole(highest)));
    RangeBit[f].setText(rangeBoxText(whole(0), whole(highest), true));
    hideAlias();
    enableButtons(false);
    if (highest == 0) bit.setText(QStringLiteral("0"));
    checkBit(0, c);
    return;
  }

  if (isStringType(type) && hasBit) {
    Decimal4 longest = M - c + whole(1);
    const Decimal4 cap = whole(f == 7 || f == 8 ? 65535 : 254);
    if (longest > cap) longest = cap;
    ui::TextBox& bit = RangeSelectBit[f];
    bit.setText(QString());
    openField(bit);
    bit.setTag(rangeText(whole(1), longest));
    RangeBit[f].setText(rangeBoxText(whole(1), longest, true));
    hideAlias();
    enableButtons(false);
    if (longest == whole(1)) bit.setText(QStringLiteral("1"));
    checkBit(0, c);
    return;
  }

  closeBit();
  if (BitTypeOffered == 0) {
    closeCount(f, false);
    if (f == 4) {
      // The scan frame goes on with its event number, as after a valid count.
      hideAlias();
      openScanEventNumber();
      clearField(RangeSelectAdditionalNo[4], &RangeAdditionalNo[4], true);
      return;
    }
    showAlias();
    enableButtons(true);
    return;
  }

  switch (f) {
    case 0: {
      if (holdsK) {
        enableButtons(true);
        showAlias();
        closeCount(f, true);
        return;
      }
      const Decimal4 n = countLimit(f, c, M);
      enableButtons(false);
      hideAlias();
      openCount(f);
      setCountRange(f, m + whole(1), n + whole(1), true);
      if (m == n) {
        RangeSelectValues[f].setText((m + whole(1)).toText());
        CheckValuesInput(f, 0);
      }
      return;
    }
    case 1:
    case 7:
    case 8: {
      Decimal4 n = countLimit(f, c, M);
      if (n + whole(1) > whole(65535)) n = whole(65534);
      enableButtons(false);
      hideAlias();
      ui::TextBox& count = RangeSelectValues[f];
      count.setBackColor(ui::vbWindowBackground);
      if (f == 7 && !isExtended()) {
        setCountRange(f, n + whole(1), n + whole(1), true);
        count.setText((n + whole(1)).toText());
        count.setEnabled(false);
      } else {
        setCountRange(f, whole(1), n + whole(1), true);
        count.setText(QString());
        count.setEnabled(true);
        if (n == whole(0)) count.setText(QStringLiteral("1"));
      }
      CheckValuesInput(f, 0);
      return;
    }
    case 2:
    case 4:
      enableButtons(false);
      hideAlias();
      openCount(f);
      setCountRange(f, m, M, false);
      return;
    case 3:
      enableButtons(false);
      hideAlias();
      openCount(f);
      return;
    case 6:
      enableButtons(true);
      showAlias();
      return;
    default:
      return;
  }
}

// How many more values than one fit from the offset c to the byte maximum M, by the chosen type's
// width; a type without a width (or past the end of the width table) leaves M.
Decimal4 New20DefinitionForm::countLimit(int f, Decimal4 c, Decimal4 M) const {
  Decimal4 n = M;
  if (const auto k = chosenTypePosition(f)) {
    const Decimal4 room = M - c;
    switch (typeWidth(*k).value_or(-1)) {
      case 0:
        n = whole(1);
        break;
      case 1:
      case 8:
        n = room;
        break;
      case 16:
        n = whole((room / whole(2)).floor());
        break;
      case 32:
        n = whole((room / whole(4)).floor());
        break;
      case 64:
        n = whole((room / whole(8)).floor());
        break;
      case 128:
        n = whole((room / whole(16)).floor());
        break;
      default:
        break;
    }
  }
  return n < whole(0) ? whole(0) : n;
}

void New20DefinitionForm::RangeSelectByte_GotFocus(int Index) {
  (void)Index;
  const int f = frameIndex();
  enableButtons(false);
  if (f != 6 && RangeSelectBit.exists(f)) clearField(RangeSelectBit[f], &RangeBit[f], false);
  hideAlias();
  switch (f) {
    case 4:
      closeCount(f, false);
      closeScanNumbers();
      break;
    case 5:
      RangeSelectByte[5].setTag(rangeText(whole(1), whole(255)));
      RangeByte[5].setText(rangeBoxText(whole(1), whole(255)));
      break;
    case 6:
      break;
    default:
      closeCount(f, false);
      break;
  }
}

// Tidies what the user leaves behind: a lower-case k of a DP branch becomes "K"; a text that is no
// number loses its last character.
void New20DefinitionForm::RangeSelectByte_LostFocus(int Index) {
  (void)Index;
  ui::TextBox& byte = RangeSelectByte[frameIndex()];
  const QString text = byte.Text();
  if (text.toUpper() == QStringLiteral("K") && isDpBranch()) {
    byte.setText(QStringLiteral("K"));
    byte.setSelStart(1);
  } else if (!text.isEmpty() && !Decimal4::fromText(text)) {
    byte.setText(text.chopped(1));
    byte.setSelStart(static_cast<int>(text.size()) - 1);
  }
}

// ---- Bit number and string length ----------------------------------------------------------------------

int New20DefinitionForm::CheckBitInput(int Index, int KeyAscii) {
  (void)Index;
  return checkBit(KeyAscii, std::nullopt);
}

int New20DefinitionForm::checkBit(int KeyAscii, std::optional<Decimal4> byteOffset) {
  const int f = frameIndex();
  if (!RangeSelectBit.exists(f)) return KeyAscii;
  ui::TextBox& bit = RangeSelectBit[f];
  const QString type = Datatype[f].Text();
  int result = KeyAscii;
  bool valid = false;
  Decimal4 candidate;

  if (KeyAscii == KeyBack) {
    const QString text = bit.Text();
    if (text.size() >= 2) {
      const auto shorter = Decimal4::fromText(QStringView(text).chopped(1));
      valid = shorter.has_value();
      candidate = shorter.value_or(Decimal4());
    }
  } else {
    const auto typed = Decimal4::fromText(candidateText(bit, KeyAscii));
    if (within(typed, readRange(bit.Tag()))) {
      valid = true;
      candidate = *typed;
    } else {
      result = 0;
    }
  }
  // A string of no bytes is no string (a Backspace can leave "0" of "05").
  if (valid && isStringType(type) && candidate <= Decimal4()) valid = false;

  switch (f) {
    case 4:
      if (valid) {
        openScanEventNumber();
      } else {
        enableButtons(false);
        clearField(RangeSelectEventNo[4], &RangeEventNo[4], true);
      }
      break;
    case 5:
      break;
    default:
      enableButtons(valid);
      if (valid)
        showAlias();
      else
        hideAlias();
      if (valid && isStringType(type))
        countFromBit(f, true, candidate, byteOffset);
      else if (valid && type.toUpper() == QStringLiteral("X"))
        countFromBit(f, false, candidate, byteOffset);
      break;
  }
  return result;
}

// The count's range after a valid bit number b or string length L: the values that fit in the
// bytes left from the byte offset to the end of the byte range.
void New20DefinitionForm::countFromBit(int f, bool isString, Decimal4 value, std::optional<Decimal4> byteOffset) {
  const auto byteRange = readRange(RangeSelectByte[f].Tag());
  if (!byteOffset) byteOffset = Decimal4::fromText(RangeSelectByte[f].Text());
  if (!byteRange || !byteOffset || !RangeSelectValues.exists(f)) return;
  const Decimal4 left = byteRange->second - *byteOffset + whole(1);
  const bool fixedCount = f == 7 && !isExtended();
  Decimal4 countMin = whole(1);
  Decimal4 countMax;

  if (isString) {
    countMax = whole((left / value).floor());
    openCount(f);
    if (fixedCount) countMin = countMax;
  } else if (f == 8 || (f == 7 && isExtended())) {
    countMax = times(left, 8) - value;
    openCount(f);
  } else if (value == Decimal4()) {
    countMax = times(left, 8);
    openCount(f);
    if (fixedCount) countMin = countMax;
  }
  countMax = whole(countMax.floor());
  setCountRange(f, countMin, countMax, true);
  if (countMin == countMax) {
    RangeSelectValues[f].setText(countMin.toText());
    CheckValuesInput(f, 0);
  }
}

void New20DefinitionForm::RangeSelectBit_GotFocus(int Index) {
  (void)Index;
  const int f = frameIndex();
  enableButtons(false);
  hideAlias();
  if (f >= 1 && f <= 4) closeCount(f, false);
  if (f == 4) closeScanNumbers();
}

// ---- Count -----------------------------------------------------------------------------------------

int New20DefinitionForm::CheckValuesInput(int Index, int KeyAscii) {
  (void)Index;
  const int f = frameIndex();
  if (!RangeSelectValues.exists(f)) return KeyAscii;
  ui::TextBox& count = RangeSelectValues[f];
  int result = KeyAscii;
  bool valid = false;

  if (KeyAscii == KeyBack) {
    valid = count.Text().size() >= 2;
  } else {
    const auto typed = Decimal4::fromText(candidateText(count, KeyAscii));
    if (within(typed, readRange(count.Tag()))) {
      valid = true;
      // Bits come in whole bytes: more than one must be a multiple of 8, where the frame counts
      // them from a byte boundary.
      const bool bitRule = f != 8 && !(f == 7 && isExtended());
      if (bitRule && Datatype[f].Text().toUpper() == QStringLiteral("X") && *typed > whole(1) &&
          typed->scaled() % (8 * Decimal4::Scale) != 0)
        valid = false;
    } else {
      result = 0;
    }
  }

  if (f == 4) {
    if (valid) {
      openScanEventNumber();
    } else {
      enableButtons(false);
      hideAlias();
      clearField(RangeSelectEventNo[4], &RangeEventNo[4], true);
    }
  } else {
    enableButtons(valid);
    if (valid)
      showAlias();
    else
      hideAlias();
  }
  return result;
}

void New20DefinitionForm::RangeSelectValues_GotFocus(int Index) {
  (void)Index;
  const int f = frameIndex();
  enableButtons(false);
  hideAlias();
  if (f == 4) {
    closeScanNumbers();
    return;
  }
  if (f != 2 && f != 3) return;

  // The values that fit between the byte offset and the end: in frame 2 the bound the earlier
  // fields wrote into the count's range, in frame 3 the length.
  ui::TextBox& count = RangeSelectValues[f];
  std::optional<Decimal4> end;
  if (f == 2) {
    // The bound is kept apart from the range this handler writes, so that a second visit starts
    // from the same bound.
    if (countBound_ && count.Tag() == countBound_->second)
      end = countBound_->first;
    else if (const auto range = readRange(count.Tag()))
      end = range->second;
  } else {
    end = Decimal4::fromText(RangeSelectLength[3].Text());
  }
  const auto offset = Decimal4::fromText(RangeSelectByte[f].Text());
  if (!end || !offset) {
    // No length or no offset: no range, so no count is valid until they are given.
    count.setTag(QString());
    RangeNoValues[f].setText(QString());
    countBound_.reset();
    return;
  }
  Decimal4 b = *end - *offset;
  if (const auto k = chosenTypePosition(f)) {
    switch (typeWidth(*k).value_or(-1)) {
      case 0:
        b = whole(1);
        break;
      case 1:
      case 8:
        b = b - whole(1);
        break;
      case 16:
        b = whole((b / whole(2)).floor() - 1);
        break;
      case 32:
        b = whole((b / whole(4)).floor() - 1);
        break;
      case 64:
        b = whole((b / whole(8)).floor() - 1);
        break;
      case 128:
        b = whole((b / whole(16)).floor() - 1);
        break;
      default:
        break;
    }
  }
  if (b < whole(0)) b = whole(0);
  setCountRange(f, whole(1), b + whole(1), true);
  if (f == 2) countBound_ = std::make_pair(*end, count.Tag());
  if (b == whole(0)) {
    count.setText(QStringLiteral("1"));
    CheckValuesInput(f, 0);
  }
}
