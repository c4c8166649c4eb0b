// Windows (forms) of the window model: load and unload, showing modeless and modal, activation,
// focus and tab order, key preview, Default/Cancel buttons, menus, and the program-wide list of
// loaded forms.
//
// Declaring a form:
//   class frmLogin : public ui::Form {
//   public:
//     frmLogin();                                    // design: sets properties, wires events
//     ui::TextBox txtUserName{this, "txtUserName"};
//     ui::CommandButton cmdOK{this, "cmdOK"};
//     bool LoginSucceeded = false;                   // public variables are plain members
//   private:
//     void Form_Load();
//     void cmdOK_Click();
//   };
//   frmLogin::frmLogin() : Form("frmLogin") {
//     setCaption("Login");
//     cmdOK.setDefault(true);
//     Load = [this] { Form_Load(); };
//     cmdOK.Click = [this] { cmdOK_Click(); };
//   }
// The constructor is the window's design: it runs when an instance is created; Form_Load runs
// when the instance is loaded. The program reaches its forms through FormRef (FormRef.h), which
// loads a form implicitly on use, as the platform does.
//
// Menus are Menu controls of the form (Menu.h); the form's menu bar is its top-level entries.
// A form registers with the language component as it is: LanguageForms.Add(*this) translates its
// caption and every control's and menu entry's design texts ("mls_" + number).
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Control.h"

#include <QString>

#include <functional>
#include <vector>

namespace ui {

class Menu;
class CommandButton;

// Show's style.
constexpr int vbModeless = 0;
constexpr int vbModal = 1;

// QueryUnload's UnloadMode.
constexpr int vbFormControlMenu = 0;
constexpr int vbFormCode = 1;
constexpr int vbAppWindows = 2;
constexpr int vbAppTaskManager = 3;
constexpr int vbFormMDIForm = 4;
constexpr int vbFormOwner = 5;

// WindowState.
constexpr int vbNormal = 0;
constexpr int vbMinimized = 1;
constexpr int vbMaximized = 2;

// BorderStyle.
constexpr int vbBSNone = 0;
constexpr int vbFixedSingle = 1;
constexpr int vbSizable = 2;
constexpr int vbFixedDialog = 3;
constexpr int vbFixedToolWindow = 4;
constexpr int vbSizableToolWindow = 5;

// StartUpPosition: where a window appears when it is first shown after loading. Manual keeps its
// Left and Top; CenterOwner centres it on its owner (without one: on the program's active window,
// else on its first visible window, else on the screen); CenterScreen centres it on the screen;
// WindowsDefault (the default) is CenterOwner here, so that no window opens over the top left of
// the screen. A position that the window's Load gives it stands; the window stays on the screen.
constexpr int vbStartUpManual = 0;
constexpr int vbStartUpOwner = 1;
constexpr int vbStartUpScreen = 2;
constexpr int vbStartUpWindowsDefault = 3;

// PopupMenu flags.
constexpr int vbPopupMenuLeftAlign = 0;
constexpr int vbPopupMenuCenterAlign = 4;
constexpr int vbPopupMenuRightAlign = 8;
constexpr int vbPopupMenuLeftButton = 0;
constexpr int vbPopupMenuRightButton = 2;

class Form : public Control, public lang::TranslatableWindow {
 public:
  explicit Form(QString name);
  ~Form() override;

  QString typeName() const override { return QStringLiteral("Form"); }

  // --- Lifecycle ------------------------------------------------------------------------------
  // The Load statement: loads the form when it is not loaded (raises Load once per loading).
  void load();
  // Whether the form is loaded; does not load it.
  bool isLoaded() const { return loaded_; }
  // Whether the form has been unloaded since it was last loaded (the instance is stale: the
  // next use through FormRef creates a fresh one).
  bool wasUnloaded() const { return unloaded_; }
  // The Unload statement: QueryUnload(Cancel, mode), then Unload(Cancel); forms owned by this one
  // are unloaded first (mode vbFormOwner). Returns false when a handler refused; the form then
  // stays loaded. Unloading a form that is not loaded does nothing and returns true.
  bool unload(int unloadMode = vbFormCode);
  // Shows the form, loading it first. Modal: returns when the form hides or unloads; events,
  // timers and posted events keep running meanwhile. Modeless while a modal form is open
  // raises 401; modal when the form is already visible modeless raises 400.
  void Show(int modal = vbModeless, Form* owner = nullptr);
  // Hides the form (loading it first when it is not loaded, as the platform does).
  void Hide();
  // Whether the form is being shown modally now.
  bool isModal() const { return modal_; }
  // Whether the form is shown modally and nothing modal is open over it (no box, no other form).
  bool innermostModal() const;
  Form* owner() const { return owner_; }

