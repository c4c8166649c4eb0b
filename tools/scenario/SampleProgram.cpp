/*
 * Builds a small sample program from the window model's controls and registers it under the name
 * "sample". Each form's constructor sets captions, positions and properties, then binds each
 * control's event to a member handler. The handlers talk to each other only through the controls:
 * the greet button reads txtName and chkUpper and writes to lblInfo and lstLog, and the timer
 * updates lblClock from Seconds. Starting the program shows frmSample and, when a command line is
 * given, puts it in lblInfo.
 */
#include "tools/scenario/SampleProgram.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Programs.h"

namespace sample {

// The program's two forms, reached through FormRef; the start lambda and mnuHelpAbout_Click
// dereference them with ->.
ui::FormRef<frmSample> Sample;
ui::FormRef<frmSampleAbout> SampleAbout;

// The OK button is both the default and the cancel button, and it unloads the form.
frmSampleAbout::frmSampleAbout() : Form(QStringLiteral("frmSampleAbout")) {
  setCaption(QStringLiteral("About the sample"));
  setBorderStyle(ui::vbFixedDialog);
  Move(0, 0, 4200, 2400);
  lblText.setCaption(QStringLiteral("A sample window of the window model."));
  lblText.Move(240, 240, 3600, 600);
  cmdOK.setCaption(QStringLiteral("OK"));
  cmdOK.setDefault(true);
  cmdOK.setCancel(true);
  cmdOK.Move(2760, 1320, 1095, 375);
  cmdOK.Click = [this] { unload(); };
}

frmSample::frmSample() : Form(QStringLiteral("frmSample")) {
  setCaption(QStringLiteral("Sample"));
  Move(1000, 1000, 6600, 5400);
  lblName.setCaption(QStringLiteral("&Name:"));
  lblName.Move(240, 240, 1000, 255);
  txtName.Move(1320, 200, 3000, 315);
  txtName.setMaxLength(20);
  cmdGreet.setCaption(QStringLiteral("&Greet"));
  cmdGreet.setDefault(true);
  cmdGreet.Move(4440, 200, 1095, 375);
  chkUpper.setCaption(QStringLiteral("&Upper case"));
  chkUpper.Move(1320, 660, 2000, 255);
  fraSize.setCaption(QStringLiteral("Size"));
  fraSize.Move(240, 1080, 2400, 1000);
  // Both option buttons are placed in fraSize, and setting optSmall's value makes Small the
  // starting choice.
  optSmall.setContainer(&fraSize);
  optSmall.setCaption(QStringLiteral("&Small"));
  optSmall.Move(120, 240, 2000, 255);
  optSmall.setValue(true);
  optLarge.setContainer(&fraSize);
  optLarge.setCaption(QStringLiteral("&Large"));
  optLarge.Move(120, 600, 2000, 255);
  cboColor.setStyle(ui::vbComboDropDownList);
  cboColor.Move(2880, 1160, 2000, 315);
  lstLog.Move(240, 2280, 5300, 1500);
  lblInfo.Move(240, 3900, 5300, 255);
  lblClock.Move(240, 4260, 2000, 255);
  tmrClock.setInterval(1000);
  dlgFile.setDialogTitle(QStringLiteral("Open a file"));
  dlgFile.setFilter(QStringLiteral("Projectfile (*.opp)|*.opp|All files (*.*)|*.*"));
  dlgFile.setDefaultExt(QStringLiteral("opp"));
  // With CancelError set, cancelling the dialog raises a run-time error, and mnuFileOpen_Click
  // catches it.
  dlgFile.setCancelError(true);
  dlgFile.setFlags(ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly);
  mnuFile.setCaption(QStringLiteral("&File"));
  mnuFileOpen.setCaption(QStringLiteral("&Open..."));
  mnuFileOpen.setShortcut('O', ui::vbCtrlMask);
  mnuFileSep.setCaption(QStringLiteral("-"));
  mnuFileExit.setCaption(QStringLiteral("E&xit"));
  mnuHelp.setCaption(QStringLiteral("&Help"));
  mnuHelpAbout.setCaption(QStringLiteral("&About"));
  mnuHelpAbout.setShortcut(ui::vbKeyF1);
  mnuLog.setCaption(QStringLiteral("Log"));
  // The Log menu never shows in the menu bar; it opens only as the popup from lstLog_MouseUp.
  mnuLog.setVisible(false);
  mnuLogClear.setCaption(QStringLiteral("&Clear"));

  // Every handler is bound after the properties are set, so the setters above (optSmall.setValue,
  // for one) run before any Click handler is attached.
  Load = [this] { Form_Load(); };
  cmdGreet.Click = [this] { cmdGreet_Click(); };
  txtName.KeyPress = [this](int& KeyAscii) { txtName_KeyPress(KeyAscii); };
  tmrClock.Timer = [this] { tmrClock_Timer(); };
  // Logs the check box's numeric Value, not a caption.
  chkUpper.Click = [this] { log(QStringLiteral("upper %1").arg(chkUpper.Value())); };
  optSmall.Click = [this] { log(QStringLiteral("size small")); };
  optLarge.Click = [this] { log(QStringLiteral("size large")); };
  cboColor.Click = [this] { log(QStringLiteral("color %1").arg(cboColor.Text())); };
  mnuFileOpen.Click = [this] { mnuFileOpen_Click(); };
  mnuFileExit.Click = [this] { mnuFileExit_Click(); };
  mnuHelpAbout.Click = [this] { mnuHelpAbout_Click(); };
  mnuLogClear.Click = [this] { lstLog.Clear(); };
  lstLog.MouseUp = [this](int Button, int Shift, float X, float Y) { lstLog_MouseUp(Button, Shift, X, Y); };
}

// Fills the colour list, selects its first entry, empties the log and shows "0 s"; Seconds itself
// is not reset here.
void frmSample::Form_Load() {
  for (const char* c : {"Red", "Green", "Blue"}) cboColor.AddItem(QString::fromLatin1(c));
  cboColor.setListIndex(0);
  lstLog.Clear();
  lblClock.setCaption(QStringLiteral("0 s"));
}

void frmSample::log(const QString& line) { lstLog.AddItem(line); }

void frmSample::txtName_KeyPress(int& KeyAscii) {
  // Letters, blanks and Backspace only.
  QChar c(static_cast<char16_t>(KeyAscii));
  // Setting KeyAscii to 0 drops the key: 'a' or ' ' passes, '5' or '-' becomes 0.
  if (KeyAscii != 8 && !c.isLetter() && c != QLatin1Char(' ')) KeyAscii = 0;
}

// A name made only of blanks counts as empty; the greeting and the log both use the trimmed text.
void frmSample::cmdGreet_Click() {
  if (txtName.Text().trimmed().isEmpty()) {
    ui::MsgBox(QStringLiteral("Please enter a name."), ui::vbExclamation);
    txtName.SetFocus();
    return;
  }
  QString text = QStringLiteral("Hello, %1!").arg(txtName.Text().trimmed());
  // Only the checked state upper-cases: "Hello, ann!" becomes "HELLO, ANN!".
  lblInfo.setCaption(chkUpper.Value() == ui::vbChecked ? text.toUpper() : text);
  log(QStringLiteral("greeted %1").arg(txtName.Text().trimmed()));
}

void frmSample::tmrClock_Timer() {
  // Seconds counts timer ticks; at the 1000 interval, three ticks show "3 s".
  ++Seconds;
  lblClock.setCaption(QStringLiteral("%1 s").arg(Seconds));
}

void frmSample::mnuFileOpen_Click() {
  try {
    dlgFile.ShowOpen();
  } catch (const rt::RuntimeError& e) {
    // Only the cancel error is handled here; any other run-time error goes on to the caller.
    if (e.Number != rt::err::DialogCancelled) throw;
    lblInfo.setCaption(QStringLiteral("Open cancelled"));
    return;
  }
  lblInfo.setCaption(QStringLiteral("Opened %1").arg(dlgFile.FileTitle()));
}

void frmSample::mnuFileExit_Click() {
  // Any answer other than Yes leaves the form loaded.
  if (ui::MsgBox(QStringLiteral("Exit the sample?"), ui::vbYesNo | ui::vbQuestion) == ui::vbYes) unload();
}

// The About form opens modally, owned by this form.
void frmSample::mnuHelpAbout_Click() { SampleAbout->Show(ui::vbModal, this); }

void frmSample::lstLog_MouseUp(int Button, int, float, float) {
  // Only the right button opens the popup; Shift and the coordinates are ignored.
  if (Button == ui::vbRightButton) PopupMenu(mnuLog);
}

void registerSampleProgram() {
  ui::registerProgram(QStringLiteral("sample"), [](const QString& commandLine) {
    Sample->Show();
    // An empty command line leaves lblInfo as the form set it.
    if (!commandLine.isEmpty()) Sample->lblInfo.setCaption(QStringLiteral("Command line: %1").arg(commandLine));
  });
}

}  // namespace sample
