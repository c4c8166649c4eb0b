#include "platform/ui/qt/FormWindow.h"

#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menu.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/ViewBase.h"
#include "platform/ui/qt/WindowFrames.h"
#include "platform/ui/qt/Xcb.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace ui::qt {

namespace {

// Observes one menu entry and keeps its action up to date.
class MenuView : public ui::ControlView {
 public:
  MenuView(FormWindow& window, ui::Menu& menu, std::function<void(ui::Menu&, const QString&)> onChange)
      : window_(window), menu_(menu), onChange_(std::move(onChange)) {
    menu_.setView(this);
  }
  ~MenuView() override {
    if (attached_ && menu_.view() == this) menu_.setView(nullptr);
  }
  void forget() { attached_ = false; }
  void release() {
    if (attached_ && menu_.view() == this) menu_.setView(nullptr);
    attached_ = false;
  }
  void propertyChanged(const QString& name) override {
    if (attached_) onChange_(menu_, name);
  }
  ui::Menu& menu() const { return menu_; }

 private:
  FormWindow& window_;
  ui::Menu& menu_;
  std::function<void(ui::Menu&, const QString&)> onChange_;
  bool attached_ = true;
};

bool chainEnabled(const ui::Menu* m) {
  for (; m; m = m->parentMenu())
    if (!m->Enabled()) return false;
  return true;
}

bool chainVisible(const ui::Menu* m) {
  for (; m; m = m->parentMenu())
    if (!m->Visible()) return false;
  return true;
}

bool hasVisibleChildren(const ui::Menu& m) {
  for (const ui::Menu* c : m.children())
    if (c->Visible()) return true;
  return false;
}

// Now, by the steady clock the placement counts in.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Whether the window system draws frames (not so offscreen).
bool platformHasFrames() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && p != QLatin1String("vnc") &&
         p != QLatin1String("linuxfb") && p != QLatin1String("eglfs");
}

// Whether a native event is the window manager's request to close the window (its close box, or a
// close the window manager carries out for a task bar).
bool closeAsked(const QByteArray& eventType, const void* message) {
  if (eventType != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(event);
  xcb_connection_t* c = x11::connection();
  if (!c || m->format != 32) return false;
  static const xcb_atom_t protocols = x11::atom(c, "WM_PROTOCOLS"), close = x11::atom(c, "WM_DELETE_WINDOW");
  return m->type == protocols && m->data.data32[0] == close;
}

}  // namespace

FormWindow::FormWindow(QtBackend& backend, ui::Form& form) : QWidget(nullptr), backend_(&backend), form_(&form) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setObjectName(form.Name());
  menuBar_ = new QMenuBar(this);
  menuBar_->setNativeMenuBar(false);
  menuBar_->hide();
  client_ = new QWidget(this);
  client_->setObjectName(QStringLiteral("client"));
  client_->setAutoFillBackground(true);
  client_->setFocusPolicy(Qt::ClickFocus);
  client_->installEventFilter(this);
  installEventFilter(this);
  form.setView(this);
  applyFlags();
  applyCaption();
  applyColor(client_, QPalette::Window, form.BackColor());
  client_->setFont(toQFont(form.font()));
  setFont(toQFont(form.font()));
  rebuildMenus();
  for (QTimer* t : {&reading_, &requesting_, &waitEnds_}) t->setSingleShot(true);
  reading_.setInterval(0);
  requesting_.setInterval(0);
  connect(&reading_, &QTimer::timeout, this, &FormWindow::readStanding);
  connect(&requesting_, &QTimer::timeout, this, &FormWindow::sendRequest);
  connect(&waitEnds_, &QTimer::timeout, this, &FormWindow::readStanding);
  placement_.setBordered(form.BorderStyle() != ui::vbBSNone);
  // The frame, where it is known already, from the start: the form lays out its controls in the
  // client area it will have. (Its kind is that of the window as it will show once it is sized.)
  if (platformHasFrames()) {
    createWinId();
    applyGeometry();
    placement_.expect(expected(false));
  }
  reportFrame();
  applyGeometry();
}

FormWindow::~FormWindow() {
  detach();
  // The views go before the widgets they watch.
  views_.clear();
  menuViews_.clear();
}

void FormWindow::detach() {
  if (!alive_) return;
  // The views let go of their controls while the form still lists them.
  for (auto& v : views_) v->detach();
  const auto& cs = form_->controls();
  for (auto& mv : menuViews_) {
    auto* m = static_cast<MenuView*>(mv.get());
    if (std::find(cs.begin(), cs.end(), &m->menu()) != cs.end())
      m->release();
    else
      m->forget();
  }
  if (form_->view() == this) form_->setView(nullptr);
  alive_ = false;
}

ViewBase* FormWindow::viewOf(const ui::Control* control) const {
  auto it = viewOf_.find(control);
  return it == viewOf_.end() ? nullptr : it->second;
}

