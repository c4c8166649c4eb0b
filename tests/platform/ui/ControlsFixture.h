// A shown window holding one of each common control, on a virtual event loop and the headless
// backend, for the tests of the tree, list, grid and common controls.
#pragma once

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Headless.h"
#include "platform/ui/ListView.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/TreeView.h"
#include "tests/support/Errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace uitest {

// Member initializers run before this body, so every control below already exists when Move places
// it; the layout puts tree and list side by side at the top, the grid under both, the status bar
// under the grid and the rich text box to the right of the list, all within the 9000 x 7000 form.
class ControlsForm : public ui::Form {
 public:
  ControlsForm() : Form(QStringLiteral("frmControls")) {
    setWidth(9000);
    setHeight(7000);
    tree.Move(0, 0, 3000, 4000);
    list.Move(3000, 0, 3000, 4000);
    grid.Move(0, 4000, 6000, 2000);
    bar.Move(0, 6000, 6000, 300);
    rich.Move(6000, 0, 2000, 2000);
  }
  // Controls are built in declaration order with the form as parent; toolbar, progress, tabs and
  // images keep their default placement.
  ui::TreeView tree{this, QStringLiteral("tree")};
  ui::ListView list{this, QStringLiteral("list")};
  ui::Grid grid{this, QStringLiteral("grid")};
  ui::Toolbar toolbar{this, QStringLiteral("toolbar")};
  ui::StatusBar bar{this, QStringLiteral("bar")};
  ui::ProgressBar progress{this, QStringLiteral("progress")};
  ui::TabStrip tabs{this, QStringLiteral("tabs")};
  ui::RichTextBox rich{this, QStringLiteral("rich")};
  ui::ImageList images{this, QStringLiteral("images")};
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // install hands back the loop it replaces, which is held here so TearDown can put it back.
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    ui::Headless::install();
    form_ = std::make_unique<ControlsForm>();
    form_->Show();
  }
  // The form is unloaded and destroyed before the headless report is read, so anything its unload
  // shows is checked too; an empty report means no scripted entry was left unmet.
  void TearDown() override {
    form_->unload();
    form_.reset();
    EXPECT_EQ(ui::Headless::current()->report(), QString());
    // The previous loop comes back only after the form is gone, so the form ends on the loop it
    // was shown on.
    rt::EventLoop::install(std::move(previousLoop_));
  }
  ControlsForm& f() { return *form_; }

 private:
  std::unique_ptr<rt::EventLoop> previousLoop_;
  std::unique_ptr<ControlsForm> form_;
};

using testsupport::errorOf;

}  // namespace uitest
