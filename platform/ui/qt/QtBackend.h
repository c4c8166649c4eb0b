// The Qt Widgets backend of the window model: every loaded form is a real desktop window and
// every control a Qt widget that shows the control's state. The widgets are views: they observe
// their control (ControlView) and redraw from the model, and they hand the user's input to the
// model's entry points, which decide what the input does.
//
// The program installs it once, after the QApplication and the event loop:
//   QApplication app(argc, argv);
//   rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
//   ui::qt::QtBackend::install();
// Installing also sets up the grid's printer and text measure, the clipboard mirror, tells the
// model the screen's size and resolution, and wraps the installed event loop so that the
// program's timers and posted events run as user input does (see runInput), and wait while a
// Refresh waits for a window to show (see repaint). The kit's error window is kitError.
//
// While a command waits for a server call in the innermost loop, an application-wide filter drops
// the user's input to every window of the program (ui::dropHeldInput).
//
// It runs offscreen too (QT_QPA_PLATFORM=offscreen); grabForm saves a picture of any window.
#pragma once

#include "platform/ui/Backend.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace ui {
class Control;
class Form;
}  // namespace ui

class QDrag;
class QTranslator;

namespace ui::qt {

class FormWindow;
class QtGridPrinter;
class WindowFrames;

class QtBackend : public ui::Backend {
 public:
  QtBackend();
  ~QtBackend() override;

  // Installs a new Qt backend (see above) and returns it. From then on, a process that ends by
  // exit() (Qt's X plugin does so when the display goes away) leaves the windows to the system:
  // windows held by static references are not destroyed or hidden after the connection to the
  // window system, or the QApplication, is gone.
  static QtBackend& install();
  // The installed Qt backend, nullptr when another backend (or none) is installed.
  static QtBackend* current();

  // --- Backend --------------------------------------------------------------------------------
  void formLoaded(ui::Form& form) override;
  void formShown(ui::Form& form) override;
  void formHidden(ui::Form& form) override;
  void formUnloaded(ui::Form& form) override;
  void formActivated(ui::Form& form) override;
  void formDestroyed(ui::Form& form) override;
  void controlAdded(ui::Control& control) override;
  void controlRemoved(ui::Control& control) override;
  void lockWindowUpdate(int64_t hWnd) override;
  int kitError(int32_t number, const QString& description, const QString& sourceFile,
               const QString& procedure) override;
  void runModalForm(ui::Form& form) override;
  int msgBox(const QString& prompt, int buttons, const QString& title) override;
  bool inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& result) override;
  bool fileDialog(ui::CommonDialog& dialog, bool save) override;
  ui::Menu* popupMenu(ui::Form& form, ui::Menu& menu, float x, float y, ui::Menu* defaultMenu) override;
  void runDrag(ui::DragSession& session) override;
  void beep() override;
  void bringToFront(ui::Form& form) override;
  // A window that appears at the Refresh is drawn once the window system shows it, which is waited
  // for (see awaitShown). The window is drawn on the desktop when it returns (one round trip).
  void repaint(ui::Form& form) override;
  void measureScreens() override;

  // --- For the program's tools and tests --------------------------------------------------------
  // The window of a loaded form, nullptr when it has none.
  FormWindow* window(const ui::Form& form) const;
  QWidget* windowWidget(const ui::Form& form) const;
  // The main widget that shows a control, nullptr when it has none (timers, dialogs, menus).
  QWidget* widget(const ui::Control& control) const;
  // Applies the view updates that wait for the next pass of the event loop (grid rows, trees and
  // lists changed in bursts) now.
  void flush();
  // Replaces the system's drag loop (QDrag::exec) for a drag that a control starts: tests move
  // the pointer over targets with drag events of their own. Empty: the system's loop again.
  void setDragRunner(std::function<void(QDrag&)> runner) { dragRunner_ = std::move(runner); }
  // The grid printer in use.
  QtGridPrinter& gridPrinter() { return *printer_; }
  // What the program knows of the window manager and the frames it draws, for every window.
  WindowFrames& frames() { return *frames_; }

  // Whether repaint waits for a window to show: the program's posted work and timers wait too.
  bool awaitingWindow() const { return awaited_ != nullptr; }
  // The longest repaint waits for a window to show.
  static constexpr int ShowWaitMs = 1000;

