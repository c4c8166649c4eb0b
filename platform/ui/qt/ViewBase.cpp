/*
 * Keeps one Qt widget in step with a ui::Control model and carries the user's input on that widget
 * back into the model. create() takes the widget from the subclass's build(), then pushes
 * geometry, colours, font, enabled state, pointer, drop mode and visibility from the model. Later,
 * propertyChanged() applies the common properties by name before passing the name to the
 * subclass's update(). In the other direction, eventFilter() watches the main widget and every
 * object given to watch(), maps positions to main-widget pixels and then to twips, and queues
 * model calls through input(). alive_ is the shared switch: once detach(), forget() or a dead
 * window clears it, key, mouse and wheel events are swallowed, property changes are ignored and
 * queued input is skipped.
 */
#include "platform/ui/qt/ViewBase.h"

#include "platform/ui/DataObject.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"

#include <QAbstractScrollArea>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace ui::qt {

ViewBase::ViewBase(FormWindow& window, ui::Control& control) : window_(&window), control_(&control) {
  // Registers this view with the control; detach() later clears that registration, but only while
  // it still points here.
  control.setView(this);
}

// Because detach() returns at once when alive_ is false, calling forget() before destruction keeps
// this destructor from touching the control.
ViewBase::~ViewBase() { detach(); }

QtBackend& ViewBase::backend() const { return window_->backend(); }

void ViewBase::detach() {
  // Makes detach() idempotent and honours forget(): after either has run, the control is never
  // touched again.
  if (!alive_) return;
  alive_ = false;
  // The control may be gone already when the form itself is destroyed: only a form that still
  // lists the control is asked.
  if (window_ && window_->alive()) {
    const auto& cs = window_->form().controls();
    // Clears the control's view only if the form still lists the control and the view is still
    // this one, so a newer view set on the same control is left alone.
    if (std::find(cs.begin(), cs.end(), control_) != cs.end() && control_->view() == this) control_->setView(nullptr);
  }
}

void ViewBase::create(QWidget* parent) {
  // build() may return nullptr; such controls get no settings, and propertyChanged() ignores them
  // from then on.
  widget_ = build(parent);
  if (!widget_) return;
  // Watching the main widget puts it in watchedWidgets_, so applyDropMode() below reaches it
  // together with any viewports watched inside build().
  watch(widget_);
  widget_->setMouseTracking(true);
  widget_->setContextMenuPolicy(Qt::PreventContextMenu);
  // Focusable controls whose widget takes focus at all get ClickFocus, so Qt never moves the focus
  // to them by Tab or by the wheel.
  if (!control_->isFocusable()) {
    widget_->setFocusPolicy(Qt::NoFocus);
  } else if (widget_->focusPolicy() != Qt::NoFocus) {
    widget_->setFocusPolicy(Qt::ClickFocus);
  }
  applyGeometry();
  applyColors();
  widget_->setFont(toQFont(control_->font()));
  applyEnabled();
  applyMousePointer(widget_, control_->MousePointer());
  applyDropMode();
  // Refreshing before applyVisible() fills the widget with the model's content before it can first
  // be shown.
  refresh();
  applyVisible();
  // Windowless controls go below their windowed siblings, here and again whenever they are
  // reparented.
  if (windowless()) widget_->lower();
}

void ViewBase::rebuild() {
  if (!widget_) return;
  QWidget* parent = widget_->parentWidget();
  QWidget* old = widget_;
  // The focus is read before the old widget is hidden, because hiding takes the focus away.
  const bool focused = old->hasFocus();
  // Removing the filter first keeps events still queued for the dying widget from reaching the
  // model.
  old->removeEventFilter(this);
  old->hide();
  // deleteLater() leaves the deletion to the event loop, so a rebuild started from the old
  // widget's own event handling does not free it under its caller.
  old->deleteLater();
  widget_ = nullptr;
  create(parent);
  // Restores the focus on focusTarget(), which a subclass may point at an inner widget rather than
  // widget_.
  if (focused && widget_) focusTarget()->setFocus(Qt::OtherFocusReason);
}

