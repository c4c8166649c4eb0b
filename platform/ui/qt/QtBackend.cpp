#include "platform/ui/qt/QtBackend.h"

#include "platform/lang/InterfaceLocale.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/QtGridPrinter.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/ViewBase.h"
#include "platform/ui/qt/WindowFrames.h"
#include "platform/ui/qt/Xcb.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDrag>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

// The program's icons live in the resources of this library.
static void initProgramIcons() { Q_INIT_RESOURCE(icons); }

namespace ui::qt {

const char* const kDragMimeType = "application/x-opcvindle-drag";

namespace {
QtBackend*& currentSlot() {
  static QtBackend* b = nullptr;
  return b;
}

// The event loop in use, with the program's timers and posted events run as input is: an error
// that escapes their handlers is shown, and the views follow the model afterwards.
class GuardedEventLoop : public rt::EventLoop {
 public:
  explicit GuardedEventLoop(std::unique_ptr<rt::EventLoop> inner) : inner_(std::move(inner)) {}
  int64_t nowMs() const override { return inner_->nowMs(); }
  void post(std::function<void()> fn) override { inner_->post(guarded(std::move(fn))); }
  // Unguarded: run as input, the task would count as an event handler and find itself running.
  void postHousekeeping(std::function<void()> fn) override { inner_->postHousekeeping(std::move(fn)); }
  rt::TimerId startTimer(int intervalMs, bool singleShot, std::function<void()> fn) override {
    return inner_->startTimer(intervalMs, singleShot, guarded(std::move(fn)));
  }
  void stopTimer(rt::TimerId id) override { inner_->stopTimer(id); }
  void doEvents() override { inner_->doEvents(); }
  bool runUntil(const std::function<bool()>& done) override { return inner_->runUntil(done); }
  int exec() override { return inner_->exec(); }
  void quit(int code) override { inner_->quit(code); }

 private:
  static std::function<void()> guarded(std::function<void()> fn) {
    return [fn = std::move(fn)] {
      QtBackend* b = QtBackend::current();
      if (b && b->awaitingWindow())
        rt::EventLoop::instance().post(fn);  // once the wait is over (QtBackend::repaint)
      else if (b)
        b->runInput(fn);
      else
        fn();
    };
  }
  std::unique_ptr<rt::EventLoop> inner_;
};

// The user's input while a command waits for a server call in the innermost loop
// (ui::dropHeldInput): mouse, wheel, keys, shortcuts, context menus and the window manager's close
// are dropped before they reach any window of the program. Painting, moving, resizing, activation,
// timers and the program's own events pass; so does everything while a window's own loop (a box,
// a modal window opened meanwhile) is the innermost one.
class HeldInputFilter : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    ui::UserInput input = ui::UserInput::Other;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonDblClick:
      case QEvent::TabletPress:
      case QEvent::TouchBegin:
      case QEvent::KeyPress:
      case QEvent::Shortcut:  // a key that a menu entry has as its shortcut comes as this alone
        input = ui::UserInput::Press;
        break;
      case QEvent::Close:
        if (!event->spontaneous()) return false;  // the program's own closing goes on
        input = ui::UserInput::Press;             // the close box
        break;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseMove:
      case QEvent::NonClientAreaMouseButtonRelease:
      case QEvent::NonClientAreaMouseMove:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::Wheel:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod:
      case QEvent::ContextMenu:
        break;
      default:
        return false;
    }
    if (!rt::EventLoop::inputHeld()) return false;
    event->ignore();  // a close ignored leaves the window open
    ui::dropHeldInput(input);
    return true;
  }
};
}  // namespace

