// A lost server with the Qt window: the work kept aside while the program waits for the server is
// offered when the user closes the main window, before the temporary project goes.
#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "core/MyMessageBox.h"
#include "mainwindow/ItmWrite.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/ui/qt/QtBackend.h"
#include "tests/app/QtProgramFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace apptest {
namespace {

class ServerLossWindowTest : public QtProgramTest {
 protected:
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2,
      "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]}})");
  }
};

TEST_P(ServerLossWindowTest, ClosingTheWindowDuringTheWaitOffersTheWork) {
  const QString sim = QStringLiteral("Test.Sim.1");
  const TemporaryFolderAside tmp;
  connectWithGroup(sim, QStringLiteral("G"));
  loop->drain();
  ASSERT_TRUE(GroupList);
  ASSERT_EQ(GroupList->Count(), 1);

  // The server goes for good; the program keeps the work aside and waits.
  opc::World::current().faults().loseServer(sim, -1);
  loop->advance(15000);
  ASSERT_TRUE(forms::MyMessageBox.isLoaded());
  ASSERT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 1);

  // The user closes the window; every box that comes is noted and answered No.
  BoxAnswerer answerer;
  QWidget* main = backend->windowWidget(*forms::Form1.peek());
  ASSERT_NE(main, nullptr);
  main->close();
  loop->drain();
  answerer.stop();

  EXPECT_EQ(answerer.seen, QStringList{lang::LanguageResources::MessageText(1109)});
  EXPECT_FALSE(forms::Form1.isLoaded());
  EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, ServerLossWindowTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
