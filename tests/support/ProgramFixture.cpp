/*
 * Sets up and tears down each program test, and gives the helpers that drive the main window's
 * server tree and new-group dialog. SetUp saves the registry folder, the event loop and the
 * restart action before putting the test's own in place, and TearDown puts each back. The tree
 * helpers find the main window through Global::programWindows, so showMainWindow comes before
 * them. They act only through the user driver, at the path "Form1.DadOdeTreeView". A dialog
 * expectation is scripted before the action that opens the dialog, such as connectServer.
 */
#include "tests/support/ProgramFixture.h"

#include "core/CGroup.h"
#include "core/Globals.h"
#include "core/LngSwitch.h"
#include "core/Main.h"
#include "core/MainWindowHooks.h"
#include "core/ProgramWindows.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace programtest {

namespace {

// The registry writes each change through to its files: a folder in memory keeps that quick.
QString folderTemplate() {
  const QString shm = QStringLiteral("/dev/shm");
  // When /dev/shm is missing or not writable, the system's temporary folder is used instead;
  // QTemporaryDir turns the XXXXXX into a unique name.
  const QString base = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
  return base + QStringLiteral("/vindle-program-XXXXXX");
}

// The main window's name in the user driver's paths ("Form1.mnuServerConnect").
const QString MainWindowName = QStringLiteral("Form1");
const QString ServerTreeName = QStringLiteral("DadOdeTreeView");

}  // namespace

// The folder is made when the fixture is built; SetUp asserts it is valid before it changes any
// global setting.
ProgramTest::ProgramTest() : dir_(folderTemplate()) {}

ProgramTest::~ProgramTest() = default;

void ProgramTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  previousRegistry_ = reg::localFolder();
  reg::setLocalFolder(dir_.filePath(QStringLiteral("registry")));
  qputenv("VINDLE_DATA_DIR", dir_.filePath(QStringLiteral("data")).toUtf8());
  rt::kit::reset();
  lang::LanguageResources::reset();
  lang::LanguageResources::setLanguage(lang::Language::English);
  // install returns the loop it replaces, which is kept so TearDown can put it back; the cast on
  // the next line holds because the loop just installed is a VirtualEventLoop.
  previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
  loop = static_cast<rt::VirtualEventLoop*>(&rt::EventLoop::instance());
  headless_ = &ui::Headless::install();
  restarts = 0;
  previousRestart_ = LngSwitch::RestartAction;
  // The lambda captures this, so TearDown must put the saved action back before the fixture is
  // destroyed.
  LngSwitch::RestartAction = [this] { ++restarts; };
  // The shared variables are reset last, once the platform pieces are in place.
  resetProgramState();
}

void ProgramTest::TearDown() {
  resetProgramState();
  ui::FormRefBase::resetAll();
  if (headless_) {
    // A non-empty report fails the test; the null check covers a SetUp that stopped at its first
    // assertion.
    EXPECT_EQ(headless_->report(), QString());
  }
  LngSwitch::RestartAction = previousRestart_;
  opc::World::reset();
  ui::Backend::install(nullptr);
  // previousLoop_ is empty when SetUp stopped before it installed the loop, and then nothing is
  // installed.
  if (previousLoop_) rt::EventLoop::install(std::move(previousLoop_));
  loop = nullptr;
  lang::LanguageResources::reset();
  rt::kit::reset();
  qunsetenv("VINDLE_DATA_DIR");
  reg::setLocalFolder(previousRegistry_);
}

void ProgramTest::resetProgramState() { resetSharedState(); }

void ProgramTest::installWorld(const QByteArray& json) {
  opc::World::install(opc::World::fromJson(json, QStringLiteral("test")));
}

void ProgramTest::showMainWindow() {
  ui::FormRefBase* ref = Global::programWindows().mainWindow;
  ASSERT_TRUE(ref) << "the program has no main window";
  ref->loadedForm().Show();
  // Runs the events that showing the window posted.
  loop->drain();
}

