/*
 * Implements the state and behaviour common to every control. Property setters validate, store and
 * then notify the attached view, and they skip unchanged values, so the view hears only real
 * changes. The user-input entry points bring the form forward and move the focus before raising
 * mouse and key events, checking acceptsInput() again after steps that can run handlers.
 * Program-wide counters are kept here for window handles, the dispatch depth and the modal depth;
 * when the dispatch depth returns to zero, FormRefBase::collectLater runs. Text conversions
 * support reading and writing properties by name.
 */
#include "platform/ui/Control.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Keys.h"

#include <QRegularExpression>

#include <cmath>

namespace ui {

namespace {
// Function-local statics give one counter for the whole program, initialised on first use.
int& depth() {
  static int d = 0;
  return d;
}
int64_t& nextHandle() {
  // assignHandle() adds 4 before each use, so the first handle handed out is 0x10014, the next
  // 0x10018.
  static int64_t h = 0x10010;
  return h;
}
}  // namespace

Control::DispatchGuard::DispatchGuard() { ++depth(); }
Control::DispatchGuard::~DispatchGuard() {
  // Only the outermost guard triggers collection, so a form unloaded inside its own handler is
  // collected once every handler on the stack has returned.
  if (--depth() == 0) FormRefBase::collectLater();
}
int Control::dispatchDepth() { return depth(); }

namespace {
int& modalDepthCount() {
  static int d = 0;
  return d;
}
}  // namespace

Control::ModalGuard::ModalGuard() { ++modalDepthCount(); }
Control::ModalGuard::~ModalGuard() { --modalDepthCount(); }
int Control::modalDepth() { return modalDepthCount(); }

// The form receives the pointer during base construction, before the derived control's members
// exist.
Control::Control(Form* form, QString name, int index) : form_(form), name_(std::move(name)), index_(index) {
  if (form_) form_->registerControl(this);
}

Control::~Control() {
  // The form_ != this check keeps a control whose form_ is itself from unregistering from itself.
  if (form_ && form_ != this) form_->unregisterControl(this);
}

void Control::assignHandle() {
  nextHandle() += 4;
  hWnd_ = nextHandle();
}

QString Control::qualifiedName() const {
  if (index_ < 0) return name_;
  return QStringLiteral("%1(%2)").arg(name_).arg(index_);
}

void Control::setContainer(Control* container) {
  if (container_ == container) return;
  container_ = container;
  changed(QStringLiteral("Container"));
}

void Control::changed(const QString& property) {
  if (view_) view_->propertyChanged(property);
}

void Control::setLeft(int v) {
  if (left_ == v) return;
  left_ = v;
  changed(QStringLiteral("Left"));
}

void Control::setTop(int v) {
  if (top_ == v) return;
  top_ = v;
  changed(QStringLiteral("Top"));
}

void Control::setWidth(int v) {
  // A negative size raises 380 before anything changes; zero is allowed.
  if (v < 0) rt::raise(380);
  if (width_ == v) return;
  width_ = v;
  changed(QStringLiteral("Width"));
}

void Control::setHeight(int v) {
  if (v < 0) rt::raise(380);
  if (height_ == v) return;
  height_ = v;
  changed(QStringLiteral("Height"));
}

void Control::Move(int left, int top, int width, int height) {
  // Left is set unconditionally; only the other three treat -1 as unchanged, so Move(-1) places
  // the control at Left -1.
  setLeft(left);
  if (top != -1) setTop(top);
  if (width != -1) setWidth(width);
  if (height != -1) setHeight(height);
}

void Control::setEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  changed(QStringLiteral("Enabled"));
  // After the view hears of it, the form is told that this control can no longer hold the focus; a
  // control whose form_ is itself skips this.
  if (!v && form_ && form_ != this) form_->focusLeaving(this);
}

void Control::setVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  changed(QStringLiteral("Visible"));
  if (!v && form_ && form_ != this) form_->focusLeaving(this);
}