void FormWindow::dropView(const ui::Control* control) {
  for (auto it = views_.begin(); it != views_.end(); ++it) {
    if (&(*it)->control() != control) continue;
    ViewBase* v = it->release();
    views_.erase(it);
    viewOf_.erase(control);
    v->forget();
    if (QWidget* w = v->widget()) {
      w->hide();
      w->deleteLater();
    }
    v->setParent(this);
    v->deleteLater();
    return;
  }
  for (auto it = menuViews_.begin(); it != menuViews_.end(); ++it) {
    auto* mv = static_cast<MenuView*>(it->get());
    if (&mv->menu() != control) continue;
    mv->forget();
    for (auto a = actions_.begin(); a != actions_.end(); ++a) {
      if (static_cast<const void*>(a->first) == static_cast<const void*>(control)) {
        actions_.erase(a);
        break;
      }
    }
    menuViews_.erase(it);
    menusDirty_ = true;
    QPointer<FormWindow> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self && self->menusDirty_) self->rebuildMenus();
    });
    return;
  }
}

QWidget* FormWindow::parentFor(const ui::Control& control) const {
  for (ui::Control* c = control.Container(); c && c != form_; c = c->Container()) {
    if (ViewBase* v = viewOf(c)) {
      if (QWidget* w = v->containerWidget()) return w;
    }
  }
  return client_;
}

void FormWindow::createViews(bool force) {
  if (!alive_) return;
  const auto& controls = form_->controls();
  // Nothing came or went since the last look.
  if (!force && controls.size() == lastControlCount_) return;
  lastControlCount_ = controls.size();
  // Views of controls that went away (elements of control arrays unloaded at run time).
  for (auto it = views_.begin(); it != views_.end();) {
    const ui::Control* c = &(*it)->control();
    if (std::find(controls.begin(), controls.end(), c) == controls.end()) {
      (*it)->detach();
      if (QWidget* w = (*it)->widget()) {
        w->hide();
        w->deleteLater();
      }
      viewOf_.erase(c);
      // The view object itself may be in the middle of handling an event: delete it later (or
      // with the window, whichever comes first).
      ViewBase* dead = it->release();
      dead->setParent(this);
      dead->deleteLater();
      it = views_.erase(it);
    } else {
      ++it;
    }
  }
  bool menusChanged = false;
  for (auto it = menuViews_.begin(); it != menuViews_.end();) {
    auto* mv = static_cast<MenuView*>(it->get());
    if (std::find(controls.begin(), controls.end(), &mv->menu()) == controls.end()) {
      mv->forget();
      it = menuViews_.erase(it);
      menusChanged = true;
    } else {
      ++it;
    }
  }
  // New controls: containers first, so that their children find their widgets.
  std::vector<ui::Control*> fresh;
  for (ui::Control* c : controls) {
    if (c == form_) continue;
    if (auto* m = dynamic_cast<ui::Menu*>(c)) {
      if (m->view() == nullptr) {
        menuViews_.push_back(std::make_unique<MenuView>(*this, *m, [this](ui::Menu& menu, const QString& name) {
          if (name == QLatin1String("Children")) {
            // Separators and entries that come or go change the menus' shape.
            menusDirty_ = true;
            QPointer<FormWindow> self(this);
            QTimer::singleShot(0, this, [self] {
              if (self && self->menusDirty_) self->rebuildMenus();
            });
          }
          updateMenu(menu);
        }));
        menusChanged = true;
      }
      continue;
    }
    ViewBase* existing = viewOf(c);
    if (existing && c->view() == existing) continue;
    if (existing) {
      // The same address now holds another control: the old view is stale.
      existing->detach();
      if (QWidget* w = existing->widget()) {
        w->hide();
        w->deleteLater();
      }
      viewOf_.erase(c);
      for (auto it = views_.begin(); it != views_.end(); ++it) {
        if (it->get() == existing) {
          ViewBase* dead = it->release();
          dead->setParent(this);
          dead->deleteLater();
          views_.erase(it);
          break;
        }
      }
    }
    if (c->view() != nullptr) continue;  // observed by something else
    fresh.push_back(c);
  }
  std::stable_sort(fresh.begin(), fresh.end(), [](const ui::Control* a, const ui::Control* b) {
    auto depth = [](const ui::Control* c) {
      int d = 0;
      for (const ui::Control* p = c->Container(); p; p = p->Container()) ++d;
      return d;
    };
    return depth(a) < depth(b);
  });
  for (ui::Control* c : fresh) {
    ViewBase* v = createView(*this, *c);
    if (!v) continue;
    views_.emplace_back(v);
    viewOf_[c] = v;
    v->create(parentFor(*c));
  }
  if (menusChanged) {
    menusDirty_ = true;
    rebuildMenus();
  }
}

void FormWindow::flush() {
  for (auto& v : views_) v->flush();
  if (menusDirty_) rebuildMenus();
}

