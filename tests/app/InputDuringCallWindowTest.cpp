// The user's input with the Qt window while a command waits for a slow server call: a click on the
// toolbar's Disconnect button while File > Load project waits for AddItems reaches nothing, and
// once the call has been pending for 5 s, the click shows the notice of the pending call, once.
#include "core/CGroup.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/CommonDialog.h"
#include "tests/app/QtProgramFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolBar>

namespace apptest {
namespace {

// The file dialog chooses the project.
class ProjectChoosingBackend : public ui::qt::QtBackend {
 public:
  explicit ProjectChoosingBackend(QString path) : path_(std::move(path)) {}
  bool fileDialog(ui::CommonDialog& dialog, bool) override {
    dialog.setFileName(path_);
    return true;
  }

 private:
  QString path_;
};

class InputDuringCallWindowTest : public QtProgramTest {
 protected:
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Slow.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]},
      "faults": [{"action": "slow", "server": "Test.Slow.1", "member": "AddItems", "delayMs": 10000}]})");
  }
  std::unique_ptr<ui::qt::QtBackend> makeBackend() override {
    return std::make_unique<ProjectChoosingBackend>(projectPath());
  }
  QString projectPath() const { return QDir(files_.path()).filePath(QStringLiteral("plant.opp")); }

  // The main window's toolbar button (1-based, as the toolbar counts them).
  QWidget* toolbarButton(int index) {
    QWidget* main = backend->windowWidget(*forms::Form1.peek());
    auto* bar = main ? main->findChild<QToolBar*>() : nullptr;
    if (!bar || bar->actions().size() < index) return nullptr;
    return bar->widgetForAction(bar->actions().at(index - 1));
  }
  static void click(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }

 private:
  QTemporaryDir files_;
};

TEST_P(InputDuringCallWindowTest, DisconnectClickedWhileALoadWaitsReachesNothing) {
  QFile file(projectPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[Server]\nName=Test.Slow.1\n\n[Groups]\nGroupCount=1\nGroup1=G\n\n"
      "[G]\nItemCount=1\nRevisedUpdateRate=500\nLCID=1033\nPercentDeadband=0\nMemoryGroupStatus=-1\n"
      "ColumnWidth=1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\n"
      "ColumnHide=0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1\n"
      "Item1=Level\tTrue\t0\t5\t5\t250\n");
  file.close();
  backend->flush();
  QWidget* disconnect = toolbarButton(10);
  ASSERT_NE(disconnect, nullptr);

  // Every box that comes is noted and answered No (or closed).
  BoxAnswerer answerer;

  // The user clicks Disconnect 1 s and 6 s into the call's wait.
  int clicks = 0;
  int64_t heldFrom = -1;
  const rt::TimerId watch = loop->startTimer(10, false, [&] {
    if (!rt::EventLoop::inputHeld() || heldFrom >= 0) return;
    heldFrom = loop->nowMs() - rt::EventLoop::heldForMs();
    for (int64_t at : {1000, 6000})
      loop->startTimer(static_cast<int>(heldFrom + at - loop->nowMs()), true, [&] {
        ++clicks;
        click(disconnect);
      });
  });
  driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  loop->advance(15000);
  loop->stopTimer(watch);
  answerer.stop();

  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(answerer.seen, QStringList{lang::LanguageResources::Text(2001)});
  ASSERT_TRUE(forms::Form1.isLoaded());
  EXPECT_TRUE(forms::Form1->ReturnMyOPCServer());
  EXPECT_EQ(ConnectedServerName, QStringLiteral("Test.Slow.1"));
  ASSERT_TRUE(GroupList);
  ASSERT_EQ(GroupList->Count(), 1);
  ASSERT_TRUE(group(QStringLiteral("G")));
  EXPECT_EQ(group(QStringLiteral("G"))->m_Items.Count(), 1);
  EXPECT_EQ(forms::Form1->openProject().path(), projectPath());
}

INSTANTIATE_TEST_SUITE_P(Languages, InputDuringCallWindowTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
