// The base of every control of the window model: name, control-array index, owning form,
// container, geometry in twips, the common properties and the common events.
//
// The model holds all state and raises the events; a backend (Qt widgets, or nothing in tests)
// observes it through ControlView and feeds the user's input in through the user*() entry points,
// which apply the platform's rules (focus first, then the mouse events, then Click).
//
// Declaring controls: a form declares them as members, constructed with the form and the name:
//   ui::TextBox txtName{this, "txtName"};
// Control arrays: each element is constructed with its Index (or lives in a ControlArray, see
// ControlArray.h); the form wires each element's events with a lambda that captures the index:
//   optMode[i].Click = [this, i] { optMode_Click(i); };
//
// Events are std::function members named as the platform's events; an empty handler is not
// called. Arguments the platform passes by reference (KeyCode, KeyAscii, Cancel) are references.
#pragma once

#include "platform/runtime/EventLoop.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace ui {

class Form;
class Control;

// Mouse buttons and shift states of the mouse and key events.
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

// Mouse pointers.
constexpr int vbDefault = 0;
constexpr int vbArrow = 1;
constexpr int vbCrosshair = 2;
constexpr int vbIbeam = 3;
constexpr int vbSizePointer = 5;
constexpr int vbSizeNESW = 6;
constexpr int vbSizeNS = 7;
constexpr int vbSizeNWSE = 8;
constexpr int vbSizeWE = 9;
constexpr int vbUpArrow = 10;
constexpr int vbHourglass = 11;
constexpr int vbNoDrop = 12;
constexpr int vbArrowHourglass = 13;
constexpr int vbArrowQuestion = 14;
constexpr int vbSizeAll = 15;

// System colours as the platform encodes them (&H800000xx); others are &H00BBGGRR.
constexpr int32_t vbWindowBackground = static_cast<int32_t>(0x80000005u);
constexpr int32_t vbWindowText = static_cast<int32_t>(0x80000008u);
constexpr int32_t vbButtonFace = static_cast<int32_t>(0x8000000Fu);
constexpr int32_t vbButtonText = static_cast<int32_t>(0x80000012u);
constexpr int32_t vbGrayText = static_cast<int32_t>(0x80000011u);
constexpr int32_t vbHighlight = static_cast<int32_t>(0x8000000Du);
constexpr int32_t vbHighlightText = static_cast<int32_t>(0x8000000Eu);
constexpr int32_t vbInfoBackground = static_cast<int32_t>(0x80000018u);
constexpr int32_t vbBlack = 0x000000;
constexpr int32_t vbWhite = 0xFFFFFF;
constexpr int32_t vbRed = 0x0000FF;
constexpr int32_t vbGreen = 0x00FF00;
constexpr int32_t vbBlue = 0xFF0000;
constexpr int32_t vbYellow = 0x00FFFF;

// Drag and drop (OLEDragMode / OLEDropMode, effects).
constexpr int vbOLEDragManual = 0;
constexpr int vbOLEDragAutomatic = 1;
constexpr int vbOLEDropNone = 0;
constexpr int vbOLEDropManual = 1;
constexpr int vbDropEffectNone = 0;
constexpr int vbDropEffectCopy = 1;
constexpr int vbDropEffectMove = 2;
constexpr int vbDropEffectScroll = static_cast<int>(0x80000000u);
constexpr int vbEnter = 0;  // OLEDragOver State
constexpr int vbLeave = 1;
constexpr int vbOver = 2;

class DataObject;

// The backend's view of one control (or form): told after every property change.
class ControlView {
 public:
  virtual ~ControlView() = default;
  // `name` is the property's name as read through Control::property ("Text", "Caption", ...);
  // for collections it names the collection ("List", "Nodes", "Cells", ...).
  virtual void propertyChanged(const QString& name) = 0;
};

// Font basics.
struct Font {
  QString Name = QStringLiteral("MS Sans Serif");
  float Size = 8.25f;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  friend bool operator==(const Font&, const Font&) = default;
};

class Control {
 public:
  // `form` owns the control; the control registers itself with it (a Form passes nullptr for
  // itself). `index` is the control-array index, -1 for a control that is not in an array.
  Control(Form* form, QString name, int index = -1);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The control's type as the run-time's TypeName shows it ("TextBox", "CommandButton", ...).
  virtual QString typeName() const = 0;

  QString Name() const { return name_; }
  int Index() const { return index_; }
  // "txtName" or "optMode(2)".
  QString qualifiedName() const;
  Form* parentForm() const { return form_; }
  // The Frame or PictureBox holding the control; nullptr for the form itself. Option buttons
  // form one group per container; tab order is per form.
  Control* Container() const { return container_; }
  void setContainer(Control* container);

  // Geometry in twips, relative to the container's client area.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  virtual void setLeft(int v);
  virtual void setTop(int v);
  virtual void setWidth(int v);
  virtual void setHeight(int v);
  // The platform's Move method; -1 leaves a value unchanged.
  void Move(int left, int top = -1, int width = -1, int height = -1);

