// The About window: the program's name, version, build, description and legal notice, and the
// running system. Shown modally from the Help menu; OK unloads it, so every opening builds it anew.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

class frmAbout : public ui::Form {
 public:
  frmAbout();

  static constexpr const char* IconPath = ":/pictures/about.png";  // 96 x 96 pixels

  ui::PictureBox picIcon{this, QStringLiteral("picIcon")};
  ui::Label Label1{this, QStringLiteral("Label1")};
  ui::Label lblVersion{this, QStringLiteral("lblVersion")};
  ui::Label lblBuild{this, QStringLiteral("lblBuild")};
  ui::Label Label3{this, QStringLiteral("Label3")};
  ui::Label lblDescription{this, QStringLiteral("lblDescription")};
  ui::Label Label4{this, QStringLiteral("Label4")};
  ui::Label WindowsVersion{this, QStringLiteral("WindowsVersion")};
  // The etched line above the button: the white line first, the grey one drawn over it.
  ui::Line Line1White{this, QStringLiteral("Line1"), 1};
  ui::Line Line1Grey{this, QStringLiteral("Line1"), 0};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void cmdOK_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::frmAbout> frmAbout;
}
