// The program's windows as the user sees them: the program tests' shared set-up
// (tests/support/ProgramFixture.h) with the Qt backend offscreen in place of the headless one,
// the program started on a small world (or the test's own), in the language of the test's parameter.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Backend.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtBackend.h"
#include "program/Program.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace apptest {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "app_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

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
    Program::Start(QString());
    loop->drain();
  }
  void TearDown() override {
    ui::FormRefBase::resetAll();
    ui::Backend::install(std::move(headlessAside_));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProgramTest::TearDown();
  }

  // The world the program starts on; a test that connects servers gives its own.
  virtual QByteArray world() {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Velmora.OPC.Sim.1", "da": 2}]}})");
  }
  // The backend the test runs with; a test may give one whose dialogs answer by themselves.
  virtual std::unique_ptr<ui::qt::QtBackend> makeBackend() { return std::make_unique<ui::qt::QtBackend>(); }

  ui::qt::QtBackend* backend = nullptr;

 private:
  std::unique_ptr<ui::Backend> headlessAside_;
};

}  // namespace apptest
