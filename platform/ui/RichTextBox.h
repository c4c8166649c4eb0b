// The rich-text box, used by the program as a plain multi-line text box: Text (no length limit
// beyond memory; at least 262,137 characters), SelStart / SelLength / SelText, Locked, and the
// key and Change events with the text box's rules (typed keys go through KeyDown and KeyPress
// first; Locked discards them after their events; Change whenever the text changes).
#pragma once

#include "platform/ui/TextBox.h"

namespace ui {

class RichTextBox : public TextBox {
 public:
  RichTextBox(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("RichTextBox"); }
};

}  // namespace ui
