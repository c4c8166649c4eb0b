/*
 * Implements the intrinsic controls' setters, name-based property access and reactions to mouse
 * and keyboard input. Most setters follow one pattern: check the range where one applies (raising
 * 380), store the value through setIfChanged, and only on a real change call changed() with the
 * property name, sometimes followed by an event. property() and setProperty() map a name to a
 * getter or setter and otherwise pass the name to the base class, so unknown names travel up
 * through CaptionControl to Control. CommandButton and OptionButton keep form-wide rules by
 * scanning parentForm()->controls(): one Default and one Cancel button per form, and one selected
 * option per container.
 */
#include "platform/ui/Controls.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"

namespace ui {

namespace {
// Shorthand for Control::isProperty, so every property() and setProperty() below matches names the
// same way the base class does.
bool is(const QString& n, const char* s) { return Control::isProperty(n, s); }

// Stores v only when it differs (T needs operator==) and reports whether it did; setters use a
// false result to skip changed() and events, so assigning the current value stays silent.
template <class T>
bool setIfChanged(T& field, const T& v) {
  if (field == v) return false;
  field = v;
  return true;
}
}  // namespace

// --- CaptionControl ---------------------------------------------------------------------------

void CaptionControl::setCaption(const QString& v) {
  // An unchanged caption returns here, so neither the view nor captionChanged hears of it; setting
  // "OK" twice notifies once.
  if (!setIfChanged(caption_, v)) return;
  changed(QStringLiteral("Caption"));
  captionChanged();
}

QString CaptionControl::property(const QString& name) const {
  if (is(name, "Caption")) return caption_;
  return Control::property(name);
}

void CaptionControl::setProperty(const QString& name, const QString& value) {
  // Returning the void setter's call ends the lookup; a name not matched here falls through to the
  // base.
  if (is(name, "Caption")) return setCaption(value);
  Control::setProperty(name, value);
}

void CaptionControl::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  // The current caption is passed through translate and set back, so an unchanged translation
  // stays silent; the base then handles its own texts.
  setCaption(translate(caption_));
  Control::applyDesignTexts(translate);
}

// --- Label ----------------------------------------------------------------------------------

Label::Label(Form* form, QString name, int index) : CaptionControl(form, std::move(name), index) {
  // Labels never get a tab stop, and their background starts as vbButtonFace.
  setTabStop(false);
  setBackColor(vbButtonFace);
}

// Change comes from the caption hook, so it fires on each real caption change, whether made by
// code or through setProperty.
void Label::captionChanged() { raise(Change); }

void Label::setAlignment(int v) {
  // Accepts 0..2 (left, right, center); anything else raises 380 before any state changes.
  if (v < 0 || v > 2) rt::raise(380);
  if (setIfChanged(alignment_, v)) changed(QStringLiteral("Alignment"));
}

void Label::setAutoSize(bool v) {
  if (setIfChanged(autoSize_, v)) changed(QStringLiteral("AutoSize"));
}

void Label::setWordWrap(bool v) {
  if (setIfChanged(wordWrap_, v)) changed(QStringLiteral("WordWrap"));
}

void Label::setBackStyle(int v) {
  if (v < 0 || v > 1) rt::raise(380);
  if (setIfChanged(backStyle_, v)) changed(QStringLiteral("BackStyle"));
}

void Label::setBorderStyle(int v) {
  if (v < 0 || v > 1) rt::raise(380);
  if (setIfChanged(borderStyle_, v)) changed(QStringLiteral("BorderStyle"));
}

QString Label::property(const QString& name) const {
  if (is(name, "Alignment")) return QString::number(alignment_);
  if (is(name, "AutoSize")) return boolText(autoSize_);
  if (is(name, "WordWrap")) return boolText(wordWrap_);
  if (is(name, "BackStyle")) return QString::number(backStyle_);
  if (is(name, "BorderStyle")) return QString::number(borderStyle_);
  return CaptionControl::property(name);
}

void Label::setProperty(const QString& name, const QString& value) {
  // Of Label's own properties only Alignment is set by name here; every other name goes on to
  // CaptionControl.
  if (is(name, "Alignment")) return setAlignment(textInt(value));
  CaptionControl::setProperty(name, value);
}

// --- Frame ----------------------------------------------------------------------------------

Frame::Frame(Form* form, QString name, int index) : CaptionControl(form, std::move(name), index) { setTabStop(false); }

void Frame::setBorderStyle(int v) {
  if (v < 0 || v > 1) rt::raise(380);
  if (setIfChanged(borderStyle_, v)) changed(QStringLiteral("BorderStyle"));
}

