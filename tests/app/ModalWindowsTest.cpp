// The program's modal windows with the Qt windows: each one (the program's dialogs, small and
// sizable, and the message boxes and file dialogs of the backend) is a dialog of the window that
// opened it, so that the window manager keeps it above that window; and one that was minimised
// shows again, active, when the window it waits above is activated.
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace apptest {
namespace {

// Hands every modal window of the program to the test while it is shown; so do the boxes of the
// backend, through a timer that their own event loop runs.
class WatchingBackend : public ui::qt::QtBackend {
 public:
  void runModalForm(ui::Form& form) override {
    if (inModal) inModal(windowWidget(form));
    QtBackend::runModalForm(form);
  }
  std::function<void(QWidget*)> inModal;
};

class ModalWindowsTest : public QtProgramTest {
 protected:
  std::unique_ptr<ui::qt::QtBackend> makeBackend() override { return std::make_unique<WatchingBackend>(); }
  WatchingBackend& watching() { return static_cast<WatchingBackend&>(*backend); }
  QWidget* mainWindow() { return backend->windowWidget(*forms::Form1.peek()); }

  static void settle() {
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
};

TEST_P(ModalWindowsTest, AModalWindowStaysAboveItsOpenerAndComesBackWhenTheOpenerIsActivated) {
  struct Case {
    const char* window;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"About (a dialog)", [&] { mainWindowKey(Qt::Key_F1); }},
      {"Query registry (a sizable window)",
       [&] {
         backend->runInput([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); });
         loop->drain();
       }},
      {"a message box", [&] { backend->runInput([] { ui::MsgBox(QStringLiteral("Message"), ui::vbOKOnly); }); }},
      {"an input box", [&] { backend->runInput([] { ui::InputBox(QStringLiteral("Value")); }); }},
      {"Open project (a file dialog)", [&] { mainWindowKey(Qt::Key_O, Qt::ControlModifier); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    QWidget* main = mainWindow();
    ASSERT_NE(main, nullptr);
    main->activateWindow();
    settle();
    int seen = 0;
    auto check = [&](QWidget* modal) {
      ++seen;
      ASSERT_NE(modal, nullptr);
      settle();
      // A dialog (so the window manager is told whose it is) of the main window.
      EXPECT_EQ(modal->windowType(), Qt::Dialog);
      ASSERT_NE(modal->windowHandle(), nullptr);
      EXPECT_EQ(modal->windowHandle()->transientParent(), main->windowHandle());
      // Minimised, as by the window manager's button; the user then activates the main window.
      modal->showMinimized();
      settle();
      EXPECT_TRUE(modal->isMinimized());
      main->activateWindow();
      settle();
      EXPECT_FALSE(modal->isMinimized());
      EXPECT_TRUE(modal->isVisible());
      EXPECT_EQ(QApplication::activeWindow(), modal);
      // Escape closes it.
      QWidget* to = QApplication::focusWidget();
      if (!to || to->window() != modal) to = modal;
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(to, &escape);
    };
    watching().inModal = check;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible() || seen > 0) return;
      check(box);
      if (box->isVisible()) box->reject();
    });
    boxes.start(20);
    c.open();
    boxes.stop();
    watching().inModal = nullptr;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (ui::Form* f : ui::modalForms()) f->unload();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ModalWindowsTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
