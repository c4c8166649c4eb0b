// The file dialogs of the File menu in the Qt window speak the interface language (their own
// buttons, and the warnings they give), and refuse a name they cannot take before the command
// goes on with it.
#include "mainwindow/ItmWrite.h"
#include "tests/app/QtProgramFixture.h"
#include "tests/support/FileDialogUser.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

namespace apptest {
namespace {

class FileDialogWindowTest : public QtProgramTest {
 protected:
  // A server to save the work of.
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [{"progId": "Test.Sim.1", "da": 2, "locales": [1033, 1031]}]}})");
  }
  // What the user met in the file dialog of a command (useFileDialog).
  struct DialogUse {
    QStringList boxes;    // the texts of the message boxes shown meanwhile, in order
    QStringList buttons;  // the texts of the dialog's buttons
  };
  // Chooses the menu command `menu` and uses the file dialog it opens as the user does: types
  // `name` once the dialog is ready for it, and cancels the dialog when it is ready again (after a
  // warning). Every message box is noted and answered No (or closed).
  DialogUse useFileDialog(const QString& menu, const QString& name) {
    DialogUse use;
    BoxAnswerer answerer;
    bool typed = false;
    int waited = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      if (use.buttons.isEmpty())
        if (auto* box = dialog->findChild<QDialogButtonBox*>())
          for (QAbstractButton* b : box->buttons()) use.buttons << b->text();
      if (typed || ++waited > 100)
        dialog->reject();
      else
        typed = testsupport::typeFileName(*dialog, name);
    });
    user.start(50);
    driver.menu(menu);
    user.stop();
    answerer.stop();
    loop->drain();
    use.boxes = answerer.seen;
    return use;
  }
  // The text of the interface language.
  QString inTheLanguage(const char* english, const char* german) const {
    return QString::fromUtf8(GetParam() == lang::Language::German ? german : english);
  }
};

TEST_P(FileDialogWindowTest, AMissingFileIsRefusedInTheInterfaceLanguage) {
  const bool german = GetParam() == lang::Language::German;
  QTemporaryDir dir;
  const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.opp"));

  const DialogUse use = useFileDialog(QStringLiteral("Form1.mnuFileLoadProject"), missing);

  const QString refused = inTheLanguage("\nFile not found.\nCheck the file name and try again.",
                                        "\nDie Datei wurde nicht gefunden.\n"
                                        "Überprüfen Sie den Dateinamen, und wiederholen Sie den Vorgang.");
  EXPECT_EQ(use.boxes, QStringList{missing + refused});
  // Qt's own texts of the dialog are in the language too.
  const QString cancel = german ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel");
  EXPECT_TRUE(use.buttons.contains(cancel)) << use.buttons.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(forms::Form1->openProject().path().isEmpty());
}

// A name in a folder that is not there: the dialog says that the path does not exist and stays
// open, so the command neither opens nor writes anything (the save gives no write error); the user
// cancels the dialog.
TEST_P(FileDialogWindowTest, ANameInAMissingFolderIsRefusedWithThePathWarning) {
  QTemporaryDir dir;
  const QString missing = QDir(dir.path()).filePath(QStringLiteral("gone/plant.opp"));
  const QString refused = inTheLanguage("\nThe path does not exist.\nCheck the path and try again.",
                                        "\nDer Pfad ist nicht vorhanden.\n"
                                        "Überprüfen Sie den Pfad, und wiederholen Sie den Vorgang.");
  const struct {
    const char* menu;
    bool connected;  // the command needs a server with a group to save
  } commands[] = {{"Form1.mnuFileLoadProject", false}, {"Form1.mnuFileSaveProjectAs", true}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.menu);
    if (c.connected && !forms::Form1->ReturnMyOPCServer()) {
      connectWithGroup(QStringLiteral("Test.Sim.1"), QStringLiteral("G"));
      loop->drain();
      ASSERT_TRUE(forms::Form1->ReturnMyOPCServer());
    }
    const DialogUse use = useFileDialog(QString::fromLatin1(c.menu), missing);
    EXPECT_EQ(use.boxes.join(QLatin1Char('|')).toStdString(), (missing + refused).toStdString());
    EXPECT_TRUE(forms::Form1->openProject().path().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, FileDialogWindowTest,
                         ::testing::Values(lang::Language::German, lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