void ViewBase::placeInContainer() {
  if (!widget_) return;
  QWidget* parent = window_->parentFor(*control_);
  if (widget_->parentWidget() != parent) {
    // The model's Visible is read first because QWidget::setParent() hides the widget; it is shown
    // again afterwards only if the model says so.
    bool visible = control_->Visible();
    widget_->setParent(parent);
    applyGeometry();
    widget_->setVisible(visible);
    if (windowless()) widget_->lower();
  }
}

void ViewBase::watch(QObject* object) {
  object->installEventFilter(this);
  if (auto* w = qobject_cast<QWidget*>(object)) {
    w->setMouseTracking(true);
    w->setContextMenuPolicy(Qt::PreventContextMenu);
    watchedWidgets_.emplace_back(w);
    // Only objects watched after widget_ exists get their drop setting here; those watched inside
    // build() get it from applyDropMode() in create().
    if (widget_) w->setAcceptDrops(control_->OLEDropMode() == ui::vbOLEDropManual);
  }
}

void ViewBase::applyDropMode() {
  // Drops reach the control through every widget of it (viewports included); other drops, such
  // as text dragged from elsewhere, are refused by the event filter.
  const bool accept = control_->OLEDropMode() == ui::vbOLEDropManual;
  // Widgets deleted since they were watched, such as those of a rebuilt view, are null QPointers
  // and are skipped.
  for (const QPointer<QWidget>& w : watchedWidgets_)
    if (w) w->setAcceptDrops(accept);
}

// --- Model to view ----------------------------------------------------------------------------

void ViewBase::propertyChanged(const QString& name) {
  // Changes that arrive before create() or after detach are dropped.
  if (!alive_ || !widget_) return;
  // Common properties are applied first, and the subclass still sees the name: "Left" runs
  // applyGeometry() and then update("Left"). Only "Refresh" goes to refresh() instead of update().
  applyCommon(name);
  if (name == QLatin1String("Refresh")) {
    refresh();
    widget_->update();
    return;
  }
  update(name);
}

void ViewBase::applyCommon(const QString& name) {
  if (name == QLatin1String("Left") || name == QLatin1String("Top") || name == QLatin1String("Width") ||
      name == QLatin1String("Height")) {
    applyGeometry();
  } else if (name == QLatin1String("Visible")) {
    applyVisible();
  } else if (name == QLatin1String("Enabled")) {
    applyEnabled();
  } else if (name == QLatin1String("BackColor") || name == QLatin1String("ForeColor")) {
    applyColors();
  } else if (name == QLatin1String("Font")) {
    widget_->setFont(toQFont(control_->font()));
  } else if (name == QLatin1String("MousePointer")) {
    applyMousePointer(widget_, control_->MousePointer());
  } else if (name == QLatin1String("ToolTipText")) {
    // Shown on the tooltip event from the model's text; a tip that is up follows the new text.
    if (QToolTip::isVisible() && widget_->underMouse()) {
      // Only a tip that is already showing over this widget is changed here; otherwise the next
      // ToolTip event reads the new text.
      if (control_->ToolTipText().isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(QCursor::pos(), control_->ToolTipText(), widget_);
    }
  } else if (name == QLatin1String("Container")) {
    placeInContainer();
  } else if (name == QLatin1String("ZOrderFront")) {
    widget_->raise();
  } else if (name == QLatin1String("ZOrderBack")) {
    widget_->lower();
  } else if (name == QLatin1String("OLEDropMode")) {
    applyDropMode();
  }
}

QRect ViewBase::geometryPx() const {
  // Negative sizes are clamped to 0, while Left and Top may stay negative and place the widget
  // partly outside its parent.
  return QRect(toPixels(control_->Left()), toPixels(control_->Top()), std::max(0, toPixels(control_->Width())),
               std::max(0, toPixels(control_->Height())));
}

void ViewBase::applyGeometry() {
  if (!widget_) return;
  QRect r = geometryPx();
  // Comparing first avoids the extra move and resize events that a setGeometry() to the same
  // rectangle would send.
  if (widget_->geometry() != r) widget_->setGeometry(r);
}

void ViewBase::applyColors() {
  applyColor(widget_, backRole(), control_->BackColor());
  applyColor(widget_, foreRole(), control_->ForeColor());
}

void ViewBase::applyEnabled() {
  if (widget_->isEnabled() != control_->Enabled()) widget_->setEnabled(control_->Enabled());
}

void ViewBase::applyVisible() {
  // isVisibleTo(parent) compares the widget's own visibility flag, so a hidden parent does not
  // make a visible control look hidden.
  if (widget_->isVisibleTo(widget_->parentWidget()) != control_->Visible()) widget_->setVisible(control_->Visible());
}

// --- View to model ----------------------------------------------------------------------------

void ViewBase::input(const std::function<void()>& fn) {
  // The QPointer lets the queued function notice that the view was deleted, and alive_ that it was
  // detached, before the function runs.
  QPointer<ViewBase> self(this);
  backend().runInput([self, fn] {
    if (self && self->alive_) fn();
  });
}

QPointF ViewBase::twipsAt(const QPointF& p) const { return QPointF(toTwipsF(p.x()), toTwipsF(p.y())); }

QPointF ViewBase::toWidget(QObject* watched, const QPointF& pos) const {
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w == widget_ || !widget_) return pos;
  return w->mapTo(widget_, pos);
}

