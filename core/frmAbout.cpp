/*
 * Builds the About window in twips in the constructor and fills in its texts when it loads. Load
 * registers the window with the language resources, then sets each caption in its own step of an
 * rt::Procedure from ui::App() and the language texts, ending with the running system's version.
 * Unload removes that registration, and OK unloads the window.
 */
#include "core/frmAbout.h"

#include "core/WindowsVersion.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"

ui::FormRef<frmAbout> forms::frmAbout{"frmAbout"};

using lang::LanguageResources;

namespace {

// Every position below is measured inside this area, and the window's own width and height are set
// 120 and 525 twips larger.
constexpr int ClientWidth = 6255;
constexpr int ClientHeight = 4920;
constexpr int TextLeft = 1800;  // right of the icon
constexpr int Margin = 240;

ui::Font arial(float size, bool bold = false) {
  ui::Font font;
  font.Name = QStringLiteral("Arial");
  font.Size = size;
  font.Bold = bold;
  return font;
}

}  // namespace

frmAbout::frmAbout() : Form(QStringLiteral("frmAbout")) {
  setBorderStyle(ui::vbFixedDialog);
  setCaption(QStringLiteral("mls_1348"));
  setWidth(ClientWidth + 120);
  setHeight(ClientHeight + 525);

  // 1440 twips at 15 twips per pixel is 96 pixels, the size of the picture at IconPath.
  picIcon.Move(Margin, 105, 1440, 1440);
  picIcon.setBorderStyle(0);
  picIcon.setPicture(QString::fromLatin1(IconPath));
  picIcon.setTabStop(false);

  // Each text label runs from TextLeft to a margin before the right edge: 6255 - 1800 - 240 = 4215
  // twips wide.
  Label1.Move(TextLeft, 210, ClientWidth - TextLeft - Margin, 480);
  Label1.setFont(arial(14.25f, true));
  lblVersion.Move(TextLeft, 720, ClientWidth - TextLeft - Margin, 330);
  lblVersion.setFont(arial(12));
  lblBuild.Move(TextLeft, 1080, ClientWidth - TextLeft - Margin, 255);
  Label3.Move(TextLeft, 1560, ClientWidth - TextLeft - Margin, 480);
  Label3.setWordWrap(true);
  // The lower labels span the full width less two margins: 6255 - 480 = 5775 twips.
  lblDescription.Move(Margin, 2520, ClientWidth - 2 * Margin, 780);
  lblDescription.setFont(arial(9.75f));
  lblDescription.setWordWrap(true);
  Label4.Move(Margin, 3360, ClientWidth - 2 * Margin, 255);
  Label4.setCaption(QStringLiteral("Windows Version:"));
  WindowsVersion.Move(Margin, 3675, ClientWidth - 2 * Margin, 255);

  // Both lines get the same coordinates, from 120 to 6135 at height 4095; only their colour and
  // width differ.
  for (ui::Line* line : {&Line1White, &Line1Grey}) {
    line->setX1(Margin / 2);
    line->setX2(ClientWidth - Margin / 2);
    line->setY1(4095);
    line->setY2(4095);
  }
  Line1White.setBorderColor(ui::vbWhite);
  Line1White.setBorderWidth(2);
  Line1Grey.setBorderColor(0x808080);

  // Right-aligned: 6255 - 240 - 1260 = 4755. With both Default and Cancel set, Enter and Escape
  // both press OK.
  cmdOK.Move(ClientWidth - Margin - 1260, 4305, 1260, 375);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  cmdOK.setDefault(true);
  cmdOK.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  cmdOK.Click = [this] { cmdOK_Click(); };
}

void frmAbout::Form_Load() {
  rt::Procedure proc("frmAbout", "Sub Form_Load");
  proc.run([&] {
    // The handle is kept so that Form_Unload can remove this same registration.
    proc.step([&] { languageHandle_ = LanguageResources::Forms().Add(*this, -1); });

    const ui::AppObject& app = ui::App();
    // Replaces the design caption with text 1348, a space and the application title.
    proc.step([&] { setCaption(LanguageResources::Text(1348) + QStringLiteral(" ") + app.Title); });
    proc.step([&] { Label1.setCaption(app.ProductName); });
    proc.step([&] { Label3.setCaption(app.LegalCopyright); });
    // For example, Major 3 and Minor 2 give "Version 3.2".
    proc.step([&] { lblVersion.setCaption(QStringLiteral("Version %1.%2").arg(app.Major).arg(app.Minor)); });
    proc.step([&] { lblBuild.setCaption(QStringLiteral("Build %1").arg(app.Revision)); });
    proc.step([&] {
      lblDescription.setCaption(app.Title + QStringLiteral(" ") + LanguageResources::Text(306) + QStringLiteral("\n") +
                                LanguageResources::Text(312));
    });
    // The leading :: is needed because the label member named WindowsVersion hides the namespace
    // of the same name.
    proc.step([&] { WindowsVersion.setCaption(::WindowsVersion::GetWindowsVersion()); });
  });
}

void frmAbout::Form_Unload(int& /*Cancel*/) {
  // Only a window whose load registered it has a handle. Resetting the handle keeps a second
  // unload from removing the registration again.
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void frmAbout::cmdOK_Click() { unload(); }