QtBackend::QtBackend() {
  initProgramIcons();
  // Every window shows the program's icon.
  QApplication::setWindowIcon(programIcon(QStringLiteral("program")));
  // (A virtual loop of tests stays as it is: the tests drive it themselves.)
  if (rt::EventLoop::installed() && !dynamic_cast<GuardedEventLoop*>(&rt::EventLoop::instance()) &&
      !dynamic_cast<rt::VirtualEventLoop*>(&rt::EventLoop::instance()))
    rt::EventLoop::install(std::make_unique<GuardedEventLoop>(rt::EventLoop::install(nullptr)));
  measureScreen();
  frames_ = std::make_unique<WindowFrames>();
  printer_ = std::make_unique<QtGridPrinter>();
  ui::Grid::setPrinter(printer_.get());
  ui::Grid::setTextMeasure([](const QString& text, const ui::Font& font) {
    // Sizing columns measures every cell in one font: the advances of the characters are kept
    // for that font, and a text's width is their sum (what the cells show, without kerning).
    static ui::Font lastFont;
    static std::optional<QFontMetricsF> metrics;
    static std::array<qreal, 256> latin{};
    static QHash<char16_t, qreal> others;
    if (!metrics || !(lastFont == font)) {
      metrics.emplace(toQFont(font));
      lastFont = font;
      for (size_t c = 0; c < latin.size(); ++c) latin[c] = metrics->horizontalAdvance(QChar(static_cast<char16_t>(c)));
      others.clear();
    }
    qreal width = 0;
    for (QChar ch : text) {
      const char16_t u = ch.unicode();
      if (u < latin.size()) {
        width += latin[u];
      } else {
        auto it = others.find(u);
        if (it == others.end()) it = others.insert(u, metrics->horizontalAdvance(ch));
        width += *it;
      }
    }
    return toTwips(static_cast<int>(std::ceil(width)));
  });
  // The model's clipboard follows the system's, and the other way round after each input.
  if (QClipboard* cb = QGuiApplication::clipboard()) {
    clipboardSeen_ = cb->text();
    ui::Clipboard::SetText(clipboardSeen_);
    QObject::connect(cb, &QClipboard::dataChanged, qApp, [this] {
      if (currentSlot() != this || clipboardPulling_) return;
      clipboardSeen_ = QGuiApplication::clipboard()->text();
      ui::Clipboard::SetText(clipboardSeen_);
    });
  }
  heldInput_ = std::make_unique<HeldInputFilter>();
  QCoreApplication::instance()->installEventFilter(heldInput_.get());
  closingPastStep_.setSingleShot(true);
  QObject::connect(&closingPastStep_, &QTimer::timeout, [this] { closePastStep(); });
  currentSlot() = this;
}

QtBackend::~QtBackend() {
  if (currentSlot() == this) currentSlot() = nullptr;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(heldInput_.get());
  if (qtTexts_) QCoreApplication::removeTranslator(qtTexts_.get());
  if (screenPointer_ != 0) QApplication::restoreOverrideCursor();
  if (ui::Grid::setPrinter(nullptr) != printer_.get()) {
    // Someone else installed a printer meanwhile; leave theirs.
  }
  ui::Grid::setTextMeasure(nullptr);
  for (auto& [form, window] : windows_) {
    window->detach();
    delete window;
  }
  windows_.clear();
}

namespace {
ui::Backend* leftAtExit = nullptr;
// At exit, before the static window references are destroyed (they were made before the backend).
void leaveWindowsAtExit() {
  if (QtBackend* b = QtBackend::current()) b->leaveWindows();
}
}  // namespace

void QtBackend::leaveWindows() {
  for (auto& [form, window] : windows_) window->detach();
  windows_.clear();
  if (currentSlot() == this) currentSlot() = nullptr;
  // Never destroyed: the process ends, and the window system may be gone.
  if (ui::Backend::installed() && &ui::Backend::instance() == this)
    leftAtExit = ui::Backend::install(nullptr).release();
}

QtBackend& QtBackend::install() {
  static const bool atExit = std::atexit(leaveWindowsAtExit) == 0;
  (void)atExit;
  auto backend = std::make_unique<QtBackend>();
  QtBackend& ref = *backend;
  ui::Backend::install(std::move(backend));
  return ref;
}

QtBackend* QtBackend::current() { return currentSlot(); }

FormWindow* QtBackend::window(const ui::Form& form) const {
  auto it = windows_.find(&form);
  return it == windows_.end() ? nullptr : it->second;
}

QWidget* QtBackend::windowWidget(const ui::Form& form) const { return window(form); }

QWidget* QtBackend::widget(const ui::Control& control) const {
  const ui::Form* form = control.parentForm();
  if (!form) return nullptr;
  FormWindow* w = window(*form);
  if (!w) return nullptr;
  if (&control == form) return w;
  ViewBase* v = w->viewOf(&control);
  return v ? v->widget() : nullptr;
}

void QtBackend::flush() {
  syncScreenPointer();
  for (auto& [form, window] : windows_) {
    window->createViews();
    window->flush();
  }
}

