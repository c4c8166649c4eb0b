/*
 * Carries out a test's user actions against the UI model. Most actions first resolve a "Form" or
 * "Form.control" path, then ask dropHeldInput whether the input is held (and so dropped), then
 * check that the user can reach the control, and only then call the control's user* entry point.
 * Every failure throws ScriptFailure through fail, and why supplies the reason from the state of
 * the form and its containers. Property access splits a dotted path with splitDots, which ignores
 * dots inside parentheses and double quotes, and then goes through the control's property or
 * setProperty.
 */
#include "platform/ui/UserDriver.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextBox.h"

namespace ui {

namespace {
// Splits at the dots outside parentheses and quotes.
QStringList splitDots(const QString& path) {
  // Example: Form1.tvw.Nodes("a.b").Text gives Form1, tvw, Nodes("a.b") and Text. The quote toggle
  // runs before the parenthesis checks, so parentheses inside quotes leave depth alone. An empty
  // path still yields one empty part.
  QStringList out;
  QString cur;
  int depth = 0;
  bool quoted = false;
  for (QChar c : path) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('(')) ++depth;
    if (!quoted && c == QLatin1Char(')')) --depth;
    if (!quoted && depth == 0 && c == QLatin1Char('.')) {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  out << cur;
  return out;
}

// Returns the first reason it finds, in this order: form not loaded, hidden or disabled; another
// form on top of the modal stack; then the control or a container that is disabled or hidden.
// Falls back to a generic text when none of these applies. Callers use it only after acceptsInput
// has returned false.
QString why(const Control& c) {
  Form* f = c.parentForm();
  if (!f || !f->isLoaded()) return QStringLiteral("its form is not loaded");
  if (!f->Visible()) return QStringLiteral("its form is hidden");
  if (!f->Enabled()) return QStringLiteral("its form is disabled");
  auto modal = modalForms();
  if (!modal.empty() && modal.back() != f) return QStringLiteral("the modal form %1 is open").arg(modal.back()->Name());
  // The walk stops at the form itself or at a null container, so the form's own state is judged
  // only by the checks above.
  for (const Control* p = &c; p && p != f; p = p->Container()) {
    if (!p->Enabled()) return p == &c ? QStringLiteral("it is disabled") : p->Name() + QStringLiteral(" is disabled");
    if (!p->Visible()) return p == &c ? QStringLiteral("it is hidden") : p->Name() + QStringLiteral(" is hidden");
  }
  return QStringLiteral("it takes no input");
}
}  // namespace

// Declared noreturn, so callers write no code after fail and leave some paths without a return.
void UserDriver::fail(const QString& message) { throw ScriptFailure{message}; }

Form& UserDriver::form(const QString& name) const {
  Form* f = findForm(name);
  if (!f) fail(QStringLiteral("the form %1 is not loaded").arg(name));
  return *f;
}

bool UserDriver::isLoaded(const QString& formName) const { return findForm(formName) != nullptr; }

QStringList UserDriver::forms() const {
  QStringList out;
  for (Form* f : Forms()) out << f->Name();
  return out;
}

// parts[0] always exists because splitDots returns at least one part. An indexed control such as
// Form1.optMode(2) is still two parts, since its index sits inside parentheses.
Control& UserDriver::control(const QString& path) const {
  QStringList parts = splitDots(path.trimmed());
  Form& f = form(parts[0]);
  if (parts.size() == 1) return f;
  if (parts.size() > 2) fail(QStringLiteral("%1 is not a control path (Form.control)").arg(path));
  Control* c = f.findControl(parts[1]);
  if (!c) fail(QStringLiteral("the form %1 has no control %2").arg(f.Name(), parts[1]));
  return *c;
}

// The path is resolved before the held check, so a misspelt path fails the script even while input
// is being dropped.
bool UserDriver::held(const QString& path, UserInput input) const {
  control(path);  // a control that is not there fails the script, held or not
  return dropHeldInput(input);
}

Control& UserDriver::reachable(const QString& path, const char* what) const {
  Control& c = control(path);
  if (!c.acceptsInput()) fail(QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(what), path, why(c)));
  return c;
}

void UserDriver::click(const QString& path, int button, int shift) {
  // The held check comes before reachable, so a dropped click never fails, even on a disabled
  // control.
  if (held(path, UserInput::Press)) return;
  reachable(path, "click").userClick(button, shift);
}

void UserDriver::dblClick(const QString& path) {
  if (held(path, UserInput::Press)) return;
  reachable(path, "double-click").userDblClick();
}

void UserDriver::rightClick(const QString& path) {
  if (held(path, UserInput::Press)) return;
  reachable(path, "right-click").userClick(vbRightButton);
}

void UserDriver::mouseDown(const QString& path, int button, int shift, float x, float y) {
  if (held(path, UserInput::Press)) return;
  reachable(path, "press the mouse on").userMouseDown(button, shift, x, y);
}

