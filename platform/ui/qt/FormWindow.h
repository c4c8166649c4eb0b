// The desktop window of one loaded form: its frame, caption, menu bar and client area, with the
// views of the form's controls inside.
#pragma once

#include "platform/ui/Control.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace ui {
class Form;
class Menu;
}  // namespace ui

namespace ui::qt {

class QtBackend;
class ViewBase;

class FormWindow : public QWidget, public ui::ControlView {
 public:
  FormWindow(QtBackend& backend, ui::Form& form);
  ~FormWindow() override;

  ui::Form& form() const { return *form_; }
  QtBackend& backend() const { return *backend_; }
  bool alive() const { return alive_; }
  // The area below the menu bar that holds the controls.
  QWidget* client() const { return client_; }
  // Creates the views of the controls that have none yet (all of them when the form loads;
  // later the elements of control arrays loaded at run time).
  void createViews(bool force = false);
  ViewBase* viewOf(const ui::Control* control) const;
  // Drops the view of a control that is being destroyed (the control itself is not touched).
  void dropView(const ui::Control* control);
  // The widget a control's view goes into: its container's, or the client area.
  QWidget* parentFor(const ui::Control& control) const;
  // Stops observing the model (the form unloaded or goes away).
  void detach();

  void propertyChanged(const QString& name) override;

  // Shows, hides and activates as the model says.
  void showFromModel();
  void hideFromModel();
  void activateFromModel();
  // Moves Qt's focus to the model's active control.
  void syncFocus();
  // Applies the updates views keep for the next pass of the event loop.
  void flush();
  // Shows the visible entries under `menu` at the global position; returns the entry chosen.
  ui::Menu* runPopup(ui::Menu& menu, const QPoint& globalPos, ui::Menu* defaultMenu);
  // The global position of a point of the client area given in twips.
  QPoint clientToGlobal(float xTwips, float yTwips) const;

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void applyFlags();
  void applyGeometry();
  void applyCaption();
  void layoutInside();
  // Learns the frame that the window system draws around the shown window; once known, or when it
  // changes, the form is told and the window placed again. True when it learned a frame so.
  bool measureFrame(bool settled = false);
  // Whether the shown window waits for the window manager to frame it.
  bool frameAwaited() const;
  void reportFrame();
  void rebuildMenus();
  void updateMenu(ui::Menu& menu);
  void fillMenu(QMenu* qmenu, ui::Menu& parent);
  QAction* makeAction(ui::Menu& entry, QMenu* into);
  int menuBarPixels() const;

  QtBackend* backend_;
  ui::Form* form_;
  bool alive_ = true;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  std::vector<std::unique_ptr<ViewBase>> views_;
  std::map<const ui::Control*, ViewBase*> viewOf_;
  std::map<const ui::Menu*, QAction*> actions_;
  std::vector<std::unique_ptr<ui::ControlView>> menuViews_;
  bool menusDirty_ = false;
  size_t lastControlCount_ = static_cast<size_t>(-1);
  int applying_ = 0;      // the backend itself changes the window
  bool closing_ = false;  // the model closes the window
  // The frame around the client area (pixels), as the window system draws it: its width and height
  // together, and the client area's offset from its outer corner.
  int frameW_ = 0, frameH_ = 0;
  int frameLeft_ = 0, frameTop_ = 0;
  bool frameKnown_ = false;
  int reportedFrameW_ = -1, reportedFrameH_ = -1, reportedMenuH_ = -1;
};

}  // namespace ui::qt
