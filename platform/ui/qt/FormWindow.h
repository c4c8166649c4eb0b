// The desktop window of one loaded form: its frame, caption, menu bar and client area, with the
// views of the form's controls inside.
#pragma once

#include "platform/ui/Control.h"

#include <QMargins>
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
struct Standing;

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

  // Shows, hides and activates as the model says. A window the model shows is placed, sized and
  // framed as the model's show goes on (its Load, Resize and Activate may place it), and appears
  // on the desktop once: at the end of the model's show, or when the event loop runs first.
  void showFromModel();
  void hideFromModel();
  void activateFromModel();
  // Puts a window that the model has shown on the desktop, if it is not there yet.
  void appearIfPending();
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
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void applyFlags();
  void applyGeometry();
  void applyCaption();
  void layoutInside();
  // The frame that will be drawn around the window, which does not show now (WindowFrames).
  void askFrame();
  // The window shows (the window system mapped it), or the window manager reparented it or told its
  // frame anew. As the window the model placed shows, the frame the window manager tells is the
  // window's, and the model takes where the frame stands; a window placed with another frame (not
  // known before it showed) takes the size the model gives it, frame and all (its one correction).
  // Once shown, the model takes where the window stands and the frame around it.
  void settle();
  // The frame drawn around the window: none for a form without a border; while it is not known, the
  // window manager's largest frame so far.
  QMargins frame() const;
  // The window system moved or sized the window (its event was spontaneous).
  void movedBySystem();
  // The model takes where the window stands on the desktop, as the X server has it, and the frame
  // the window manager tells around it (both edges and the size at once). Nothing on the desktop
  // changes, but where the form's Resize keeps a size of its own.
  void takeWhereItStands(const Standing& s);
  // The form is told the frame and menu bar around its client area; the form lays out its controls
  // anew when its client area changed size, unless `relayout` is false (the caller sees to it).
  void reportFrame(bool relayout = true);
  // The shown window takes the model's state: minimised, maximised or normal.
  void showInState();
  // Calls `member` when the event loop runs next, unless the window has gone by then.
  void later(void (FormWindow::*member)());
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
  int applying_ = 0;          // the backend itself changes the window
  bool closing_ = false;      // the model closes the window
  bool takingPlace_ = false;  // the model takes where the window stands (it is placed once, after)
  // The frame around the client area (pixels) as the window manager tells it, or will draw it once
  // the window shows; while the window manager has not told it for this kind of window (not sure),
  // the largest it has drawn.
  QMargins frame_;
  bool frameSure_ = false;
  // Where frame_ is sure, whether the window manager places the window by its client area as asked
  // before it shows (else it is placed by its frame's corner).
  bool byClientArea_ = false;
  // The model has shown the window, which has yet to appear on the desktop.
  bool appearPending_ = false;
  // Where the window is in its showing: hidden; placed (the model showed it, its client area sized by
  // frame_, and the window system has yet to show it); shown (what stands on the desktop is the
  // window's, and the model takes it).
  enum class Showing { Hidden, Placed, Shown };
  Showing showing_ = Showing::Hidden;
  // The window system shows the window (it is mapped), as its events have told so far; mapped in a
  // frame that does not show yet, it waits to show before the model takes where it stands.
  bool mapped_ = false;
  bool waitingToShow_ = false;
  // The least size (twips) the form keeps, as its Resize showed when given a smaller one; 0 where
  // not known.
  QSize least_;
  int reportedFrameW_ = -1, reportedFrameH_ = -1, reportedMenuH_ = -1;
};

}  // namespace ui::qt