// --- Input --------------------------------------------------------------------------------------

void QtBackend::runInput(const std::function<void()>& fn) {
  ++inputDepth_;
  try {
    ui::Control::DispatchGuard guard;
    fn();
  } catch (const rt::EndProgram&) {
    endProgram();
  } catch (const rt::RuntimeError& e) {
    showUnhandledError(e.Number, e.Description);
  } catch (const std::exception& e) {
    showUnhandledError(rt::err::E_FAIL, QString::fromLocal8Bit(e.what()));
  }
  --inputDepth_;
  // Controls loaded or unloaded by the program get or lose their views; the focus and the
  // clipboard follow the model.
  for (auto& [form, window] : windows_) window->createViews();
  syncFocus();
  syncClipboard();
  syncScreenPointer();
}

void QtBackend::syncScreenPointer() {
  // Screen.MousePointer covers every window of the program while it is not 0.
  const int wanted = ui::Screen::MousePointer();
  if (wanted == screenPointer_) return;
  if (screenPointer_ != 0) QApplication::restoreOverrideCursor();
  screenPointer_ = 0;
  QCursor c;
  if (wanted != 0 && toCursor(wanted, c)) {
    QApplication::setOverrideCursor(c);
    screenPointer_ = wanted;
  }
}

void QtBackend::endProgram() {
  // The program ends at once, as its End statement does: no more events, no unloading.
  for (auto& [form, window] : windows_) window->hide();
  std::fflush(nullptr);
  if (inputDepth_ <= 1 && ui::modalForms().empty() && !QApplication::activeModalWidget() &&
      !QApplication::activePopupWidget()) {
    QCoreApplication::exit(0);
    return;
  }
  // Inside a modal window or a nested loop there is no way back to the program's own code.
  std::_Exit(0);
}

void QtBackend::showUnhandledError(int32_t number, const QString& description) {
  const QString text = QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(description);
  QWidget* parent = nullptr;
  if (ui::Form* f = ui::ActiveForm()) parent = windowWidget(*f);
  ui::Control::DispatchGuard guard;
  ui::Control::ModalGuard modal;
  showMessageBox(parent, text, ui::vbCritical, ui::App().Title);
}

void QtBackend::syncFocus() {
  ui::Form* f = ui::ActiveForm();
  if (!f) return;
  FormWindow* w = window(*f);
  if (!w || !w->alive() || !w->isVisible()) return;
  QWidget* target = w->client();
  if (ui::Control* c = f->ActiveControl()) {
    if (ViewBase* v = w->viewOf(c)) {
      if (QWidget* fw = v->focusTarget(); fw && fw->isEnabled() && fw->isVisibleTo(w)) target = fw;
    }
  }
  if (target->hasFocus() || (w->focusWidget() == target && !w->isActiveWindow())) return;
  // The focus is inside the control already (an inner editor), or in a menu, a popup or a box
  // of Qt's own that is open now: it stays there.
  QWidget* now = QApplication::focusWidget();
  if (now && (target->isAncestorOf(now) || qobject_cast<QMenuBar*>(now))) return;
  if (QApplication::activePopupWidget()) return;
  if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != w) return;
  ++syncingFocus_;
  target->setFocus(Qt::OtherFocusReason);
  --syncingFocus_;
}

void QtBackend::syncClipboard() {
  const QString model = ui::Clipboard::GetText();
  if (model == clipboardSeen_) return;
  clipboardSeen_ = model;
  if (QClipboard* cb = QGuiApplication::clipboard()) {
    clipboardPulling_ = true;
    cb->setText(model);
    clipboardPulling_ = false;
  }
}

// --- Forms --------------------------------------------------------------------------------------

namespace {
// The window a box or dialog of Qt's own opens over: the active form's, put on the desktop first
// when the form shows it from its own show (its Load or Activate).
QWidget* activeParent(const QtBackend& b) {
  if (ui::Form* f = ui::ActiveForm()) {
    if (FormWindow* w = b.window(*f)) {
      w->appearIfPending();
      if (w->isVisible()) return w;
    }
  }
  return nullptr;
}
}  // namespace