void UserDriver::mouseMove(const QString& path, int button, int shift, float x, float y) {
  // Moves and releases pass UserInput::Other rather than Press, because only a press may show the
  // pending-call notice when it is dropped.
  if (held(path, UserInput::Other)) return;
  reachable(path, "move the mouse over").userMouseMove(button, shift, x, y);
}

void UserDriver::mouseUp(const QString& path, int button, int shift, float x, float y) {
  if (held(path, UserInput::Other)) return;
  reachable(path, "release the mouse on").userMouseUp(button, shift, x, y);
}

void UserDriver::item(const QString& path, const QString& action, const QString& itemName) {
  if (held(path, UserInput::Press)) return;
  Control& c = reachable(path, "use");
  // Errors meaning an unknown member, an invalid call or a missing element become script failures
  // that name the action, path and item. Any other runtime error is rethrown unchanged.
  try {
    c.userItemAction(action, itemName);
  } catch (const rt::RuntimeError& e) {
    // The control reports an unknown item or action as an error of its own.
    if (e.Number == rt::err::NoSuchMember || e.Number == rt::err::InvalidProcedureCall ||
        e.Number == rt::err::ElementNotFound)
      fail(QStringLiteral("%1 %2 %3: %4").arg(action, path, itemName, e.Description));
    throw;
  }
}

void UserDriver::drag(const QString& sourcePath, const QString& sourceItem, const QString& targetPath) {
  // The target is resolved first, so a missing target fails even when the source's input is held.
  control(targetPath);
  if (held(sourcePath, UserInput::Press)) return;
  Control& source = reachable(sourcePath, "drag from");
  Control& target = control(targetPath);
  Headless* h = Headless::current();
  // The drop target is handed to the headless backend, so dragging cannot work under any other
  // backend.
  if (!h) fail(QStringLiteral("drag needs the headless backend"));
  h->setDragTarget(&target);
  if (sourceItem.isEmpty()) {
    source.userMouseDown(vbLeftButton, 0, 0, 0);
  } else {
    source.userItemAction(QStringLiteral("press"), sourceItem);
  }
  // The move with the button held is where the program starts its drag (OLEDrag); a drag that
  // the program does not start drops nothing.
  source.userMouseMove(vbLeftButton, 0, 60, 60);
  // The drag target is cleared before the release. The release is skipped when the source no
  // longer accepts input, so it raises no failure.
  h->clearDragTarget();
  if (source.acceptsInput()) source.userMouseUp(vbLeftButton, 0, 60, 60);
}

void UserDriver::type(const QString& path, const QString& text) {
  if (held(path, UserInput::Press)) return;
  Control& c = reachable(path, "type into");
  c.userType(text);
}

void UserDriver::key(const QString& path, const QString& keyName) {
  bool ok = false;
  // The key name is parsed before the held check, so an unknown key fails even while input is
  // dropped.
  KeyStroke k = parseKey(keyName, &ok);
  if (!ok) fail(QStringLiteral("unknown key %1").arg(keyName));
  if (held(path, UserInput::Press)) return;
  reachable(path, "press a key in").userKey(k.keyCode, k.shift, k.ascii);
}

void UserDriver::paste(const QString& path, const QString& text) {
  if (held(path, UserInput::Press)) return;
  auto* t = dynamic_cast<TextBox*>(&reachable(path, "paste into"));
  if (!t) fail(QStringLiteral("%1 is not a text box").arg(path));
  // Focus moves to the text box first, when it is not already active and can take focus, so that
  // its focus events run before the pasted keys.
  if (t->parentForm()->ActiveControl() != t && t->canFocus()) t->parentForm()->moveFocus(t);
  t->userPaste(text);
}

void UserDriver::menu(const QString& path) {
  // Uses control rather than reachable: a menu entry is judged by its form's acceptsInput and by
  // the Visible and Enabled of each menu up its parent chain. The type check comes before held, so
  // a path that is not a menu fails even while input is held.
  auto* m = dynamic_cast<Menu*>(&control(path));
  if (!m) fail(QStringLiteral("%1 is not a menu entry").arg(path));
  if (held(path, UserInput::Press)) return;
  Form* f = m->parentForm();
  if (!f->acceptsInput()) fail(QStringLiteral("cannot choose %1: %2").arg(path, why(*f)));
  for (Menu* p = m; p; p = p->parentMenu()) {
    if (!p->Visible()) fail(QStringLiteral("cannot choose %1: %2 is hidden").arg(path, p->Name()));
    if (!p->Enabled()) fail(QStringLiteral("cannot choose %1: %2 is disabled").arg(path, p->Name()));
  }
  if (!f->userMenu(*m)) fail(QStringLiteral("cannot choose %1").arg(path));
}

