/*
 * Implements forms: their load, show, hide and unload lifecycle, activation, focus and tab order,
 * keyboard routing, menus, and program-wide lookup. One process-wide Model holds every form, the
 * loaded ones in load order, the activation history, and the stack of modal forms. Event handlers
 * run in the middle of most operations and may unload, hide or re-activate forms, so many methods
 * check loaded_, visible_ or the active form again after each raise. Input for controls can be
 * queued and delivered later from a single posted pump, and entries are dropped when their control
 * or form goes away.
 */
#include "platform/ui/Form.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menu.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace ui {

namespace {

// `all` includes forms that are constructed but not loaded; only `loaded` is used for lookups by
// name or handle.
struct Model {
  std::vector<Form*> all;      // every form instance alive
  std::vector<Form*> loaded;   // load order
  std::vector<Form*> history;  // activation order, most recent last
  std::vector<Form*> modal;    // innermost last
  Form* active = nullptr;
};

// Kept for the whole process, so that windows destroyed during the program's exit find it.
Model& model() {
  static Model* m = new Model;
  return *m;
}

// Removes every occurrence of `f`; does nothing when it is absent.
void eraseFrom(std::vector<Form*>& v, Form* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }

// Target and form are kept so that destroying or unloading either can purge its entries;
// `keyboard` lets discardQueuedInput pick one kind of input.
struct QueuedInput {
  Control* target;
  Form* form;
  bool keyboard;
  std::function<void()> deliver;
};

std::deque<QueuedInput>& inputQueue() {
  static auto* q = new std::deque<QueuedInput>;
  return *q;
}

// True while a pump is posted but not yet run, so queueInput posts at most one pump at a time.
bool& pumpPosted() {
  static bool posted = false;
  return posted;
}

// Matching on `form` as well means that passing a form also drops the queued input of all its
// controls.
void dropQueuedFor(Control* c) {
  auto& q = inputQueue();
  q.erase(std::remove_if(q.begin(), q.end(), [&](const QueuedInput& i) { return i.target == c || i.form == c; }),
          q.end());
}

bool usable(const CommandButton* b) { return b && b->Enabled() && b->Visible() && b->acceptsInput(); }

}  // namespace

// A form is its own form, starts hidden at 4800 by 3600, and is recorded in `all` but not loaded
// until load() runs.
Form::Form(QString name) : Control(nullptr, std::move(name)) {
  form_ = this;
  assignHandle();
  visible_ = false;
  width_ = 4800;
  height_ = 3600;
  backColor_ = vbButtonFace;
  model().all.push_back(this);
}

Form::~Form() {
  // Derived parts are gone: no events any more, only the bookkeeping.
  Model& m = model();
  eraseFrom(m.all, this);
  eraseFrom(m.loaded, this);
  eraseFrom(m.history, this);
  eraseFrom(m.modal, this);
  if (m.active == this) m.active = nullptr;
  // Forms it owned are left without an owner, so none keeps a pointer to this one.
  for (Form* f : m.all)
    if (f->owner_ == this) f->owner_ = nullptr;
  dropQueuedFor(this);
  if (Backend::installed()) Backend::instance().formDestroyed(*this);
}

// --- Controls -------------------------------------------------------------------------------

void Form::registerControl(Control* c) {
  // The default TabIndex is the registration position: the third control registered gets 2.
  c->tabIndex_ = static_cast<int>(controls_.size());
  controls_.push_back(c);
}

void Form::unregisterControl(Control* c) {
  if (Backend::installed()) Backend::instance().controlRemoved(*c);
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  // Clearing these keeps the focus bookkeeping from pointing at a removed control.
  if (activeControl_ == c) activeControl_ = nullptr;
  if (focusAnnounced_ == c) focusAnnounced_ = nullptr;
  for (Control* o : controls_)
    if (o->container_ == c) o->container_ = nullptr;
  dropQueuedFor(c);
}

