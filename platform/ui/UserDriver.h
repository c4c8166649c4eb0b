// Driving the program as a user, without a display: the one test API behind the unit tests of the
// windows and the scenario driver. Controls are named by paths "Form.control", with an index for
// array elements ("Form1.optMode(2)"); "Form" alone is the form. Properties are read by
// "Form.control.Property" (the property may address into a collection as the control documents:
// "Form1.tvwServers.Nodes(\"key\").Text", "Form1.lstItems.List(2)").
//
// Every action goes through the same entry points as the Qt backend's input (userClick,
// userKey, userMenu...), so the platform's rules apply: the focus moves first (LostFocus of the
// old control, GotFocus of the new one), then the mouse events and Click. An action on a control
// the user cannot reach (disabled, hidden, behind a modal window, form not loaded) fails with
// ScriptFailure, like a wrong answer of the headless script. While a command waits for a server
// call in the innermost loop, every action is dropped as the user's input is (ui::dropHeldInput):
// it does nothing, and a press may show the notice of the pending call.
#pragma once

#include "platform/ui/App.h"
#include "platform/ui/Headless.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace ui {

class Form;
class Control;

class UserDriver {
 public:
  UserDriver() = default;

  // --- Finding ------------------------------------------------------------------------------
  // A loaded form by name; fails when none is loaded.
  Form& form(const QString& name) const;
  // The control (or form) of a path; fails when there is none.
  Control& control(const QString& path) const;
  template <class T>
  T& control(const QString& path) const {
    auto* c = dynamic_cast<T*>(&control(path));
    if (!c) fail(QStringLiteral("%1 is not of the expected type").arg(path));
    return *c;
  }
  bool isLoaded(const QString& formName) const;
  // The names of the loaded forms, in load order.
  QStringList forms() const;

  // --- Mouse ----------------------------------------------------------------------------------
  void click(const QString& path, int button = 1, int shift = 0);
  void dblClick(const QString& path);
  void rightClick(const QString& path);
  void mouseDown(const QString& path, int button, int shift, float x, float y);
  void mouseMove(const QString& path, int button, int shift, float x, float y);
  void mouseUp(const QString& path, int button, int shift, float x, float y);
  // An action on an item of a control: "click", "dblclick", "rclick", "select", ... on a tree
  // node key, grid cell "row,col", list item text or "#index", toolbar button index, panel...
  void item(const QString& path, const QString& action, const QString& item);
  // A drag from `sourcePath` (started by the program's own mouse handlers: this presses the left
  // button on the source, or on its item when given, and moves) dropped on `targetPath`.
  void drag(const QString& sourcePath, const QString& sourceItem, const QString& targetPath);

  // --- Keyboard -------------------------------------------------------------------------------
  // Types text into a control (the focus moves there first); "\r" is Enter, "\t" Tab.
  void type(const QString& path, const QString& text);
  // One key by name ("Enter", "Escape", "Tab", "F3", "Ctrl+V", "Delete"...).
  void key(const QString& path, const QString& keyName);
  // Pastes text into a text box (through KeyPress, character by character).
  void paste(const QString& path, const QString& text);

  // --- Commands ---------------------------------------------------------------------------------
  // Chooses a menu entry: "Form1.mnuFileExit" (the menus above it open first).
  void menu(const QString& path);
  // A shortcut key on a form ("Ctrl+S", "F3"); fails when no enabled entry has it.
  void shortcut(const QString& formName, const QString& keyName);
  // Sets a check box to `value` (0 or 1) by clicking it when it differs.
  void check(const QString& path, int value);
  // Selects an option button by clicking it.
  void option(const QString& path);
  // Selects a list or combo item by text or "#index".
  void select(const QString& path, const QString& item);
  // The user closes a window (close box).
  void close(const QString& formName);

  // --- Time -------------------------------------------------------------------------------------
  // Runs the virtual event loop for ms (timers, posted events); fails without a virtual loop.
  void advance(int64_t ms);
  // Handles the posted events (DoEvents).
  void doEvents();

  // --- Reading and setting ------------------------------------------------------------------------
  // A property by path "Form.control.Property" or "Form.Property".
  QString prop(const QString& path) const;
  QString prop(const QString& formName, const QString& controlName, const QString& property) const;
  // Sets a property as code does (for setting up a state).
  void setProp(const QString& path, const QString& value);

  // Splits "Form.control(1).Prop(x).y" into the control path and the property; the control part
  // is empty when the path names a form property. Exposed for the scenario driver.
  void splitPropertyPath(const QString& path, QString& controlPath, QString& property) const;

  [[noreturn]] static void fail(const QString& message);

 private:
  Control& reachable(const QString& path, const char* what) const;
  // Whether the action on `path` is held (and so dropped); fails when there is no such control.
  bool held(const QString& path, UserInput input) const;
};

}  // namespace ui