  bool Enabled() const { return enabled_; }
  virtual void setEnabled(bool v);
  bool Visible() const { return visible_; }
  virtual void setVisible(bool v);
  int TabIndex() const { return tabIndex_; }
  void setTabIndex(int v);
  bool TabStop() const { return tabStop_; }
  void setTabStop(bool v);
  QString ToolTipText() const { return toolTipText_; }
  void setToolTipText(const QString& v);
  int MousePointer() const { return mousePointer_; }
  void setMousePointer(int v);
  QString Tag() const { return tag_; }
  void setTag(const QString& v);
  int32_t BackColor() const { return backColor_; }
  void setBackColor(int32_t v);
  int32_t ForeColor() const { return foreColor_; }
  void setForeColor(int32_t v);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  void setFontBold(bool v);
  void setFontSize(float v);
  void setFontName(const QString& v);
  // The platform's opaque window handle (0 for windowless controls: Label, Image, Line, Timer).
  int64_t hWnd() const { return hWnd_; }

  // Drag and drop inside the program.
  int OLEDragMode() const { return oleDragMode_; }
  void setOLEDragMode(int v);
  int OLEDropMode() const { return oleDropMode_; }
  void setOLEDropMode(int v);
  // Starts a drag from this control: raises OLEStartDrag to fill the data object and the
  // allowed effects; the backend (or the test driver) then carries it to a target.
  void OLEDrag();

  // Gives the control the focus (LostFocus of the old one, then GotFocus). Raises 5 when the
  // control cannot take the focus (disabled, invisible, on a hidden form, or windowless).
  virtual void SetFocus();
  // The platform's Refresh method: asks the view to redraw now.
  virtual void Refresh();
  // The platform's ZOrder method: 0 front, 1 back.
  void ZOrder(int position = 0);

  // Whether the control can take the focus now: a windowed control that is enabled and visible,
  // with every container enabled and visible, on a form that is loaded.
  virtual bool canFocus() const;
  // Windowless or purely decorative controls never take the focus.
  virtual bool isFocusable() const { return true; }
  // Menus, timers, lines, images and dialogs have no place in the tab order.
  virtual bool hasTabIndex() const { return true; }
  // Called by the form after it has loaded (before Form_Load runs) and when it unloads (after
  // Form_Unload agreed): a timer starts and stops here.
  virtual void formLoaded() {}
  virtual void formUnloaded() {}

  // --- Common events --------------------------------------------------------------------------
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  std::function<void(int& KeyCode, int Shift)> KeyDown;
  std::function<void(int& KeyCode, int Shift)> KeyUp;
  std::function<void(int& KeyAscii)> KeyPress;
  std::function<void(int Button, int Shift, float X, float Y)> MouseDown;
  std::function<void(int Button, int Shift, float X, float Y)> MouseMove;
  std::function<void(int Button, int Shift, float X, float Y)> MouseUp;
  // Drag and drop events.
  std::function<void(DataObject& Data, int& AllowedEffects)> OLEStartDrag;
  std::function<void(DataObject& Data, int& Effect, int Button, int Shift, float X, float Y, int State)> OLEDragOver;
  std::function<void(DataObject& Data, int& Effect, int Button, int Shift, float X, float Y)> OLEDragDrop;
  std::function<void(int& Effect)> OLECompleteDrag;

  // --- Input from the user (the Qt backend and the test driver share these) -------------------
  // A click with the left button (or `button`) at x, y (twips in the control): focus moves to the
  // control first when it can take it, then MouseDown, MouseUp and the control's own click
  // behaviour (userClickAction). Nothing happens when the control or its form does not take input.
  virtual void userClick(int button = vbLeftButton, int shift = 0, float x = 0, float y = 0);
  // A double-click: a click, then the control's double-click behaviour (userDblClickAction: DblClick)
  // and the MouseUp of the second release.
  virtual void userDblClick(int button = vbLeftButton, int shift = 0, float x = 0, float y = 0);
  // The parts of a click and a double-click for a mouse that reports them one by one. userPress:
  // the form comes forward and the focus moves as for a click, then MouseDown. userRelease:
  // MouseUp, then the click behaviour when `click` (the button came up over the control and not
  // after a double-click). userDblPress: the second press of a double-click, the double-click
  // behaviour. Each does nothing when the control or its form does not take input.
  void userPress(int button, int shift, float x, float y);
  void userRelease(int button, int shift, float x, float y, bool click = true);
  void userDblPress(int button, int shift, float x, float y);
  virtual void userMouseDown(int button, int shift, float x, float y);
  virtual void userMouseMove(int button, int shift, float x, float y);
  virtual void userMouseUp(int button, int shift, float x, float y);
  // One key: KeyDown, then (for a character) KeyPress, then KeyUp, with the form's KeyPreview,
  // Tab, and Enter/Escape going to the Default/Cancel buttons. `ascii` is 0 for a key that makes
  // no character. Goes to the control only when it has the focus (the form moves it there).
  void userKey(int keyCode, int shift = 0, int ascii = 0);
  // Types a text, one character at a time, through userKey.
  void userType(const QString& text);
  // Whether the user can reach the control now (enabled and visible with its containers, form
  // loaded, visible, enabled and not behind a modal window, the input not held: Form::acceptsInput).
  bool acceptsInput() const;