// Frame overrides only the reading side; setting a property by name is handled by CaptionControl.
QString Frame::property(const QString& name) const {
  if (is(name, "BorderStyle")) return QString::number(borderStyle_);
  return CaptionControl::property(name);
}

// --- PictureBox -------------------------------------------------------------------------------

PictureBox::PictureBox(Form* form, QString name, int index) : Control(form, std::move(name), index) { assignHandle(); }

void PictureBox::setPicture(const QString& v) {
  if (setIfChanged(picture_, v)) changed(QStringLiteral("Picture"));
}

void PictureBox::setBorderStyle(int v) {
  if (v < 0 || v > 1) rt::raise(380);
  if (setIfChanged(borderStyle_, v)) changed(QStringLiteral("BorderStyle"));
}

void PictureBox::setAutoRedraw(bool v) {
  if (setIfChanged(autoRedraw_, v)) changed(QStringLiteral("AutoRedraw"));
}

// Subtracts 60 when a border is set and clamps at zero: a Width of 1000 with BorderStyle 1 gives
// 940, a Width of 40 gives 0.
int PictureBox::ScaleWidth() const { return std::max(0, Width() - (borderStyle_ ? 60 : 0)); }
int PictureBox::ScaleHeight() const { return std::max(0, Height() - (borderStyle_ ? 60 : 0)); }

// Keeps no state; it only passes "Cls" through changed(), the same channel the property setters
// use.
void PictureBox::Cls() { changed(QStringLiteral("Cls")); }

QString PictureBox::property(const QString& name) const {
  if (is(name, "Picture")) return picture_;
  if (is(name, "BorderStyle")) return QString::number(borderStyle_);
  if (is(name, "AutoRedraw")) return boolText(autoRedraw_);
  // Both scale values are computed on each read, and there is no matching branch in setProperty.
  if (is(name, "ScaleWidth")) return QString::number(ScaleWidth());
  if (is(name, "ScaleHeight")) return QString::number(ScaleHeight());
  return Control::property(name);
}

void PictureBox::setProperty(const QString& name, const QString& value) {
  if (is(name, "Picture")) return setPicture(value);
  Control::setProperty(name, value);
}

// --- Image ----------------------------------------------------------------------------------

Image::Image(Form* form, QString name, int index) : Control(form, std::move(name), index) { setTabStop(false); }

void Image::setPicture(const QString& v) {
  if (setIfChanged(picture_, v)) changed(QStringLiteral("Picture"));
}

void Image::setStretch(bool v) {
  if (setIfChanged(stretch_, v)) changed(QStringLiteral("Stretch"));
}

QString Image::property(const QString& name) const {
  if (is(name, "Picture")) return picture_;
  if (is(name, "Stretch")) return boolText(stretch_);
  return Control::property(name);
}

void Image::setProperty(const QString& name, const QString& value) {
  if (is(name, "Picture")) return setPicture(value);
  // The text is turned into a flag by textBool before the usual change check.
  if (is(name, "Stretch")) return setStretch(textBool(value));
  Control::setProperty(name, value);
}

// --- Line -----------------------------------------------------------------------------------

Line::Line(Form* form, QString name, int index) : Control(form, std::move(name), index) { setTabStop(false); }

// The coordinates take any int without a range check; only BorderWidth is limited, to 1..8192.
void Line::setX1(int v) {
  if (setIfChanged(x1_, v)) changed(QStringLiteral("X1"));
}
void Line::setY1(int v) {
  if (setIfChanged(y1_, v)) changed(QStringLiteral("Y1"));
}
void Line::setX2(int v) {
  if (setIfChanged(x2_, v)) changed(QStringLiteral("X2"));
}
void Line::setY2(int v) {
  if (setIfChanged(y2_, v)) changed(QStringLiteral("Y2"));
}
void Line::setBorderColor(int32_t v) {
  if (setIfChanged(borderColor_, v)) changed(QStringLiteral("BorderColor"));
}
void Line::setBorderWidth(int v) {
  if (v < 1 || v > 8192) rt::raise(380);
  if (setIfChanged(borderWidth_, v)) changed(QStringLiteral("BorderWidth"));
}

QString Line::property(const QString& name) const {
  if (is(name, "X1")) return QString::number(x1_);
  if (is(name, "Y1")) return QString::number(y1_);
  if (is(name, "X2")) return QString::number(x2_);
  if (is(name, "Y2")) return QString::number(y2_);
  if (is(name, "BorderColor")) return QString::number(borderColor_);
  if (is(name, "BorderWidth")) return QString::number(borderWidth_);
  return Control::property(name);
}

