// The fixture that the program's tests share: each test runs on the virtual event loop with the
// headless window backend and its script, the user driver, a registry and data folder of its own,
// English texts, a counted language restart in place of a real one, and the program-wide
// variables as at the start of a run. At the end every window is gone (without events), the script
// must have been used up, and the simulated world, the main window's hooks and the platform are
// put back as they were.
//
// A test folder's own fixture derives from ProgramTest and adds what only its tests need (its
// world, how it starts the program, its helpers).
#pragma once

#include "platform/registry/Registry.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/Headless.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserDriver.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>

class CGroup;
namespace opc {
class OPCItem;
}

// Readable texts in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace programtest {

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  void SetUp() override;
  void TearDown() override;

  // The program-wide variables as at the start of a run: the core's and those the main window
  // shares with the windows above it.
  static void resetProgramState();

  // Makes the simulated world of this JSON text the one in use.
  static void installWorld(const QByteArray& json);
  // Shows the main window (reached by its name "Form1", loaded first) and handles what it posted.
  void showMainWindow();

  ui::Headless& headless() { return *headless_; }
  static reg::Store& registry() { return reg::localStore(); }

  // The main window's server tree and one of its nodes by key (nothing when there is none).
  static ui::TreeView& tree();
  static ui::NodeRef node(const QString& key);

  // The user's actions on the server tree. Each first opens the closed nodes above the node, as
  // the user does by their plus buttons; a double-click acts on the node under the mouse pointer,
  // so the pointer is moved over the node first.
  void showNode(const QString& key);
  void clickNode(const QString& key);
  void rightClickNode(const QString& key);
  void dblClickNode(const QString& key);

  // Selects a server's node and chooses Server > Connect; handles what the connect posted.
  void connectServer(const QString& key);
  // The new-group dialog that follows a connect, scripted beforehand: closed without a group, or
  // used to create one.
  void expectNewGroupDialogCancelled();
  void expectNewGroupDialogCreates(const QString& name, bool active = true);

  // The group record of that name, or nothing.
  static std::shared_ptr<CGroup> group(const QString& name);

  // Adds items to a group at its server, each with the next client handle, and hands every added
  // item to `record`, which records it in the group as the test needs; fails the test when the
  // group is unknown or the server refuses an item.
  using ItemRecorder = std::function<void(CGroup& group, const QString& itemId, int32_t clientHandle,
                                          int32_t serverHandle, const std::shared_ptr<opc::OPCItem>& item)>;
  static void addItemsAtServer(const QString& groupName, const QStringList& itemIds, const ItemRecorder& record);

  ui::UserDriver driver;
  rt::VirtualEventLoop* loop = nullptr;
  // How often the language window asked to restart the program.
  int restarts = 0;

 private:
  QTemporaryDir dir_;
  QString previousRegistry_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
  ui::Headless* headless_ = nullptr;
  std::function<void()> previousRestart_;
};

}  // namespace programtest