void Control::setTabIndex(int v) {
  if (v < 0) rt::raise(380);
  // A control without a form, or one whose form_ is itself, just stores the value.
  if (!form_ || form_ == this) {
    tabIndex_ = v;
    return;
  }
  // The platform renumbers: the control takes position v, the others close up behind it.
  std::vector<Control*> order;
  for (Control* c : form_->controls())
    if (c != this && c->hasTabIndex()) order.push_back(c);
  // stable_sort keeps the order that controls() gives among equal indices.
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->tabIndex_ < b->tabIndex_; });
  // A position past the end is clamped. If the others hold 0, 1 and 2, v = 7 gives this control 3;
  // v = 1 turns them into 0, 2 and 3 with this control at 1.
  size_t pos = std::min<size_t>(static_cast<size_t>(v), order.size());
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(pos), this);
  for (size_t i = 0; i < order.size(); ++i) {
    // Only controls whose index actually changes notify their views.
    if (order[i]->tabIndex_ != static_cast<int>(i)) {
      order[i]->tabIndex_ = static_cast<int>(i);
      order[i]->changed(QStringLiteral("TabIndex"));
    }
  }
}

void Control::setTabStop(bool v) {
  if (tabStop_ == v) return;
  tabStop_ = v;
  changed(QStringLiteral("TabStop"));
}

void Control::setToolTipText(const QString& v) {
  if (toolTipText_ == v) return;
  toolTipText_ = v;
  changed(QStringLiteral("ToolTipText"));
}

void Control::setMousePointer(int v) {
  // Valid values are 0 to 15 and 99; anything else raises 380.
  if ((v < 0 || v > 15) && v != 99) rt::raise(380);
  if (mousePointer_ == v) return;
  mousePointer_ = v;
  changed(QStringLiteral("MousePointer"));
}

void Control::setTag(const QString& v) {
  if (tag_ == v) return;
  tag_ = v;
  changed(QStringLiteral("Tag"));
}

void Control::setBackColor(int32_t v) {
  if (backColor_ == v) return;
  backColor_ = v;
  changed(QStringLiteral("BackColor"));
}

void Control::setForeColor(int32_t v) {
  if (foreColor_ == v) return;
  foreColor_ = v;
  changed(QStringLiteral("ForeColor"));
}

void Control::setFont(const Font& f) {
  if (font_ == f) return;
  font_ = f;
  changed(QStringLiteral("Font"));
}

void Control::setFontBold(bool v) {
  // Each font setter copies the font, changes one part and goes through setFont, so a value equal
  // to the current one is not reported.
  Font f = font_;
  f.Bold = v;
  setFont(f);
}

void Control::setFontSize(float v) {
  // Sizes must lie in (0, 2048]. The check comes before the copy, so a bad value changes nothing.
  if (v <= 0 || v > 2048) rt::raise(380);
  Font f = font_;
  f.Size = v;
  setFont(f);
}

void Control::setFontName(const QString& v) {
  Font f = font_;
  f.Name = v;
  setFont(f);
}

void Control::setOLEDragMode(int v) {
  if (v != vbOLEDragManual && v != vbOLEDragAutomatic) rt::raise(380);
  if (oleDragMode_ == v) return;
  oleDragMode_ = v;
  changed(QStringLiteral("OLEDragMode"));
}

void Control::setOLEDropMode(int v) {
  if (v != vbOLEDropNone && v != vbOLEDropManual) rt::raise(380);
  if (oleDropMode_ == v) return;
  oleDropMode_ = v;
  changed(QStringLiteral("OLEDropMode"));
}

void Control::OLEDrag() { DragSession::start(*this); }

void Control::SetFocus() {
  if (!form_) rt::raise(5);
  // Focus needs an owning form; a control whose form_ is itself only activates that form.
  if (form_ == this) {
    form_->userActivate();
    return;
  }
  if (!canFocus() || !form_->Visible()) rt::raise(5);
  // The form is activated first when it is not the active form, and then the focus moves within
  // it.
  if (ActiveForm() != form_) form_->userActivate();
  form_->moveFocus(this);
}