void Line::setProperty(const QString& name, const QString& value) {
  // Only the four coordinates can be set by name here; BorderColor and BorderWidth go on to
  // Control.
  if (is(name, "X1")) return setX1(textInt(value));
  if (is(name, "Y1")) return setY1(textInt(value));
  if (is(name, "X2")) return setX2(textInt(value));
  if (is(name, "Y2")) return setY2(textInt(value));
  Control::setProperty(name, value);
}

// --- CommandButton ----------------------------------------------------------------------------

CommandButton::CommandButton(Form* form, QString name, int index) : CaptionControl(form, std::move(name), index) {
  assignHandle();
}

void CommandButton::setDefault(bool v) {
  // A repeated set returns here, so neither the scan of the form nor any notification happens.
  if (default_ == v) return;
  // One default button per form: the others give it up.
  if (v && parentForm())
    for (Control* c : parentForm()->controls())
      if (auto* b = dynamic_cast<CommandButton*>(c); b && b != this && b->default_) {
        // Other Default buttons are cleared directly, not through setDefault, which avoids another
        // scan; each still notifies its own view. Without a parent form, nothing else is cleared.
        b->default_ = false;
        b->changed(QStringLiteral("Default"));
      }
  default_ = v;
  changed(QStringLiteral("Default"));
}

void CommandButton::setCancel(bool v) {
  if (cancel_ == v) return;
  // Same rule as Default: turning Cancel on clears it on every other button of the form, while
  // turning it off touches only this button.
  if (v && parentForm())
    for (Control* c : parentForm()->controls())
      if (auto* b = dynamic_cast<CommandButton*>(c); b && b != this && b->cancel_) {
        b->cancel_ = false;
        b->changed(QStringLiteral("Cancel"));
      }
  cancel_ = v;
  changed(QStringLiteral("Cancel"));
}

void CommandButton::setValue(bool v) {
  // False does nothing; True raises Click without the acceptsInput check that press() makes.
  if (v) raise(Click);
}

void CommandButton::setPicture(const QString& v) {
  if (setIfChanged(picture_, v)) changed(QStringLiteral("Picture"));
}

void CommandButton::press() {
  // A button that does not accept input ignores Enter, Escape and Space.
  if (!acceptsInput()) return;
  raise(Click);
}

void CommandButton::keyUpAction(int& keyCode, int shift) {
  // The base runs first and receives keyCode by reference, so the Space test sees whatever value
  // the base left; Space with any shift state held does not press.
  Control::keyUpAction(keyCode, shift);
  if (keyCode == vbKeySpace && shift == 0) press();
}

QString CommandButton::property(const QString& name) const {
  if (is(name, "Default")) return boolText(default_);
  if (is(name, "Cancel")) return boolText(cancel_);
  // Reading Value by name always gives the text of False.
  if (is(name, "Value")) return boolText(false);
  if (is(name, "Picture")) return picture_;
  return CaptionControl::property(name);
}

void CommandButton::setProperty(const QString& name, const QString& value) {
  if (is(name, "Default")) return setDefault(textBool(value));
  if (is(name, "Cancel")) return setCancel(textBool(value));
  if (is(name, "Value")) return setValue(textBool(value));
  CaptionControl::setProperty(name, value);
}

// --- CheckBox -------------------------------------------------------------------------------

CheckBox::CheckBox(Form* form, QString name, int index) : CaptionControl(form, std::move(name), index) {
  assignHandle();
}

void CheckBox::setValue(int v) {
  // Only vbUnchecked, vbChecked and vbGrayed (0..2) pass; other values raise 380 and leave the
  // state alone.
  if (v < vbUnchecked || v > vbGrayed) rt::raise(380);
  if (!setIfChanged(value_, v)) return;
  changed(QStringLiteral("Value"));
  // Click follows every real change, including one made by code; setting the same value again
  // raises nothing.
  raise(Click);
}

void CheckBox::setAlignment(int v) {
  if (v < 0 || v > 1) rt::raise(380);
  if (setIfChanged(alignment_, v)) changed(QStringLiteral("Alignment"));
}

void CheckBox::userClickAction(int button, int, float, float) {
  if (button != vbLeftButton) return;
  // Non-left buttons are ignored; checked becomes unchecked, and anything else becomes checked, so
  // a grayed value of 2 turns into 1.
  setValue(value_ == vbChecked ? vbUnchecked : vbChecked);
}

