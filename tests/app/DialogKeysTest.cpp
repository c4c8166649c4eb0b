// Escape and Enter in the program's dialogs with the Qt windows: where a dialog has a Cancel or
// Close button, Escape presses it (a hidden Cancel button too); where it has a default button,
// Enter presses it, wherever the focus is in the window. The modal windows that the program
// opens close on Escape.
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Keys.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace apptest {
namespace {

class DialogKeysTest : public QtProgramTest {
 protected:
  // A network to browse, so that the network browser opens without a message.
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Velmora.OPC.Sim.1", "da": 2}]},
      "network": {"ownDomain": "PLANT", "providers": [{"name": "Microsoft Windows Network",
        "domains": [{"name": "PLANT", "computers": [{"name": "SRV1", "servers": [{"progId": "Remote.Sim.1"}]}]}]}]}})");
  }
};

TEST_P(DialogKeysTest, EscapeAndEnterPressTheDialogsButtons) {
  struct Case {
    const char* window;
    Qt::Key key;
    const char* button;
  };
  const Case cases[] = {
      {"AvailablePropertiesDialog", Qt::Key_Escape, "OKButton"},
      {"DadOdeOptions", Qt::Key_Escape, "cmdCancel"},
      {"AliasCreateOnly", Qt::Key_Return, "cmdOK"},
  };
  BoxCloser boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    ui::FormRefBase* ref = ui::FormRefBase::find(QString::fromLatin1(c.window));
    ASSERT_NE(ref, nullptr);
    ui::Form& form = ref->loadedForm();
    auto* button = dynamic_cast<ui::CommandButton*>(form.findControl(QString::fromLatin1(c.button)));
    ASSERT_NE(button, nullptr);
    int pressed = 0;
    button->Click = [&] { ++pressed; };
    backend->runInput([&] { form.Show(ui::vbModeless); });
    loop->drain();
    QWidget* window = backend->windowWidget(form);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QWidget* to = QApplication::focusWidget();
    if (!to || to->window() != window) to = window;
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    EXPECT_EQ(pressed, 1) << "focus in " << to->metaObject()->className();
    form.unload();
    loop->drain();
  }
  EXPECT_EQ(boxes.seen, QStringList());
}

// A backend that presses Escape in every modal window the program shows, as the user does: the
// key goes to the widget that has Qt's focus in the window. A window that Escape leaves open is
// noted and unloaded, so that the program goes on.
class EscapingBackend : public ui::qt::QtBackend {
 public:
  void runModalForm(ui::Form& form) override {
    shown << form.Name();
    QWidget* window = windowWidget(form);
    if (window) {
      window->activateWindow();
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      QWidget* to = QApplication::focusWidget();
      if (!to || to->window() != window) to = window;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(to, &press);
    }
    QtBackend::runModalForm(form);
    if (form.isLoaded() && form.Visible()) {
      leftOpen << form.Name();
      form.unload();
    }
  }
  QStringList shown, leftOpen;
};

class ModalEscapeTest : public DialogKeysTest {
 protected:
  std::unique_ptr<ui::qt::QtBackend> makeBackend() override { return std::make_unique<EscapingBackend>(); }
  EscapingBackend& escaping() { return static_cast<EscapingBackend&>(*backend); }
  void showModal(ui::FormRefBase& window) {
    backend->runInput([&] { mainwindow::showModal(window); });
    loop->drain();
  }
};

TEST_P(ModalEscapeTest, EscapeClosesTheModalWindowsThatTheProgramOpens) {
  struct Case {
    const char* window;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"frmAbout", [&] { mainWindowKey(Qt::Key_F1); }},
      {"DadOdeOptions", [&] { mainWindowKey(Qt::Key_F6); }},
      {"MyOPCServerForm", [&] { mainWindowKey(Qt::Key_J, Qt::ControlModifier); }},
      {"MyTraceLevel", [&] { mainWindowKey(Qt::Key_F4); }},
      {"QueryRegistry", [&] { showModal(mainwindow::windows::QueryRegistry()); }},
      {"AddRemoteServers", [&] { showModal(mainwindow::windows::AddRemoteServers()); }},
      {"NetBrowser", [&] { showModal(mainwindow::windows::NetBrowser()); }},
      // The new-group dialog that follows a connect.
      {"AddNewGroup", [&] { connectServer(QStringLiteral("Velmora.OPC.Sim.1")); }},
  };
  BoxCloser boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    escaping().shown.clear();
    escaping().leftOpen.clear();
    c.open();
    EXPECT_EQ(escaping().shown, QStringList{QString::fromLatin1(c.window)});
    EXPECT_EQ(escaping().leftOpen, QStringList());
    ui::Form* form = ui::findForm(QString::fromLatin1(c.window));
    EXPECT_FALSE(form && form->Visible());
  }
  EXPECT_EQ(boxes.seen, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, ModalEscapeTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Languages, DialogKeysTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