void Control::Refresh() { changed(QStringLiteral("Refresh")); }

void Control::ZOrder(int position) {
  // Only 0 and 1 are valid; the view is told through a pseudo-property name and does the
  // reordering.
  if (position != 0 && position != 1) rt::raise(5);
  changed(position == 0 ? QStringLiteral("ZOrderFront") : QStringLiteral("ZOrderBack"));
}

bool Control::canFocus() const {
  if (!isFocusable() || !form_ || !form_->isLoaded()) return false;
  // The loop walks up the container chain to the form, so a disabled or hidden container also
  // keeps the focus away.
  for (const Control* c = this; c && c != form_; c = c->container_)
    if (!c->enabled_ || !c->visible_) return false;
  return true;
}

bool Control::acceptsInput() const {
  // Unlike canFocus(), this asks Form::acceptsInput() and does not require isFocusable(), so a
  // control that never takes the focus can still receive clicks.
  if (!form_ || !form_->acceptsInput()) return false;
  for (const Control* c = this; c && c != form_; c = c->container_)
    if (!c->enabled_ || !c->visible_) return false;
  return true;
}

void Control::userClick(int button, int shift, float x, float y) {
  if (!acceptsInput()) return;
  // One guard covers the press and the release, so nothing released by a MouseDown handler is
  // collected before MouseUp and Click run.
  DispatchGuard guard;
  userPress(button, shift, x, y);
  userRelease(button, shift, x, y);
}

void Control::userDblClick(int button, int shift, float x, float y) {
  if (!acceptsInput()) return;
  DispatchGuard guard;
  // A double-click first replays a full click. The final release passes click = false, so Click is
  // not raised a second time.
  userClick(button, shift, x, y);
  userDblPress(button, shift, x, y);
  userRelease(button, shift, x, y, false);
}

void Control::userPress(int button, int shift, float x, float y) {
  if (!acceptsInput()) return;
  DispatchGuard guard;
  if (ActiveForm() != form_) form_->userActivate();
  if (button == vbLeftButton && form_ != this && canFocus()) form_->moveFocus(this);
  // Activation and the focus move can run handlers that disable or hide the control, so input is
  // checked again before MouseDown.
  if (!acceptsInput()) return;
  userMouseDown(button, shift, x, y);
}

void Control::userRelease(int button, int shift, float x, float y, bool click) {
  if (!acceptsInput()) return;
  DispatchGuard guard;
  userMouseUp(button, shift, x, y);
  // Click follows MouseUp only if the MouseUp handler left the control able to take input.
  if (click && acceptsInput()) userClickAction(button, shift, x, y);
}

void Control::userDblPress(int button, int shift, float x, float y) {
  if (!acceptsInput()) return;
  DispatchGuard guard;
  userDblClickAction(button, shift, x, y);
}

void Control::userMouseDown(int button, int shift, float x, float y) { raise(MouseDown, button, shift, x, y); }
void Control::userMouseMove(int button, int shift, float x, float y) { raise(MouseMove, button, shift, x, y); }
void Control::userMouseUp(int button, int shift, float x, float y) { raise(MouseUp, button, shift, x, y); }

void Control::userClickAction(int button, int, float, float) {
  // Only the left button raises Click; other buttons produce just the mouse events.
  if (button == vbLeftButton) raise(Click);
}

void Control::userDblClickAction(int, int, float, float) { raise(DblClick); }

void Control::userKey(int keyCode, int shift, int ascii) {
  if (!form_ || !acceptsInput()) return;
  DispatchGuard guard;
  // A key aimed at a control that lacks the focus first tries to move the focus there, activating
  // the form if needed.
  if (form_ != this && form_->ActiveControl() != this && canFocus()) {
    if (ActiveForm() != form_) form_->userActivate();
    form_->moveFocus(this);
  }
  // If the focus could not be moved, the key is dropped, except when this control is the form
  // itself.
  if (form_ != this && form_->ActiveControl() != this) return;
  form_->userKey(keyCode, shift, ascii);
}