void ViewBase::pressFocus(int button) {
  ui::Control& c = *control_;
  ui::Form* f = c.parentForm();
  // Nothing happens for a control outside a form or one that does not accept input.
  if (!f || !c.acceptsInput()) return;
  if (ui::ActiveForm() != f) f->userActivate();
  // Only the left button moves the focus, and never onto the form itself: a right click activates
  // the form but leaves its ActiveControl as it is.
  if (button == vbLeftButton && f != &c && c.canFocus() && f->ActiveControl() != &c) f->moveFocus(&c);
}

void ViewBase::modelPress(int button, int shift, const QPointF& pos) {
  pressedButton_ = button;
  doubleClicked_ = false;
  const QPointF t = twipsAt(pos);
  const float x = static_cast<float>(t.x()), y = static_cast<float>(t.y());
  input([this, button, shift, x, y] { control().userPress(button, shift, x, y); });
}

void ViewBase::modelRelease(int button, int shift, const QPointF& pos, bool inside) {
  // A release that ends a double-click is reported as not inside. For press, release,
  // double-click, release, the last release passes false even over the widget.
  const bool afterDouble = doubleClicked_;
  // pressedButton_ is cleared only by the release of the same button: press 1 then release 2
  // leaves it at 1.
  if (button == pressedButton_) pressedButton_ = 0;
  doubleClicked_ = false;
  const QPointF t = twipsAt(pos);
  const float x = static_cast<float>(t.x()), y = static_cast<float>(t.y());
  input([this, button, shift, x, y, inside, afterDouble] {
    control().userRelease(button, shift, x, y, inside && !afterDouble);
  });
}

void ViewBase::modelDoubleClick(int button, int shift, const QPointF& pos) {
  pressedButton_ = button;
  doubleClicked_ = true;
  const QPointF t = twipsAt(pos);
  const float x = static_cast<float>(t.x()), y = static_cast<float>(t.y());
  input([this, button, shift, x, y] { control().userDblPress(button, shift, x, y); });
}