// Names compare without regard to case; -1 is the index used for a control that is not part of an
// array.
Control* Form::control(const QString& name, int index) const {
  for (Control* c : controls_)
    if (c->Index() == index && c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
  return nullptr;
}

// "Text1(2)" looks up Text1 with index 2, "Text1" looks up index -1, and "Text1(x)" gives nullptr.
// A string starting with "(" is looked up whole as a name.
Control* Form::findControl(const QString& qualifiedName) const {
  QString n = qualifiedName.trimmed();
  int open = n.indexOf(QLatin1Char('('));
  if (open > 0 && n.endsWith(QLatin1Char(')'))) {
    bool ok = false;
    int index = n.mid(open + 1, n.size() - open - 2).trimmed().toInt(&ok);
    if (!ok) return nullptr;
    return control(n.left(open).trimmed(), index);
  }
  return control(n, -1);
}

// The top-level menus in registration order; hidden ones are included.
std::vector<Menu*> Form::menuBar() const {
  std::vector<Menu*> out;
  for (Control* c : controls_)
    if (auto* m = dynamic_cast<Menu*>(c); m && !m->parentMenu()) out.push_back(m);
  return out;
}

bool Form::hasMenuBar() const {
  for (Menu* m : menuBar())
    if (m->Visible()) return true;
  return false;
}

// The first registered button with Default set wins; the same holds for Cancel below.
CommandButton* Form::defaultButton() const {
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Default()) return b;
  return nullptr;
}

CommandButton* Form::cancelButton() const {
  for (Control* c : controls_)
    if (auto* b = dynamic_cast<CommandButton*>(c); b && b->Cancel()) return b;
  return nullptr;
}

// --- Lifecycle ------------------------------------------------------------------------------

void Form::load() {
  // Loading twice does nothing. loaded_ is set before any event, so a Show called from Load does
  // not load again; Done clears loading_ even when Load raises.
  if (loaded_) return;
  DispatchGuard guard;
  loaded_ = true;
  unloaded_ = false;
  loading_ = true;
  shownOnce_ = false;
  placedByCode_ = false;
  model().loaded.push_back(this);
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{loading_};
  Backend::instance().formLoaded(*this);
  // The controls are walked over a copy, because a handler may add or remove controls.
  std::vector<Control*> cs = controls_;
  for (Control* c : cs) c->formLoaded();
  raise(Load);
}

// Load runs first, and its handler may unload the form, which is checked right after. A modeless
// show is refused while any modal form is open, and a modal show is refused while the form is
// already visible or modal.
void Form::Show(int modal, Form* owner) {
  if (modal != vbModeless && modal != vbModal) rt::raise(rt::err::InvalidProcedureCall);
  if (owner == this) rt::raise(rt::err::InvalidProcedureCall);
  DispatchGuard guard;
  load();
  if (!loaded_) rt::raise(364);  // unloaded in its own Load
  Model& m = model();
  if (modal == vbModeless) {
    if (!m.modal.empty()) rt::raise(rt::err::CantShowNonModal);
    if (owner) owner_ = owner;
    showWindow();
    return;
  }
  if (visible_ || modal_) rt::raise(400);
  owner_ = owner;
  modal_ = true;
  m.modal.push_back(this);
  // On any exit, the normal end or a raise, the form leaves the modal stack and stops counting as
  // modal.
  struct Done {
    Form* f;
    ~Done() {
      f->modal_ = false;
      eraseFrom(model().modal, f);
    }
  } done{this};
  showWindow();
  ModalGuard modalGuard;
  // The depth recorded here is what innermostModal() compares against, so only the form shown at
  // the current depth counts as innermost.
  modalDepth_ = modalDepth();
  // Load, Resize or Activate may have hidden or unloaded the form; then the modal loop is not
  // entered at all.
  if (loaded_ && visible_) Backend::instance().runModalForm(*this);
}

bool Form::innermostModal() const { return modal_ && modalDepth() == modalDepth_; }

// Only the first show after a load places the window and raises Resize. A Resize handler that
// hides or unloads the form stops the rest, and otherwise the form is activated when enabled and
// always brought to the front.
void Form::showWindow() {
  if (!visible_) {
    if (!shownOnce_) placeAtStart();
    visible_ = true;
    changed(QStringLiteral("Visible"));
    Backend::instance().formShown(*this);
    if (!shownOnce_) {
      shownOnce_ = true;
      raiseResize();
      if (!loaded_ || !visible_) return;
    }
  }
  if (enabled_) activate(this);
  Backend::instance().bringToFront(*this);
}

