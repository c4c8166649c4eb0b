// What the numeric fields of the definition dialog share (New20Fields.cpp, New20FieldsRef.cpp):
// the text a key is judged by, the range test and the closing of a field. Each is O(length of the
// field's text) at most.
#pragma once

#include "definition/Decimal4.h"
#include "platform/ui/Control.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace definition::fields {

constexpr int KeyBack = 8;

inline Decimal4 whole(int64_t v) { return Decimal4::whole(v); }

// The text a key is judged by: the key's character alone when the field is empty or its whole
// text is selected, otherwise the field's text followed by the character, wherever the caret
// stands. The key code 0 adds no character.
inline QString candidateText(const ui::TextBox& box, int key) {
  const QString text = box.Text();
  const QString typed = key == 0 ? QString() : QString(QChar(static_cast<char16_t>(key)));
  if (text.isEmpty() || box.SelLength() == text.size()) return typed;
  return text + typed;
}

// Whether a value lies within a range (both given).
inline bool within(const std::optional<Decimal4>& value, const std::optional<std::pair<Decimal4, Decimal4>>& range) {
  return value && range && *value >= range->first && *value <= range->second;
}

// A field (text box or data-type box) emptied and closed; its range text emptied when asked, its
// range box when given.
inline void clearField(ui::Control& field, ui::TextBox* rangeBox, bool emptyRangeText) {
  if (auto* box = dynamic_cast<ui::TextBox*>(&field)) box->setText(QString());
  if (auto* box = dynamic_cast<ui::ComboBox*>(&field)) box->setText(QString());
  field.setEnabled(false);
  field.setBackColor(ui::vbButtonFace);
  if (emptyRangeText) field.setTag(QString());
  if (rangeBox) rangeBox->setText(QString());
}

}  // namespace definition::fields