  // Runs model code for one piece of user input: a run-time error that escapes the program's
  // handlers is shown instead of tearing down the event loop; afterwards the keyboard focus and
  // the clipboard follow the model.
  void runInput(const std::function<void()>& fn);
  // Moves Qt's keyboard focus to the control that has the focus in the model.
  void syncFocus();
  // Whether the backend is moving Qt's focus itself (focus events are then not input).
  bool syncingFocus() const { return syncingFocus_ > 0; }
  // What escapeModalWindow found.
  enum class ModalEscape {
    None,     // nothing modal is open
    Closing,  // one was asked to close (or is still on its way out): ask again in a moment
    Waiting,  // the innermost one stays open: a question that Escape does not answer, a window
              // that refuses to close
  };
  // Closes what the program waits on, innermost first and one at a time, as Escape closes it: an
  // open menu, a drag, a box of Qt's own (message, input, file, print and error windows), a
  // modal form (one that Escape leaves open gets its close box next), a print that makes its
  // pages. A window that was closed is on its way out until the procedure that showed it has
  // its answer; until then nothing further is closed. For a request to end the program.
  ModalEscape escapeModalWindow();
  // Shows the modal windows that are minimised (the window manager's minimise button) again and
  // activates the innermost one; for a window of the program that is activated while they wait.
  void showMinimisedModalWindows();
  // The window manager asks `form`'s window to close (its close box) while the innermost modal
  // window above it waits to show (FormWindow::waitsToShow): a window that does not show keeps the
  // user from no other. The modal windows above it close as escapeModalWindow closes them, then
  // the form closes as its close box does; one that stays open (it shows a question Escape does not
  // answer) ends the close there, and so does ClosePastWaitMs. False where no modal window above the
  // form waits to show: the close goes its usual way.
  bool closePastWaitingWindows(ui::Form& form);
  static constexpr int ClosePastWaitMs = 10000;
  // Ends the program when the error-reporting kit was answered so (no unloading, as End does).
  void endProgram();
  // Called from the event loop when the last loaded window has unloaded (hidden windows count),
  // once the handler that unloaded it has returned; not called while a window is loaded again.
  void setLastWindowUnloaded(std::function<void()> fn) { lastWindowUnloaded_ = std::move(fn); }
  // Lets go of every window without touching its widgets and uninstalls itself; the windows stay
  // to the system. For the end of the process only.
  void leaveWindows();
  // Shows a run-time error that no handler of the program took.
  void showUnhandledError(int32_t number, const QString& description);
  // Qt's own texts (the buttons of message boxes, the file dialog, the editors' context menus)
  // follow the program's language, from Qt's installed translations; done before every window
  // and dialog, it costs a comparison when the language is unchanged.
  void followLanguage();

 private:
  void syncClipboard();
  void windowGone();
  // One step of closePastWaitingWindows, again in a moment while a window is on its way out.
  void closePastStep();
  // Waits, at most ShowWaitMs, until the window system shows a window that has just appeared,
  // handling meanwhile its events but for the user's input (kept for later), timers and sockets;
  // returns at once without an X desktop.
  void awaitShown(QWidget& window);
  QPointer<QWidget> awaited_;
  std::function<void()> lastWindowUnloaded_;
  void syncScreenPointer();
  std::map<const ui::Form*, FormWindow*> windows_;
  std::unique_ptr<QtGridPrinter> printer_;
  std::unique_ptr<WindowFrames> frames_;
  std::function<void(QDrag&)> dragRunner_;
  QPointer<QWidget> locked_;
  int syncingFocus_ = 0;
  int screenPointer_ = 0;
  int inputDepth_ = 0;
  bool dragging_ = false;
  // What escapeModalWindow asked last: the box on its way out, the form given Escape and the
  // form given its close box.
  QPointer<QWidget> escapedBox_;
  const ui::Form* escapedForm_ = nullptr;
  const ui::Form* closedForm_ = nullptr;
  // The form closed past the modal windows waiting to show above it, since when, and its next step.
  ui::Form* closingPast_ = nullptr;
  QElapsedTimer closingPastSince_;
  QTimer closingPastStep_;
  QString clipboardSeen_;
  bool clipboardPulling_ = false;
  std::unique_ptr<QTranslator> qtTexts_;
  int qtTextsLanguage_ = -1;
  // Drops the user's input while a command waits for a server call (see QtBackend.cpp).
  std::unique_ptr<QObject> heldInput_;
};

// A picture of a form's window as it is drawn now (the window need not be visible).
QImage grabFormImage(ui::Form& form);
// Saves that picture as a PNG file; false when the form has no window or the file cannot be written.
bool grabForm(ui::Form& form, const QString& pngPath);

}  // namespace ui::qt
