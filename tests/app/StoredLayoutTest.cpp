// Stored places and sizes in the Qt windows: a size larger than what the screen leaves to windows
// makes a window as large as that and no larger, and such a window, or one at its default place,
// lies wholly within it; so does the one that the next start opens from what the window stored
// when it closed. (Offscreen there is no frame; the desktop test, WindowManagerTest.cpp, shows the
// title bar on the screen.) Nothing else comes up.
#include "core/RegistryHandler.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/registry/ProgramKey.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtSupport.h"
#include "program/Program.h"
#include "tests/app/QtProgramFixture.h"
#include "tests/support/StoredMainWindowSize.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <string>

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

  // Where the backend places the window and how large it makes it: the window's place is where
  // its frame begins, and offscreen the backend takes no frame.
  static QRect placed(const QWidget* window) { return window ? QRect(window->pos(), window->size()) : QRect(); }
  static std::string text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
  }
  // The window fills what the screen leaves to windows (all of the screen offscreen), no more.
  static void expectFillingTheUsableArea(const QWidget* window) {
    ASSERT_NE(window, nullptr);
    const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(text(placed(window)), text(usable));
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
  const QRect usable = QGuiApplication::primaryScreen()->availableGeometry();
  const int tpp = ui::qt::twipsPerPixel();

  // The main window would end left of the screen: it opens at its default place, moved onto the
  // screen.
  Form1& main = *forms::Form1;
  EXPECT_EQ(main.Left(), usable.x() * tpp);
  EXPECT_EQ(main.Width(), usable.width() * tpp);
  expectFillingTheUsableArea(backend->windowWidget(main));

  // The registry view fills the screen from its corner.
  checkModal(
      [&] {
        backend->runInput([] { mainwindow::showModal(mainwindow::windows::QueryRegistry()); });
        loop->drain();
      },
      [&](ui::Form& form, QWidget* window) {
        EXPECT_EQ(form.Name(), QStringLiteral("QueryRegistry"));
        EXPECT_EQ(form.Width(), usable.width() * tpp);
        EXPECT_EQ(form.Height(), usable.height() * tpp);
        expectFillingTheUsableArea(window);
      });

  // The navigator, by Group > Add items, as large as the screen, moved onto it from its place.
  connectWithGroup(QStringLiteral("Test.Sim.1"), QStringLiteral("G"));
  clickNode(QStringLiteral("Test.Sim.1G"));
  checkModal(
      [&] {
        backend->runInput([&] { driver.menu(QStringLiteral("Form1.mnuGroupAddItem")); });
        loop->drain();
      },
      [&](ui::Form& form, QWidget* window) {
        EXPECT_EQ(form.Name(), QStringLiteral("frmNavigator"));
        EXPECT_EQ(form.Width(), usable.width() * tpp);
        expectFillingTheUsableArea(window);
      });
  EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(u'|').toStdString();
}

// The main window stored with a size and no place: as large as a length can be, larger than the
// screen, and just the screen's size. Each opens wholly within what the screen leaves to windows,
// and so does the window that the next start opens from what this one stored.
TEST_P(StoredLayoutTest, TheMainWindowStoredWithASizeAndNoPlaceOpensWhollyOnTheScreen) {
  const BoxCloser boxes;
  const int tpp = ui::qt::twipsPerPixel();
  ASSERT_TRUE(Program::Close());
  loop->drain();
  for (const testsupport::StoredSize& size :
       testsupport::sizesPastTheScreen(QGuiApplication::primaryScreen()->size(), tpp)) {
    SCOPED_TRACE(size.width.toStdString() + " x " + size.height.toStdString());
    testsupport::storeMainWindowSizeWithoutPlace(size);
    for (const char* start : {"first", "next"}) {
      SCOPED_TRACE(start);
      Program::Start(QString());
      loop->drain();
      expectFillingTheUsableArea(backend->windowWidget(*forms::Form1));
      ASSERT_TRUE(Program::Close());
      loop->drain();
    }
  }
  EXPECT_TRUE(boxes.seen.isEmpty()) << boxes.seen.join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, StoredLayoutTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