  // --- Properties -----------------------------------------------------------------------------
  QString Caption() const { return caption_; }
  void setCaption(const QString& v);
  int WindowState() const { return windowState_; }
  void setWindowState(int v);
  int BorderStyle() const { return borderStyle_; }
  void setBorderStyle(int v);
  bool KeyPreview() const { return keyPreview_; }
  void setKeyPreview(bool v);
  bool ControlBox() const { return controlBox_; }
  void setControlBox(bool v);
  bool ShowInTaskbar() const { return showInTaskbar_; }
  void setShowInTaskbar(bool v);
  int StartUpPosition() const { return startUpPosition_; }
  void setStartUpPosition(int v);
  // Client area in twips: the outer size less the borders, the caption and the menu bar.
  int ScaleWidth() const;
  int ScaleHeight() const;
  // The outer size less the client size (set by a backend that knows its real frame).
  void setFrameSize(int extraWidth, int extraHeightWithoutMenu, int menuBarHeight);
  void setLeft(int v) override;
  void setTop(int v) override;
  void setWidth(int v) override;
  void setHeight(int v) override;
  void setVisible(bool v) override;
  void setEnabled(bool v) override;
  // The control that has the focus on this form (nullptr when none).
  Control* ActiveControl() const { return activeControl_; }
  void Refresh() override;
  // The platform's Cls / Print are not used; PopupMenu below.

  // --- Controls -------------------------------------------------------------------------------
  // All controls of the form in creation order (menus included).
  const std::vector<Control*>& controls() const { return controls_; }
  // A control by name and index (-1: not an array element); nullptr when none.
  Control* control(const QString& name, int index = -1) const;
  // A control by qualified name "txtName" or "optMode(2)"; nullptr when none.
  Control* findControl(const QString& qualifiedName) const;
  // The top-level entries of the menu bar, in order.
  std::vector<Menu*> menuBar() const;
  // The visible top-level entries exist (then the form has a menu bar).
  bool hasMenuBar() const;
  CommandButton* defaultButton() const;
  CommandButton* cancelButton() const;

  // Shows `menu`'s entries at the mouse pointer (x, y in twips of the form when given) and
  // returns after it closed; the chosen entry's Click has then run.
  void PopupMenu(Menu& menu, int flags = 0, float x = -1, float y = -1, Menu* defaultMenu = nullptr);

  // --- Events ---------------------------------------------------------------------------------
  std::function<void()> Initialize;  // raised by FormRef after the instance is created
  std::function<void()> Load;
  std::function<void()> Activate;
  std::function<void()> Deactivate;
  std::function<void()> Resize;
  std::function<void()> Paint;
  std::function<void(int& Cancel, int UnloadMode)> QueryUnload;
  std::function<void(int& Cancel)> Unload;