// The default start-up position is treated like centring on the owner. The form to centre on is
// the owner, then the active form, then the first visible loaded form, and the screen when none
// qualifies. Example: around a form at left 1000 and width 6000, a 4800-wide form gets left 1600.
void Form::placeAtStart() {
  const int mode = startUpPosition_ == vbStartUpWindowsDefault ? vbStartUpOwner : startUpPosition_;
  if (mode == vbStartUpManual || windowState_ != vbNormal) return;
  if (placedByCode_) return;  // its Load (or the code that shows it) placed it
  Form* around = nullptr;
  if (mode == vbStartUpOwner) {
    auto usable = [this](Form* f) { return f && f != this && f->loaded_ && f->visible_; };
    if (usable(owner_)) around = owner_;
    if (!around && usable(model().active)) around = model().active;
    for (Form* f : model().loaded)
      if (!around && usable(f)) around = f;
  }
  // In 64 bits: the window it is centred on may lie anywhere a length reaches.
  int64_t left = 0, top = 0;
  if (around && around->windowState_ == vbNormal) {
    left = int64_t{around->left_} + (int64_t{around->width_} - width_) / 2;
    top = int64_t{around->top_} + (int64_t{around->height_} - height_) / 2;
  } else {
    left = (int64_t{Screen::Width()} - width_) / 2;
    top = (int64_t{Screen::Height()} - height_) / 2;
  }
  // Clamped so the form stays on screen: a computed left of -500 becomes 0, and a form wider than
  // the screen also gets 0.
  left = std::max<int64_t>(0, std::min<int64_t>(left, int64_t{Screen::Width()} - width_));
  top = std::max<int64_t>(0, std::min<int64_t>(top, int64_t{Screen::Height()} - height_));
  Control::setLeft(static_cast<int>(left));
  Control::setTop(static_cast<int>(top));
}

void Form::setLeft(int v) {
  // Only a move between load and the first show counts as placement by code, which makes
  // placeAtStart leave the form where it is.
  if (loaded_ && !shownOnce_) placedByCode_ = true;
  Control::setLeft(v);
}

void Form::setTop(int v) {
  if (loaded_ && !shownOnce_) placedByCode_ = true;
  Control::setTop(v);
}

// Hiding a form that is not loaded loads it, raising Load, and leaves it hidden.
void Form::Hide() {
  DispatchGuard guard;
  load();
  if (!visible_) return;
  visible_ = false;
  changed(QStringLiteral("Visible"));
  Backend::instance().formHidden(*this);
  // The hidden form passes the activation on, and it gets Deactivate.
  if (model().active == this) activateNext(this);
}

void Form::setVisible(bool v) {
  if (v)
    Show(vbModeless);
  else
    Hide();
}

// Owned forms are asked with mode vbFormOwner, each asking its own owned forms first; the first
// one to cancel stops the whole query, and this form's QueryUnload is then not raised.
bool Form::queryUnload(int mode) {
  // The owned forms are asked first, then this one.
  std::vector<Form*> owned;
  for (Form* f : model().loaded)
    if (f->owner_ == this && f != this) owned.push_back(f);
  for (Form* f : owned)
    if (f->loaded_ && !f->queryUnload(vbFormOwner)) return false;
  int cancel = 0;
  raise(QueryUnload, cancel, mode);
  return cancel == 0;
}

bool Form::unload(int unloadMode) {
  // Returning true while unloading keeps an Unload handler that unloads its own form from
  // recursing.
  if (!loaded_ || unloading_) return true;
  DispatchGuard guard;
  if (!queryUnload(unloadMode)) return false;
  // A QueryUnload handler may already have unloaded the form.
  if (!loaded_) return true;
  std::vector<Form*> owned;
  for (Form* f : model().loaded)
    if (f->owner_ == this && f != this) owned.push_back(f);
  // Each owned form gets Unload and is finished at once; a cancel stops here, and the owned forms
  // already unloaded stay unloaded.
  for (Form* f : owned) {
    if (!f->loaded_) continue;
    int cancel = 0;
    f->raise(f->Unload, cancel);
    if (cancel != 0) return false;
    f->finishUnload();
  }
  int cancel = 0;
  raise(Unload, cancel);
  // A cancel returns false; an Unload handler that unloaded the form itself returns true without
  // finishing twice.
  if (cancel != 0 || !loaded_) return cancel == 0;
  finishUnload();
  return true;
}

void Form::finishUnload() {
  // While unloading_ is set, activate() and activateNext() raise no Deactivate on this form, and
  // unload() returns at once.
  unloading_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{unloading_};
  if (visible_) {
    visible_ = false;
    changed(QStringLiteral("Visible"));
    Backend::instance().formHidden(*this);
  }
  std::vector<Control*> cs = controls_;
  for (Control* c : cs) c->formUnloaded();
  activeControl_ = nullptr;
  focusAnnounced_ = nullptr;
  loaded_ = false;
  unloaded_ = true;
  shownOnce_ = false;
  owner_ = nullptr;
  Model& m = model();
  eraseFrom(m.loaded, this);
  eraseFrom(m.history, this);
  dropQueuedFor(this);
  // Input queued for the form or any of its controls is dropped, so none arrives at an unloaded
  // form.
  for (Control* c : cs) dropQueuedFor(c);
  if (m.active == this) {
    m.active = nullptr;  // an unloading form gets no Deactivate
    activateNext(this);
  }
  Backend::instance().formUnloaded(*this);
}

