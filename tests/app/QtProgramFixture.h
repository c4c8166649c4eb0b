// The program's windows as the user sees them: the program tests' shared set-up
// (tests/support/ProgramFixture.h) with the Qt backend offscreen in place of the headless one,
// the program started on a small world (or the test's own), in the language of the test's parameter.
#pragma once

#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/Backend.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/Program.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace apptest {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "app_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// Rejects every Qt box (message, input, file or error box) that becomes the active modal window
// while it lives, and notes it (a message box by its text, another box by its title): a box on the
// way fails the test that expects `seen` empty, rather than waiting for ever.
class BoxCloser {
 public:
  BoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      auto* message = qobject_cast<QMessageBox*>(box);
      seen << (message ? message->text() : box->windowTitle());
      box->reject();
    });
    timer_.start(100);
  }
  QStringList seen;

 private:
  QTimer timer_;
};

// Answers every Qt message box that becomes the active modal window while it runs, with No (or
// closes it when it has no No), and notes its text in `seen`.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen << box->text();
      if (QAbstractButton* no = box->button(QMessageBox::No))
        no->click();
      else
        box->reject();
    });
    timer_.start(50);
  }
  void stop() { timer_.stop(); }
  QStringList seen;

 private:
  QTimer timer_;
};

// A temporary folder of its own for the program's temporary files (TMPDIR) while it lives; the
// folder before comes back however the test ends.
class TemporaryFolderAside {
 public:
  TemporaryFolderAside() : previous_(qgetenv("TMPDIR")) { qputenv("TMPDIR", folder_.path().toUtf8()); }
  ~TemporaryFolderAside() { qputenv("TMPDIR", previous_); }
  TemporaryFolderAside(const TemporaryFolderAside&) = delete;
  TemporaryFolderAside& operator=(const TemporaryFolderAside&) = delete;
  QString path() const { return folder_.path(); }

 private:
  QTemporaryDir folder_;
  QByteArray previous_;
};

inline const char* languageName(lang::Language l) { return l == lang::Language::German ? "German" : "English"; }

class QtProgramTest : public programtest::ProgramTest, public ::testing::WithParamInterface<lang::Language> {
 protected:
  void SetUp() override {
    app();
    ProgramTest::SetUp();
    lang::LanguageResources::setLanguage(GetParam());
    // The headless backend waits aside and comes back for the shared tear-down.
    headlessAside_ = ui::Backend::install(makeBackend());
    backend = ui::qt::QtBackend::current();
    installWorld(world());
    storeSettings();
    Program::Start(QString());
    loop->drain();
  }
  void TearDown() override {
    ui::FormRefBase::resetAll();
    ui::Backend::install(std::move(headlessAside_));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProgramTest::TearDown();
  }

  // A key pressed in the main window, where the focus is.
  void mainWindowKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* main = backend->windowWidget(*forms::Form1.peek());
    ASSERT_NE(main, nullptr);
    QWidget* to = QApplication::focusWidget();
    if (!to || to->window() != main) to = main;
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &press);
    loop->drain();
  }

  // Connects the server; the new-group dialog that follows makes the group `group`.
  void connectWithGroup(const QString& progId, const QString& group) {
    loop->post([this, group] {
      driver.type(QStringLiteral("AddNewGroup.GroupName"), group);
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
    });
    connectServer(progId);
  }

  // The world the program starts on; a test that connects servers gives its own.
  virtual QByteArray world() {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Velmora.OPC.Sim.1", "da": 2}]}})");
  }
  // Stores the settings the program finds when it starts; a test may store its own.
  virtual void storeSettings() {}
  // The backend the test runs with; a test may give one whose dialogs answer by themselves.
  virtual std::unique_ptr<ui::qt::QtBackend> makeBackend() { return std::make_unique<ui::qt::QtBackend>(); }

  ui::qt::QtBackend* backend = nullptr;

 private:
  std::unique_ptr<ui::Backend> headlessAside_;
};

}  // namespace apptest
