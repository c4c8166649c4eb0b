// Message and input boxes, the common file dialog, the kit's error window and the headless
// script that answers them.
#include "UiFixture.h"

#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/App.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace uitest {
namespace {

using DialogsTest = UiTest;

// The script names the text the box must show and checks the title and style MsgBox receives; the
// answer is what MsgBox returns. Without a title argument, the box carries the program's title.
TEST_F(DialogsTest, MsgBoxIsAnsweredFromTheScriptWithTheProgramsTitleByDefault) {
  headless()
      .expectMsgBox("Save the project?")
      .title("OPC Vindle")
      .style(ui::vbYesNoCancel | ui::vbQuestion)
      .answer(ui::vbNo);
  EXPECT_EQ(ui::MsgBox("Save the project?", ui::vbYesNoCancel | ui::vbQuestion), ui::vbNo);

  headless().expectMsgBox("Login failed").title("Login");
  // A title passed to MsgBox must match the scripted one; with no scripted answer, Enter on an
  // OK-only box gives vbOK.
  EXPECT_EQ(ui::MsgBox("Login failed", ui::vbOKOnly, "Login"), ui::vbOK);  // no answer: Enter

  // Without an answer, Enter takes the default button.
  headless().expectMsgBox("Delete?");
  // vbDefaultButton2 makes No the default of a Yes/No box, so Enter returns vbNo.
  EXPECT_EQ(ui::MsgBox("Delete?", ui::vbYesNo | ui::vbDefaultButton2), ui::vbNo);

  // contains() turns the match into a substring test: "part" is found in "a part of it".
  headless().expectMsgBox("part").contains().answer(ui::vbRetry);
  EXPECT_EQ(ui::MsgBox("a part of it", ui::vbRetryCancel), ui::vbRetry);
  EXPECT_EQ(headless().report(), "");
}

// failureOf returns the text of a script failure; an unscripted box reports its text, title and
// style.
TEST_F(DialogsTest, UnexpectedOrMismatchedBoxesFailWithWhatWasShown) {
  EXPECT_EQ(failureOf([] { ui::MsgBox("Surprise"); }),
            "unexpected message box \"Surprise\" (title \"OPC Vindle\", style 0) (no answer left in the script)");
  headless().expectMsgBox("Expected").answer(ui::vbOK);
  EXPECT_EQ(failureOf([] { ui::MsgBox("Other"); }),
            "expected message box \"Expected\", but the program showed message box \"Other\" (title \"OPC Vindle\", "
            "style 0)");
  // clear drops the unused entry, so it reaches neither the next case nor the report checked at
  // teardown.
  headless().clear();
  headless().expectMsgBox("Q").answer(ui::vbYes);  // Yes is no button of an OK box
  // An answer that is no button of the box fails the script rather than being returned.
  EXPECT_NE(failureOf([] { ui::MsgBox("Q"); }), "");
  headless().clear();
  headless().expectMsgBox("never shown");
  // An entry never consumed shows up in the report by kind and text.
  EXPECT_EQ(headless().report(), "expected but never shown: message box \"never shown\"");
  headless().clear();

  // errorOf returns the runtime error number the call raised; both of these style values are
  // refused with InvalidProcedureCall.
  EXPECT_EQ(errorOf([] { ui::MsgBox("x", 6); }), rt::err::InvalidProcedureCall);
  EXPECT_EQ(errorOf([] { ui::MsgBox("x", 80); }), rt::err::InvalidProcedureCall);
}

TEST_F(DialogsTest, TimersRunWhileAMessageBoxIsOpen) {
  auto& f = make<DialogForm>();
  f.Show();
  f.tmrTick.setInterval(100);
  // whileOpen runs while the box is open: advancing 500 with an interval of 100 fires the form's
  // timer 500 / 100 = 5 times.
  headless().expectMsgBox("Wait").whileOpen([&] { driver.advance(500); });
  ui::MsgBox("Wait");
  EXPECT_EQ(f.ticks, 5);
}

TEST_F(DialogsTest, InputBoxReturnsTheTextOrEmptyOnCancel) {
  headless().expectInputBox("Name?").reply("Fred");
  EXPECT_EQ(ui::InputBox("Name?"), "Fred");
  // No reply is scripted, so the box returns its default text, as Enter would.
  headless().expectInputBox("Name?").title("Title");
  EXPECT_EQ(ui::InputBox("Name?", "Title", "default"), "default");
  // Cancel returns an empty string even though a default was given.
  headless().expectInputBox("Name?").cancel();
  EXPECT_EQ(ui::InputBox("Name?", QString(), "default"), "");
}

// A form holding only a common dialog, for the file dialog tests.
class FileForm : public ui::Form {
 public:
  FileForm() : Form(QStringLiteral("frmFile")) {}
  ui::CommonDialog dlg{this, QStringLiteral("dlgFile")};
};

// Without CancelError a cancel returns normally (error 0); with it the same cancel raises
// DialogCancelled. Both times FileName keeps the name set before.
TEST_F(DialogsTest, FileDialogCancelRaises32755OnlyWithCancelError) {
  auto& f = make<FileForm>();
  f.dlg.setFileName("/keep/me.opp");
  headless().expectFileDialog().cancel();
  EXPECT_EQ(errorOf([&] { f.dlg.ShowOpen(); }), 0);
  EXPECT_EQ(f.dlg.FileName(), "/keep/me.opp");

  f.dlg.setCancelError(true);
  headless().expectFileDialog().cancel();
  EXPECT_EQ(errorOf([&] { f.dlg.ShowSave(); }), rt::err::DialogCancelled);
  EXPECT_EQ(f.dlg.FileName(), "/keep/me.opp");
}

TEST_F(DialogsTest, FileDialogTakesTheChosenFileWithTheDefaultExtension) {
  QTemporaryDir dir;
  auto& f = make<FileForm>();
  f.dlg.setDialogTitle("Save project");
  f.dlg.setFilter("Projectfile (*.opp)|*.opp|All files (*.*)|*.*");
  f.dlg.setDefaultExt("opp");
  // The typed "plant" has no extension, so DefaultExt "opp" is appended; the filter index 2 is
  // handed over with the file and read back through FilterIndex.
  headless().expectFileDialog().title("Save project").file(dir.filePath("plant"), 2);
  f.dlg.ShowSave();
  EXPECT_EQ(f.dlg.FileName(), dir.filePath("plant.opp"));
  EXPECT_EQ(f.dlg.FileTitle(), "plant.opp");
  EXPECT_EQ(f.dlg.FilterIndex(), 2);
  // The pipe-separated Filter is split into description and pattern pairs: four parts give two
  // filters.
  ASSERT_EQ(f.dlg.filters().size(), 2u);
  EXPECT_EQ(f.dlg.filters()[0].patterns, QStringList{"*.opp"});

  // A file that must exist but does not: the dialog would not accept it.
  f.dlg.setFlags(ui::cdlOFNFileMustExist);
  headless().expectFileDialog().file(dir.filePath("missing.opp"));
  EXPECT_NE(failureOf([&] { f.dlg.ShowOpen(); }), "");
  headless().clear();
  // An empty file on disk is enough for the same flag to accept the name.
  QFile existing(dir.filePath("there.opp"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  headless().expectFileDialog().file(existing.fileName());
  f.dlg.ShowOpen();
  EXPECT_EQ(f.dlg.FileName(), existing.fileName());
}

TEST_F(DialogsTest, FileDialogAsksBeforeReplacingOrCreatingAsItsFlagsSay) {
  QTemporaryDir dir;
  QFile existing(dir.filePath("there.opp"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const QString replace = "there.opp already exists.\r\nDo you want to replace it?";
  const QString create = "new.opp\r\nThis file does not exist.\r\nDo you want to create it?";
  // Each case gives the flags, the typed name and the question the dialog must ask; an answer of
  // No cancels, which raises DialogCancelled because CancelError is on, and keeps the old name.
  struct Case {
    const char* title;
    bool save;
    int32_t flags;
    const char* typed;  // the name the user gives; the default extension "opp" is added
    QString question;   // empty: the dialog asks nothing
    int answer;
    const char* expected;  // the file name afterwards; nullptr: cancelled (32755), the old name stays
  };
  // The raw flag values are used as given; the cases show the save value asks before replacing and
  // the open value opens an existing file without asking.
  const Case cases[] = {
      {"replacing: Yes", true, ui::cdlOFNOverwritePrompt, "there", replace, ui::vbYes, "there.opp"},
      {"replacing: No", true, ui::cdlOFNOverwritePrompt, "there.opp", replace, ui::vbNo, nullptr},
      {"a new file is saved without a question", true, ui::cdlOFNOverwritePrompt, "new", {}, 0, "new.opp"},
      {"without the flag a file is replaced silently", true, 0, "there", {}, 0, "there.opp"},
      {"the program's save flags", true, 0x20B00E, "there", replace, ui::vbYes, "there.opp"},
      {"creating: Yes", false, ui::cdlOFNCreatePrompt, "new", create, ui::vbYes, "new.opp"},
      {"creating: No", false, ui::cdlOFNCreatePrompt, "new", create, ui::vbNo, nullptr},
      {"an existing file is opened without a question", false, ui::cdlOFNCreatePrompt, "there", {}, 0, "there.opp"},
      {"the program's open flags", false, 0x20300E, "there", {}, 0, "there.opp"},
  };
  auto& f = make<FileForm>();
  f.dlg.setDialogTitle("Project");
  f.dlg.setDefaultExt("opp");
  f.dlg.setCancelError(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // Resetting the name per case tells a cancel apart from a name left by the case before.
    f.dlg.setFileName("/keep/me.opp");
    f.dlg.setFlags(c.flags);
    headless().expectFileDialog().file(dir.filePath(c.typed));
    // The question box is scripted only when one is expected, so an unexpected question fails the
    // script.
    if (!c.question.isEmpty())
      headless().expectMsgBox(c.question).title("Project").style(ui::vbYesNo | ui::vbExclamation).answer(c.answer);
    const int32_t error = errorOf([&] { c.save ? f.dlg.ShowSave() : f.dlg.ShowOpen(); });
    EXPECT_EQ(error, c.expected ? 0 : rt::err::DialogCancelled);
    EXPECT_EQ(f.dlg.FileName(), c.expected ? dir.filePath(c.expected) : "/keep/me.opp");
    // An empty report means the file dialog and any question were both consumed in this case.
    EXPECT_EQ(headless().report(), "");
  }

  // With the program's open flags a missing file is refused before anything is asked.
  f.dlg.setFileName("/keep/me.opp");
  // With the open flags a missing file fails the script; no create question is scripted and none
  // may appear.
  f.dlg.setFlags(0x20300E);
  headless().expectFileDialog().file(dir.filePath("new"));
  EXPECT_NE(failureOf([&] { f.dlg.ShowOpen(); }), "");
  EXPECT_EQ(f.dlg.FileName(), "/keep/me.opp");
  headless().clear();
}

// A name the dialog refuses fails the script with the dialog's warning, and the file name stays:
// one in a folder that is not there, to open and to save, with cdlOFNPathMustExist or with
// cdlOFNFileMustExist (the program's flags), which includes it; and a file to open that is not
// there, in a folder that is. The folder is checked first. Without either flag the name is taken.
TEST_F(DialogsTest, FileDialogRefusesANameWithItsWarningAsItsFlagsSay) {
  QTemporaryDir dir;
  const QString gone = dir.filePath("gone/plant.opp");
  const QString missing = dir.filePath("missing.opp");
  // Both warnings follow the chosen path directly, each part on its own line.
  const QString noPath = "\r\nThe path does not exist.\r\nCheck the path and try again.";
  const QString noFile = "\r\nFile not found.\r\nCheck the file name and try again.";
  // The case saving a missing file in an existing folder shows the file check applies only to
  // open; without either flag even a missing folder is taken.
  const struct {
    const char* title;
    bool save;
    int32_t flags;
    QString chosen;
    QString warning;  // empty: the name is taken
  } cases[] = {
      {"open, the program's flags, missing folder", false, 0x20300E, gone, gone + noPath},
      {"save, the program's flags, missing folder", true, 0x20B00E, gone, gone + noPath},
      {"open, the path must exist, missing folder", false, ui::cdlOFNPathMustExist, gone, gone + noPath},
      {"save, the path must exist, missing folder", true, ui::cdlOFNPathMustExist, gone, gone + noPath},
      {"open, the program's flags, missing file", false, 0x20300E, missing, missing + noFile},
      {"save, the program's flags, missing file", true, 0x20B00E, missing, {}},
      {"save without either flag, missing folder", true, ui::cdlOFNOverwritePrompt, gone, {}},
  };
  auto& f = make<FileForm>();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    f.dlg.setFileName("/keep/me.opp");
    f.dlg.setFlags(c.flags);
    headless().expectFileDialog().file(c.chosen);
    const QString failure = failureOf([&] { c.save ? f.dlg.ShowSave() : f.dlg.ShowOpen(); });
    if (c.warning.isEmpty()) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(f.dlg.FileName(), c.chosen);
    } else {
      // Compared as std::string, which gtest prints in full on a mismatch.
      EXPECT_EQ(failure.toStdString(),
                ("the file dialog refuses \"" + c.chosen + "\" with the warning \"" + c.warning + "\"").toStdString());
      EXPECT_EQ(f.dlg.FileName(), "/keep/me.opp");
    }
    // Clearing after each case keeps a refused name's leftover entries out of the next case.
    headless().clear();
  }
}

// The dialog's own questions, and its title when the program gives none, are the system's: in the
// interface language.
TEST_F(DialogsTest, FileDialogQuestionsAndTitlesFollowTheInterfaceLanguage) {
  QTemporaryDir dir;
  QFile existing(dir.filePath("there.opp"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const struct {
    lang::Language language;
    bool save;
    const char* typed;  // the default extension "opp" is added
    const char* title;
    const char* question;
  } cases[] = {
      {lang::Language::English, true, "there", "Save As", "there.opp already exists.\r\nDo you want to replace it?"},
      {lang::Language::English, false, "new", "Open",
       "new.opp\r\nThis file does not exist.\r\nDo you want to create it?"},
      {lang::Language::German, true, "there", "Speichern unter",
       "there.opp ist bereits vorhanden.\r\nMöchten Sie die Datei ersetzen?"},
      {lang::Language::German, false, "new", "Öffnen",
       "new.opp\r\nDiese Datei ist nicht vorhanden.\r\nMöchten Sie die Datei erstellen?"},
  };
  auto& f = make<FileForm>();
  f.dlg.setDefaultExt("opp");
  // Both prompt flags are set, so the case decides which question comes; no DialogTitle is set, so
  // the box title is the dialog's own, localized one.
  f.dlg.setFlags(ui::cdlOFNOverwritePrompt | ui::cdlOFNCreatePrompt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    // The language is global; reset at the end restores it for the tests that follow.
    lang::LanguageResources::setLanguage(c.language);
    headless().expectFileDialog().file(dir.filePath(c.typed));
    headless().expectMsgBox(c.question).title(c.title).style(ui::vbYesNo | ui::vbExclamation).answer(ui::vbYes);
    c.save ? f.dlg.ShowSave() : f.dlg.ShowOpen();
    // typed is a plain char string, so it is widened before ".opp" is added.
    EXPECT_EQ(f.dlg.FileName(), dir.filePath(QString::fromLatin1(c.typed) + ".opp"));
    EXPECT_EQ(headless().report(), "");
    headless().clear();
  }
  lang::LanguageResources::reset();
}

TEST_F(DialogsTest, TheKitsErrorWindowIsAnsweredThroughTheBackend) {
  // The scripted number must match the raised error's, and the scripted answer is what handleError
  // returns.
  headless().expectKitError().number(13).answer(rt::kit::AnswerNext);
  rt::RuntimeError error(13);
  EXPECT_EQ(rt::kit::handleError(error, "ItmWrite", "Sub Form_Load"), rt::kit::AnswerNext);
  // Scripting 5 while the error is 13 fails the script.
  headless().expectKitError().number(5);
  EXPECT_NE(failureOf([&] { rt::kit::handleError(error, "ItmWrite", "Sub Form_Load"); }), "");
  headless().clear();
}

}  // namespace
}  // namespace uitest