// --- The model's side ---------------------------------------------------------------------------

void FormWindow::propertyChanged(const QString& name) {
  if (!alive_) return;
  if (name == QLatin1String("Caption")) {
    applyCaption();
  } else if (name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Width") ||
             name == QLatin1String("Height")) {
    applyGeometry();
  } else if (name == QLatin1String("WindowState")) {
    if (isVisible()) showFromModel();
    applyGeometry();
  } else if (name == QLatin1String("BorderStyle") || name == QLatin1String("ControlBox") ||
             name == QLatin1String("ShowInTaskbar")) {
    bool wasVisible = isVisible();
    placement_.setBordered(form_->BorderStyle() != ui::vbBSNone);
    applyFlags();
    applyGeometry();
    if (wasVisible) showFromModel();
  } else if (name == QLatin1String("Enabled")) {
    setEnabled(form_->Enabled());
  } else if (name == QLatin1String("BackColor")) {
    applyColor(client_, QPalette::Window, form_->BackColor());
  } else if (name == QLatin1String("Font")) {
    client_->setFont(toQFont(form_->font()));
  } else if (name == QLatin1String("MousePointer")) {
    applyMousePointer(this, form_->MousePointer());
  } else if (name == QLatin1String("ActiveControl")) {
    syncFocus();
  } else if (name == QLatin1String("Refresh")) {
    update();
  } else if (name == QLatin1String("Controls")) {
    createViews(true);
  }
}

void FormWindow::applyFlags() {
  ++applying_;
  Qt::WindowFlags f;
  const int bs = form_->BorderStyle();
  const bool box = form_->ControlBox();
  switch (bs) {
    case ui::vbBSNone:
      f = Qt::Window | Qt::FramelessWindowHint;
      break;
    case ui::vbFixedSingle:
      // Fixed in size: neither minimised nor maximised, as a dialog.
      f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (box) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      break;
    case ui::vbFixedDialog:
      f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (box) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
      break;
    case ui::vbFixedToolWindow:
    case ui::vbSizableToolWindow:
      f = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (box) f |= Qt::WindowCloseButtonHint;
      break;
    default:
      f = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
      if (box)
        f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
             Qt::WindowMaximizeButtonHint;
      break;
  }
  // A modal window is a dialog of the window that opened it (its transient parent, set as it
  // shows): the window manager keeps it above that window, and minimises and restores the two
  // together.
  if (form_->isModal() && (f & Qt::WindowType_Mask) == Qt::Window) f = (f & ~Qt::WindowType_Mask) | Qt::Dialog;
  if (windowFlags() != f) setWindowFlags(f);
  --applying_;
}

void FormWindow::applyCaption() { setWindowTitle(form_->Caption()); }

int FormWindow::menuBarPixels() const {
  if (!alive_ || !menuBar_ || !form_->hasMenuBar()) return 0;
  int w = std::max(1, width());
  int h = menuBar_->heightForWidth(w);
  return h > 0 ? h : menuBar_->sizeHint().height();
}

void FormWindow::reportFrame(bool relayout) {
  if (!alive_) return;
  const int tpp = twipsPerPixel();
  const QMargins f = placement_.frame();
  const int fw = f.left() + f.right();
  const int fh = f.top() + f.bottom();
  const int mh = menuBarPixels();
  if (fw == reportedFrameW_ && fh == reportedFrameH_ && mh == reportedMenuH_) return;
  const bool first = reportedFrameW_ < 0;
  reportedFrameW_ = fw;
  reportedFrameH_ = fh;
  reportedMenuH_ = mh;
  form_->setFrameSize(fw * tpp, fh * tpp, (mh > 0 ? mh : 19) * tpp);
  if (relayout && !first && form_->isLoaded() && form_->Visible()) {
    // The client area changed size: the form lays out its controls again.
    ui::Form* f = form_;
    QPointer<FormWindow> self(this);
    backend_->runInput([f, self] {
      if (self && self->alive_) f->raise(f->Resize);
    });
  }
}

QRect FormWindow::wanted() const {
  return QRect(toPixels(form_->Left()), toPixels(form_->Top()), toPixels(form_->Width()), toPixels(form_->Height()));
}

bool FormWindow::normal() const {
  return form_->WindowState() == ui::vbNormal && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
}

void FormWindow::applyGeometry() {
  if (!alive_) return;
  ++applying_;
  // A minimised or maximised window keeps the place and size it has in its normal state. Without
  // frames (offscreen), what the window is given is where it stands.
  if (!platformHasFrames()) {
    place({wanted(), false});
    applyLeast();
  } else if (normal()) {
    carryOut(placement_.model(wanted(), nowMs()));
  }
  layoutInside();
  --applying_;
}

