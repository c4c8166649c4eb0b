// Message and input boxes, the common file dialog, the kit's error window and the headless
// script that answers them.
#include "UiFixture.h"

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

TEST_F(DialogsTest, MsgBoxIsAnsweredFromTheScriptWithTheProgramsTitleByDefault) {
  headless()
      .expectMsgBox("Save the project?")
      .title("OPC Vindle")
      .style(ui::vbYesNoCancel | ui::vbQuestion)
      .answer(ui::vbNo);
  EXPECT_EQ(ui::MsgBox("Save the project?", ui::vbYesNoCancel | ui::vbQuestion), ui::vbNo);

  headless().expectMsgBox("Login failed").title("Login");
  EXPECT_EQ(ui::MsgBox("Login failed", ui::vbOKOnly, "Login"), ui::vbOK);  // no answer: Enter

  // Without an answer, Enter takes the default button.
  headless().expectMsgBox("Delete?");
  EXPECT_EQ(ui::MsgBox("Delete?", ui::vbYesNo | ui::vbDefaultButton2), ui::vbNo);

  headless().expectMsgBox("part").contains().answer(ui::vbRetry);
  EXPECT_EQ(ui::MsgBox("a part of it", ui::vbRetryCancel), ui::vbRetry);
  EXPECT_EQ(headless().report(), "");
}

TEST_F(DialogsTest, UnexpectedOrMismatchedBoxesFailWithWhatWasShown) {
  EXPECT_EQ(failureOf([] { ui::MsgBox("Surprise"); }),
            "unexpected message box \"Surprise\" (title \"OPC Vindle\", style 0) (no answer left in the script)");
  headless().expectMsgBox("Expected").answer(ui::vbOK);
  EXPECT_EQ(failureOf([] { ui::MsgBox("Other"); }),
            "expected message box \"Expected\", but the program showed message box \"Other\" (title \"OPC Vindle\", "
            "style 0)");
  headless().clear();
  headless().expectMsgBox("Q").answer(ui::vbYes);  // Yes is no button of an OK box
  EXPECT_NE(failureOf([] { ui::MsgBox("Q"); }), "");
  headless().clear();
  headless().expectMsgBox("never shown");
  EXPECT_EQ(headless().report(), "expected but never shown: message box \"never shown\"");
  headless().clear();

  EXPECT_EQ(errorOf([] { ui::MsgBox("x", 6); }), rt::err::InvalidProcedureCall);
  EXPECT_EQ(errorOf([] { ui::MsgBox("x", 80); }), rt::err::InvalidProcedureCall);
}

TEST_F(DialogsTest, TimersRunWhileAMessageBoxIsOpen) {
  auto& f = make<DialogForm>();
  f.Show();
  f.tmrTick.setInterval(100);
  headless().expectMsgBox("Wait").whileOpen([&] { driver.advance(500); });
  ui::MsgBox("Wait");
  EXPECT_EQ(f.ticks, 5);
}

TEST_F(DialogsTest, InputBoxReturnsTheTextOrEmptyOnCancel) {
  headless().expectInputBox("Name?").reply("Fred");
  EXPECT_EQ(ui::InputBox("Name?"), "Fred");
  headless().expectInputBox("Name?").title("Title");
  EXPECT_EQ(ui::InputBox("Name?", "Title", "default"), "default");
  headless().expectInputBox("Name?").cancel();
  EXPECT_EQ(ui::InputBox("Name?", QString(), "default"), "");
}

class FileForm : public ui::Form {
 public:
  FileForm() : Form(QStringLiteral("frmFile")) {}
  ui::CommonDialog dlg{this, QStringLiteral("dlgFile")};
};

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
  headless().expectFileDialog().title("Save project").file(dir.filePath("plant"), 2);
  f.dlg.ShowSave();
  EXPECT_EQ(f.dlg.FileName(), dir.filePath("plant.opp"));
  EXPECT_EQ(f.dlg.FileTitle(), "plant.opp");
  EXPECT_EQ(f.dlg.FilterIndex(), 2);
  ASSERT_EQ(f.dlg.filters().size(), 2u);
  EXPECT_EQ(f.dlg.filters()[0].patterns, QStringList{"*.opp"});

  // A file that must exist but does not: the dialog would not accept it.
  f.dlg.setFlags(ui::cdlOFNFileMustExist);
  headless().expectFileDialog().file(dir.filePath("missing.opp"));
  EXPECT_NE(failureOf([&] { f.dlg.ShowOpen(); }), "");
  headless().clear();
  QFile existing(dir.filePath("there.opp"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  headless().expectFileDialog().file(existing.fileName());
  f.dlg.ShowOpen();
  EXPECT_EQ(f.dlg.FileName(), existing.fileName());
}

TEST_F(DialogsTest, TheKitsErrorWindowIsAnsweredThroughTheBackend) {
  headless().expectKitError().number(13).answer(rt::kit::AnswerNext);
  rt::RuntimeError error(13);
  EXPECT_EQ(rt::kit::handleError(error, "ItmWrite", "Sub Form_Load"), rt::kit::AnswerNext);
  headless().expectKitError().number(5);
  EXPECT_NE(failureOf([&] { rt::kit::handleError(error, "ItmWrite", "Sub Form_Load"); }), "");
  headless().clear();
}

}  // namespace
}  // namespace uitest
