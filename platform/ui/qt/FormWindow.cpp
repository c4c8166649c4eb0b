#include "platform/ui/qt/FormWindow.h"

#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menu.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/ViewBase.h"
#include "platform/ui/qt/WindowFrames.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

#include <algorithm>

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

// Whether the window system draws frames (not so offscreen).
bool platformHasFrames() {
  const QString p = QGuiApplication::platformName();
  return p != QLatin1String("offscreen") && p != QLatin1String("minimal") && p != QLatin1String("vnc") &&
         p != QLatin1String("linuxfb") && p != QLatin1String("eglfs");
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
  // The frame, where it is known already, from the start: the form lays out its controls in the
  // client area it will have. (Its kind is that of the window as it will show once it is sized.)
  if (platformHasFrames()) {
    createWinId();
    applyGeometry();
    const std::optional<QMargins> known = backend.frames().known(*windowHandle());
    frame_ = known.value_or(backend.frames().estimate());
    frameSure_ = known.has_value();
    byClientArea_ = backend.frames().tellsBeforeShowing();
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
    if (!takingPlace_) applyGeometry();
  } else if (name == QLatin1String("WindowState")) {
    if (isVisible()) showFromModel();
    applyGeometry();
  } else if (name == QLatin1String("BorderStyle") || name == QLatin1String("ControlBox") ||
             name == QLatin1String("ShowInTaskbar")) {
    bool wasVisible = isVisible();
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
  const QMargins f = frame();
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

void FormWindow::applyGeometry() {
  if (!alive_) return;
  ++applying_;
  const int state = form_->WindowState();
  if (state == ui::vbNormal && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
    const QMargins f = frame();
    const int w = std::max(1, toPixels(form_->Width()) - f.left() - f.right());
    const int h = std::max(1, toPixels(form_->Height()) - f.top() - f.bottom());
    const bool fixed = form_->BorderStyle() != ui::vbSizable && form_->BorderStyle() != ui::vbSizableToolWindow;
    if (!fixed) {
      // The window manager gives no size below the least the form keeps (forgotten once the form
      // takes a smaller size).
      if (form_->Width() < least_.width()) least_.setWidth(0);
      if (form_->Height() < least_.height()) least_.setHeight(0);
      setMinimumSize(std::max(0, toPixels(least_.width()) - f.left() - f.right()),
                     std::max(0, toPixels(least_.height()) - f.top() - f.bottom()));
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // The model's place is the frame's outer corner.
    const QPoint pos(toPixels(form_->Left()), toPixels(form_->Top()));
    if (!platformHasFrames() || !testAttribute(Qt::WA_WState_Created) || (frameSure_ && byClientArea_)) {
      if (fixed) setFixedSize(w, h);
      // The client area where the frame puts it. (A window Qt has never seen moved goes to the
      // window manager without a place, and one whose place is 0, 0, where a new window stands,
      // would open where the window manager puts it: it is placed also where it stands.)
      const QRect client(pos + QPoint(f.left(), f.top()), QSize(w, h));
      if (geometry() != client || !testAttribute(Qt::WA_Moved) || !testAttribute(Qt::WA_WState_Created))
        setGeometry(client);
    } else if (showing_ == Showing::Shown && mapped_) {
      // On the desktop: the client area where the frame puts it, in one request. A fixed size is let
      // go while the window takes its new size, so that the window manager never sizes it to the
      // fixed size alone, where it stands before the request.
      const QRect client(pos + QPoint(f.left(), f.top()), QSize(w, h));
      if (fixed && size() != client.size()) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      }
      if (geometry() != client) setGeometry(client);
      if (fixed) setFixedSize(w, h);
    } else {
      // Not on the desktop yet, its frame not told before it shows: placed by its frame's corner (the
      // window's gravity), where every window manager puts a new window whatever frame it draws. The
      // widget and its window (which a hidden widget leaves as it was) stand alike, so that showing
      // the widget moves nothing and keeps that gravity.
      if (fixed) setFixedSize(w, h);
      const QRect client(pos, QSize(w, h));
      if (geometry() != client) setGeometry(client);
      if (windowHandle()->geometry() != client) windowHandle()->setGeometry(client);
      windowHandle()->setFramePosition(pos);
    }
  }
  layoutInside();
  --applying_;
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

QMargins FormWindow::frame() const { return form_->BorderStyle() == ui::vbBSNone ? QMargins() : frame_; }

void FormWindow::askFrame() {
  // A window without a border has no frame to ask for.
  if (!alive_ || !windowHandle() || form_->BorderStyle() == ui::vbBSNone) return;
  const std::optional<QMargins> told = backend_->frames().beforeShowing(*windowHandle());
  frame_ = told.value_or(backend_->frames().estimate());
  frameSure_ = told.has_value();
  byClientArea_ = backend_->frames().tellsBeforeShowing();
}

void FormWindow::settle() {
  if (!alive_ || !windowHandle() || !mapped_ || showing_ == Showing::Hidden) return;
  const std::optional<Standing> s = backend_->frames().standing(*windowHandle());
  // Mapped in a frame that does not show yet: read once it shows (the window is exposed then).
  waitingToShow_ = !s;
  if (!s) return;
  if (showing_ == Showing::Shown) {
    takeWhereItStands(*s);
    return;
  }
  showing_ = Showing::Shown;
  backend_->frames().keepClientInPlace(*windowHandle());
  // Placed with another frame than the window manager draws (it told none for this kind before the
  // window showed, or not in time): the client area takes what that frame leaves of the model's
  // size, where the window stands, once.
  const bool correct = form_->BorderStyle() != ui::vbBSNone && (!frameSure_ || frame_ != s->frame);
  if (!correct) {
    takeWhereItStands(*s);
    return;
  }
  frame_ = s->frame;
  frameSure_ = true;
  reportFrame();
  if (form_->WindowState() != ui::vbNormal || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
  // The window manager has the last word on the place (it may have moved the window as it took it,
  // to keep its title bar on the screen): the model takes where the frame stands. (A place in twips
  // at the same pixel is where the frame stands already.)
  const QPoint corner = s->corner();
  ui::Form* form = form_;
  QPointer<FormWindow> self(this);
  backend_->runInput([form, self, corner] {
    if (!self || !self->alive_) return;
    {
      self->takingPlace_ = true;
      const auto taken = qScopeGuard([&self] {
        if (self) self->takingPlace_ = false;
      });
      if (QPoint(toPixels(form->Left()), toPixels(form->Top())) != corner)
        form->userMove(toTwips(corner.x()), toTwips(corner.y()));
    }
    if (self && self->alive_) self->applyGeometry();
  });
}

void FormWindow::takeWhereItStands(const Standing& s) {
  // A minimised or maximised window keeps the place and size it has in its normal state.
  if (form_->WindowState() != ui::vbNormal || (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) return;
  const bool newFrame = form_->BorderStyle() != ui::vbBSNone && frame_ != s.frame;
  if (newFrame) {
    // The window manager told a new frame (it changed, or started): the client area stays as it
    // stands, and the window's place and size are read by that frame.
    frame_ = s.frame;
    frameSure_ = true;
    reportFrame(false);
  }
  const QMargins f = frame();
  const QPoint corner = s.client.topLeft() - QPoint(f.left(), f.top());
  const QSize outer = s.client.size().grownBy(f);
  // A length in twips at the same pixel is kept as it is (the default place, 1000 twips, lies
  // between two pixels).
  const auto twips = [](int kept, int pixels) { return toPixels(kept) == pixels ? kept : toTwips(pixels); };
  const int l = twips(form_->Left(), corner.x()), t = twips(form_->Top(), corner.y());
  const int w = twips(form_->Width(), outer.width()), h = twips(form_->Height(), outer.height());
  if (!newFrame && l == form_->Left() && t == form_->Top() && w == form_->Width() && h == form_->Height()) return;
  ui::Form* form = form_;
  QPointer<FormWindow> self(this);
  backend_->runInput([form, self, l, t, w, h, newFrame] {
    if (!self || !self->alive_) return;
    // Both are taken before the window is placed by them: placed by one alone, it would go where
    // it stands at the size it had, or the other way round. (Its Resize may keep a size of its own.)
    {
      self->takingPlace_ = true;
      const auto taken = qScopeGuard([&self] {
        if (self) self->takingPlace_ = false;
      });
      const bool resized = w != form->Width() || h != form->Height();
      form->userMove(l, t);
      form->userResize(w, h);
      // A new frame around a client area of the same size: the form lays out its controls anew all
      // the same.
      if (newFrame && !resized && form->isLoaded() && form->Visible()) form->raise(form->Resize);
    }
    if (!self || !self->alive_) return;
    // A size the form keeps in place of a smaller one given (its Resize keeps a least size) is the
    // least the window manager gives from now on: amid the user's drag it undoes what the window
    // asks for, and its last step would give the smaller size again.
    if (form->Width() > w) self->least_.setWidth(form->Width());
    if (form->Height() > h) self->least_.setHeight(form->Height());
    // The window stands so already: it is asked for nothing, unless its Resize kept a size of its
    // own. (Asked again for where it stood, it would undo a request the window manager has yet to
    // carry out.)
    if (form->Left() != l || form->Top() != t || form->Width() != w || form->Height() != h) self->applyGeometry();
  });
}

// --- Showing --------------------------------------------------------------------------------------

void FormWindow::showFromModel() {
  if (!alive_) return;
  ++applying_;
  if (isVisible() && windowModality() != (form_->isModal() ? Qt::ApplicationModal : Qt::NonModal)) hide();
  if (!isVisible()) {
    mapped_ = false;
    showing_ = Showing::Placed;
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
    if (platformHasFrames()) {
      askFrame();
      reportFrame();
    }
    // It appears once the model's show is done (or the event loop runs first): where its Load,
    // Resize and Activate have placed it by then.
    if (!appearPending_) {
      appearPending_ = true;
      later(&FormWindow::appearIfPending);
    }
  }
  applyGeometry();
  if (!appearPending_) showInState();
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
  if (!appearPending_) return;
  appearPending_ = false;
  if (!alive_ || !form_->isLoaded() || !form_->Visible()) return;
  ++applying_;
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
  appearPending_ = false;
  showing_ = Showing::Hidden;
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
  if (e->spontaneous()) movedBySystem();
}

void FormWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (alive_ && e->spontaneous()) movedBySystem();
}

void FormWindow::movedBySystem() {
  // A place or size the window system gives the shown window is the user's, or the window
  // manager's, which has the last word (it may keep a title bar on the screen): the model takes it,
  // as it stands.
  if (applying_ == 0) settle();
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
  if (alive_) {
    switch (backend_->frames().news(eventType, message)) {
      case FrameNews::Mapped:
        mapped_ = true;
        // Read once Qt is done with the event (the form may lay itself out again).
        later(&FormWindow::settle);
        break;
      case FrameNews::Changed:
        later(&FormWindow::settle);
        break;
      case FrameNews::Unmapped:
        mapped_ = false;
        break;
      case FrameNews::Exposed:
        if (waitingToShow_) later(&FormWindow::settle);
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
