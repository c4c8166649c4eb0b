/*
 * A TextBox preset to multi-line, with a vertical scroll bar and window colours.
 */
#include "platform/ui/RichTextBox.h"

namespace ui {

RichTextBox::RichTextBox(Form* form, QString name, int index) : TextBox(form, std::move(name), index) {
  setMultiLine(true);
  setScrollBars(vbVertical);
  setBackColor(vbWindowBackground);
  setForeColor(vbWindowText);
}

}  // namespace ui