  // Actions on the items of a control (tree node by key, list item, grid cell "row,col", toolbar
  // button index, status panel, tab): action is "click", "dblclick", "rclick", "check", "expand",
  // "collapse", "select", "press" (the left button goes down over the item, selecting it as a
  // press does, with MouseDown, and stays down: the start of a drag) and whatever else a control
  // documents. The base raises 438; an unknown item raises 5 or 35601.
  virtual void userItemAction(const QString& action, const QString& item);

  // --- Properties by name (test driver, scenarios, the backend's generic views) ---------------
  // The value of a property as text ("True"/"False" for booleans, numbers in decimal). A name
  // may address into a collection, as each control documents, e.g. "List(2)", "Nodes(k).Text".
  // Raises 438 for a name the control does not have.
  virtual QString property(const QString& name) const;
  // Sets a property from text, for scenarios; raises 438 for an unknown or read-only name and
  // 13 for a value that does not convert.
  virtual void setProperty(const QString& name, const QString& value);
  // Whether `name` names the property (or collection or member) `expected`: names compare without
  // regard to case and to blanks around them, for every control alike.
  static bool isProperty(const QString& name, const char* expected);

  // Translation of the design texts: every text that holds a placeholder "mls_" + number is
  // replaced by translate(text) (which returns the text unchanged when it is not a placeholder).
  virtual void applyDesignTexts(const std::function<QString(const QString&)>& translate);

  // The backend's view; notified after every change.
  ControlView* view() const { return view_; }
  void setView(ControlView* v) { view_ = v; }

  // Helpers for derived controls ---------------------------------------------------------------
  // Tells the view that `property` changed.
  void changed(const QString& property);
  // Calls an event handler when set, counting the dispatch so that a form unloaded inside its
  // own handler is not destroyed while the handler still runs.
  template <class F, class... A>
  void raise(const F& handler, A&&... args) {
    if (!handler) return;
    DispatchGuard guard;
    handler(std::forward<A>(args)...);
  }
  // While any DispatchGuard lives, event handlers are on the stack.
  struct DispatchGuard {
    DispatchGuard();
    ~DispatchGuard();
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;
  };
  static int dispatchDepth();
  // While any ModalGuard lives, a modal thing runs the event loop for the user: a modal form, a
  // message or input box, a file dialog, a popup menu, a drag, or the kit's error window. Its loop
  // is then the innermost one, and takes the user's input even while a command waits around it.
  struct ModalGuard {
    ModalGuard();
    ~ModalGuard();
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

   private:
    rt::EventLoop::UserLoop loop_;
  };
  static int modalDepth();

 protected:
  // What a click does after the mouse events (raise Click, toggle a check box, ...).
  virtual void userClickAction(int button, int shift, float x, float y);
  // What a double-click does after the mouse events (default: DblClick).
  virtual void userDblClickAction(int button, int shift, float x, float y);
  // A key that reached this control; the defaults raise KeyDown / KeyPress / KeyUp. A control that
  // applies keys (TextBox, ListBox, ...) overrides keyPressAction to apply the (changed) key.
  virtual void keyDownAction(int& keyCode, int shift);
  virtual void keyPressAction(int& keyAscii);
  virtual void keyUpAction(int& keyCode, int shift);
  // Whether Enter / Escape / Tab / arrows are consumed by this control rather than the form
  // (a multi-line text box keeps Enter; a command button with the focus takes Enter itself).
  virtual bool wantsKey(int keyCode, int shift) const;
  // Parses an argument "Name(arg)" and the rest after it: for "Nodes(k).Text" gives
  // head "Nodes", arg "k", rest "Text". Returns false when the name has no parentheses.
  static bool splitIndexed(const QString& name, QString& head, QString& arg, QString& rest);
  // Text conversions for properties.
  static QString boolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
  static bool textBool(const QString& v);
  static int textInt(const QString& v);
  static double textDouble(const QString& v);
  [[noreturn]] static void noSuchProperty(const QString& name);
  // Assigns a handle from the program-wide counter (windowed controls and forms).
  void assignHandle();

  friend class Form;
  Form* form_ = nullptr;

 private:
  QString name_;
  int index_ = -1;
  Control* container_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 1215, height_ = 495;
  bool enabled_ = true;
  bool visible_ = true;
  int tabIndex_ = 0;
  bool tabStop_ = true;
  QString toolTipText_;
  int mousePointer_ = vbDefault;
  QString tag_;
  int32_t backColor_ = vbButtonFace;
  int32_t foreColor_ = vbButtonText;
  Font font_;
  int64_t hWnd_ = 0;
  int oleDragMode_ = vbOLEDragManual;
  int oleDropMode_ = vbOLEDropNone;
  ControlView* view_ = nullptr;
};

}  // namespace ui
