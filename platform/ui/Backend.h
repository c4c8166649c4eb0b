// The backend behind the window model: told when forms load, show, hide and unload (properties
// are observed per control through ControlView), and asked to run the modal things: a modal
// form, message and input boxes, file dialogs and popup menus.
//
// The Qt Widgets backend draws real windows; the headless backend (Headless.h) draws nothing and
// answers the modal things from a script that the test sets up beforehand.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

namespace ui {

class Control;
class Form;
class Menu;
class CommonDialog;
class DragSession;

class Backend {
 public:
  virtual ~Backend() = default;

  // The backend in use. When none was installed, a headless backend without a script is
  // installed on first use (every modal thing then fails).
  static Backend& instance();
  static bool installed();
  // Installs a backend and returns the previous one; the kit's error window is then answered
  // by the new backend's kitError.
  static std::unique_ptr<Backend> install(std::unique_ptr<Backend> backend);

  // Lifecycle notifications.
  virtual void formLoaded(Form&) {}
  virtual void formShown(Form&) {}
  virtual void formHidden(Form&) {}
  virtual void formUnloaded(Form&) {}
  virtual void formActivated(Form&) {}
  // A form is being destroyed (its views must go).
  virtual void formDestroyed(Form&) {}
  // A control was added to a loaded form (an element of a control array loaded at run time), or
  // is being destroyed (called from its destructor: use the reference only to drop its view).
  virtual void controlAdded(Control&) {}
  virtual void controlRemoved(Control&) {}

  // Runs a modal form that is shown now: returns when it is hidden or unloaded. The default runs
  // the event loop until then.
  virtual void runModalForm(Form& form);
  // A message box; returns the button pressed (vbOK ... vbNo). `title` is already defaulted.
  virtual int msgBox(const QString& prompt, int buttons, const QString& title) = 0;
  // An input box; returns false when cancelled, else true with the text in `result`.
  virtual bool inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& result) = 0;
  // A file dialog (open or save) for `dialog`; on a choice sets its FileName (and FileTitle,
  // FilterIndex) and returns true; returns false when the user cancelled.
  virtual bool fileDialog(CommonDialog& dialog, bool save) = 0;
  // Shows the visible entries under `menu` as a popup menu of `form`; returns the entry chosen,
  // or nullptr when the menu was dismissed. The caller raises the entry's Click.
  virtual Menu* popupMenu(Form& form, Menu& menu, float x, float y, Menu* defaultMenu) = 0;
  // The error-reporting kit's error window: shows the error and returns the user's answer
  // (1 retry, 2 next statement, 5 end the program, other: leave the procedure).
  virtual int kitError(int32_t number, const QString& description, const QString& sourceFile,
                       const QString& procedure) = 0;
  // Carries a drag that a control started (OLEDrag) to its target: calls session.over() while
  // the pointer moves over drop targets, then session.drop() or nothing, and returns; the
  // caller then raises the source's OLECompleteDrag. The default drops nowhere.
  virtual void runDrag(DragSession& session);
  // LockWindowUpdate: the window whose drawing is suspended now (0: none).
  virtual void lockWindowUpdate(int64_t /*hWnd*/) {}
  // The speaker's beep.
  virtual void beep() {}
  // A window should be brought to the front / repainted now.
  virtual void bringToFront(Form&) {}
  virtual void repaint(Form&) {}
  // Tells the Screen object the screens and the areas their panels leave to windows as the window
  // system has them now (Screen::measure). The default keeps what the Screen object holds (the
  // headless backend's screens are the ones its tests set).
  virtual void measureScreens() {}
};

}  // namespace ui