ui::TreeView& ProgramTest::tree() {
  ui::FormRefBase* ref = Global::programWindows().mainWindow;
  if (!ref) throw std::logic_error("the program has no main window");
  // A control of that name that is not a TreeView gives null here, which is reported as no server
  // tree.
  auto* tree = dynamic_cast<ui::TreeView*>(ref->loadedForm().findControl(ServerTreeName));
  if (!tree) throw std::logic_error("the main window has no server tree");
  return *tree;
}

ui::NodeRef ProgramTest::node(const QString& key) { return tree().Nodes().find(key); }

void ProgramTest::showNode(const QString& key) {
  ui::NodeRef n = node(key);
  ASSERT_TRUE(n) << key.toStdString();
  QStringList closed;
  // The walk goes upward and prepends each closed parent, so the outermost is expanded first: for
  // a node under A then B, both closed, the list is [A, B].
  for (ui::NodeRef p = n->Parent(); p; p = p->Parent())
    if (!p->Expanded()) closed.prepend(p->Key());
  const QString path = MainWindowName + QLatin1Char('.') + ServerTreeName;
  for (const QString& k : closed) driver.item(path, QStringLiteral("expand"), k);
}

void ProgramTest::clickNode(const QString& key) {
  showNode(key);
  driver.item(MainWindowName + QLatin1Char('.') + ServerTreeName, QStringLiteral("click"), key);
}

void ProgramTest::rightClickNode(const QString& key) {
  showNode(key);
  driver.item(MainWindowName + QLatin1Char('.') + ServerTreeName, QStringLiteral("rclick"), key);
}

void ProgramTest::dblClickNode(const QString& key) {
  showNode(key);
  const QString path = MainWindowName + QLatin1Char('.') + ServerTreeName;
  driver.item(path, QStringLiteral("move"), key);
  driver.item(path, QStringLiteral("dblclick"), key);
}

void ProgramTest::connectServer(const QString& key) {
  clickNode(key);
  driver.menu(MainWindowName + QStringLiteral(".mnuServerConnect"));
  // The connect's posted work runs before the caller checks its results.
  loop->drain();
}

void ProgramTest::expectNewGroupDialogCancelled() {
  headless().expectForm(QStringLiteral("AddNewGroup")).act([this](ui::Form&) {
    driver.click(QStringLiteral("AddNewGroup.Cancel"));
  });
}

void ProgramTest::expectNewGroupDialogCreates(const QString& name, bool active) {
  headless().expectForm(QStringLiteral("AddNewGroup")).act([this, name, active](ui::Form&) {
    driver.type(QStringLiteral("AddNewGroup.GroupName"), name);
    driver.check(QStringLiteral("AddNewGroup.ActiveState"), active ? 1 : 0);
    driver.click(QStringLiteral("AddNewGroup.cmdDone"));
  });
}

// Without a GroupList, no lookup is tried.
std::shared_ptr<CGroup> ProgramTest::group(const QString& name) { return GroupList ? groupNamed(name) : nullptr; }

void ProgramTest::addItemsAtServer(const QString& groupName, const QStringList& itemIds, const ItemRecorder& record) {
  std::shared_ptr<CGroup> g = group(groupName);
  ASSERT_TRUE(g) << groupName.toStdString();
  const auto n = static_cast<int32_t>(itemIds.size());
  opc::Array<QString> ids(n);
  opc::Array<int32_t> clientHandles(n), serverHandles, errors;
  // opc::Array counts from 1: with two ids, ids(1) is itemIds.at(0) and ids(2) is itemIds.at(1).
  for (int32_t i = 1; i <= n; ++i) {
    ids(i) = itemIds.at(i - 1);
    // NextItemClientHandle is program-wide, so handles never repeat across calls until the program
    // state is reset.
    clientHandles(i) = NextItemClientHandle++;
  }
  std::shared_ptr<opc::OPCItems> items = g->Disp()->OPCItems();
  items->AddItems(n, ids, clientHandles, serverHandles, errors);
  for (int32_t i = 1; i <= n; ++i) {
    // The first refused item returns from the function, and no item after it is recorded.
    ASSERT_EQ(errors(i), 0) << ids(i).toStdString();
    record(*g, ids(i), clientHandles(i), serverHandles(i), items->GetOPCItem(serverHandles(i)));
  }
}

}  // namespace programtest
