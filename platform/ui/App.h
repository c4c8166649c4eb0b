// The program's App object, the Screen object and the window functions of the system that the
// program calls (GetActiveWindow, SetForegroundWindow, SetActiveWindow, InSendMessage,
// LockWindowUpdate, RevokeDragDrop), the input discarding KillKey / KillMouse, and Beep.
#pragma once

#include "platform/runtime/ProgramName.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

namespace ui {

class Form;
class Control;

struct AppObject {
  // The program's name, as its windows and message boxes show it.
  QString Title = rt::ProgramName;
  QString Path;     // the program's folder (no trailing separator)
  QString EXEName;  // the program file's name without extension
  int Major = 2;
  int Minor = 5;
  int Revision = 3234;
  QString ProductName = Title;
  QString CompanyName = QStringLiteral("Velmora");
  QString LegalCopyright = QStringLiteral("Copyright \u00A9 Velmora. All rights reserved.");
  QString FileDescription = Title;
  QString Comments;
  // The notices the system shows while an outgoing call waits or the called component is busy,
  // and how long (ms) a call waits before the user's input brings up the first.
  QString OleRequestPendingMsgText;
  QString OleServerBusyMsgText;
  int OleRequestPendingTimeout = 5000;
  bool PrevInstance = false;
};

// The program's App object. Path and EXEName are taken from the running program's file on
// first use (the current folder and "OPCVindle" when that is unknown).
AppObject& App();

namespace Screen {
// The screen's size in twips (the backend sets it; 1920 x 1080 pixels at 15 twips each when
// no backend told).
int Width();
int Height();
int TwipsPerPixelX();
int TwipsPerPixelY();
void setSize(int widthPixels, int heightPixels, int twipsPerPixel = 15);
// Reads the screens (the primary one's size too) and their usable areas anew from the backend, as
// they are now: panels and screens come and go while the program runs. A window that is placed by
// them asks this once as it opens (it takes the window system a few calls), before it asks the
// functions below.
void measure();
// Every screen of the desktop, in pixels where the system places them (the primary one, Width x
// Height, at 0, 0 among them), and of each the area that windows may take: the screen without the
// panels and bars the system keeps on it (the screen of the same index; the whole screen where
// none is given). setSize makes the primary screen the only one, wholly usable.
void setScreens(const QList<QRect>& pixels, const QList<QRect>& usablePixels = {});
// Whether some part of a rectangle in twips lies on a screen (an empty one counts as one twip).
bool onScreen(int64_t left, int64_t top, int64_t width, int64_t height);
// Whether all of a rectangle in twips lies within the areas that the screens leave to windows, on
// one screen or across several (an empty one counts as one twip).
bool withinUsableAreas(int64_t left, int64_t top, int64_t width, int64_t height);
// The area in twips that windows may take on the screen of a rectangle in twips: the screen that
// holds its top left corner, else the one that holds the most of it, else the primary screen.
QRect usableArea(int64_t left, int64_t top, int64_t width, int64_t height);
// The largest window the screens can show, in twips: as wide and as high as the desktop that all
// screens make together, and at most 32,767 pixels either way (the most a window system takes).
int largestWindowWidth();
int largestWindowHeight();
// Screen.MousePointer: overrides every window's pointer while not 0.
int MousePointer();
void setMousePointer(int v);
}  // namespace Screen

// Window functions. Handles are the forms' and controls' hWnd.
int64_t GetActiveWindow();               // the active form's handle, 0 when none
bool SetForegroundWindow(int64_t hWnd);  // activates the window's form; false for no window
int64_t SetActiveWindow(int64_t hWnd);   // activates; returns the previously active handle
bool InSendMessage();                    // always false: no other thread sends messages
bool LockWindowUpdate(int64_t hWnd);     // 0 unlocks; one window at a time
int64_t lockedWindow();                  // the window locked now, 0 when none
int32_t RevokeDragDrop(int64_t hWnd);    // S_OK; the control takes no more drops
int32_t KillKey(int64_t hWnd);           // discards queued keyboard input; returns 1
int32_t KillMouse(int64_t hWnd);         // discards queued mouse input; returns 1
void Beep();

// The user's input while a command waits for a server call in the innermost loop
// (rt::EventLoop::inputHeld): it reaches no window of the program, and is dropped, not given later.
// Both backends ask this before they hand input on. A press is a mouse button going down (a click,
// a menu or toolbar choice, a close box) or a key going down: once the call has been pending for
// App().OleRequestPendingTimeout ms, the first press shows App().OleRequestPendingMsgText with OK,
// once per call. The notice runs its own loop, which takes input; the call goes on waiting under it.
enum class UserInput { Press, Other };
// Whether the input is held now (then it was dropped, and the notice shown when due).
bool dropHeldInput(UserInput input);

// The number of beeps so far (tests).
int beepCount();

}  // namespace ui
