// The file dialog of File > Load project in the Qt window speaks the interface language: its own
// buttons, and the warning it gives for a file name that is not there.
#include "mainwindow/ItmWrite.h"
#include "tests/app/QtProgramFixture.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace apptest {
namespace {

using FileDialogWindowTest = QtProgramTest;

TEST_P(FileDialogWindowTest, AMissingFileIsRefusedInTheInterfaceLanguage) {
  const bool german = GetParam() == lang::Language::German;
  QTemporaryDir dir;
  const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.opp"));

  // The warning is noted and closed; the user types the name into the dialog and presses Enter,
  // and once warned, cancels the dialog.
  BoxAnswerer answerer;
  QStringList buttons;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (!answerer.seen.isEmpty()) {
      dialog->reject();
      return;
    }
    if (auto* box = dialog->findChild<QDialogButtonBox*>())
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) {
      dialog->reject();
      return;
    }
    name->setFocus();
    name->setText(missing);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(name, &enter);
  });
  user.start(50);
  driver.menu(QStringLiteral("Form1.mnuFileLoadProject"));
  user.stop();
  answerer.stop();

  const QString refused = german ? QStringLiteral(
                                       "\nDie Datei wurde nicht gefunden.\n"
                                       "Überprüfen Sie den Dateinamen, und wiederholen Sie den Vorgang.")
                                 : QStringLiteral("\nFile not found.\nCheck the file name and try again.");
  EXPECT_EQ(answerer.seen, QStringList{missing + refused});
  // Qt's own texts of the dialog are in the language too.
  const QString cancel = german ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel");
  EXPECT_TRUE(buttons.contains(cancel)) << buttons.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(forms::Form1->openProject().path().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, FileDialogWindowTest,
                         ::testing::Values(lang::Language::German, lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