void QtBackend::followLanguage() {
  const bool german = lang::LanguageResources::language() == lang::Language::German;
  if (qtTextsLanguage_ == int(german)) return;
  qtTextsLanguage_ = int(german);
  if (qtTexts_) {
    QCoreApplication::removeTranslator(qtTexts_.get());
    qtTexts_.reset();
  }
  if (!german) return;  // Qt's own texts are English
  auto translator = std::make_unique<QTranslator>();
  if (translator->load(lang::interfaceLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator.get()))
    qtTexts_ = std::move(translator);
}

namespace {
void deleteWhenFree(FormWindow* w) {
  // A box of Qt's own open on the window (a message box whose exec() is on the stack) is its
  // child: the window goes only once the box has closed.
  for (QDialog* d : w->findChildren<QDialog*>()) {
    if (d->isWindow() && d->isVisible()) {
      QObject::connect(
          d, &QDialog::finished, w, [w] { deleteWhenFree(w); }, Qt::SingleShotConnection);
      return;
    }
  }
  w->deleteLater();
}
}  // namespace

void QtBackend::formLoaded(ui::Form& form) {
  if (window(form)) return;
  followLanguage();
  auto* w = new FormWindow(*this, form);
  windows_[&form] = w;
  w->createViews();
}

void QtBackend::formShown(ui::Form& form) {
  if (!window(form)) formLoaded(form);
  if (FormWindow* w = window(form)) {
    w->createViews();
    w->flush();
    w->showFromModel();
  }
}

void QtBackend::formHidden(ui::Form& form) {
  if (FormWindow* w = window(form)) w->hideFromModel();
}

void QtBackend::formUnloaded(ui::Form& form) {
  auto it = windows_.find(&form);
  if (it == windows_.end()) return;
  FormWindow* w = it->second;
  windows_.erase(it);
  w->detach();
  w->hideFromModel();
  // The window may be handling the event that unloaded it: it goes when the loop is back.
  deleteWhenFree(w);
  windowGone();
}

void QtBackend::windowGone() {
  if (!windows_.empty() || !lastWindowUnloaded_) return;
  QTimer::singleShot(0, qApp, [this] {
    if (currentSlot() == this && windows_.empty() && lastWindowUnloaded_) lastWindowUnloaded_();
  });
}

void QtBackend::controlAdded(ui::Control& control) {
  if (ui::Form* f = control.parentForm()) {
    if (FormWindow* w = window(*f)) w->createViews(true);
  }
}

void QtBackend::controlRemoved(ui::Control& control) {
  // Called while the control is destroyed: only its address is used.
  for (auto& [form, window] : windows_) window->dropView(&control);
}

void QtBackend::lockWindowUpdate(int64_t hWnd) {
  if (locked_) locked_->setUpdatesEnabled(true);
  locked_ = nullptr;
  if (hWnd == 0) return;
  if (ui::Control* c = ui::controlFromHandle(hWnd)) {
    if (QWidget* w = widget(*c)) {
      locked_ = w;
      w->setUpdatesEnabled(false);
    }
  }
}

int QtBackend::kitError(int32_t number, const QString& description, const QString& sourceFile,
                        const QString& procedure) {
  followLanguage();
  return showKitError(activeParent(*this), number, description, sourceFile, procedure);
}

void QtBackend::formActivated(ui::Form& form) {
  if (FormWindow* w = window(form)) w->activateFromModel();
}

void QtBackend::formDestroyed(ui::Form& form) {
  auto it = windows_.find(&form);
  if (it == windows_.end()) return;
  FormWindow* w = it->second;
  windows_.erase(it);
  w->detach();
  w->hide();
  deleteWhenFree(w);
  windowGone();
}

void QtBackend::runModalForm(ui::Form& form) {
  FormWindow* w = window(form);
  if (w && !w->isModal()) {
    w->hide();
    w->showFromModel();
  }
  if (w) w->appearIfPending();
  ui::Backend::runModalForm(form);
}