void CheckBox::keyUpAction(int& keyCode, int shift) {
  Control::keyUpAction(keyCode, shift);
  // Space toggles the same way, but only when the box accepts input.
  if (keyCode == vbKeySpace && shift == 0 && acceptsInput()) setValue(value_ == vbChecked ? vbUnchecked : vbChecked);
}

QString CheckBox::property(const QString& name) const {
  if (is(name, "Value")) return QString::number(value_);
  if (is(name, "Alignment")) return QString::number(alignment_);
  return CaptionControl::property(name);
}

void CheckBox::setProperty(const QString& name, const QString& value) {
  if (is(name, "Value")) return setValue(textInt(value));
  CaptionControl::setProperty(name, value);
}

// --- OptionButton -----------------------------------------------------------------------------

OptionButton::OptionButton(Form* form, QString name, int index) : CaptionControl(form, std::move(name), index) {
  assignHandle();
}

void OptionButton::setValue(bool v) {
  if (!v) {
    // Clearing raises no Click and leaves the other options alone.
    if (setIfChanged(value_, false)) changed(QStringLiteral("Value"));
    return;
  }
  // Already selected: no change and no Click, so setting True twice from code clicks once.
  if (value_) return;
  if (parentForm())
    for (Control* c : parentForm()->controls())
      if (auto* o = dynamic_cast<OptionButton*>(c); o && o != this && o->value_ && o->Container() == Container()) {
        // Options of the same Container are cleared directly, so they raise no Click. Without a
        // parent form, no other option is cleared.
        o->value_ = false;
        o->changed(QStringLiteral("Value"));
      }
  value_ = true;
  changed(QStringLiteral("Value"));
  // Click comes last, so its handler sees this option selected and the others already cleared.
  raise(Click);
}

void OptionButton::setAlignment(int v) {
  if (v < 0 || v > 1) rt::raise(380);
  if (setIfChanged(alignment_, v)) changed(QStringLiteral("Alignment"));
}

void OptionButton::userClickAction(int button, int, float, float) {
  if (button != vbLeftButton) return;
  // Clicking the selected option changes nothing but still raises Click.
  if (value_)
    raise(Click);  // a click on the selected option still reports
  else
    setValue(true);
}

void OptionButton::keyDownAction(int& keyCode, int shift) {
  Control::keyDownAction(keyCode, shift);
  // Arrow keys move to the next option of the group and select it.
  if (!parentForm() || !acceptsInput()) return;
  // Down and Right move forward, Up and Left backward; any other key leaves the handling to the
  // base.
  bool forward = keyCode == vbKeyDown || keyCode == vbKeyRight;
  bool backward = keyCode == vbKeyUp || keyCode == vbKeyLeft;
  if (!forward && !backward) return;
  std::vector<OptionButton*> group;
  // The group holds the options of this container: this one always, the others only when they can
  // take the focus.
  for (Control* c : parentForm()->controls())
    if (auto* o = dynamic_cast<OptionButton*>(c); o && o->Container() == Container() && (o == this || o->canFocus()))
      group.push_back(o);
  // A stable sort keeps the form's own order among options with equal TabIndex.
  std::stable_sort(group.begin(), group.end(),
                   [](const OptionButton* a, const OptionButton* b) { return a->TabIndex() < b->TabIndex(); });
  auto it = std::find(group.begin(), group.end(), this);
  // With fewer than two options there is nowhere to move.
  if (group.size() < 2 || it == group.end()) return;
  size_t n = group.size();
  size_t pos = static_cast<size_t>(it - group.begin());
  // Wraps at both ends: with three options, forward from position 2 gives 0, and backward from 0
  // gives (0+3-1)%3 = 2.
  OptionButton* next = group[forward ? (pos + 1) % n : (pos + n - 1) % n];
  parentForm()->moveFocus(next);
  // Focus moves first; the next option is then selected only if it accepts input, which clears
  // this one and raises Click on the next.
  if (next->acceptsInput()) next->setValue(true);
}

QString OptionButton::property(const QString& name) const {
  if (is(name, "Value")) return boolText(value_);
  if (is(name, "Alignment")) return QString::number(alignment_);
  return CaptionControl::property(name);
}

void OptionButton::setProperty(const QString& name, const QString& value) {
  // Value by name goes through textBool; False clears only this option.
  if (is(name, "Value")) return setValue(textBool(value));
  CaptionControl::setProperty(name, value);
}

}  // namespace ui
