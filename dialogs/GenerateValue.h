// The value generator dialog: how the generator counts (five types), its lower and upper limit
// and its cycle in units of 100 ms; Start hands the parameters to the main window (its generator
// state), which starts its timer Timer1, whose tick (dialogs/GeneratorStep.cpp) writes the next value
// to the selected items and shows it here with the result of the write. Stop and closing the
// dialog stop the timer.
//
// Limits and a cycle that are no whole numbers, a lower limit above the upper one, or a cycle of 0,
// are refused with a message before anything starts: the dialog then stays idle.
#pragma once

#include "mainwindow/GeneratorServices.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"

#include <QString>
#include <QStringList>

class GenerateValue : public ui::Form, public mainwindow::GeneratorServices {
 public:
  GenerateValue();
  ~GenerateValue() override;

  bool GeneratorRunning() const override;
  void ShowGeneratedValue(const QString& value) override;
  void ShowGeneratorStatus(const QString& status) override;

  ui::Label Label2{this, "Label2"};
  ui::ComboBox generationType{this, "generationType"};
  ui::ControlArray<ui::Label> Label3{this, "Label3", {0, 1}};
  ui::TextBox fromText{this, "fromText"};
  ui::TextBox toText{this, "toText"};
  ui::Label Label1{this, "Label1"};
  ui::TextBox cycleText{this, "cycleText"};
  ui::Label Label6{this, "Label6"};
  ui::TextBox current{this, "current"};
  ui::CommandButton startBtn{this, "startBtn"};
  ui::CommandButton stopBtn{this, "stopBtn"};
  ui::CommandButton Cancel{this, "Cancel"};
  ui::Label StatusText{this, "StatusText"};

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& Cancel);
  void startBtn_Click();
  void stopBtn_Click();
  void Cancel_Click();
  void cycleText_KeyPress(int& KeyAscii);
  void limitText_KeyPress(int& KeyAscii);
  // Stops the main window's Timer1 (interval 0, then disabled), when there is a main window.
  static void stopTimer();

  QStringList typeNames_;    // language texts 1321, 1358, 1359, 1360, 1361
  QString unsetLowerLimit_;  // language text 3105
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::GenerateValue> GenerateValue;
}