// A close from the window's close box is taken only when the form would take input, is the
// innermost modal form if one is open, and has a control box; the result is whether it really
// unloaded.
bool Form::userClose() {
  if (!loaded_ || !visible_ || !enabled_ || rt::EventLoop::inputHeld()) return false;
  Model& m = model();
  if (!m.modal.empty() && m.modal.back() != this) return false;
  if (!controlBox_) return false;
  return unload(vbFormControlMenu);
}

// --- Activation -----------------------------------------------------------------------------

void Form::activate(Form* f) {
  Model& m = model();
  if (m.active == f) return;
  Form* prev = m.active;
  m.active = f;
  if (f) {
    eraseFrom(m.history, f);
    m.history.push_back(f);
  }
  if (prev && prev->loaded_ && !prev->unloading_) prev->raise(prev->Deactivate);
  if (!f || m.active != f || !f->loaded_) return;
  f->raise(f->Activate);
  if (m.active != f || !f->loaded_) return;
  Backend::instance().formActivated(*f);
  if (!f->activeControl_) f->moveFocus(f->firstInTabOrder());
}

// The next form is chosen in this order: the innermost visible modal form, then the leaving form's
// visible owner, then the most recent visible and enabled form in the history. Only the last step
// requires Enabled.
void Form::activateNext(Form* leaving) {
  Model& m = model();
  Form* next = nullptr;
  for (auto it = m.modal.rbegin(); it != m.modal.rend() && !next; ++it)
    if (*it != leaving && (*it)->loaded_ && (*it)->visible_) next = *it;
  if (!next && leaving && leaving->owner_ && leaving->owner_->loaded_ && leaving->owner_->visible_)
    next = leaving->owner_;
  for (auto it = m.history.rbegin(); it != m.history.rend() && !next; ++it)
    if (*it != leaving && (*it)->loaded_ && (*it)->visible_ && (*it)->enabled_) next = *it;
  if (m.active == leaving) {
    // The leaving form loses the activation (Hide: it gets Deactivate).
    m.active = nullptr;
    if (leaving->loaded_ && !leaving->unloading_) leaving->raise(leaving->Deactivate);
  }
  if (next) activate(next);
}

void Form::userActivate() {
  if (!acceptsInput()) return;
  activate(this);
}

// With a modal form open, only the innermost one takes input.
bool Form::acceptsInput() const {
  if (!loaded_ || !visible_ || !enabled_ || rt::EventLoop::inputHeld()) return false;
  const Model& m = model();
  return m.modal.empty() || m.modal.back() == this;
}

// --- Properties -----------------------------------------------------------------------------

void Form::setCaption(const QString& v) {
  if (caption_ == v) return;
  caption_ = v;
  changed(QStringLiteral("Caption"));
}

void Form::raiseResize() {
  if (loaded_) raise(Resize);
}

void Form::setWidth(int v) {
  // A loaded form that is minimized or maximized refuses a new size, and a negative size raises;
  // an unchanged value raises no Resize.
  if (windowState_ != vbNormal && loaded_) rt::raise(384);
  if (v < 0) rt::raise(380);
  if (width_ == v) return;
  width_ = v;
  changed(QStringLiteral("Width"));
  raiseResize();
}

void Form::setHeight(int v) {
  if (windowState_ != vbNormal && loaded_) rt::raise(384);
  if (v < 0) rt::raise(380);
  if (height_ == v) return;
  height_ = v;
  changed(QStringLiteral("Height"));
  raiseResize();
}

// The normal size is saved only when leaving the normal state. Example: a normal 4800 by 3600
// form, maximized to the screen size, gets 4800 by 3600 back when restored. Minimized also takes
// the normal size.
void Form::setWindowState(int v) {
  if (v < vbNormal || v > vbMaximized) rt::raise(380);
  if (windowState_ == v) return;
  if (windowState_ == vbNormal) {
    normalWidth_ = width_;
    normalHeight_ = height_;
  }
  windowState_ = v;
  if (v == vbMaximized) {
    width_ = Screen::Width();
    height_ = Screen::Height();
  } else {
    width_ = normalWidth_;
    height_ = normalHeight_;
  }
  changed(QStringLiteral("WindowState"));
  raiseResize();
}