bool ViewBase::mousePress(QMouseEvent* e, const QPointF& pos) {
  const int b = toButton(e->button());
  // Buttons that toButton() maps to 0 are consumed and reach neither the model nor the widget.
  if (b == 0) return true;
  // With Button routing the left press only moves the focus; returning false lets the widget draw
  // its pressed look and emit its click.
  if (routing_ == MouseRouting::Button && b == vbLeftButton) {
    // The button shows its pressed look; its click signal brings the click to the model.
    input([this] { pressFocus(vbLeftButton); });
    return false;
  }
  modelPress(b, toShift(e->modifiers()), pos);
  // The return value decides whether the widget also gets the press. Model consumes all presses;
  // Shared lets every press through except the middle button (vbMiddleButton → true).
  return routing_ != MouseRouting::Shared || b == vbMiddleButton;
}

bool ViewBase::mouseRelease(QMouseEvent* e, const QPointF& pos) {
  const int b = toButton(e->button());
  if (b == 0) return true;
  if (routing_ == MouseRouting::Button && b == vbLeftButton) return false;
  // pos is already in main-widget pixels, so a release over a viewport or inner widget is tested
  // against the main widget's rectangle.
  const bool inside = widget_ && widget_->rect().contains(pos.toPoint());
  modelRelease(b, toShift(e->modifiers()), pos, inside);
  return routing_ != MouseRouting::Shared || b == vbMiddleButton;
}

bool ViewBase::mouseDoubleClick(QMouseEvent* e, const QPointF& pos) {
  const int b = toButton(e->button());
  if (b == 0) return true;
  if (routing_ == MouseRouting::Button && b == vbLeftButton) return false;
  modelDoubleClick(b, toShift(e->modifiers()), pos);
  return routing_ != MouseRouting::Shared || b == vbMiddleButton;
}

bool ViewBase::mouseMove(QMouseEvent* e, const QPointF& pos) {
  const int bs = toButtons(e->buttons());
  const int shift = toShift(e->modifiers());
  const QPointF t = twipsAt(pos);
  const float x = static_cast<float>(t.x()), y = static_cast<float>(t.y());
  input([this, bs, shift, x, y] {
    if (control().acceptsInput()) control().userMouseMove(bs, shift, x, y);
  });
  // Only Model routing hides moves from the widget; Shared and Button widgets still see them, for
  // hover and drag selection.
  return routing_ == MouseRouting::Model;
}

bool ViewBase::keyPress(QKeyEvent* e) {
  ui::KeyStroke k = toKeyStroke(e);
  // Keys the model does not take are consumed as well, and so is each key that goes to the model;
  // no key press reaches the widget through this filter.
  if (!isModelKey(k)) return true;
  markKeyboardUse(widget_, k);
  input([this, k] { control().userKey(k.keyCode, k.shift, k.ascii); });
  return true;
}

bool ViewBase::eventFilter(QObject* watched, QEvent* e) {
  // After detach, input events are eaten so that the leftover widgets react to nothing, while
  // paint, resize and the like still pass.
  if (!alive_) {
    // A view whose form went away takes no input any more.
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      default:
        return false;
    }
  }
  // When the window has gone, the view marks itself dead on the first event it sees and lets that
  // event through.
  if (!window_ || !window_->alive()) {
    alive_ = false;
    return false;
  }
  // Recorded for subclasses, which read it through watched() while their hooks run.
  watched_ = watched;
  switch (e->type()) {
    case QEvent::KeyPress:
      return keyPress(static_cast<QKeyEvent*>(e));
    case QEvent::KeyRelease:
      // Releases are consumed to match the presses, all of which keyPress() consumes.
      return true;
    case QEvent::InputMethod: {
      // Composed characters (dead keys, input methods) are typed through the model too.
      auto* im = static_cast<QInputMethodEvent*>(e);
      const QString text = im->commitString();
      // Pre-edit events with no committed text are consumed without reaching the model.
      if (!text.isEmpty()) input([this, text] { control().userType(text); });
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      return mousePress(me, toWidget(watched, me->position()));
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(e);
      return mouseRelease(me, toWidget(watched, me->position()));
    }
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(e);
      return mouseDoubleClick(me, toWidget(watched, me->position()));
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      return mouseMove(me, toWidget(watched, me->position()));
    }
    case QEvent::FocusIn: {
      // Qt moved the focus here (a click): the model moves it too, with LostFocus and GotFocus.
      if (backend().syncingFocus()) return false;
      // FocusIn passes to the widget (false below); the model's focus change is queued and checked
      // again when it runs, because the form's state may have changed by then.
      ui::Form* f = control_->parentForm();
      if (f && f->ActiveControl() != control_ && control_->canFocus()) {
        input([this, f] {
          if (f->acceptsInput() && f->ActiveControl() != &control() && control().canFocus()) {
            if (ui::ActiveForm() != f) f->userActivate();
            f->moveFocus(&control());
          }
        });
      }
      return false;
    }
    case QEvent::ContextMenu:
      // Qt's context menu is suppressed here as well as by PreventContextMenu set on every watched
      // widget.
      return true;
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(e);
      // The subclass's tip for the part under the pointer wins; the control's ToolTipText is the
      // fallback, and if both are empty any tip is hidden.
      QString tip = toolTipAt(toWidget(watched, QPointF(he->pos())));
      if (tip.isEmpty()) tip = control_->ToolTipText();
      if (tip.isEmpty())
        QToolTip::hideText();
      else
        QToolTip::showText(he->globalPos(), tip, widget_);
      return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      return dragEvent(watched, e);
    default:
      return false;
  }
}

