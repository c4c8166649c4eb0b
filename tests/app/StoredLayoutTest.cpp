// Stored places and sizes in the Qt windows: a size larger than the screen makes a window as large
// as the screen and no larger, and a window that at that size would lie wholly off the screen opens
// at its default place, on the screen. Nothing else comes up.
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/registry/ProgramKey.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtSupport.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace apptest {
namespace {

// Hands the program's modal windows to the test while they are shown.
class WatchingBackend : public ui::qt::QtBackend {
 public:
  void runModalForm(ui::Form& form) override {
    if (inModal) inModal(form, windowWidget(form));
    QtBackend::runModalForm(form);
  }
  std::function<void(ui::Form&, QWidget*)> inModal;
};

class StoredLayoutTest : public QtProgramTest {
 protected:
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]}})");
  }
  std::unique_ptr<ui::qt::QtBackend> makeBackend() override { return std::make_unique<WatchingBackend>(); }
  WatchingBackend& watching() { return static_cast<WatchingBackend&>(*backend); }

  // Each window with a stored size far larger than any screen: the main window far left of the
  // screen, the registry view at the screen's corner, the navigator at a place on the screen.
  void storeSettings() override {
    const struct {
      const char16_t* key;
      const char* left;
    } windows[] = {{u"Settings", "-40000"}, {u"QueryRegistry", "0"}, {u"NavigatorSettings", "1500"}};
    for (const auto& w : windows) {
      const QString key = reg::programKey(QStringView(w.key));
      auto store = [&](const char* name, const char* value) {
        RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, key, QString::fromLatin1(name),
                                      QString::fromLatin1(value));
      };
      store("MainLeft", w.left);
      store("MainTop", "0");
      store("MainWidth", "2147483647");
      store("MainHeight", "2147483647");
    }
  }

  // The window is as large as the screen at most and lies on it, at `left` pixels from the
  // screen's left edge.
  static void expectOnTheScreen(QWidget* window, int left) {
    ASSERT_NE(window, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
    const QRect outer = window->frameGeometry();
    EXPECT_EQ(outer.x(), screen.x() + left);
    EXPECT_TRUE(screen.intersects(outer));
  }

  // Opens a modal window by `open`, checks it while it is shown, then closes it by Escape.
  void checkModal(const std::function<void()>& open, const std::function<void(ui::Form&, QWidget*)>& check) {
    int seen = 0;
    watching().inModal = [&](ui::Form& form, QWidget* window) {
      ++seen;
      QCoreApplication::processEvents();
      check(form, window);
      QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QWidget* to = QApplication::focusWidget();
      if (!to || to->window() != window) to = window;
      QApplication::sendEvent(to, &escape);
    };
    open();
    watching().inModal = nullptr;
    EXPECT_EQ(seen, 1);
  }
};

TEST_P(StoredLayoutTest, AWindowStoredLargerThanTheScreenOpensAsLargeAsTheScreenOnIt) {
  const BoxCloser boxes;
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();

  // The main window, as large as the screen, would end left of it: it opens at its default place.
  Form1& main = *forms::Form1;
  EXPECT_EQ(main.Left(), 1000);
  EXPECT_EQ(main.Width(), screenWidth * ui::qt::twipsPerPixel());
  expectOnTheScreen(backend->windowWidget(main), ui::qt::toPixels(1000));

  // The registry view fills the screen from its corner.
  checkModal(
      [&] {
        backend->runInput([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); });
        loop->drain();
      },
      [&](ui::Form& form, QWidget* window) {
        EXPECT_EQ(form.Name(), QStringLiteral("QueryRegistry"));
        EXPECT_EQ(form.Width(), screenWidth * ui::qt::twipsPerPixel());
        EXPECT_EQ(form.Height(), screenHeight * ui::qt::twipsPerPixel());
        expectOnTheScreen(window, 0);
      });

  // The navigator, by Group > Add items, as large as the screen at its place.
  connectWithGroup(QStringLiteral("Test.Sim.1"), QStringLiteral("G"));
  clickNode(QStringLiteral("Test.Sim.1G"));
  checkModal(
      [&] {
        backend->runInput([&] { driver.menu(QStringLiteral("Form1.mnuGroupAddItem")); });
        loop->drain();
      },
      [&](ui::Form& form, QWidget* window) {
        EXPECT_EQ(form.Name(), QStringLiteral("frmNavigator"));
        EXPECT_EQ(form.Width(), screenWidth * ui::qt::twipsPerPixel());
        expectOnTheScreen(window, ui::qt::toPixels(1500));
      });
  EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, StoredLayoutTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
