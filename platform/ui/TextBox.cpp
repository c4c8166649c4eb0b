/*
 * Holds a text box's text and selection, plus a process-wide clipboard kept in memory. Program
 * writes go through setTextInternal, which places the caret and raises Change when the text
 * differs; typed edits go through replaceSelection, which replaces the selected range and moves
 * the caret past the new text. A typed character passes through KeyPress and then applyChar, which
 * applies Backspace, Ctrl+C/X/V, Enter and printable characters under the Locked, MaxLength and
 * PasswordChar rules. userPaste sends each pasted character along that same path, while the
 * pasting_ counter holds back view updates and Change until the outermost endPaste. keyDownAction
 * handles Delete and caret movement.
 */
#include "platform/ui/TextBox.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {
bool is(const QString& n, const char* s) { return Control::isProperty(n, s); }
QString& clipboardText() {
  static QString t;
  return t;
}
}  // namespace

namespace Clipboard {
QString GetText() { return clipboardText(); }
void SetText(const QString& text) { clipboardText() = text; }
void Clear() { clipboardText().clear(); }
}  // namespace Clipboard

TextBox::TextBox(Form* form, QString name, int index) : Control(form, std::move(name), index) {
  assignHandle();
  setBackColor(vbWindowBackground);
  setForeColor(vbWindowText);
}

// SelStart is always reported, even when the text is unchanged, because the caret moves.
void TextBox::setTextInternal(const QString& v, int caret) {
  const bool differs = v != text_;
  text_ = v;
  // The caret is clamped to the new text; setSelText passes the end of the inserted text here.
  selStart_ = std::clamp(caret, 0, static_cast<int>(text_.size()));
  selLength_ = 0;
  if (differs) changed(QStringLiteral("Text"));
  changed(QStringLiteral("SelStart"));
  if (differs) {
    pastedChange_ = false;  // this Change covers what a paste in progress changed so far
    raise(Change);
  }
}

void TextBox::setText(const QString& v) { setTextInternal(v, 0); }

void TextBox::setMaxLength(int v) {
  // 0 means no limit; only typed characters are checked against it, never setText or setSelText.
  if (v < 0) rt::raise(380);
  if (maxLength_ == v) return;
  maxLength_ = v;
  changed(QStringLiteral("MaxLength"));
}

void TextBox::setLocked(bool v) {
  if (locked_ == v) return;
  locked_ = v;
  changed(QStringLiteral("Locked"));
}

void TextBox::setPasswordChar(const QString& v) {
  // Empty means no mask; one character masks the text and also stops Ctrl+C and Ctrl+X.
  if (v.size() > 1) rt::raise(380);
  if (passwordChar_ == v) return;
  passwordChar_ = v;
  changed(QStringLiteral("PasswordChar"));
}

void TextBox::setMultiLine(bool v) {
  if (multiLine_ == v) return;
  multiLine_ = v;
  changed(QStringLiteral("MultiLine"));
}

void TextBox::setScrollBars(int v) {
  if (v < 0 || v > 3) rt::raise(380);
  if (scrollBars_ == v) return;
  scrollBars_ = v;
  changed(QStringLiteral("ScrollBars"));
}

void TextBox::setAlignment(int v) {
  if (v < 0 || v > 2) rt::raise(380);
  if (alignment_ == v) return;
  alignment_ = v;
  changed(QStringLiteral("Alignment"));
}

void TextBox::setHideSelection(bool v) {
  if (hideSelection_ == v) return;
  hideSelection_ = v;
  changed(QStringLiteral("HideSelection"));
}

// Past the end clamps and collapses the selection: text "abc" with SelStart 10 gives 3.
void TextBox::setSelStart(int v) {
  if (v < 0) rt::raise(380);
  selStart_ = std::min(v, static_cast<int>(text_.size()));
  selLength_ = 0;
  changed(QStringLiteral("SelStart"));
}

void TextBox::setSelLength(int v) {
  if (v < 0) rt::raise(380);
  // e.g. text "abcdef" with SelStart 4 and SelLength 10 gives 2.
  selLength_ = std::min(v, static_cast<int>(text_.size()) - selStart_);
  changed(QStringLiteral("SelLength"));
}

// e.g. "hello" with "ell" selected and SelText "EY" gives "hEYo" with the caret at 3.
void TextBox::setSelText(const QString& v) {
  QString t = text_.left(selStart_) + v + text_.mid(selStart_ + selLength_);
  setTextInternal(t, selStart_ + static_cast<int>(v.size()));
}

