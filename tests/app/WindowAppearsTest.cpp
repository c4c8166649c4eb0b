// A window that the program shows is on the desktop at the moments of its show that its user
// meets: right after a modeless Show returns, under a box that its own Activate opens, after a
// Refresh in its Activate, and while the network browser reads the network on its first
// activation. The tests run on the virtual loop: what the Qt windows queue for later waits, unless
// a box's own loop runs it.
#include "mainwindow/Windows.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <functional>

namespace apptest {
namespace {

// A small window whose Activate does what the test gives it.
class ProbeForm : public ui::Form {
 public:
  ProbeForm() : Form(QStringLiteral("frmProbe")) {
    setCaption(QStringLiteral("Probe"));
    Move(1200, 1200, 4800, 3600);
    Activate = [this] {
      if (onActivate) onActivate();
    };
  }
  std::function<void()> onActivate;
};

// Calls `seen` with each object that gets an event of one kind while it lives.
class EventWatch : public QObject {
 public:
  EventWatch(QEvent::Type type, std::function<void(QObject&)> seen) : type_(type), seen_(std::move(seen)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~EventWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_) seen_(*watched);
    return false;
  }

 private:
  QEvent::Type type_;
  std::function<void(QObject&)> seen_;
};

// "up" when the window of `form` is on the desktop now.
QString upOrNot(const ui::Form* form) {
  QWidget* window = form ? ui::qt::QtBackend::current()->windowWidget(*form) : nullptr;
  return window && window->isVisible() ? QStringLiteral("up") : QStringLiteral("not up");
}

using WindowAppearsTest = QtProgramTest;

TEST_P(WindowAppearsTest, TheWindowIsUpAtEachMomentOfItsShowThatTheUserMeets) {
  struct Case {
    const char* moment;
    // What the window's Activate does; `look` notes whether the window is up now.
    std::function<void(ProbeForm& form, const std::function<void()>& look)> activate;
    bool lookAfterShow;  // looks once Show has returned
  };
  const Case cases[] = {
      {"right after Show returns", nullptr, true},
      {"under a message box that its Activate opens",
       [](ProbeForm&, const auto&) { ui::MsgBox(QStringLiteral("Opened by Activate")); }, false},
      {"under an input box that its Activate opens",
       [](ProbeForm&, const auto&) { ui::InputBox(QStringLiteral("Opened by Activate")); }, false},
      {"right after a Refresh in its Activate",
       [](ProbeForm& form, const auto& look) {
         form.Refresh();
         look();
       },
       false},
  };
  BoxCloser boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moment);
    ProbeForm form;
    QStringList seen;
    auto look = [&] { seen << upOrNot(&form); };
    // A box is looked at as it opens, before its own loop runs; it opens over the window.
    QPointer<QDialog> box;
    EventWatch opening(QEvent::Show, [&](QObject& o) {
      auto* dialog = qobject_cast<QDialog*>(&o);
      if (!dialog || !dialog->isWindow() || dialog == box) return;
      box = dialog;
      look();
      EXPECT_EQ(dialog->parentWidget(), backend->windowWidget(form));
    });
    if (c.activate) form.onActivate = [&] { c.activate(form, look); };
    // What the window system had queued before (the main window's activation) is done.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    backend->runInput([&] {
      form.Show(ui::vbModeless);
      if (c.lookAfterShow) look();
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("up")});
    form.unload();
    loop->drain();
  }
}

// Closes each modal window as its loop runs.
class ClosingBackend : public ui::qt::QtBackend {
 public:
  void runModalForm(ui::Form& form) override {
    rt::EventLoop::instance().post([&form] { form.unload(); });
    QtBackend::runModalForm(form);
  }
};

class NetworkBrowserAppearsTest : public QtProgramTest {
 protected:
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Velmora.OPC.Sim.1", "da": 2}]},
      "network": {"ownDomain": "PLANT", "providers": [{"name": "Plant Network",
        "domains": [{"name": "PLANT", "computers": [{"name": "SRV1"}]}]}]}})");
  }
  std::unique_ptr<ui::qt::QtBackend> makeBackend() override { return std::make_unique<ClosingBackend>(); }
};

TEST_P(NetworkBrowserAppearsTest, ItsWindowIsUpWhileItReadsTheNetworkOnOpening) {
  // The hourglass that the window shows begins the network's read.
  QStringList seen;
  bool hourglass = false;
  EventWatch pointer(QEvent::CursorChange, [&](QObject& o) {
    ui::Form* browser = ui::findForm(QStringLiteral("NetBrowser"));
    auto* widget = qobject_cast<QWidget*>(&o);
    if (!browser || !widget || widget != backend->windowWidget(*browser)) return;
    const bool now = widget->cursor().shape() == Qt::WaitCursor;
    if (now && !hourglass) seen << upOrNot(browser);
    hourglass = now;
  });
  backend->runInput([] { mainwindow::showModal(mainwindow::windows::NetBrowser()); });
  loop->drain();
  EXPECT_EQ(seen, QStringList{QStringLiteral("up")});
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowAppearsTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Languages, NetworkBrowserAppearsTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