QtBackend::ModalEscape QtBackend::escapeModalWindow() {
  if (escapedBox_) return ModalEscape::Closing;
  if (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    return ModalEscape::Closing;
  }
  if (dragging_) {
    QDrag::cancel();
    return ModalEscape::Closing;
  }
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QWidget* top = QApplication::activeModalWidget();
  if (top && !dynamic_cast<FormWindow*>(top)) {
    QApplication::sendEvent(top, &escape);
    if (top->isVisible()) return ModalEscape::Waiting;
    escapedBox_ = top;
    return ModalEscape::Closing;
  }
  const std::vector<ui::Form*> modal = ui::modalForms();
  if (!modal.empty()) {
    ui::Form* form = modal.back();
    if (!form->isLoaded() || !form->Visible()) return ModalEscape::Closing;  // its loop has yet to return
    if (escapedForm_ != form) {
      escapedForm_ = form;
      closedForm_ = nullptr;
      runInput([form] { form->userKey(ui::vbKeyEscape); });
    } else if (closedForm_ != form) {
      closedForm_ = form;
      runInput([form] { form->userClose(); });
    } else {
      return ModalEscape::Waiting;
    }
    return ModalEscape::Closing;
  }
  escapedForm_ = closedForm_ = nullptr;
  if (QtGridPrinter::printing()) {
    // Escape cancels the print, in whichever of the program's windows it is pressed.
    for (auto& [form, window] : windows_) {
      if (window->isVisible()) {
        QApplication::sendEvent(window, &escape);
        break;
      }
    }
    return ModalEscape::Closing;
  }
  return ModalEscape::None;
}

bool QtBackend::closePastWaitingWindows(ui::Form& form) {
  if (closingPast_) return closingPast_ == &form;
  // While a command waits for a server call, the close is the user's input held (dropped, as any).
  if (rt::EventLoop::inputHeld()) return false;
  const std::vector<ui::Form*> modal = ui::modalForms();
  if (modal.empty() || modal.back() == &form || QApplication::activePopupWidget()) return false;
  // A box of Qt's own above it shows as it opens (a new window each time).
  if (QWidget* top = QApplication::activeModalWidget(); top && !dynamic_cast<FormWindow*>(top)) return false;
  FormWindow* innermost = window(*modal.back());
  if (!innermost || !innermost->waitsToShow()) return false;
  closingPast_ = &form;
  closingPastSince_.start();
  closePastStep();
  return true;
}

void QtBackend::closePastStep() {
  ui::Form* form = closingPast_;
  const auto done = [this] {
    closingPast_ = nullptr;
    closingPastStep_.stop();
    escapedForm_ = closedForm_ = nullptr;
  };
  const std::vector<ui::Form*> forms = ui::Forms();
  if (!form || std::find(forms.begin(), forms.end(), form) == forms.end() || !form->isLoaded() ||
      closingPastSince_.elapsed() > ClosePastWaitMs) {
    done();
    return;
  }
  // A command that waits for a server call holds the user's input, the close too.
  if (rt::EventLoop::inputHeld()) {
    closingPastStep_.start(250);
    return;
  }
  const std::vector<ui::Form*> modal = ui::modalForms();
  QWidget* top = QApplication::activeModalWidget();
  const bool above = QApplication::activePopupWidget() || escapedBox_ || (top && !dynamic_cast<FormWindow*>(top)) ||
                     (!modal.empty() && modal.back() != form);
  if (above) {
    switch (escapeModalWindow()) {
      case ModalEscape::Closing:
        closingPastStep_.start(20);
        return;
      case ModalEscape::Waiting:
        done();
        return;
      case ModalEscape::None:
        break;
    }
  }
  done();
  runInput([form] { form->userClose(); });
}

void QtBackend::showMinimisedModalWindows() {
  QWidget* innermost = QApplication::activeModalWidget();
  if (!innermost) return;
  bool shown = false;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->isModal() && w->isMinimized()) {
      w->showNormal();
      shown = true;
    }
  }
  if (!shown) return;
  innermost->raise();
  innermost->activateWindow();
}

void QtBackend::bringToFront(ui::Form& form) {
  // The end of the model's show: a window it has just shown appears.
  if (FormWindow* w = window(form)) {
    w->appearIfPending();
    w->activateFromModel();
  }
}

void QtBackend::repaint(ui::Form& form) {
  if (FormWindow* w = window(form)) {
    // A window in its show appears first, where it has been placed so far, and is drawn once the
    // window system shows it.
    const bool appears = !w->isVisible();
    w->appearIfPending();
    w->flush();
    QPointer<FormWindow> shown(w);
    if (appears && w->isVisible()) awaitShown(*w);
    if (!shown || !shown->isVisible()) return;
    shown->repaint();
    // The paint is on the desktop before the program goes on (Qt's connection may hold it back).
    if (xcb_connection_t* c = x11::connection()) x11::sync(c);
  }
}

