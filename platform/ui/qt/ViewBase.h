// The common part of every control's view: the widget's geometry, colours, font, state, pointer
// and tooltip from the model, and the routing of the user's mouse, keys, focus and drops into
// the model's entry points.
#pragma once

#include "platform/ui/Control.h"

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>

#include <QWidget>

#include <vector>
#include "platform/ui/qt/FormWindow.h"

class QMouseEvent;
class QKeyEvent;
class QDropEvent;

namespace ui::qt {

class FormWindow;
class QtBackend;

class ViewBase : public QObject, public ui::ControlView {
 public:
  ViewBase(FormWindow& window, ui::Control& control);
  ~ViewBase() override;

  ui::Control& control() const { return *control_; }
  FormWindow& window() const { return *window_; }
  QtBackend& backend() const;
  // The model is still observed (false after the form unloaded).
  bool alive() const { return alive_; }
  // Stops observing the model; the widgets stay until the window goes.
  void detach();
  // The control is being destroyed: the view lets go of it without touching it.
  void forget() { alive_ = false; }

  // Creates the widgets under `parent` and shows the model's state.
  void create(QWidget* parent);
  // The main widget (nullptr for controls without one).
  QWidget* widget() const { return widget_; }
  // The widget that takes the keyboard focus.
  virtual QWidget* focusTarget() const { return widget_; }
  // The widget that the controls inside this one (Frame, PictureBox) are children of.
  virtual QWidget* containerWidget() const { return widget_; }
  // Puts the widget under the container's widget (after the containers' views exist).
  void placeInContainer();
  // Applies the pending updates now (views that batch their repaints).
  virtual void flush() {}
  // A picture of what is dragged from this control (nothing by default).
  virtual QPixmap dragImage() const { return {}; }

  void propertyChanged(const QString& name) final;

 protected:
  // Builds the widget(s); called once by create().
  virtual QWidget* build(QWidget* parent) = 0;
  // Shows every property (after build, and for "Refresh").
  virtual void refresh() {}
  // One property changed (after the common ones were applied).
  virtual void update(const QString& name) { (void)name; }
  // The geometry of the widget in its parent, in pixels (default: Left, Top, Width, Height).
  virtual QRect geometryPx() const;
  // Which palette roles the back and fore colours go to.
  virtual QPalette::ColorRole backRole() const { return QPalette::Window; }
  virtual QPalette::ColorRole foreRole() const { return QPalette::WindowText; }
  // Windowless controls (Label, Image, Line) lie below the windowed ones.
  virtual bool windowless() const { return false; }

  // Watches another object of the view (a viewport, an inner line edit) for input.
  void watch(QObject* object);

  // --- Input ------------------------------------------------------------------------------------
  // How the mouse goes to the model:
  //   Model:  the model gets every press, move, release and double-click; Qt sees none of them.
  //   Shared: the model gets them and the widget handles them too (caret, scrolling, popups).
  //   Button: the widget's click signal is the click; presses only show the pressed look.
  enum class MouseRouting { Model, Shared, Button };
  void setMouseRouting(MouseRouting r) { routing_ = r; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Hooks for the controls that treat the mouse their own way; return true when handled.
  virtual bool mousePress(QMouseEvent* e, const QPointF& pos);
  virtual bool mouseRelease(QMouseEvent* e, const QPointF& pos);
  virtual bool mouseDoubleClick(QMouseEvent* e, const QPointF& pos);
  virtual bool mouseMove(QMouseEvent* e, const QPointF& pos);
  virtual bool keyPress(QKeyEvent* e);
  // A position in the watched object as pixels of the main widget.
  QPointF toWidget(QObject* watched, const QPointF& pos) const;
  // A point of the main widget (pixels) in twips, as the model's mouse events take it.
  virtual QPointF twipsAt(const QPointF& widgetPos) const;
  // The tool tip of the part of the view under a position of the main widget (the whole text of
  // a cut cell); empty: the control's ToolTipText.
  virtual QString toolTipAt(const QPointF& widgetPos) const {
    (void)widgetPos;
    return {};
  }
  // The object whose event is being handled now (the widget, a viewport, a header).
  QObject* watched() const { return watched_; }

  // Activates the form and moves the focus to the control when it can take it (a press).
  void pressFocus(int button);
  // The standard press, release and double-click through the model (MouseDown, MouseUp and the
  // control's own click behaviour).
  void modelPress(int button, int shift, const QPointF& pos);
  void modelRelease(int button, int shift, const QPointF& pos, bool inside);
  void modelDoubleClick(int button, int shift, const QPointF& pos);

  // Runs model code for user input (see QtBackend::runInput).
  void input(const std::function<void()>& fn);

  // Builds the widget again (a property that Qt cannot change on a live widget changed).
  void rebuild();

  QWidget* widget_ = nullptr;
  int pressedButton_ = 0;  // the button held since a press that went to the model
  bool doubleClicked_ = false;

 private:
  void applyCommon(const QString& name);
  void applyGeometry();
  void applyColors();
  void applyEnabled();
  void applyVisible();
  void applyDropMode();
  bool dragEvent(QObject* watched, QEvent* event);

  QPointer<FormWindow> window_;
  ui::Control* control_;
  bool alive_ = true;
  MouseRouting routing_ = MouseRouting::Model;
  QObject* watched_ = nullptr;
  std::vector<QPointer<QWidget>> watchedWidgets_;
};

// Creates the view of a control, nullptr for controls that have none (timers, dialogs, image
// lists, menus: the form's window shows its menus itself).
ViewBase* createView(FormWindow& window, ui::Control& control);
// The views of the common controls (CommonControlViews.cpp, TreeListViews.cpp).
ViewBase* createCommonControlView(FormWindow& window, ui::Control& control);

}  // namespace ui::qt
