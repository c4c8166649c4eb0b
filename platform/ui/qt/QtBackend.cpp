#include "platform/ui/qt/QtBackend.h"

#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/QtDialogs.h"
#include "platform/ui/qt/QtGridPrinter.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/ViewBase.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QFontMetrics>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

// The program's icons live in the resources of this library.
static void initProgramIcons() { Q_INIT_RESOURCE(icons); }

namespace ui::qt {

const char* const kDragMimeType = "application/x-opcvindle-drag";

namespace {
QtBackend*& currentSlot() {
  static QtBackend* b = nullptr;
  return b;
}
}  // namespace

QtBackend::QtBackend() {
  initProgramIcons();
  measureScreen();
  printer_ = std::make_unique<QtGridPrinter>();
  ui::Grid::setPrinter(printer_.get());
  ui::Grid::setTextMeasure([](const QString& text, const ui::Font& font) {
    return toTwips(QFontMetrics(toQFont(font)).horizontalAdvance(text));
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
  currentSlot() = this;
}

QtBackend::~QtBackend() {
  if (currentSlot() == this) currentSlot() = nullptr;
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

QtBackend& QtBackend::install() {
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
QWidget* activeParent(const QtBackend& b) {
  if (ui::Form* f = ui::ActiveForm()) {
    if (QWidget* w = b.windowWidget(*f); w && w->isVisible()) return w;
  }
  return nullptr;
}
}  // namespace

void QtBackend::formLoaded(ui::Form& form) {
  if (window(form)) return;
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
  w->deleteLater();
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
  w->deleteLater();
}

void QtBackend::runModalForm(ui::Form& form) {
  FormWindow* w = window(form);
  if (w && !w->isModal()) {
    w->hide();
    w->showFromModel();
  }
  ui::Backend::runModalForm(form);
}

void QtBackend::bringToFront(ui::Form& form) {
  if (FormWindow* w = window(form); w && w->isVisible()) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
  }
}

void QtBackend::repaint(ui::Form& form) {
  if (FormWindow* w = window(form)) {
    w->flush();
    if (w->isVisible()) w->repaint();
  }
}

void QtBackend::beep() { QApplication::beep(); }

// --- Modal boxes --------------------------------------------------------------------------------

int QtBackend::msgBox(const QString& prompt, int buttons, const QString& title) {
  return showMessageBox(activeParent(*this), prompt, buttons, title);
}

bool QtBackend::inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& result) {
  return showInputBox(activeParent(*this), prompt, title, defaultText, result);
}

bool QtBackend::fileDialog(ui::CommonDialog& dialog, bool save) {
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
  drag->exec(actions, preferred);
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