void Control::userType(const QString& text) {
  for (QChar c : text) {
    // Each character becomes the keystroke that strokeForChar gives for it and goes through
    // userKey separately, with its own checks.
    KeyStroke k = strokeForChar(c);
    userKey(k.keyCode, k.shift, k.ascii);
  }
}

void Control::keyDownAction(int& keyCode, int shift) { raise(KeyDown, keyCode, shift); }
void Control::keyPressAction(int& keyAscii) { raise(KeyPress, keyAscii); }
void Control::keyUpAction(int& keyCode, int shift) { raise(KeyUp, keyCode, shift); }

bool Control::wantsKey(int, int) const { return false; }

void Control::userItemAction(const QString& action, const QString& item) {
  // The base control has no items, so every action raises NoSuchMember with the control's name,
  // the action and the item.
  rt::raise(rt::err::NoSuchMember, typeName(),
            QStringLiteral("%1 has no item action '%2' (item %3)").arg(qualifiedName(), action, item));
}

bool Control::splitIndexed(const QString& name, QString& head, QString& arg, QString& rest) {
  int open = name.indexOf(QLatin1Char('('));
  if (open < 0) return false;
  // The argument may itself hold parentheses or dots inside quotes: find the matching ')'.
  int depthCount = 0;
  bool quoted = false;
  int close = -1;
  // The scan starts at the first '(' and counts nesting, skipping anything inside double quotes.
  // For Cells("a(1)").Text this gives head "Cells", arg a(1) and rest "Text"; with no matching ')'
  // the result is false.
  for (int i = open; i < name.size(); ++i) {
    QChar c = name[i];
    // The quote toggles before the skip, so quote characters are never counted as parentheses.
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (quoted) continue;
    if (c == QLatin1Char('(')) ++depthCount;
    if (c == QLatin1Char(')') && --depthCount == 0) {
      close = i;
      break;
    }
  }
  if (close < 0) return false;
  head = name.left(open).trimmed();
  arg = name.mid(open + 1, close - open - 1).trimmed();
  // One pair of surrounding quotes is stripped, and any inner quotes stay.
  if (arg.size() >= 2 && arg.startsWith(QLatin1Char('"')) && arg.endsWith(QLatin1Char('"')))
    arg = arg.mid(1, arg.size() - 2);
  rest = name.mid(close + 1);
  // A leading dot is dropped; any other text after ')' stays in rest as it is.
  if (rest.startsWith(QLatin1Char('.'))) rest = rest.mid(1);
  return true;
}

bool Control::textBool(const QString& v) {
  QString t = v.trimmed();
  // Accepts True or False in any case, "-1", "1" and "0"; anything else, such as "yes" or "2",
  // raises TypeMismatch.
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("-1") || t == QLatin1String("1"))
    return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0")) return false;
  rt::raise(rt::err::TypeMismatch);
}

int Control::textInt(const QString& v) {
  bool ok = false;
  QString t = v.trimmed();
  int n = 0;
  // "&H" marks hex read as unsigned and then cast, so "&HFFFFFFFF" gives -1 and "&H8000000F" gives
  // vbButtonFace.
  if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
    n = static_cast<int>(t.mid(2).toUInt(&ok, 16));
  else
    n = t.toInt(&ok);
  if (!ok) {
    // When integer parsing fails, the text is tried as a number and rounded half away from zero:
    // "2.5" gives 3 and "-2.5" gives -3. Bad hex, NaN, infinities and magnitudes above 2147483647
    // raise TypeMismatch.
    double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 2147483647.0) rt::raise(rt::err::TypeMismatch);
    n = static_cast<int>(std::lround(d));
  }
  return n;
}

