/*
 * Shows the program's picture as a borderless window without a caption. The constructor lays out
 * four white labels over the picture. At load the window takes the picture's size and is centred
 * on the screen. Each label's caption is then filled from ui::App(), each in its own step of an
 * rt::Procedure.
 */
#include "core/frmSplash.h"

#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"

#include <algorithm>

ui::FormRef<frmSplash> forms::frmSplash{"frmSplash"};

namespace {

// A label written in white over the picture's dark lower band.
void designLabel(ui::Label& label, int top, int height, float size, bool bold) {
  // Left 600 and width 9000 - 1200 = 7800 leave 600 twips on each side of the picture.
  label.Move(600, top, frmSplash::PictureTwips - 1200, height);
  // A back style of 0 is transparent, so the picture shows behind the text.
  label.setBackStyle(0);
  label.setForeColor(ui::vbWhite);
  ui::Font font;
  font.Name = QStringLiteral("Arial");
  font.Size = size;
  font.Bold = bold;
  label.setFont(font);
}

}  // namespace

frmSplash::frmSplash() : Form(QStringLiteral("frmSplash")) {
  setBorderStyle(ui::vbBSNone);
  setControlBox(false);
  setCaption(QString());
  // The window is 9000 × 9000 twips, the picture's size.
  Move(0, 0, PictureTwips, PictureTwips);

  SplashImage.setPicture(QString::fromLatin1(PicturePath));
  SplashImage.Move(0, 0, PictureTwips, PictureTwips);

  designLabel(MyOPCVindle, 6600, 600, 24, true);
  designLabel(lblVersion, 7320, 360, 12, false);
  designLabel(lblBuild, 7680, 360, 12, false);
  designLabel(MyCopyright, 8340, 300, 9, false);

  Load = [this] { Form_Load(); };
}

void frmSplash::Form_Load() {
  rt::Procedure proc("frmSplash", "Sub Form_Load");
  proc.run([&] {
    // The window is exactly as large as its picture, in the middle of the screen.
    proc.step([&] { setHeight(SplashImage.Height()); });
    proc.step([&] { setWidth(SplashImage.Width()); });
    proc.step([&] {
      // The max(0, …) keeps the top-left corner on the screen. For example, a screen 8000 twips
      // wide gives (8000 - 9000) / 2 = -500, which becomes 0.
      Move(std::max(0, (ui::Screen::Width() - Width()) / 2), std::max(0, (ui::Screen::Height() - Height()) / 2));
    });

    const ui::AppObject& app = ui::App();
    proc.step([&] { lblVersion.setCaption(QStringLiteral("Version %1.%2").arg(app.Major).arg(app.Minor)); });
    proc.step([&] { lblBuild.setCaption(QStringLiteral("Build %1").arg(app.Revision)); });
    proc.step([&] { MyOPCVindle.setCaption(app.ProductName); });
    proc.step([&] { MyCopyright.setCaption(app.LegalCopyright); });
  });
}
