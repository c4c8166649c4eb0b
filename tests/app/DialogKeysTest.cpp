// Escape and Enter in the program's dialogs with the Qt windows: where a dialog has a Cancel or
// Close button, Escape presses it (a hidden Cancel button too); where it has a default button,
// Enter presses it, wherever the focus is in the window.
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "tests/app/QtProgramFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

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
  // A message box that a window shows on the way fails the test rather than waiting for ever.
  QStringList boxes;
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes << box->text();
      box->reject();
    }
  });
  closer.start(100);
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
  EXPECT_EQ(boxes, QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogKeysTest, ::testing::Values(lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