double Control::textDouble(const QString& v) {
  bool ok = false;
  double d = v.trimmed().toDouble(&ok);
  if (!ok) rt::raise(rt::err::TypeMismatch);
  return d;
}

void Control::noSuchProperty(const QString& name) {
  rt::raise(rt::err::NoSuchMember, QString(), QStringLiteral("No property '%1'").arg(name));
}

bool Control::isProperty(const QString& name, const char* expected) {
  // Only the requested name is trimmed; `expected` is compared as written, ignoring case.
  return name.trimmed().compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

QString Control::property(const QString& name) const {
  const QString n = name.trimmed();
  auto is = [&](const char* s) { return isProperty(n, s); };
  if (is("Name")) return name_;
  if (is("Index")) return QString::number(index_);
  if (is("TypeName")) return typeName();
  if (is("Left")) return QString::number(left_);
  if (is("Top")) return QString::number(top_);
  if (is("Width")) return QString::number(width_);
  if (is("Height")) return QString::number(height_);
  if (is("Enabled")) return boolText(enabled_);
  if (is("Visible")) return boolText(visible_);
  if (is("TabIndex")) return QString::number(tabIndex_);
  if (is("TabStop")) return boolText(tabStop_);
  if (is("ToolTipText")) return toolTipText_;
  if (is("MousePointer")) return QString::number(mousePointer_);
  if (is("Tag")) return tag_;
  if (is("BackColor")) return QString::number(backColor_);
  if (is("ForeColor")) return QString::number(foreColor_);
  if (is("FontName")) return font_.Name;
  if (is("FontSize")) return QString::number(font_.Size);
  if (is("FontBold")) return boolText(font_.Bold);
  if (is("hWnd")) return QString::number(hWnd_);
  if (is("OLEDragMode")) return QString::number(oleDragMode_);
  if (is("OLEDropMode")) return QString::number(oleDropMode_);
  // HasFocus is worked out, not stored: it is True only when the form's active control is this
  // one.
  if (is("HasFocus")) return boolText(form_ && form_->ActiveControl() == this);
  // noSuchProperty is [[noreturn]], so nothing follows the last match.
  noSuchProperty(name);
}

void Control::setProperty(const QString& name, const QString& value) {
  const QString n = name.trimmed();
  auto is = [&](const char* s) { return isProperty(n, s); };
  if (is("Left")) return setLeft(textInt(value));
  if (is("Top")) return setTop(textInt(value));
  if (is("Width")) return setWidth(textInt(value));
  if (is("Height")) return setHeight(textInt(value));
  if (is("Enabled")) return setEnabled(textBool(value));
  if (is("Visible")) return setVisible(textBool(value));
  if (is("TabIndex")) return setTabIndex(textInt(value));
  if (is("TabStop")) return setTabStop(textBool(value));
  if (is("ToolTipText")) return setToolTipText(value);
  if (is("MousePointer")) return setMousePointer(textInt(value));
  if (is("Tag")) return setTag(value);
  if (is("BackColor")) return setBackColor(textInt(value));
  if (is("ForeColor")) return setForeColor(textInt(value));
  if (is("FontName")) return setFontName(value);
  if (is("FontSize")) return setFontSize(static_cast<float>(textDouble(value)));
  if (is("FontBold")) return setFontBold(textBool(value));
  if (is("OLEDragMode")) return setOLEDragMode(textInt(value));
  if (is("OLEDropMode")) return setOLEDropMode(textInt(value));
  // Read-only names such as Name, Index, TypeName, hWnd and HasFocus end up here and raise like
  // unknown ones.
  noSuchProperty(name);
}

void Control::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  // At this level only the tool tip counts as a design text; an empty one is skipped, so translate
  // is not called with empty text here.
  if (!toolTipText_.isEmpty()) setToolTipText(translate(toolTipText_));
}

}  // namespace ui