// --- Drops ----------------------------------------------------------------------------------------

bool ViewBase::dragEvent(QObject* watched, QEvent* e) {
  ui::DragSession* session = ui::DragSession::current();
  if (e->type() == QEvent::DragLeave) {
    // A leave is passed on only while a drag session exists and the control takes manual drops,
    // with zero buttons and coordinates and the vbLeave state.
    if (session && control_->OLEDropMode() == ui::vbOLEDropManual) {
      input([this, session] {
        if (ui::DragSession::current() == session) session->over(control(), 0, 0, 0, 0, ui::vbLeave);
      });
    }
    return true;
  }
  auto* de = static_cast<QDropEvent*>(e);
  // Only drags that carry kDragMimeType during a current session reach a control in manual drop
  // mode; everything else is refused.
  if (!session || !de->mimeData() || !de->mimeData()->hasFormat(QString::fromLatin1(kDragMimeType)) ||
      control_->OLEDropMode() != ui::vbOLEDropManual) {
    de->ignore();
    return true;
  }
  const QPointF pos = toWidget(watched, de->position());
  const QPointF t = twipsAt(pos);
  const float x = static_cast<float>(t.x()), y = static_cast<float>(t.y());
  const int button = toButtons(de->buttons());
  const int shift = toShift(de->modifiers());
  int effect = 0;
  if (e->type() == QEvent::Drop) {
    // If the function finds that another session is now current, effect stays 0 and the drop is
    // refused below.
    input([&] {
      if (ui::DragSession::current() == session) effect = session->drop(control(), button, shift, x, y);
    });
  } else {
    const int state = e->type() == QEvent::DragEnter ? ui::vbEnter : ui::vbOver;
    input([&] {
      if (ui::DragSession::current() == session) effect = session->over(control(), button, shift, x, y, state);
    });
  }
  Qt::DropAction action = Qt::IgnoreAction;
  // Move takes precedence when the effect carries both bits, so copy is chosen only without the
  // move bit.
  if (effect & ui::vbDropEffectMove)
    action = Qt::MoveAction;
  else if (effect & ui::vbDropEffectCopy)
    action = Qt::CopyAction;
  if (action == Qt::IgnoreAction) {
    // A refused DragEnter is still accepted with IgnoreAction so that move events keep coming; a
    // refused move or drop is ignored.
    if (e->type() == QEvent::DragEnter) {
      // Keep getting move events: the target may accept further on (another tree node).
      de->setDropAction(Qt::IgnoreAction);
      de->accept();
    } else {
      de->ignore();
    }
  } else {
    de->setDropAction(action);
    de->accept();
  }
  return true;
}

}  // namespace ui::qt
