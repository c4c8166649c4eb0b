// The desktop window of one loaded form: its frame, caption, menu bar and client area, with the
// views of the form's controls inside. Where it stands on the desktop is its placement's
// (DesktopPlacement.h): the window tells it the model's place and size and the window system's news,
// reads where it stands from the X server when told of a change, and carries out what it decides.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/qt/DesktopPlacement.h"

#include <QMargins>
#include <QPointer>
#include <QTimer>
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

  // Shows, hides and activates as the model says. A window the model shows is placed, sized and
  // framed as the model's show goes on (its Load, Resize and Activate may place it), and appears
  // on the desktop once: at the end of the model's show, or when the event loop runs first.
  void showFromModel();
  void hideFromModel();
  void activateFromModel();
  // Puts a window that the model has shown on the desktop, if it is not there yet: once the window
  // manager has let it go from its last showing (see DesktopPlacement's Withdrawing).
  void appearIfPending();
  // Whether the model shows the window (not minimised) and the desktop does not show it yet: it
  // waits for the window manager to let it go, or to map it. One round trip on an X desktop.
  bool waitsToShow();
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
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void applyFlags();
  // The model's place and size, or its state, changed: the placement decides what the window does.
  void applyGeometry();
  void applyCaption();
  void layoutInside();
  // The model's place and size in pixels: the frame's outer edge.
  QRect wanted() const;
  // What is expected of the window's frame before it shows (WindowFrames): the frame told for its
  // kind, else the largest drawn so far; `asking`: the window manager is asked, where it answers.
  DesktopPlacement::Expected expected(bool asking);
  // Carries out what the placement decided: places the window, has the model take where it stands,
  // asks the window manager.
  void carryOut(const DesktopPlacement::Decision& d);
  // Before the window shows: where it goes, by its client area or by its frame's corner.
  void place(const DesktopPlacement::Place& p);
  // The model takes where the window's frame stands; where its Resize leaves it then is told to the
  // placement once (a size kept in place of the one given is asked for, and is its least from now
  // on).
  void takeStanding(const DesktopPlacement::Take& t);
  // Asks the window manager for the client rectangle the placement asks for: sent once the event
  // loop runs, the last one asked (the form's Resize may ask again meanwhile).
  void request();
  void sendRequest();
  // Reads where the window stands again when a request or a frame waited for is no longer waited
  // for.
  void armDeadline();
  // Reads where the window stands (once the event loop runs; several news read once) and tells the
  // placement.
  void readStanding();
  // The least client area the form keeps, told to the window manager.
  void applyLeast();
  // The window goes to the window system: its place anew, shown in the model's state, activated
  // where the model activated it meanwhile.
  void appearNow();
  // Reads whether the window manager still holds the window from its last showing, or dropped the
  // map it was sent while it did; maps the window where the placement says so.
  void readHold();
  // Whether the form's border keeps its size fixed.
  bool fixedSize() const;
  // Whether the window shows in its normal state (neither minimised nor maximised), in the model and
  // on the desktop.
  bool normal() const;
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
  int applying_ = 0;      // the backend itself changes the window (its events are not the user's)
  bool closing_ = false;  // the model closes the window
  // Where the window stands and what it waits for.
  DesktopPlacement placement_;
  // The window system's news, read once the event loop runs; the request the placement asked for,
  // sent then; the end of the placement's wait (for a request carried out, or a frame told).
  QTimer reading_, requesting_, waitEnds_;
  int reportedFrameW_ = -1, reportedFrameH_ = -1, reportedMenuH_ = -1;
};

}  // namespace ui::qt