  // --- Input from the user ---------------------------------------------------------------------
  // The close box (QueryUnload with vbFormControlMenu). Returns whether the form unloaded; nothing
  // happens while the input is held (acceptsInput).
  bool userClose();
  // The user resizes / moves / minimizes the window (raises Resize where the size changed).
  void userResize(int width, int height);
  void userMove(int left, int top);
  // The window system placed the window: its place and outer size are taken whole before they are
  // told, so that no view sees them half taken; Resize is raised where the client area changed size
  // (the caller knows: a frame drawn anew around the same client area changes the outer size alone).
  void userPlace(int left, int top, int width, int height, bool clientResized);
  void userSetWindowState(int state);
  // The user activates the window (clicks its caption).
  void userActivate();
  // A key typed into the form: goes to the control with the focus (or the form when none), with
  // KeyPreview, Tab, Enter/Escape and menu shortcuts handled as the platform does.
  void userKey(int keyCode, int shift = 0, int ascii = 0);
  // Chooses a menu entry (as by the mouse): its Click runs when the entry and its parents are
  // enabled and visible. Returns false when it cannot be chosen.
  bool userMenu(Menu& entry);
  // A menu shortcut (keyCode with shift state); runs the entry's Click and returns true when an
  // enabled entry (hidden or not) has that shortcut.
  bool userShortcut(int keyCode, int shift);
  // Whether the user's input reaches the form now: loaded, visible, enabled, not behind a modal
  // window, and no command waiting for a server call in the innermost loop (ui::dropHeldInput).
  bool acceptsInput() const;

  // --- Focus ----------------------------------------------------------------------------------
  // Moves the focus to `to` (nullptr: no control), raising LostFocus of the old control first
  // and then GotFocus of the new one. Does nothing when `to` already has it.
  void moveFocus(Control* to);
  // The next (or previous) control in tab order after `from` that can take the focus.
  Control* nextInTabOrder(Control* from, bool backward = false) const;
  // The control that gets the focus when the form is shown: the first in tab order.
  Control* firstInTabOrder() const;

  // --- Properties by name ------------------------------------------------------------------------
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  // Translates the caption and every control's and menu entry's design texts.
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;
  bool isFocusable() const override { return false; }

  // --- Model internals used by controls and backends -------------------------------------------
  void registerControl(Control* c);
  void unregisterControl(Control* c);

 protected:
  void userClickAction(int button, int shift, float x, float y) override;

 private:
  friend class Control;
  // A control of this form became disabled or invisible: the focus moves on.
  void focusLeaving(Control* c);
  static void activate(Form* f);
  static void activateNext(Form* leaving);
  void showWindow();
  void placeAtStart();
  void raiseResize();
  bool queryUnload(int mode);
  void finishUnload();

  std::vector<Control*> controls_;
  Control* activeControl_ = nullptr;
  Form* owner_ = nullptr;
  QString caption_;
  int windowState_ = vbNormal;
  int borderStyle_ = vbSizable;
  bool keyPreview_ = false;
  bool controlBox_ = true;
  bool showInTaskbar_ = true;
  int startUpPosition_ = vbStartUpWindowsDefault;
  bool placedByCode_ = false;  // moved since it loaded, before it was first shown
  bool loaded_ = false;
  bool loading_ = false;
  bool unloaded_ = false;
  bool unloading_ = false;
  bool modal_ = false;
  int modalDepth_ = 0;  // Control::modalDepth() while it is the innermost modal thing
  int frameWidth_ = 120;
  int frameHeight_ = 525;
  int menuBarHeight_ = 300;
  bool shownOnce_ = false;
  Control* focusAnnounced_ = nullptr;  // the control whose GotFocus was raised last
  int normalWidth_ = 0, normalHeight_ = 0;
};

// The loaded forms in load order (the run-time's Forms collection).
std::vector<Form*> Forms();
// The program's active window (nullptr when none of its windows is active).
Form* ActiveForm();
// The modal forms open now, innermost last.
std::vector<Form*> modalForms();
// A loaded form by name (first in load order); nullptr when none.
Form* findForm(const QString& name);
// The forms by handle (window functions); nullptr when none.
Form* formFromHandle(int64_t hWnd);
// A control (or form) of a loaded form by handle; nullptr when none.
Control* controlFromHandle(int64_t hWnd);

// Pending user input: the model's message queue. Input that a backend cannot deliver at once
// (the program is busy) waits here and is delivered, in order, when the event loop runs next;
// KillKey / KillMouse discard what waits for a window (a form: for all its controls).
void queueInput(Control& target, bool keyboard, std::function<void()> deliver);
void discardQueuedInput(int64_t hWnd, bool keyboard);
size_t queuedInputCount();

}  // namespace ui