void FormWindow::carryOut(const DesktopPlacement::Decision& d) {
  if (d.place) place(*d.place);
  if (d.take) takeStanding(*d.take);
  if (!alive_) return;
  if (d.ask) request();
  reportFrame();
  applyLeast();
  armDeadline();
}

void FormWindow::armDeadline() {
  if (const std::optional<int64_t> due = placement_.deadline())
    waitEnds_.start(static_cast<int>(std::max<int64_t>(*due - nowMs(), 0)));
  else
    waitEnds_.stop();
}

bool FormWindow::fixedSize() const {
  return form_->BorderStyle() != ui::vbSizable && form_->BorderStyle() != ui::vbSizableToolWindow;
}

void FormWindow::applyLeast() {
  if (fixedSize()) return;
  const QSize least = placement_.leastClient();
  setMinimumSize(least.width(), least.height());
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void FormWindow::place(const DesktopPlacement::Place& p) {
  ++applying_;
  if (fixedSize()) setFixedSize(p.client.size());
  // A window the window system does not have yet goes there by its client area when it is made.
  if (!p.byCorner || !testAttribute(Qt::WA_WState_Created) || !windowHandle()) {
    // The client area where the frame puts it. (A window Qt has never seen moved goes to the
    // window manager without a place, and one whose place is 0, 0, where a new window stands,
    // would open where the window manager puts it: it is placed also where it stands.)
    if (geometry() != p.client || !testAttribute(Qt::WA_Moved) || !testAttribute(Qt::WA_WState_Created))
      setGeometry(p.client);
    // A window placed by its frame's corner before goes by its client area from now on (Qt takes a
    // place it has already as no change, and keeps the gravity it had).
    if (p.leaveCorner && windowHandle() && !isVisible()) {
      if (windowHandle()->geometry() == p.client) windowHandle()->setGeometry(p.client.translated(1, 0));
      windowHandle()->setGeometry(p.client);
    }
  } else {
    // Not on the desktop yet, its frame not told before it shows: placed by its frame's corner (the
    // window's gravity), where every window manager puts a new window whatever frame it draws. The
    // widget and its window (which a hidden widget leaves as it was) stand alike, so that showing
    // the widget moves nothing and keeps that gravity.
    if (geometry() != p.client) setGeometry(p.client);
    if (windowHandle()->geometry() != p.client) windowHandle()->setGeometry(p.client);
    windowHandle()->setFramePosition(p.client.topLeft());
  }
  --applying_;
}

void FormWindow::request() {
  // The last one asked goes, once the model's change is done (its Resize may change it again).
  if (!requesting_.isActive()) requesting_.start();
}

void FormWindow::sendRequest() {
  if (!alive_ || !windowHandle()) return;
  const std::optional<QRect> asked = placement_.send(normal());
  if (!asked) {
    // Not sent (the window is not in its normal state): nothing is waited for.
    armDeadline();
    return;
  }
  ++applying_;
  // The client area where the frame puts it, in one request. A window of a fixed size takes its
  // new size first, where it stands, in one change of its size hints: a window resizable for a
  // moment gets the grips of a resizable one from some window managers (openbox, fluxbox), and
  // keeps them after.
  if (fixedSize() && size() != asked->size()) setFixedSize(asked->size());
  // Qt hands the X server the place it is given as the X window's, which is its border's outer
  // corner: a window with a border of its own (drawn on it by a window manager that frames nothing:
  // dwm) goes there less its border.
  const int border = backend_->frames().ownBorder(*windowHandle());
  const QRect to = asked->translated(-border, -border);
  if (geometry() != to)
    setGeometry(to);
  else
    windowHandle()->setGeometry(to);
  --applying_;
}

void FormWindow::takeStanding(const DesktopPlacement::Take& t) {
  // The form knows the frame first: it lays out its controls in the client area it has.
  reportFrame(false);
  // A length in twips at the same pixel is kept as it is (the default place, 1000 twips, lies
  // between two pixels).
  const auto twips = [](int kept, int pixels) { return toPixels(kept) == pixels ? kept : toTwips(pixels); };
  const int l = twips(form_->Left(), t.outer.x()), top = twips(form_->Top(), t.outer.y());
  const int w = twips(form_->Width(), t.outer.width()), h = twips(form_->Height(), t.outer.height());
  ui::Form* form = form_;
  QPointer<FormWindow> self(this);
  backend_->runInput([form, self, l, top, w, h, t] {
    if (self && self->alive_) form->userPlace(l, top, w, h, t.resize());
  });
  if (!self || !alive_) return;
  // Where its Resize left it (a size kept in place of the one given is its least from now on).
  carryOut(placement_.taken(t.outer, wanted(), nowMs()));
}

void FormWindow::layoutInside() {
  const int mh = menuBarPixels();
  if (mh > 0) {
    menuBar_->setGeometry(0, 0, width(), mh);
    menuBar_->show();
  } else {
    menuBar_->hide();
  }
  client_->setGeometry(0, mh, width(), std::max(0, height() - mh));
}

DesktopPlacement::Expected FormWindow::expected(bool asking) {
  if (!platformHasFrames() || !windowHandle()) return {};
  WindowFrames& frames = backend_->frames();
  // A window without a border has no frame to ask for.
  const std::optional<QMargins> told = asking && form_->BorderStyle() != ui::vbBSNone
                                           ? frames.beforeShowing(*windowHandle())
                                           : frames.known(*windowHandle());
  return {told.value_or(frames.estimate()), told.has_value(), frames.placesByClientArea()};
}

void FormWindow::readStanding() {
  if (!alive_ || !windowHandle() || !platformHasFrames()) return;
  const DesktopPlacement::State was = placement_.state();
  if (was == DesktopPlacement::State::Hidden || was == DesktopPlacement::State::Shown) return;
  if (was == DesktopPlacement::State::Withdrawing || was == DesktopPlacement::State::Appearing) {
    readHold();
    if (!alive_ || placement_.state() != DesktopPlacement::State::Appearing) return;
  }
  const std::optional<Standing> s = backend_->frames().standing(*windowHandle());
  // Not shown (its frame may show later: it is read again once exposed).
  if (!s) return;
  const bool inNormalState = normal();
  const DesktopPlacement::Decision d = placement_.stands(*s, inNormalState, nowMs());
  if (!placement_.hasStood()) {
    armDeadline();
    return;
  }
  if (d.learn) backend_->frames().learn(*windowHandle(), *d.learn);
  if (d.byClientArea) backend_->frames().learnPlacesByClientArea();
  // From its first standing on, a window manager that takes the window anew (it starts, or takes
  // over from another) keeps its client area where it stands.
  if (was == DesktopPlacement::State::Appearing || was == DesktopPlacement::State::Mapped)
    backend_->frames().keepClientInPlace(*windowHandle());
  ++applying_;
  carryOut(d);
  --applying_;
}

// --- Showing --------------------------------------------------------------------------------------

void FormWindow::showFromModel() {
  if (!alive_) return;
  ++applying_;
  if (isVisible() && windowModality() != (form_->isModal() ? Qt::ApplicationModal : Qt::NonModal)) {
    hide();
    placement_.hide();
  }
  if (!isVisible()) {
    // Shown anew (or again while its show goes on, or while it waits for the window manager to let
    // it go: it still appears once).
    if (!placement_.pending()) placement_.hide();
    const bool appears = placement_.state() == DesktopPlacement::State::Hidden;
    applyFlags();
    setWindowModality(form_->isModal() ? Qt::ApplicationModal : Qt::NonModal);
    // Placed before the window system has it anew (new flags make the window anew): Qt would place
    // a window made anew by its frame's corner, which the window manager then puts at the client
    // area's place.
    applyGeometry();
    createWinId();
    // The owner keeps the window above itself (a modal form: the window that was active).
    ui::Form* owner = form_->owner();
    if (!owner && form_->isModal()) {
      for (ui::Form* f : ui::Forms())
        if (f != form_ && f == ui::ActiveForm()) owner = f;
    }
    if (owner && windowHandle()) {
      if (FormWindow* ow = backend_->window(*owner); ow && ow->windowHandle())
        windowHandle()->setTransientParent(ow->windowHandle());
    }
    // The frame of the window as it will show (its kind may have changed since it was asked).
    if (normal()) {
      carryOut(placement_.show(wanted(), expected(true), nowMs()));
    } else {
      placement_.show(wanted(), expected(true), nowMs());
      reportFrame();
    }
    // It appears once the model's show is done (or the event loop runs first): where its Load,
    // Resize and Activate have placed it by then.
    if (appears) later(&FormWindow::appearIfPending);
  }
  applyGeometry();
  if (!placement_.pending()) showInState();
  layoutInside();
  --applying_;
  syncFocus();
}

void FormWindow::later(void (FormWindow::*member)()) {
  QPointer<FormWindow> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, member] {
        if (self) (self.data()->*member)();
      },
      Qt::QueuedConnection);
}

