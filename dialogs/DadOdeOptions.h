// The grid-column options (View > Options): which of the item grid's twelve columns are shown,
// and a column's default width. Every change goes to the grid at once, and a change of
// visibility also to the current group's remembered layout; OK stores the grid's layout in the
// main window's settings ("HeaderHide<n>", "HeaderWidth<n>"), from which the next start restores
// it. The close box, and Escape (the hidden Cancel button), store nothing.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

#include <vector>

class DadOdeOptions : public ui::Form {
 public:
  DadOdeOptions();
  ~DadOdeOptions() override;

  // Tab 1: column visibility (frame 0); tab 2: default widths (frame 1).
  ui::TabStrip tbsOptions{this, "tbsOptions"};
  ui::ControlArray<ui::Frame> picOptions{this, "picOptions", {0, 1}};
  // Box i stands for grid column i + 1; the boxes of columns 1 and 2 cannot be changed.
  ui::ControlArray<ui::CheckBox> DadOdeCheck{this, "DadOdeCheck", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  ui::ControlArray<ui::CheckBox> DadOdeDefault{this, "DadOdeDefault", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
  ui::CommandButton cmdOK{this, "cmdOK"};
  // Hidden in the design; nothing shows them. Escape presses the hidden Cancel button.
  ui::CommandButton cmdApply{this, "cmdApply"};
  ui::CommandButton cmdCancel{this, "cmdCancel"};

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Unload(int& Cancel);
  void DadOdeCheck_Click(int index);
  void DadOdeDefault_Click(int index);
  void cmdOK_Click();
  void cmdCancel_Click();
  void tbsOptions_Click();
  void Form_KeyDown(int& KeyCode, int Shift);
  void SetSettings();

  int columns_ = 0;
  // The columns' hidden states and widths when the dialog was activated.
  std::vector<bool> hiddenOnActivate_;
  std::vector<int> widthOnActivate_;
  // Set while the activation sets the boxes: their Click reactions must not change the grid.
  bool settingBoxes_ = false;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::DadOdeOptions> DadOdeOptions;
}