// User selections are clamped rather than raising 380; e.g. start -5 becomes 0.
void TextBox::userSelect(int start, int length) {
  start = std::clamp(start, 0, static_cast<int>(text_.size()));
  length = std::clamp(length, 0, static_cast<int>(text_.size()) - start);
  selStart_ = start;
  selLength_ = length;
  changed(QStringLiteral("SelStart"));
  changed(QStringLiteral("SelLength"));
}

void TextBox::replaceSelection(QStringView with) {
  // Replacing a selection with the same text, say "a" over a selected "a", leaves the text and
  // raises no Change, though the caret still advances.
  const bool differs = QStringView(text_).mid(selStart_, selLength_) != with;
  if (differs) {
    if (selLength_ > 0) text_.remove(selStart_, selLength_);
    if (selStart_ == text_.size())
      text_.append(with.data(), with.size());
    else
      text_.insert(selStart_, with.data(), with.size());
  }
  selStart_ += static_cast<int>(with.size());
  selLength_ = 0;
  // Inside a paste, only flags are set; endPaste reports the view once and raises one Change if
  // any step changed the text.
  if (pasting_ > 0) {
    pastedView_ = true;
    pastedChange_ = pastedChange_ || differs;
    return;
  }
  if (differs) changed(QStringLiteral("Text"));
  changed(QStringLiteral("SelStart"));
  if (differs) raise(Change);
}

void TextBox::endPaste() {
  // Only the outermost paste notifies; a paste nested through Ctrl+V inside a KeyPress handler
  // just counts down.
  if (--pasting_ > 0) return;
  if (std::exchange(pastedView_, false)) {
    changed(QStringLiteral("Text"));
    changed(QStringLiteral("SelStart"));
  }
  if (std::exchange(pastedChange_, false)) raise(Change);
}

void TextBox::applyChar(int ascii) {
  // Locked blocks every character, copy included.
  if (locked_) return;
  switch (ascii) {
    case 8:  // Backspace
      // Without a selection, Backspace selects the character before the caret and deletes it; at
      // position 0 it does nothing.
      if (selLength_ > 0) {
        replaceSelection(QString());
      } else if (selStart_ > 0) {
        --selStart_;
        selLength_ = 1;
        replaceSelection(QString());
      }
      return;
    case 3:  // Ctrl+C
      if (passwordChar_.isEmpty() && selLength_ > 0) Clipboard::SetText(SelText());
      return;
    case 24:  // Ctrl+X
      if (passwordChar_.isEmpty() && selLength_ > 0) {
        Clipboard::SetText(SelText());
        replaceSelection(QString());
      }
      return;
    case 22:  // Ctrl+V
      userPaste(Clipboard::GetText());
      return;
    case 13:
    case 10:
      if (multiLine_) {
        // Enter adds CR LF, counting 2 against MaxLength: with MaxLength 10 and 9 characters
        // unselected, 9 + 2 = 11 refuses it. Single-line boxes ignore Enter.
        if (maxLength_ > 0 && text_.size() - selLength_ + 2 > maxLength_) return;
        replaceSelection(u"\r\n");
      }
      return;
    default:
      break;
  }
  // Other control characters are dropped; the selection being replaced frees its length, e.g.
  // MaxLength 5 with "abcde" and 2 selected gives 5 - 2 + 1 = 4, so the character is accepted.
  if (ascii < 32) return;
  if (maxLength_ > 0 && text_.size() - selLength_ + 1 > maxLength_) return;
  const QChar c(static_cast<char16_t>(ascii));
  replaceSelection(QStringView(&c, 1));
}

