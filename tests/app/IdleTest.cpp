// An idle program does no work: with the main window up and nothing happening, the program's
// event loop has no timer running and nothing posted, and the Qt windows get no timer events (Qt's
// own pixmap cache may trim itself meanwhile, see TimerEventCounter).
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

// Counts the timer events Qt delivers, by the class of their receiver. Not those of Qt's own
// process-wide pixmap cache (QPMCache): any paint that puts a pixmap in it (the style's, as a window
// is drawn) arms its trim 30 s later, which then runs once more every 10 to 30 s while it still has
// pixmaps to drop, and stops. An idle program gets one such event half a minute after it last
// painted (measured: one in 150 s); in this test process it comes from the tests run before, at a
// moment their length decides, and is no work of the idle program.
class TimerEventCounter : public QObject {
 public:
  TimerEventCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~TimerEventCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QString receiver = QString::fromLatin1(watched->metaObject()->className());
    if (e->type() == QEvent::Timer && receiver != QLatin1String("QPMCache")) ++byClass[receiver];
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