void Form::userSetWindowState(int state) {
  if (!loaded_) return;
  DispatchGuard guard;
  setWindowState(state);
}

// The size the backend reports is taken without checks; Width, Height and Resize follow only when
// it changed.
void Form::userResize(int width, int height) {
  if (!loaded_ || windowState_ != vbNormal) return;
  DispatchGuard guard;
  bool changedSize = width != width_ || height != height_;
  width_ = width;
  height_ = height;
  if (changedSize) {
    changed(QStringLiteral("Width"));
    changed(QStringLiteral("Height"));
    raiseResize();
  }
}

void Form::userMove(int left, int top) {
  if (!loaded_) return;
  // The window stands there already: the place is taken whole before it is told, so that no view
  // sees it half taken (the new left edge at the old top) and moves the window there.
  const bool leftChanged = left != left_, topChanged = top != top_;
  left_ = left;
  top_ = top;
  if (leftChanged) changed(QStringLiteral("Left"));
  if (topChanged) changed(QStringLiteral("Top"));
}

// Resize follows clientResized, not the comparison of sizes, since the outer size can change
// without the client area changing and the reverse.
void Form::userPlace(int left, int top, int width, int height, bool clientResized) {
  if (!loaded_ || windowState_ != vbNormal) return;
  DispatchGuard guard;
  const bool leftChanged = left != left_, topChanged = top != top_;
  const bool widthChanged = width != width_, heightChanged = height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (leftChanged) changed(QStringLiteral("Left"));
  if (topChanged) changed(QStringLiteral("Top"));
  if (widthChanged) changed(QStringLiteral("Width"));
  if (heightChanged) changed(QStringLiteral("Height"));
  if (clientResized) raiseResize();
}

void Form::setStartUpPosition(int v) {
  if (v < vbStartUpManual || v > vbStartUpWindowsDefault) rt::raise(380);
  startUpPosition_ = v;
}

void Form::setBorderStyle(int v) {
  if (v < 0 || v > 5) rt::raise(380);
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  changed(QStringLiteral("BorderStyle"));
}

void Form::setKeyPreview(bool v) {
  if (keyPreview_ == v) return;
  keyPreview_ = v;
  changed(QStringLiteral("KeyPreview"));
}

void Form::setControlBox(bool v) {
  if (controlBox_ == v) return;
  controlBox_ = v;
  changed(QStringLiteral("ControlBox"));
}

void Form::setShowInTaskbar(bool v) {
  if (showInTaskbar_ == v) return;
  showInTaskbar_ = v;
  changed(QStringLiteral("ShowInTaskbar"));
}

void Form::setEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  changed(QStringLiteral("Enabled"));
}

// With a frame width of 120, a 4800-wide form has ScaleWidth 4680; a borderless form counts no
// frame, and the result never goes below 0.
int Form::ScaleWidth() const {
  int extra = borderStyle_ == vbBSNone ? 0 : frameWidth_;
  return std::max(0, width_ - extra);
}

int Form::ScaleHeight() const {
  int extra = borderStyle_ == vbBSNone ? 0 : frameHeight_;
  // The menu bar height is counted only when some top-level menu is visible.
  if (hasMenuBar()) extra += menuBarHeight_;
  return std::max(0, height_ - extra);
}

// Only stores the sizes; ScaleWidth and ScaleHeight use them, and no event is raised.
void Form::setFrameSize(int extraWidth, int extraHeightWithoutMenu, int menuBarHeight) {
  frameWidth_ = extraWidth;
  frameHeight_ = extraHeightWithoutMenu;
  menuBarHeight_ = menuBarHeight;
}

void Form::Refresh() {
  changed(QStringLiteral("Refresh"));
  if (Backend::installed()) Backend::instance().repaint(*this);
}

// --- Focus ----------------------------------------------------------------------------------

void Form::moveFocus(Control* to) {
  if (to == activeControl_) return;
  DispatchGuard guard;
  activeControl_ = to;
  changed(QStringLiteral("ActiveControl"));
  Control* old = focusAnnounced_;
  if (old && old != to) {
    focusAnnounced_ = nullptr;
    old->raise(old->LostFocus);
  }
  if (to && activeControl_ == to && focusAnnounced_ != to && loaded_) {
    focusAnnounced_ = to;
    to->raise(to->GotFocus);
  }
}