void TextBox::userPaste(const QString& text) {
  if (!acceptsInput()) return;
  DispatchGuard guard;
  const QString t = text;  // the caller's text may be this box's own
  // Single-line boxes take text only up to the first line break: "ab\r\ncd" pastes "ab".
  qsizetype end = t.size();
  if (!multiLine_) {
    for (qsizetype i = 0; i < end; ++i) {
      if (t[i] == QLatin1Char('\r') || t[i] == QLatin1Char('\n')) end = i;
    }
  }
  ++pasting_;
  try {
    for (qsizetype i = 0; i < end; ++i) {
      int ka = t[i].unicode();
      // A CR LF pair counts as one Enter and a lone LF becomes CR; KeyPress may change the
      // character or cancel it with 0, and a box that stops taking input drops the rest.
      if (ka == '\r' && i + 1 < end && t[i + 1] == QLatin1Char('\n')) ++i;
      if (ka == '\n') ka = '\r';
      if (ka == '\r') ka = 13;
      raise(KeyPress, ka);
      if (!acceptsInput()) break;
      if (ka != 0) applyChar(ka);
    }
  } catch (...) {
    // A handler's error ends the paste: the view shows what was applied, without events.
    pastedChange_ = pastedChange_ && pasting_ > 1;
    endPaste();
    throw;
  }
  endPaste();
}

void TextBox::keyDownAction(int& keyCode, int shift) {
  Control::keyDownAction(keyCode, shift);
  // A key zeroed by the base handling, or a box no longer taking input, stops here.
  if (keyCode == 0 || !acceptsInput()) return;
  const int len = static_cast<int>(text_.size());
  const bool extend = (shift & vbShiftMask) != 0;
  auto moveCaret = [&](int to) {
    to = std::clamp(to, 0, len);
    if (extend) {
      // e.g. selection from 2 with length 3, Shift+Right: to is 6, giving userSelect(2, 4).
      int anchor = selStart_;  // the selection grows from its start
      userSelect(std::min(anchor, to), std::abs(to - anchor));
    } else {
      userSelect(to, 0);
    }
  };
  switch (keyCode) {
    case vbKeyDelete:
      // Delete removes the selection, or else the character after the caret; Locked, Ctrl and Alt
      // block it.
      if (locked_ || (shift & (vbCtrlMask | vbAltMask))) return;
      if (selLength_ > 0) {
        replaceSelection(QString());
      } else if (selStart_ < len) {
        selLength_ = 1;
        replaceSelection(QString());
      }
      return;
    case vbKeyLeft:
      // Without Shift, Left collapses a selection to its start and Right collapses it to its end;
      // otherwise the caret moves one place.
      moveCaret(selLength_ > 0 && !extend ? selStart_ : selStart_ - 1);
      return;
    case vbKeyRight:
      moveCaret(selLength_ > 0 && !extend ? selStart_ + selLength_ : selStart_ + selLength_ + 1);
      return;
    case vbKeyHome:
      moveCaret(0);
      return;
    case vbKeyEnd:
      moveCaret(len);
      return;
    default:
      return;
  }
}

void TextBox::keyPressAction(int& keyAscii) {
  raise(KeyPress, keyAscii);
  if (keyAscii == 0 || !acceptsInput()) return;
  applyChar(keyAscii);
}

bool TextBox::wantsKey(int, int) const { return false; }

QString TextBox::property(const QString& name) const {
  if (is(name, "Text")) return text_;
  if (is(name, "MaxLength")) return QString::number(maxLength_);
  if (is(name, "Locked")) return boolText(locked_);
  if (is(name, "PasswordChar")) return passwordChar_;
  if (is(name, "MultiLine")) return boolText(multiLine_);
  if (is(name, "ScrollBars")) return QString::number(scrollBars_);
  if (is(name, "Alignment")) return QString::number(alignment_);
  if (is(name, "SelStart")) return QString::number(selStart_);
  if (is(name, "SelLength")) return QString::number(selLength_);
  if (is(name, "SelText")) return SelText();
  return Control::property(name);
}

// MultiLine, ScrollBars and Alignment are readable by name, but setting them goes to
// Control::setProperty.
void TextBox::setProperty(const QString& name, const QString& value) {
  if (is(name, "Text")) return setText(value);
  if (is(name, "MaxLength")) return setMaxLength(textInt(value));
  if (is(name, "Locked")) return setLocked(textBool(value));
  if (is(name, "PasswordChar")) return setPasswordChar(value);
  if (is(name, "SelStart")) return setSelStart(textInt(value));
  if (is(name, "SelLength")) return setSelLength(textInt(value));
  if (is(name, "SelText")) return setSelText(value);
  Control::setProperty(name, value);
}

void TextBox::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  if (!text_.isEmpty()) {
    QString t = translate(text_);
    // Calling setText only on a real difference keeps an unchanged text from resetting the caret
    // to 0.
    if (t != text_) setText(t);
  }
  Control::applyDesignTexts(translate);
}

}  // namespace ui