void FormWindow::appearIfPending() {
  if (placement_.state() != DesktopPlacement::State::Shown) return;
  if (!alive_ || !form_->isLoaded() || !form_->Visible()) {
    placement_.hide();
    return;
  }
  // A window shown again goes to the window system once the window manager has let it go from its
  // last showing: mapped while the window manager, busy, still holds it in its frame, the map goes
  // to that frame, which icewm then destroys with the map in it.
  const bool held = platformHasFrames() && windowHandle() && testAttribute(Qt::WA_WState_Created) &&
                    backend_->frames().hold(*windowHandle()).held;
  if (!placement_.appear(held, nowMs())) {
    armDeadline();
    return;
  }
  appearNow();
}

bool FormWindow::waitsToShow() {
  if (!alive_ || !form_->isLoaded() || !form_->Visible() || form_->WindowState() == ui::vbMinimized) return false;
  if (!isVisible()) return placement_.pending();
  if (isMinimized() || !platformHasFrames() || !windowHandle()) return false;
  return !backend_->frames().hold(*windowHandle()).viewable;
}

void FormWindow::readHold() {
  const DesktopPlacement::State was = placement_.state();
  const WindowFrames::Hold h = backend_->frames().hold(*windowHandle());
  if (placement_.hold(h.held, h.mapped, nowMs())) {
    if (was == DesktopPlacement::State::Withdrawing)
      appearNow();
    else
      backend_->frames().mapAgain(*windowHandle());
  }
  armDeadline();
}