void QtBackend::awaitShown(QWidget& window) {
  xcb_connection_t* c = x11::connection();
  if (!c || awaited_) return;
  awaited_ = &window;
  const auto done = qScopeGuard([this] { awaited_ = nullptr; });
  // Shown: Qt holds it exposed, and the X server shows it (its frame too).
  const auto shown = [this, c] {
    if (!awaited_->windowHandle() || !awaited_->windowHandle()->isExposed()) return false;
    const x11::Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(
        c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(awaited_->winId())), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
  };
  // The window system's own events only: the user's input, the timers and the sockets wait, and so
  // does the program's own posted work (GuardedEventLoop).
  QElapsedTimer waited;
  waited.start();
  while (awaited_ && awaited_->isVisible() && !awaited_->isMinimized() && !shown() && waited.elapsed() < ShowWaitMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    QThread::msleep(1);
  }
}

void QtBackend::beep() { QApplication::beep(); }

void QtBackend::measureScreens() { ui::qt::measureScreens(); }

// --- Modal boxes --------------------------------------------------------------------------------

int QtBackend::msgBox(const QString& prompt, int buttons, const QString& title) {
  followLanguage();
  return showMessageBox(activeParent(*this), prompt, buttons, title);
}

bool QtBackend::inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& result) {
  followLanguage();
  return showInputBox(activeParent(*this), prompt, title, defaultText, result);
}

bool QtBackend::fileDialog(ui::CommonDialog& dialog, bool save) {
  followLanguage();
  return showFileDialog(activeParent(*this), dialog, save);
}

ui::Menu* QtBackend::popupMenu(ui::Form& form, ui::Menu& menu, float x, float y, ui::Menu* defaultMenu) {
  FormWindow* w = window(form);
  if (!w) return nullptr;
  const QPoint at = (x >= 0 && y >= 0) ? w->clientToGlobal(x, y) : QCursor::pos();
  return w->runPopup(menu, at, defaultMenu);
}

// --- Drag and drop -------------------------------------------------------------------------------

void QtBackend::runDrag(ui::DragSession& session) {
  ui::Control& source = session.source();
  QWidget* from = widget(source);
  if (!from) return;
  auto* drag = new QDrag(from);
  auto* data = new QMimeData;
  // The data itself stays in the model's data object; the drag carries only its mark.
  data->setData(QString::fromLatin1(kDragMimeType), QByteArray::number(reinterpret_cast<quintptr>(&session)));
  drag->setMimeData(data);
  if (FormWindow* w = source.parentForm() ? window(*source.parentForm()) : nullptr) {
    if (ViewBase* v = w->viewOf(&source)) {
      QPixmap image = v->dragImage();
      if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(-8, -8));
      }
    }
  }
  Qt::DropActions actions;
  const int allowed = session.allowedEffects();
  if (allowed & ui::vbDropEffectCopy) actions |= Qt::CopyAction;
  if (allowed & ui::vbDropEffectMove) actions |= Qt::MoveAction;
  if (!actions) {
    delete drag;
    return;
  }
  const Qt::DropAction preferred = (allowed & ui::vbDropEffectMove) ? Qt::MoveAction : Qt::CopyAction;
  dragging_ = true;
  if (dragRunner_) {
    ui::Control::DispatchGuard guard;
    dragRunner_(*drag);
  } else {
    drag->exec(actions, preferred);
  }
  dragging_ = false;
  drag->deleteLater();
}

// --- Pictures -------------------------------------------------------------------------------------

QImage grabFormImage(ui::Form& form) {
  QtBackend* b = QtBackend::current();
  if (!b) return {};
  FormWindow* w = b->window(form);
  if (!w) return {};
  b->flush();
  w->ensurePolished();
  // The widgets' own queued work (scroll bars shown or hidden by their range) is done first.
  QCoreApplication::sendPostedEvents(w, QEvent::MetaCall);
  for (QWidget* child : w->findChildren<QWidget*>()) QCoreApplication::sendPostedEvents(child, QEvent::MetaCall);
  return w->grab().toImage();
}

bool grabForm(ui::Form& form, const QString& pngPath) {
  QImage image = grabFormImage(form);
  if (image.isNull()) return false;
  return image.save(pngPath, "PNG");
}

}  // namespace ui::qt
