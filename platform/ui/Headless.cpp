/*
 * Answers every modal request of the program (message box, input box, modal form, file dialog,
 * popup menu, kit error window) from a queue of Expect entries instead of drawing anything. Tests
 * queue entries with the expect* methods and refine them through Expect's chained setters. Each
 * Backend override passes what it would show to next(), which logs it in shown_, checks it against
 * the front entry and pops it. Any mismatch goes through fail(), which records the message in
 * failures_ and throws ScriptFailure from inside the override. report() joins those failures with
 * the entries never consumed.
 */
#include "platform/ui/Headless.h"

#include "platform/runtime/EventLoop.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"

#include <QFileInfo>

namespace ui {

namespace {
// Gives the readable name used in shown_, pending() and failure messages; the final empty return
// covers a value outside the listed enumerators.
QString kindName(Headless::Kind k) {
  switch (k) {
    case Headless::Kind::MsgBox:
      return QStringLiteral("message box");
    case Headless::Kind::InputBox:
      return QStringLiteral("input box");
    case Headless::Kind::Form:
      return QStringLiteral("modal form");
    case Headless::Kind::FileDialog:
      return QStringLiteral("file dialog");
    case Headless::Kind::PopupMenu:
      return QStringLiteral("popup menu");
    case Headless::Kind::KitError:
      return QStringLiteral("error window");
  }
  return {};
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Searches depth-first through every submenu, comparing qualified names without regard to case, so
// the first match in child order wins and an entry nested in a submenu is found too.
Menu* findEntry(Menu& root, const QString& name) {
  for (Menu* m : root.children()) {
    if (m->qualifiedName().compare(name, Qt::CaseInsensitive) == 0) return m;
    if (Menu* found = findEntry(*m, name)) return found;
  }
  return nullptr;
}
}  // namespace

// --- Expect -----------------------------------------------------------------------------------

Headless::Expect& Headless::Expect::contains() {
  containsText = true;
  return *this;
}
Headless::Expect& Headless::Expect::title(const QString& t) {
  titleText = t;
  return *this;
}
Headless::Expect& Headless::Expect::style(int v) {
  styleValue = v;
  return *this;
}
Headless::Expect& Headless::Expect::number(int32_t n) {
  numberValue = n;
  return *this;
}
Headless::Expect& Headless::Expect::answer(int r) {
  result = r;
  return *this;
}
// Setting result to 1 makes inputBox use replyText rather than the default text, and clearing
// cancelled lets a reply override an earlier cancel().
Headless::Expect& Headless::Expect::reply(const QString& t) {
  replyText = t;
  cancelled = false;
  result = 1;
  return *this;
}
// Clears cancelled, so whichever of file() and cancel() is called last decides the answer.
Headless::Expect& Headless::Expect::file(const QString& p, int index) {
  path = p;
  filterIndex = index;
  cancelled = false;
  return *this;
}
Headless::Expect& Headless::Expect::choose(const QString& name) {
  entry = name;
  cancelled = false;
  return *this;
}
Headless::Expect& Headless::Expect::cancel() {
  cancelled = true;
  return *this;
}
// Clearing the entry as well means popupMenu returns nullptr even after an earlier choose();
// cancel() alone also yields nullptr from popupMenu but keeps the entry.
Headless::Expect& Headless::Expect::dismiss() {
  cancelled = true;
  entry.clear();
  return *this;
}
Headless::Expect& Headless::Expect::act(std::function<void(Form&)> fn) {
  action = std::move(fn);
  return *this;
}
Headless::Expect& Headless::Expect::whileOpen(std::function<void()> fn) {
  during = std::move(fn);
  return *this;
}

// --- Headless ---------------------------------------------------------------------------------

Headless::Headless() = default;
Headless::~Headless() = default;

// The reference is taken before ownership of the object moves into Backend::install.
Headless& Headless::install() {
  auto h = std::make_unique<Headless>();
  Headless& ref = *h;
  Backend::install(std::move(h));
  return ref;
}

// dynamic_cast yields nullptr when the installed backend is some other Backend.
Headless* Headless::current() { return dynamic_cast<Headless*>(&Backend::instance()); }

// Returns a reference into script_ so setters can be chained; std::deque::push_back keeps
// references to existing elements valid, so references from earlier expect calls still work while
// more entries are added.
Headless::Expect& Headless::add(Kind kind, const QString& text) {
  Expect e;
  e.kind = kind;
  e.text = text;
  script_.push_back(std::move(e));
  return script_.back();
}

Headless::Expect& Headless::expectMsgBox(const QString& text) { return add(Kind::MsgBox, text); }
Headless::Expect& Headless::expectInputBox(const QString& prompt) { return add(Kind::InputBox, prompt); }
Headless::Expect& Headless::expectForm(const QString& formName) { return add(Kind::Form, formName); }
Headless::Expect& Headless::expectFileDialog() { return add(Kind::FileDialog, QString()); }
Headless::Expect& Headless::expectPopupMenu(const QString& menuName) { return add(Kind::PopupMenu, menuName); }
Headless::Expect& Headless::expectKitError() { return add(Kind::KitError, QString()); }

// The placeholder text only labels the entry in pending() and messages; next() skips the text
// comparison whenever formCheck is set.
Headless::Expect& Headless::expectFormOfType(std::function<bool(Form&)> check) {
  Expect& e = add(Kind::Form, QStringLiteral("(a form of the expected type)"));
  e.formCheck = std::move(check);
  return e;
}

void Headless::setDragTarget(Control* target, float x, float y) {
  dragTarget_ = target;
  dragX_ = x;
  dragY_ = y;
  dragSet_ = true;
}

// One line per unused entry, e.g. an expectMsgBox("Quit?") never reached gives: message box
// "Quit?"; entries with empty text show the kind alone.
QStringList Headless::pending() const {
  QStringList out;
  for (const Expect& e : script_)
    out << kindName(e.kind) + (e.text.isEmpty() ? QString() : QLatin1Char(' ') + quoted(e.text));
  return out;
}

QString Headless::report() const {
  QStringList lines = failures_;
  for (const QString& p : pending()) lines << QStringLiteral("expected but never shown: ") + p;
  return lines.join(QLatin1Char('\n'));
}

// Drag coordinates are left as they are, since runDrag only reads them while dragSet_ is true.
void Headless::clear() {
  script_.clear();
  failures_.clear();
  shown_.clear();
  dragSet_ = false;
  dragTarget_ = nullptr;
}

// Records before throwing, so report() still lists the failure if something higher up catches
// ScriptFailure.
void Headless::fail(const QString& message) {
  failures_ << message;
  throw ScriptFailure{message};
}

// what is the logged description, text the part compared with the entry's text, and title is
// compared only when the entry set one. The shown line is appended before any check, so the thing
// that broke the script also appears in shown_. The entry is copied before pop_front, because
// popping invalidates a reference to the front element.
Headless::Expect Headless::next(Kind kind, const QString& what, const QString& text, const QString& title) {
  QString shown = kindName(kind) + QLatin1Char(' ') + what;
  shown_ << shown;
  if (script_.empty()) fail(QStringLiteral("unexpected %1 (no answer left in the script)").arg(shown));
  Expect e = script_.front();
  if (e.kind != kind)
    fail(QStringLiteral("expected %1 %2, but the program showed %3").arg(kindName(e.kind), quoted(e.text), shown));
  // A null text (expectFileDialog, expectKitError) or a formCheck skips the text test. Forms and
  // popup menus always compare whole names ignoring case, even when contains() was set; other
  // kinds compare exactly or, with contains(), by substring.
  if (!e.formCheck && !e.text.isNull()) {
    bool match = e.containsText ? text.contains(e.text) : text == e.text;
    if (kind == Kind::Form || kind == Kind::PopupMenu) match = text.compare(e.text, Qt::CaseInsensitive) == 0;
    if (!match)
      fail(QStringLiteral("expected %1 %2%3, but the program showed %4")
               .arg(kindName(kind), e.containsText ? QStringLiteral("containing ") : QString(), quoted(e.text), shown));
  }
  if (e.titleText && *e.titleText != title)
    fail(QStringLiteral("expected the title %1, but the program showed %2").arg(quoted(*e.titleText), shown));
  script_.pop_front();
  return e;
}

void Headless::runModalForm(Form& form) {
  // The form name serves both as the description and as the compared text, and the caption as the
  // title.
  Expect e = next(Kind::Form, form.Name(), form.Name(), form.Caption());
  if (e.formCheck && !e.formCheck(form))
    fail(QStringLiteral("the modal form %1 is not of the expected type").arg(form.Name()));
  if (e.during) e.during();
  // The action runs only if the form is still open after whileOpen, since that callback may
  // already have closed it.
  if (e.action && form.isLoaded() && form.Visible()) e.action(form);
  auto open = [&] { return form.isLoaded() && form.Visible(); };
  // One pass of pending events lets a close queued by the action take effect; without an installed
  // event loop the form must already be closed.
  if (open() && rt::EventLoop::installed()) rt::EventLoop::instance().doEvents();
  if (open()) fail(QStringLiteral("the modal form %1 is still open after its scripted answer").arg(form.Name()));
}

int Headless::msgBox(const QString& prompt, int buttons, const QString& title) {
  Expect e =
      next(Kind::MsgBox, QStringLiteral("%1 (title %2, style %3)").arg(quoted(prompt), quoted(title)).arg(buttons),
           prompt, title);
  if (e.styleValue && *e.styleValue != buttons)
    fail(QStringLiteral("expected the message box %1 with style %2, but its style is %3")
             .arg(quoted(prompt))
             .arg(*e.styleValue)
             .arg(buttons));
  if (e.during) e.during();
  int result = e.result;
  if (result == 0) {
    // No answer given: Enter on the default button.
    static const int firsts[6][3] = {{vbOK, vbOK, vbOK},           {vbOK, vbCancel, vbCancel},
                                     {vbAbort, vbRetry, vbIgnore}, {vbYes, vbNo, vbCancel},
                                     {vbYes, vbNo, vbNo},          {vbRetry, vbCancel, vbCancel}};
    // Row is the button set (low three bits of buttons), column the default-button field (bits
    // 8–9); out-of-range values fall back to 0. Example: bits 0–2 equal to 3 and bits 8–9 equal to
    // 1 select firsts[3][1], which is vbNo.
    int set = buttons & 7;
    int def = (buttons >> 8) & 3;
    result = firsts[set > 5 ? 0 : set][def > 2 ? 0 : def];
  }
  // Checked after the default is picked, so a scripted answer() naming a button the style lacks
  // also fails.
  if (!msgBoxAllows(buttons, result))
    fail(QStringLiteral("the answer %1 is not a button of the message box %2 (style %3)")
             .arg(result)
             .arg(quoted(prompt))
             .arg(buttons));
  return result;
}

bool Headless::inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& result) {
  Expect e = next(Kind::InputBox, QStringLiteral("%1 (title %2)").arg(quoted(prompt), quoted(title)), prompt, title);
  if (e.during) e.during();
  // Cancel leaves result untouched; an entry without reply() has result 0 and returns the default
  // text, as if OK were pressed at once.
  if (e.cancelled) return false;
  result = e.result == 0 ? defaultText : e.replyText;
  return true;
}

bool Headless::fileDialog(CommonDialog& dialog, bool save) {
  // No text comparison is made (null text), only the title check against DialogTitle; the logged
  // line carries mode, title, file and filter.
  Expect e = next(Kind::FileDialog,
                  QStringLiteral("%1 (title %2, file %3, filter %4)")
                      .arg(save ? QStringLiteral("save") : QStringLiteral("open"), quoted(dialog.DialogTitle()),
                           quoted(dialog.FileName()), quoted(dialog.Filter())),
                  QString(), dialog.DialogTitle());
  if (e.during) e.during();
  if (e.cancelled) return false;
  // Reached only when the entry is not cancelled, so an entry with neither file() nor cancel()
  // fails here.
  if (e.path.isEmpty()) fail(QStringLiteral("the file dialog's answer names no file"));
  // The dialog adds the default extension before it checks the name.
  const QString previousName = dialog.FileName();
  // The previous name and filter are saved so refuse() can put the dialog back as it was before
  // accept changed them.
  const int previousFilter = dialog.FilterIndex();
  dialog.accept(e.path, e.filterIndex);
  const QString chosen = dialog.FileName();
  const QFileInfo fi(chosen);
  auto refuse = [&] {
    dialog.setFileName(previousName);
    dialog.setFilterIndex(previousFilter);
  };
  // A name the dialog refuses, with its warning, is one the dialog never returns.
  const QString refusal = dialog.refusal(chosen, save);
  if (!refusal.isEmpty()) {
    refuse();
    fail(QStringLiteral("the file dialog refuses %1 with the warning %2").arg(quoted(chosen), quoted(refusal)));
  }
  const int32_t flags = dialog.Flags();
  // The dialog's own questions are message boxes of the script; No leaves the dialog cancelled.
  QString question;
  // An overwrite question needs a save onto an existing file with the overwrite flag; a create
  // question needs an open of a missing file with the create flag.
  if (save && (flags & cdlOFNOverwritePrompt) && fi.exists())
    question = CommonDialog::replaceQuestion(chosen);
  else if (!save && (flags & cdlOFNCreatePrompt) && !CommonDialog::fileIsThere(chosen))
    question = CommonDialog::createQuestion(chosen);
  if (!question.isEmpty()) {
    int answer = vbNo;
    // The question consumes the next script entry through msgBox itself, so a missing or wrong
    // entry throws from there; the dialog is restored before the exception leaves.
    try {
      answer = msgBox(question, vbYesNo | vbExclamation, dialog.windowTitle(save));
    } catch (const ScriptFailure&) {
      refuse();
      throw;
    }
    // Anything but Yes, including a scripted vbNo, restores the dialog and reports it as
    // cancelled.
    if (answer != vbYes) {
      refuse();
      return false;
    }
  }
  return true;
}

Menu* Headless::popupMenu(Form& form, Menu& menu, float, float, Menu*) {
  Expect e = next(Kind::PopupMenu, menu.Name() + QStringLiteral(" on ") + form.Name(), menu.Name(), QString());
  if (e.during) e.during();
  // Both cancel() and dismiss() return nullptr, as does an entry with no choose().
  if (e.cancelled || e.entry.isEmpty()) return nullptr;
  Menu* m = findEntry(menu, e.entry);
  if (!m) fail(QStringLiteral("the popup menu %1 has no entry %2").arg(menu.Name(), e.entry));
  // Walks from the chosen entry up to, but not including, the popup menu itself, so every
  // enclosing submenu must be visible and enabled and no step may be a separator.
  for (Menu* p = m; p && p != &menu; p = p->parentMenu())
    if (!p->Visible() || !p->Enabled() || p->isSeparator())
      fail(QStringLiteral("the entry %1 of the popup menu %2 cannot be chosen (%3)")
               .arg(e.entry, menu.Name(), !p->Visible() ? QStringLiteral("hidden") : QStringLiteral("disabled")));
  return m;
}

int Headless::kitError(int32_t number, const QString& description, const QString& sourceFile,
                       const QString& procedure) {
  Expect e =
      next(Kind::KitError, QStringLiteral("%1 %2 in %3 %4").arg(number).arg(quoted(description), sourceFile, procedure),
           description, QString());
  if (e.numberValue && *e.numberValue != number)
    fail(QStringLiteral("expected the error window for error %1, but it shows error %2 (%3)")
             .arg(*e.numberValue)
             .arg(number)
             .arg(description));
  if (e.during) e.during();
  // With no answer() the result is 3.
  return e.result == 0 ? 3 : e.result;
}

void Headless::runDrag(DragSession& session) {
  // The target is one-shot: it is cleared before the session is driven, so a drag that throws
  // still leaves no target for the next one; a nullptr target consumes the setting and drops
  // nowhere.
  if (!dragSet_) return;
  Control* target = dragTarget_;
  dragSet_ = false;
  dragTarget_ = nullptr;
  if (!target) return;
  // Enter, then over, then drop, all at the same point with the left button.
  session.over(*target, vbLeftButton, 0, dragX_, dragY_, vbEnter);
  session.over(*target, vbLeftButton, 0, dragX_, dragY_, vbOver);
  session.drop(*target, vbLeftButton, 0, dragX_, dragY_);
}

}  // namespace ui
