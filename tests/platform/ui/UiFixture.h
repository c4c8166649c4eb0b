// The fixture of the window-model tests: a virtual event loop, the headless backend with an
// empty script, the user driver, and small windows that record their events.
#pragma once

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UserDriver.h"
#include "tests/support/Errors.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <memory>

namespace uitest {

// Events in the order they were raised, as "control.Event".
struct EventLog {
  QStringList events;
  std::function<void()> add(const QString& name) {
    return [this, name] { events << name; };
  }
  QString take() {
    QString s = events.join(QLatin1Char(' '));
    events.clear();
    return s;
  }
};

// A dialog: a text box with a key filter, a check box, two option groups (one on the form, one in
// a frame), a combo, a list, OK (default) and Cancel (cancel), a timer, and a menu bar with a
// hidden entry that has a shortcut.
class DialogForm : public ui::Form {
 public:
  explicit DialogForm(EventLog* log = nullptr) : Form(QStringLiteral("frmDialog")), log_(log ? log : &own_) {
    setCaption(QStringLiteral("Dialog"));
    cmdOK.setCaption(QStringLiteral("OK"));
    cmdOK.setDefault(true);
    cmdCancel.setCaption(QStringLiteral("Cancel"));
    cmdCancel.setCancel(true);
    optInFrame0.setContainer(&fraGroup);
    optInFrame1.setContainer(&fraGroup);
    cboKind.setStyle(ui::vbComboDropDownList);
    mnuFileExit.setCaption(QStringLiteral("E&xit"));
    mnuHidden.setVisible(false);
    mnuHidden.setShortcut(ui::vbKeyF3);
    mnuPopup.setVisible(false);
    mnuPopupA.setCaption(QStringLiteral("A"));
    mnuPopupB.setCaption(QStringLiteral("B"));

    for (ui::Control* c : controls()) {
      QString n = c->qualifiedName();
      c->GotFocus = log_->add(n + QStringLiteral(".GotFocus"));
      c->LostFocus = log_->add(n + QStringLiteral(".LostFocus"));
      c->Click = log_->add(n + QStringLiteral(".Click"));
    }
    Load = log_->add(QStringLiteral("Form.Load"));
    Activate = log_->add(QStringLiteral("Form.Activate"));
    Deactivate = log_->add(QStringLiteral("Form.Deactivate"));
    Resize = log_->add(QStringLiteral("Form.Resize"));
    QueryUnload = [this](int& Cancel, int UnloadMode) {
      log_->events << QStringLiteral("Form.QueryUnload(%1)").arg(UnloadMode);
      if (refuseUnload) Cancel = 1;
    };
    Unload = [this](int&) { log_->events << QStringLiteral("Form.Unload"); };
    txtName.Change = log_->add(QStringLiteral("txtName.Change"));
    // Upper-cases letters, discards digits.
    txtName.KeyPress = [this](int& KeyAscii) {
      log_->events << QStringLiteral("txtName.KeyPress(%1)").arg(KeyAscii);
      if (KeyAscii >= 'a' && KeyAscii <= 'z') KeyAscii -= 32;
      if (KeyAscii >= '0' && KeyAscii <= '9') KeyAscii = 0;
    };
    cmdOK.Click = [this] {
      log_->events << QStringLiteral("cmdOK.Click");
      if (okHides) Hide();
    };
    cmdCancel.Click = [this] {
      log_->events << QStringLiteral("cmdCancel.Click");
      unload();
    };
    tmrTick.Timer = [this] { ++ticks; };
  }

  ui::TextBox txtName{this, QStringLiteral("txtName")};
  ui::CheckBox chkFlag{this, QStringLiteral("chkFlag")};
  ui::OptionButton optA{this, QStringLiteral("optA")};
  ui::OptionButton optB{this, QStringLiteral("optB")};
  ui::Frame fraGroup{this, QStringLiteral("fraGroup")};
  ui::OptionButton optInFrame0{this, QStringLiteral("optInFrame"), 0};
  ui::OptionButton optInFrame1{this, QStringLiteral("optInFrame"), 1};
  ui::ComboBox cboKind{this, QStringLiteral("cboKind")};
  ui::ListBox lstItems{this, QStringLiteral("lstItems")};
  ui::Label lblInfo{this, QStringLiteral("lblInfo")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};
  ui::CommandButton cmdCancel{this, QStringLiteral("cmdCancel")};
  ui::Timer tmrTick{this, QStringLiteral("tmrTick")};
  ui::Menu mnuFile{this, QStringLiteral("mnuFile")};
  ui::Menu mnuFileExit{this, QStringLiteral("mnuFileExit"), &mnuFile};
  ui::Menu mnuHidden{this, QStringLiteral("mnuHidden"), &mnuFile};
  ui::Menu mnuPopup{this, QStringLiteral("mnuPopup")};
  ui::Menu mnuPopupA{this, QStringLiteral("mnuPopupA"), &mnuPopup};
  ui::Menu mnuPopupB{this, QStringLiteral("mnuPopupB"), &mnuPopup};

  bool refuseUnload = false;
  bool okHides = false;
  int ticks = 0;
  EventLog* log_;

 private:
  EventLog own_;
};

// A plain second window.
class OtherForm : public ui::Form {
 public:
  OtherForm() : Form(QStringLiteral("frmOther")) {}
  ui::TextBox txtOther{this, QStringLiteral("txtOther")};
  int value = 0;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    headless_ = &ui::Headless::install();
  }
  void TearDown() override {
    ui::FormRefBase::resetAll();
    forms_.clear();
    EXPECT_EQ(headless_->report(), QString());
    ui::Backend::install(nullptr);
    rt::EventLoop::install(std::move(previousLoop_));
  }
  // A form owned by the test, destroyed before the loop.
  template <class T, class... A>
  T& make(A&&... args) {
    auto f = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *f;
    forms_.push_back(std::move(f));
    return ref;
  }
  rt::VirtualEventLoop& loop() { return static_cast<rt::VirtualEventLoop&>(rt::EventLoop::instance()); }
  ui::Headless& headless() { return *headless_; }

  ui::UserDriver driver;
  EventLog log;

 private:
  std::unique_ptr<rt::EventLoop> previousLoop_;
  ui::Headless* headless_ = nullptr;
  std::vector<std::unique_ptr<ui::Form>> forms_;
};

using testsupport::errorOf;

// The message of the script failure that fn throws, empty when none.
inline QString failureOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ui::ScriptFailure& f) {
    return f.message;
  }
  return QString();
}

}  // namespace uitest
