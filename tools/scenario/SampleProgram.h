// A small sample program built from the window model's controls, registered as "sample", so
// that the scenario driver has a program to drive until the real one registers itself.
//
// frmSample: a name box (letters only, at most 20), a greet button (default) writing
// "Hello, <name>!" (upper-cased while chkUpper is set) into lblInfo, a size option pair, a colour
// list (drop-down list), a log list, a clock label updated by a 1 s timer, and the menus
// File > Open... (a file dialog; its choice in lblInfo), File > Exit (asks "Exit the sample?"),
// Help > About (F1; the modal frmSampleAbout) and a popup menu on the log list (Clear).
#pragma once

#include "platform/ui/CommonDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"

namespace sample {

class frmSampleAbout : public ui::Form {
 public:
  frmSampleAbout();
  ui::Label lblText{this, QStringLiteral("lblText")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};
};

class frmSample : public ui::Form {
 public:
  frmSample();

  ui::Label lblName{this, QStringLiteral("lblName")};
  ui::TextBox txtName{this, QStringLiteral("txtName")};
  ui::CommandButton cmdGreet{this, QStringLiteral("cmdGreet")};
  ui::CheckBox chkUpper{this, QStringLiteral("chkUpper")};
  ui::Frame fraSize{this, QStringLiteral("fraSize")};
  ui::OptionButton optSmall{this, QStringLiteral("optSmall")};
  ui::OptionButton optLarge{this, QStringLiteral("optLarge")};
  ui::ComboBox cboColor{this, QStringLiteral("cboColor")};
  ui::ListBox lstLog{this, QStringLiteral("lstLog")};
  ui::Label lblInfo{this, QStringLiteral("lblInfo")};
  ui::Label lblClock{this, QStringLiteral("lblClock")};
  ui::Timer tmrClock{this, QStringLiteral("tmrClock")};
  ui::CommonDialog dlgFile{this, QStringLiteral("dlgFile")};
  ui::Menu mnuFile{this, QStringLiteral("mnuFile")};
  ui::Menu mnuFileOpen{this, QStringLiteral("mnuFileOpen"), &mnuFile};
  ui::Menu mnuFileSep{this, QStringLiteral("mnuFileSep"), &mnuFile};
  ui::Menu mnuFileExit{this, QStringLiteral("mnuFileExit"), &mnuFile};
  ui::Menu mnuHelp{this, QStringLiteral("mnuHelp")};
  ui::Menu mnuHelpAbout{this, QStringLiteral("mnuHelpAbout"), &mnuHelp};
  ui::Menu mnuLog{this, QStringLiteral("mnuLog")};
  ui::Menu mnuLogClear{this, QStringLiteral("mnuLogClear"), &mnuLog};

  int Seconds = 0;

 private:
  void Form_Load();
  void cmdGreet_Click();
  void txtName_KeyPress(int& KeyAscii);
  void tmrClock_Timer();
  void mnuFileOpen_Click();
  void mnuFileExit_Click();
  void mnuHelpAbout_Click();
  void lstLog_MouseUp(int Button, int Shift, float X, float Y);
  void log(const QString& line);
};

extern ui::FormRef<frmSample> Sample;
extern ui::FormRef<frmSampleAbout> SampleAbout;

// Registers "sample": its start shows frmSample with the command line in lblInfo.
void registerSampleProgram();

}  // namespace sample