void UserDriver::shortcut(const QString& formName, const QString& keyName) {
  bool ok = false;
  KeyStroke k = parseKey(keyName, &ok);
  if (!ok) fail(QStringLiteral("unknown key %1").arg(keyName));
  Form& f = form(formName);
  if (held(formName, UserInput::Press)) return;
  // Checks run in this order: key name, loaded form, held input, then whether the form accepts
  // input. A false result from userShortcut becomes a failure.
  if (!f.acceptsInput()) fail(QStringLiteral("cannot press %1 on %2: %3").arg(keyName, formName, why(f)));
  if (!f.userShortcut(k.keyCode, k.shift))
    fail(QStringLiteral("no enabled menu entry of %1 has the shortcut %2").arg(formName, keyName));
}

void UserDriver::check(const QString& path, int value) {
  if (held(path, UserInput::Press)) return;
  auto* c = dynamic_cast<CheckBox*>(&reachable(path, "check"));
  if (!c) fail(QStringLiteral("%1 is not a check box").arg(path));
  if (value != vbChecked && value != vbUnchecked) fail(QStringLiteral("a user sets a check box to 0 or 1 only"));
  // Each needed click goes through the check box's own click handling, so its events fire once or
  // twice. When the box already has the value, nothing is clicked.
  if (c->Value() != value) c->userClick();
  if (c->Value() != value) c->userClick();  // from grayed: unchecked takes a second click
}

void UserDriver::option(const QString& path) {
  if (held(path, UserInput::Press)) return;
  auto* o = dynamic_cast<OptionButton*>(&reachable(path, "select"));
  if (!o) fail(QStringLiteral("%1 is not an option button").arg(path));
  o->userClick();
}

void UserDriver::select(const QString& path, const QString& itemName) {
  if (held(path, UserInput::Press)) return;
  Control& c = reachable(path, "select in");
  // item repeats the held and reachability checks before sending the select action to the list
  // control.
  if (!dynamic_cast<ListControl*>(&c)) fail(QStringLiteral("%1 is not a list or combo box").arg(path));
  item(path, QStringLiteral("select"), itemName);
}

void UserDriver::close(const QString& formName) {
  Form& f = form(formName);
  if (held(formName, UserInput::Press)) return;
  if (!f.acceptsInput()) fail(QStringLiteral("cannot close %1: %2").arg(formName, why(f)));
  f.userClose();
}

void UserDriver::advance(int64_t ms) {
  // installed is checked before instance is called, so a missing loop gives a script failure. A
  // loop of another kind fails the same way.
  auto* loop = rt::EventLoop::installed() ? dynamic_cast<rt::VirtualEventLoop*>(&rt::EventLoop::instance()) : nullptr;
  if (!loop) fail(QStringLiteral("advancing the clock needs the virtual event loop"));
  loop->advance(ms);
}

void UserDriver::doEvents() { rt::EventLoop::instance().doEvents(); }

void UserDriver::splitPropertyPath(const QString& path, QString& controlPath, QString& property) const {
  QStringList parts = splitDots(path.trimmed());
  if (parts.size() < 2) fail(QStringLiteral("%1 names no property (Form.control.Property)").arg(path));
  Form& f = form(parts[0]);
  // Example: Form1.txtName.Text gives the control path Form1.txtName and the property Text.
  // Form1.Caption gives the control path Form1 and the property Caption. With three or more parts
  // whose second part is not a control, everything after the form name becomes the form's
  // property.
  if (parts.size() >= 3 && f.findControl(parts[1])) {
    controlPath = parts[0] + QLatin1Char('.') + parts[1];
    property = parts.mid(2).join(QLatin1Char('.'));
    return;
  }
  // A two-part path that names a control carries no property, so it fails instead of being read as
  // a form property.
  if (parts.size() == 2 && f.findControl(parts[1]))
    fail(QStringLiteral("%1 names a control, not a property").arg(path));
  controlPath = parts[0];
  property = parts.mid(1).join(QLatin1Char('.'));
}

QString UserDriver::prop(const QString& path) const {
  QString controlPath, property;
  splitPropertyPath(path, controlPath, property);
  try {
    return control(controlPath).property(property);
  } catch (const rt::RuntimeError& e) {
    fail(QStringLiteral("cannot read %1: %2").arg(path, e.Description));
  }
}

QString UserDriver::prop(const QString& formName, const QString& controlName, const QString& property) const {
  QString p = formName;
  // With an empty control name the result is Form.Property, a property of the form.
  if (!controlName.isEmpty()) p += QLatin1Char('.') + controlName;
  return prop(p + QLatin1Char('.') + property);
}

void UserDriver::setProp(const QString& path, const QString& value) {
  QString controlPath, property;
  splitPropertyPath(path, controlPath, property);
  // Unlike prop, a runtime error from setProperty is not converted and reaches the caller as it
  // is.
  control(controlPath).setProperty(property, value);
}

}  // namespace ui