// When `c` is the active control or one of its containers, the focus moves to the next control in
// tab order, or to none when there is no other.
void Form::focusLeaving(Control* c) {
  if (!loaded_ || !activeControl_) return;
  bool inside = false;
  for (Control* p = activeControl_; p && p != this; p = p->container_)
    if (p == c) inside = true;
  if (!inside) return;
  Control* next = nextInTabOrder(activeControl_);
  moveFocus(next && next != activeControl_ ? next : nullptr);
}

namespace {
// The stable sort keeps registration order among controls with equal TabIndex.
std::vector<Control*> tabOrder(const std::vector<Control*>& controls, bool requireTabStop) {
  std::vector<Control*> order;
  for (Control* c : controls)
    if (c->hasTabIndex() && c->canFocus() && (!requireTabStop || c->TabStop())) order.push_back(c);
  std::stable_sort(order.begin(), order.end(),
                   [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
  return order;
}
}  // namespace

Control* Form::nextInTabOrder(Control* from, bool backward) const {
  std::vector<Control*> order = tabOrder(controls_, true);
  if (order.empty()) return nullptr;
  if (!from) return backward ? order.back() : order.front();
  // `from` keeps its place in the cycle even when it cannot take the focus itself (any more).
  const int at = from->TabIndex();
  // With TabIndex values 0, 2 and 5, forward from 2 gives 5, from 5 it wraps to 0, and from a
  // control at 3 that can no longer take the focus it gives 5.
  if (!backward) {
    for (Control* c : order)
      if (c != from && c->TabIndex() > at) return c;
    // When the wrap lands on `from` itself, the second entry is taken, unless it is the only one.
    return order.front() != from || order.size() == 1 ? order.front() : order[1];
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (*it != from && (*it)->TabIndex() < at) return *it;
  return order.back() != from || order.size() == 1 ? order.back() : order[order.size() - 2];
}

Control* Form::firstInTabOrder() const {
  std::vector<Control*> order = tabOrder(controls_, true);
  return order.empty() ? nullptr : order.front();
}

// --- Keys and menus -------------------------------------------------------------------------

void Form::userKey(int keyCode, int shift, int ascii) {
  // Menu shortcuts come first, then the Tab, Return and Escape keys of the dialog manager, then
  // KeyDown, KeyPress and KeyUp. With KeyPreview the form sees each key before the control, and a
  // handler that sets the code to 0 stops the control's event.
  if (!acceptsInput()) return;
  DispatchGuard guard;
  if (keyCode != 0 && userShortcut(keyCode, shift)) return;
  Control* target = activeControl_ ? static_cast<Control*>(activeControl_) : this;
  // The target counts as still there only while the form is loaded and the target still has the
  // focus; every step after a raise checks this.
  auto stillThere = [&] { return loaded_ && (target == this || activeControl_ == target); };

  // Navigation keys of the dialog manager; they raise no key events.
  const bool plain = (shift & (vbCtrlMask | vbAltMask)) == 0;
  // Tab moves the focus unless the focused control takes Tab itself; Shift+Tab goes backward.
  if (keyCode == vbKeyTab && plain && !(target != this && target->wantsKey(keyCode, shift))) {
    if (Control* next = nextInTabOrder(activeControl_, (shift & vbShiftMask) != 0)) moveFocus(next);
    return;
  }
  if (keyCode == vbKeyReturn && plain) {
    // Return on a focused command button presses that button, whether or not it is the default
    // one.
    if (auto* b = dynamic_cast<CommandButton*>(target)) {
      b->press();
      return;
    }
    CommandButton* def = defaultButton();
    if (usable(def) && !(target != this && target->wantsKey(keyCode, shift))) {
      def->press();
      return;
    }
  }
  if (keyCode == vbKeyEscape && plain) {
    CommandButton* cancel = cancelButton();
    if (usable(cancel)) {
      cancel->press();
      return;
    }
    // A hidden Cancel button still takes Escape (a dialog whose one visible button stores and
    // closes keeps a hidden one that closes without storing); a disabled one does not.
    if (cancel && !cancel->Visible() && cancel->Enabled()) {
      cancel->raise(cancel->Click);
      return;
    }
  }

  int kc = keyCode;
  if (kc != 0) {
    // The preview handler gets the code by reference; setting it to 0 withholds KeyDown from the
    // control.
    if (keyPreview_ && target != this) raise(KeyDown, kc, shift);
    if (kc != 0 && stillThere()) {
      if (target == this)
        raise(KeyDown, kc, shift);
      else
        target->keyDownAction(kc, shift);
    }
  }
  // KeyPress follows only for keys that produced a character.
  if (ascii != 0 && stillThere()) {
    int ka = ascii;
    if (keyPreview_ && target != this) raise(KeyPress, ka);
    if (ka != 0 && stillThere()) {
      if (target == this)
        raise(KeyPress, ka);
      else
        target->keyPressAction(ka);
    }
  }
  if (keyCode != 0 && stillThere()) {
    // KeyUp starts again from the original code, so a KeyDown that zeroed its code does not
    // suppress KeyUp.
    int ku = keyCode;
    if (keyPreview_ && target != this) raise(KeyUp, ku, shift);
    if (ku != 0 && stillThere()) {
      if (target == this)
        raise(KeyUp, ku, shift);
      else
        target->keyUpAction(ku, shift);
    }
  }
}

namespace {
// True only when the entry and every menu above it are enabled; chainVisible checks Visible the
// same way.
bool chainEnabled(const Menu* m) {
  for (; m; m = m->parentMenu())
    if (!m->Enabled()) return false;
  return true;
}
bool chainVisible(const Menu* m) {
  for (; m; m = m->parentMenu())
    if (!m->Visible()) return false;
  return true;
}
// Opening the menus above an entry raises their Click, top first.
void openParents(Menu& entry) {
  std::vector<Menu*> chain;
  for (Menu* p = entry.parentMenu(); p; p = p->parentMenu()) chain.insert(chain.begin(), p);
  for (Menu* p : chain) p->raise(p->Click);
}
}  // namespace

// The first menu in registration order with the same key and exactly the same shift state wins;
// one in a disabled chain is skipped, so a later match can take the key. The key counts as used
// even when a parent's Click disables the entry and its own Click is then withheld.
bool Form::userShortcut(int keyCode, int shift) {
  if (!acceptsInput()) return false;
  for (Control* c : controls_) {
    auto* m = dynamic_cast<Menu*>(c);
    if (!m || m->shortcutKey() != keyCode || m->shortcutShift() != shift) continue;
    if (!chainEnabled(m)) continue;
    DispatchGuard guard;
    openParents(*m);
    if (loaded_ && chainEnabled(m)) m->raise(m->Click);
    return true;
  }
  return false;
}

// Separators, menus of other forms and entries in a disabled or hidden chain are refused. The
// chain is checked again after the parents' Click, since those handlers may disable or hide the
// entry.
bool Form::userMenu(Menu& entry) {
  if (entry.parentForm() != this || !acceptsInput()) return false;
  if (!chainEnabled(&entry) || !chainVisible(&entry) || entry.isSeparator()) return false;
  DispatchGuard guard;
  openParents(entry);
  if (!loaded_ || !chainEnabled(&entry) || !chainVisible(&entry)) return false;
  entry.raise(entry.Click);
  return true;
}

// The flags are ignored. The popup's own Click comes before the visibility check, so its handler
// can make entries visible; with none visible, nothing is shown. Only the backend call runs under
// ModalGuard.
void Form::PopupMenu(Menu& menu, int /*flags*/, float x, float y, Menu* defaultMenu) {
  if (menu.parentForm() != this) rt::raise(rt::err::InvalidProcedureCall);
  DispatchGuard guard;
  load();
  // Opening the popup raises the menu's own Click (where its entries are usually enabled).
  menu.raise(menu.Click);
  bool any = false;
  for (Menu* m : menu.children())
    if (m->Visible()) any = true;
  if (!any) return;
  Menu* chosen = nullptr;
  {
    ModalGuard modal;
    chosen = Backend::instance().popupMenu(*this, menu, x, y, defaultMenu);
  }
  if (!chosen || chosen->isSeparator() || !chosen->Enabled() || !chosen->Visible()) return;
  // Submenus between the popup and the chosen entry open on the way.
  std::vector<Menu*> chain;
  // The popup menu itself is left out, because its Click was raised when it opened.
  for (Menu* p = chosen->parentMenu(); p && p != &menu; p = p->parentMenu()) chain.insert(chain.begin(), p);
  for (Menu* p : chain) p->raise(p->Click);
  chosen->raise(chosen->Click);
}

void Form::userClickAction(int button, int, float, float) {
  // Left and right buttons raise Click; any other button raises nothing.
  if (button == vbLeftButton || button == vbRightButton) raise(Click);
}

// --- Properties by name ---------------------------------------------------------------------

QString Form::property(const QString& name) const {
  // Names are trimmed and matched by isProperty; any other name goes to Control. ActiveControl
  // gives the qualified name, or the empty text when nothing has the focus.
  const QString n = name.trimmed();
  auto is = [&](const char* s) { return isProperty(n, s); };
  if (is("Caption")) return caption_;
  if (is("WindowState")) return QString::number(windowState_);
  if (is("BorderStyle")) return QString::number(borderStyle_);
  if (is("KeyPreview")) return boolText(keyPreview_);
  if (is("ControlBox")) return boolText(controlBox_);
  if (is("StartUpPosition")) return QString::number(startUpPosition_);
  if (is("ScaleWidth")) return QString::number(ScaleWidth());
  if (is("ScaleHeight")) return QString::number(ScaleHeight());
  if (is("ActiveControl")) return activeControl_ ? activeControl_->qualifiedName() : QString();
  if (is("Loaded")) return boolText(loaded_);
  if (is("Modal")) return boolText(modal_);
  if (is("Active")) return boolText(model().active == this);
  return Control::property(name);
}

// Only Caption, WindowState, KeyPreview and StartUpPosition are written here, through their
// setters and checks; the rest goes to Control.
void Form::setProperty(const QString& name, const QString& value) {
  const QString n = name.trimmed();
  auto is = [&](const char* s) { return isProperty(n, s); };
  if (is("Caption")) return setCaption(value);
  if (is("WindowState")) return setWindowState(textInt(value));
  if (is("KeyPreview")) return setKeyPreview(textBool(value));
  if (is("StartUpPosition")) return setStartUpPosition(textInt(value));
  Control::setProperty(name, value);
}

void Form::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  setCaption(translate(caption_));
  Control::applyDesignTexts(translate);
  // The controls are walked over a copy, because a translation may change the list.
  std::vector<Control*> cs = controls_;
  for (Control* c : cs) c->applyDesignTexts(translate);
}

// --- Program-wide -------------------------------------------------------------------------

std::vector<Form*> Forms() { return model().loaded; }
Form* ActiveForm() { return model().active; }
std::vector<Form*> modalForms() { return model().modal; }

// Only loaded forms are found; the first match in load order wins, compared without regard to
// case.
Form* findForm(const QString& name) {
  for (Form* f : model().loaded)
    if (f->Name().compare(name, Qt::CaseInsensitive) == 0) return f;
  return nullptr;
}

// Handle 0 never matches.
Form* formFromHandle(int64_t hWnd) {
  if (hWnd == 0) return nullptr;
  for (Form* f : model().loaded)
    if (f->hWnd() == hWnd) return f;
  return nullptr;
}

// Forms are searched in load order, each form's own handle before those of its controls.
Control* controlFromHandle(int64_t hWnd) {
  if (hWnd == 0) return nullptr;
  for (Form* f : model().loaded) {
    if (f->hWnd() == hWnd) return f;
    for (Control* c : f->controls())
      if (c->hWnd() == hWnd) return c;
  }
  return nullptr;
}

// Input is delivered in the order it was queued. The pump clears its flag first, so input queued
// during a delivery posts another pump, and the running loop also drains it. Each entry is taken
// off before it runs, so a delivery that purges the queue cannot remove the running entry.
void queueInput(Control& target, bool keyboard, std::function<void()> deliver) {
  inputQueue().push_back(QueuedInput{&target, target.parentForm(), keyboard, std::move(deliver)});
  if (pumpPosted()) return;
  pumpPosted() = true;
  rt::EventLoop::instance().post([] {
    pumpPosted() = false;
    auto& q = inputQueue();
    while (!q.empty()) {
      QueuedInput i = std::move(q.front());
      q.pop_front();
      i.deliver();
    }
  });
}

// Drops queued input of one kind for a handle: entries aimed at that control, or, when the handle
// is a form's, every entry of that form. An unknown handle drops nothing.
void discardQueuedInput(int64_t hWnd, bool keyboard) {
  Control* c = controlFromHandle(hWnd);
  if (!c) return;
  auto& q = inputQueue();
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const QueuedInput& i) {
                           return i.keyboard == keyboard && (i.target == c || (c == i.form && i.form != nullptr));
                         }),
          q.end());
}

size_t queuedInputCount() { return inputQueue().size(); }

}  // namespace ui