void FormWindow::appearNow() {
  ++applying_;
  // Its place goes to the X server anew as it maps, whatever Qt holds: a window manager letting a
  // window go from its last showing puts it where its frame stood (openbox and metacity: the client
  // area at the frame's corner), also one that takes it anew before it has let it go; Qt takes that
  // move as the window's (it was let go before the map), or hears of it too late and would take the
  // place asked for as no change.
  if (QWindow* w = windowHandle(); w && platformHasFrames() && !placement_.placedByCorner() && normal()) {
    const QRect at = placement_.placed().client;
    if (geometry() != at) setGeometry(at);
    w->setGeometry(at.translated(1, 0));
    w->setGeometry(at);
  }
  showInState();
  layoutInside();
  --applying_;
  // The activation the model gave it meanwhile.
  if (ui::ActiveForm() == form_) activateFromModel();
  syncFocus();
}

void FormWindow::showInState() {
  switch (form_->WindowState()) {
    case ui::vbMinimized:
      showMinimized();
      break;
    case ui::vbMaximized:
      showMaximized();
      break;
    default:
      if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        showNormal();
      else
        show();
      break;
  }
}

void FormWindow::hideFromModel() {
  ++applying_;
  placement_.hide();
  for (QTimer* t : {&reading_, &requesting_, &waitEnds_}) t->stop();
  hide();
  --applying_;
}

void FormWindow::activateFromModel() {
  if (!isVisible()) return;
  // A window the window system holds active already (it may have just activated it, and the
  // model follows) is not asked again: each request is answered by another activation, and two
  // windows whose answers come late would hand the activation to each other for ever.
  if (!isActiveWindow()) {
    ++applying_;
    if (platformHasFrames()) raise();
    activateWindow();
    --applying_;
  }
  syncFocus();
}

void FormWindow::syncFocus() {
  if (!alive_ || !form_->isLoaded()) return;
  QWidget* target = client_;
  if (ui::Control* c = form_->ActiveControl()) {
    if (ViewBase* v = viewOf(c)) {
      if (QWidget* w = v->focusTarget(); w && w->isEnabled() && w->isVisibleTo(this)) target = w;
    }
  }
  if (target->hasFocus() || focusWidget() == target) return;
  backend_->syncFocus();
}

// --- Qt's side ------------------------------------------------------------------------------------

bool FormWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::WindowActivate:
      if (alive_ && applying_ == 0 && ui::ActiveForm() != form_ && form_->acceptsInput()) {
        ui::Form* f = form_;
        backend_->runInput([f] { f->userActivate(); });
      } else if (alive_ && applying_ == 0 && QApplication::activeModalWidget() != this) {
        // Activated while a modal window waits above it: one that was minimised shows again.
        backend_->showMinimisedModalWindows();
      }
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void FormWindow::closeEvent(QCloseEvent* e) {
  if (!alive_ || closing_) {
    e->accept();
    return;
  }
  // The model decides: QueryUnload and Unload may refuse.
  e->ignore();
  ui::Form* f = form_;
  QPointer<FormWindow> self(this);
  backend_->runInput([f, self] {
    if (self && self->alive_) f->userClose();
  });
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  layoutInside();
  if (!alive_) return;
  const int mh = menuBarPixels();
  if (mh != reportedMenuH_) reportFrame();
}

void FormWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (!alive_ || e->type() != QEvent::WindowStateChange || applying_ > 0) return;
  int state = ui::vbNormal;
  if (windowState() & Qt::WindowMinimized)
    state = ui::vbMinimized;
  else if (windowState() & Qt::WindowMaximized)
    state = ui::vbMaximized;
  if (state != form_->WindowState()) {
    ui::Form* f = form_;
    QPointer<FormWindow> self(this);
    backend_->runInput([f, self, state] {
      if (self && self->alive_) f->userSetWindowState(state);
    });
  }
}

