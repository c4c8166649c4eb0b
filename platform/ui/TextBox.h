// The text box. The model applies typed keys: KeyDown, then KeyPress with the character by
// reference (the handler may change it or set it to 0 to discard it), then the (changed)
// character is applied to the text, and Change is raised whenever the text changed, by typing
// or by code. Locked discards the keys after their events. Pasting goes through KeyPress
// character by character, so that key filters hold for pasted text too; the pasted characters
// are applied to the text as they come (a handler reads the text as typed so far) but the view
// is told and Change raised once, when the paste ends, so pasting costs time in proportion to
// the pasted text.
#pragma once

#include "platform/ui/Control.h"

namespace ui {

// ScrollBars.
constexpr int vbSBNone = 0;
constexpr int vbHorizontal = 1;
constexpr int vbVertical = 2;
constexpr int vbBoth = 3;

class TextBox : public Control {
 public:
  TextBox(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("TextBox"); }

  QString Text() const { return text_; }
  // Sets the text (not limited by MaxLength, as by code on the platform); the caret goes to the
  // start; raises Change when the text differs.
  void setText(const QString& v);
  int MaxLength() const { return maxLength_; }  // 0: no limit
  void setMaxLength(int v);
  bool Locked() const { return locked_; }
  void setLocked(bool v);
  QString PasswordChar() const { return passwordChar_; }  // empty or one character
  void setPasswordChar(const QString& v);
  bool MultiLine() const { return multiLine_; }
  void setMultiLine(bool v);
  int ScrollBars() const { return scrollBars_; }
  void setScrollBars(int v);
  int Alignment() const { return alignment_; }
  void setAlignment(int v);
  bool HideSelection() const { return hideSelection_; }
  void setHideSelection(bool v);

  int SelStart() const { return selStart_; }
  void setSelStart(int v);  // clamps to the text; clears the selection
  int SelLength() const { return selLength_; }
  void setSelLength(int v);  // clamps to the text
  QString SelText() const { return text_.mid(selStart_, selLength_); }
  void setSelText(const QString& v);  // replaces the selection; Change when the text changed

  std::function<void()> Change;

  // Pastes text as the user does (Ctrl+V): each character goes through KeyPress and is applied,
  // as typing it would; then the view is told and Change raised once (when the text changed).
  void userPaste(const QString& text);
  // Moves the caret / selection as the user does with the mouse or the arrow keys (no events).
  void userSelect(int start, int length);

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;

 protected:
  void keyDownAction(int& keyCode, int shift) override;
  void keyPressAction(int& keyAscii) override;
  bool wantsKey(int keyCode, int shift) const override;

 private:
  // Applies one character that KeyPress let through.
  void applyChar(int ascii);
  // Replaces the selection and puts the caret after it; raises Change (at the paste's end while
  // pasting). O(1) amortised at the end of the text, O(rest of the text) elsewhere.
  void replaceSelection(QStringView with);
  void setTextInternal(const QString& v, int caret);
  // Ends a paste: tells the view what the pasted characters changed and raises Change.
  void endPaste();

  QString text_;
  int maxLength_ = 0;
  bool locked_ = false;
  QString passwordChar_;
  bool multiLine_ = false;
  int scrollBars_ = vbSBNone;
  int alignment_ = 0;
  bool hideSelection_ = true;
  int selStart_ = 0;
  int selLength_ = 0;
  // While pasting (depth, as a pasted Ctrl+V pastes again): what the view has not been told and
  // whether Change is owed for the pasted characters.
  int pasting_ = 0;
  bool pastedView_ = false;
  bool pastedChange_ = false;
};

// The program-wide clipboard text of the model (the Qt backend mirrors the system clipboard).
namespace Clipboard {
QString GetText();
void SetText(const QString& text);
void Clear();
}  // namespace Clipboard

}  // namespace ui
