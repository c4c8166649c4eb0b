// An idle program does no work: with the main window up and nothing happening, the program's
// event loop has no timer running and nothing posted, and the Qt windows get no timer events.
#include "platform/ui/Form.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QTimerEvent>

namespace apptest {
namespace {

using IdleTest = QtProgramTest;

// Counts the timer events Qt delivers, by the class of their receiver.
class TimerEventCounter : public QObject {
 public:
  TimerEventCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~TimerEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Timer) ++byClass[QString::fromLatin1(watched->metaObject()->className())];
    return false;
  }
  QHash<QString, int> byClass;
};

TEST_P(IdleTest, AnIdleProgramPostsNoWork) {
  ASSERT_FALSE(ui::Forms().empty());
  // The start is over: the splash window is gone, the main window is up.
  loop->advance(10000);
  EXPECT_EQ(loop->activeTimers(), 0u);
  EXPECT_FALSE(loop->hasPending());

  // The Qt windows: after the start has settled, a while of real time brings no timer event.
  auto pumpFor = [](int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(10);
    }
  };
  pumpFor(700);
  TimerEventCounter counter;
  pumpFor(1200);
  for (auto it = counter.byClass.cbegin(); it != counter.byClass.cend(); ++it)
    ADD_FAILURE() << it.key().toStdString() << " got " << it.value() << " timer events";
}

INSTANTIATE_TEST_SUITE_P(Languages, IdleTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