bool FormWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  // Closed while a modal window above it waits to show, it closes past that window (which Qt and the
  // model would otherwise hold the close for).
  if (alive_ && closeAsked(eventType, message) && backend_->closePastWaitingWindows(*form_)) return true;
  if (alive_) {
    // What the X server tells is read once Qt is done with its events (the form may lay itself out
    // again meanwhile), all of it at once.
    const auto read = [this] {
      if (!reading_.isActive()) reading_.start();
    };
    switch (backend_->frames().news(eventType, message)) {
      case FrameNews::Mapped:
        placement_.mapped(nowMs());
        armDeadline();
        read();
        break;
      case FrameNews::Unmapped:
        placement_.unmapped();
        break;
      case FrameNews::Configured:
      case FrameNews::Changed:
        read();
        break;
      case FrameNews::Exposed:
        // Mapped in a frame that did not show yet: it shows now.
        if (placement_.state() == DesktopPlacement::State::Mapped ||
            placement_.state() == DesktopPlacement::State::Away)
          read();
        break;
      case FrameNews::Managed:
        // Let go by the window manager, a window that waits for it goes to the window system.
        if (placement_.state() == DesktopPlacement::State::Withdrawing ||
            placement_.state() == DesktopPlacement::State::Appearing)
          read();
        break;
      case FrameNews::None:
        break;
    }
  }
  return QWidget::nativeEvent(eventType, message, result);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* e) {
  if (!alive_) return QWidget::eventFilter(watched, e);
  if (watched == client_ || watched == this) {
    switch (e->type()) {
      case QEvent::KeyPress: {
        // Keys with no control focused go to the form.
        auto* ke = static_cast<QKeyEvent*>(e);
        ui::KeyStroke k = toKeyStroke(ke);
        if (!isModelKey(k)) return true;
        markKeyboardUse(this, k);
        ui::Form* f = form_;
        QPointer<FormWindow> self(this);
        backend_->runInput([f, self, k] {
          if (self && self->alive_) f->userKey(k.keyCode, k.shift, k.ascii);
        });
        return true;
      }
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
        return watched == client_;
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove: {
        if (watched != client_) break;
        auto* me = static_cast<QMouseEvent*>(e);
        const float x = toTwipsF(me->position().x());
        const float y = toTwipsF(me->position().y());
        const int shift = toShift(me->modifiers());
        ui::Form* f = form_;
        QPointer<FormWindow> self(this);
        if (e->type() == QEvent::MouseButtonPress) {
          const int b = toButton(me->button());
          backend_->runInput([f, self, b, shift, x, y] {
            if (self && self->alive_) f->userPress(b, shift, x, y);
          });
        } else if (e->type() == QEvent::MouseButtonRelease) {
          const int b = toButton(me->button());
          const bool inside = client_->rect().contains(me->position().toPoint());
          backend_->runInput([f, self, b, shift, x, y, inside] {
            if (self && self->alive_) f->userRelease(b, shift, x, y, inside);
          });
        } else if (e->type() == QEvent::MouseButtonDblClick) {
          const int b = toButton(me->button());
          backend_->runInput([f, self, b, shift, x, y] {
            if (self && self->alive_) f->userDblPress(b, shift, x, y);
          });
        } else {
          const int bs = toButtons(me->buttons());
          backend_->runInput([f, self, bs, shift, x, y] {
            if (self && self->alive_ && f->acceptsInput()) f->userMouseMove(bs, shift, x, y);
          });
        }
        return true;
      }
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, e);
}

// --- Menus ----------------------------------------------------------------------------------------

void FormWindow::rebuildMenus() {
  if (!alive_) return;
  // A menu of this window that is open now is left alone until it closes.
  if (QWidget* popup = QApplication::activePopupWidget(); popup && isAncestorOf(popup)) {
    QPointer<FormWindow> self(this);
    QTimer::singleShot(50, this, [self] {
      if (self) self->rebuildMenus();
    });
    return;
  }
  menusDirty_ = false;
  actions_.clear();
  for (QAction* a : menuBar_->actions()) {
    if (QMenu* m = a->menu()) m->deleteLater();
  }
  menuBar_->clear();
  for (ui::Menu* top : form_->menuBar()) {
    if (top->isSeparator()) continue;
    if (top->children().empty()) {
      // A top-level entry without entries under it is chosen directly.
      QAction* a = menuBar_->addAction(menuText(top->Caption()));
      ui::Menu* entry = top;
      QPointer<FormWindow> self(this);
      connect(a, &QAction::triggered, this, [self, entry] {
        if (!self || !self->alive_) return;
        ui::Form* f = self->form_;
        self->backend_->runInput([f, entry, self] {
          if (!self || !self->alive_) return;
          const auto& cs = f->controls();
          if (std::find(cs.begin(), cs.end(), entry) == cs.end()) return;
          if (f->acceptsInput() && chainEnabled(entry) && chainVisible(entry)) entry->raise(entry->Click);
        });
      });
      actions_[top] = a;
      updateMenu(*top);
      continue;
    }
    auto* qm = new QMenu(menuText(top->Caption()), menuBar_);
    fillMenu(qm, *top);
    menuBar_->addMenu(qm);
    actions_[top] = qm->menuAction();
    updateMenu(*top);
  }
  if (isVisible()) {
    layoutInside();
    reportFrame();
  }
}

void FormWindow::fillMenu(QMenu* qmenu, ui::Menu& parent) {
  ui::Menu* owner = &parent;
  QPointer<FormWindow> self(this);
  // Opening a menu raises its Click (where programs set up the entries below it).
  connect(qmenu, &QMenu::aboutToShow, this, [self, owner] {
    if (!self || !self->alive_) return;
    ui::Form* f = self->form_;
    self->backend_->runInput([f, owner, self] {
      if (!self || !self->alive_) return;
      const auto& cs = f->controls();
      if (std::find(cs.begin(), cs.end(), owner) == cs.end()) return;
      if (f->acceptsInput() && chainEnabled(owner)) {
        if (ui::ActiveForm() != f) f->userActivate();
        owner->raise(owner->Click);
      }
    });
  });
  for (ui::Menu* child : parent.children()) makeAction(*child, qmenu);
}

QAction* FormWindow::makeAction(ui::Menu& entry, QMenu* into) {
  QAction* a = nullptr;
  if (entry.isSeparator()) {
    a = into->addSeparator();
  } else if (!entry.children().empty()) {
    auto* sub = new QMenu(menuText(entry.Caption()), into);
    fillMenu(sub, entry);
    a = into->addMenu(sub);
  } else {
    a = into->addAction(menuText(entry.Caption()));
    ui::Menu* e = &entry;
    QPointer<FormWindow> self(this);
    connect(a, &QAction::triggered, this, [self, e] {
      if (!self || !self->alive_) return;
      ui::Form* f = self->form_;
      self->backend_->runInput([f, e, self] {
        if (!self || !self->alive_) return;
        const auto& cs = f->controls();
        if (std::find(cs.begin(), cs.end(), e) == cs.end()) return;
        if (f->acceptsInput() && chainEnabled(e) && chainVisible(e) && !e->isSeparator()) e->raise(e->Click);
      });
    });
  }
  actions_[&entry] = a;
  updateMenu(entry);
  return a;
}

void FormWindow::updateMenu(ui::Menu& m) {
  auto it = actions_.find(&m);
  if (it == actions_.end()) return;
  QAction* a = it->second;
  if (!m.isSeparator()) {
    QString text = menuText(m.Caption());
    if (m.shortcutKey() != 0) text += QLatin1Char('\t') + shortcutText(m.shortcutKey(), m.shortcutShift());
    if (a->text() != text) a->setText(text);
    if (QMenu* sub = a->menu(); sub && sub->title() != text) sub->setTitle(text);
    a->setCheckable(m.Checked());
    a->setChecked(m.Checked());
  }
  a->setEnabled(m.Enabled());
  a->setVisible(m.Visible());
  if (!m.parentMenu()) {
    // A top-level entry that shows or hides changes the menu bar.
    bool shown = form_->hasMenuBar();
    if (shown != menuBar_->isVisible() && isVisible()) {
      layoutInside();
      reportFrame();
    }
  }
}

ui::Menu* FormWindow::runPopup(ui::Menu& menu, const QPoint& globalPos, ui::Menu* defaultMenu) {
  QMenu popup(this);
  std::map<QAction*, ui::Menu*> chosenOf;
  std::function<void(QMenu*, ui::Menu&)> fill = [&](QMenu* into, ui::Menu& parent) {
    for (ui::Menu* child : parent.children()) {
      if (!child->Visible()) continue;
      if (child->isSeparator()) {
        into->addSeparator();
        continue;
      }
      QString text = menuText(child->Caption());
      if (child->shortcutKey() != 0)
        text += QLatin1Char('\t') + shortcutText(child->shortcutKey(), child->shortcutShift());
      if (!child->children().empty() && hasVisibleChildren(*child)) {
        QMenu* sub = into->addMenu(text);
        sub->setEnabled(child->Enabled());
        fill(sub, *child);
        continue;
      }
      QAction* a = into->addAction(text);
      a->setEnabled(child->Enabled());
      if (child->Checked()) {
        a->setCheckable(true);
        a->setChecked(true);
      }
      if (child == defaultMenu) {
        QFont f = a->font();
        f.setBold(true);
        a->setFont(f);
      }
      chosenOf[a] = child;
    }
  };
  fill(&popup, menu);
  if (popup.isEmpty()) return nullptr;
  QAction* chosen = popup.exec(globalPos);
  if (!chosen) return nullptr;
  auto it = chosenOf.find(chosen);
  return it == chosenOf.end() ? nullptr : it->second;
}

QPoint FormWindow::clientToGlobal(float xTwips, float yTwips) const {
  return client_->mapToGlobal(QPoint(toPixels(xTwips), toPixels(yTwips)));
}

}  // namespace ui::qt
