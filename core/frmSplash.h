// The splash window: the program's picture with its name, version, build and legal notice, shown
// by the main procedure while the main window loads. It is not translated.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"

class frmSplash : public ui::Form {
 public:
  frmSplash();

  // The picture (600 x 600 pixels, no text) and its size in twips at 15 twips per pixel.
  static constexpr const char* PicturePath = ":/pictures/splash.png";
  static constexpr int PicturePixels = 600;
  static constexpr int PictureTwips = PicturePixels * 15;

  ui::Image SplashImage{this, QStringLiteral("SplashImage")};
  ui::Label MyOPCVindle{this, QStringLiteral("MyOPCVindle")};
  ui::Label lblVersion{this, QStringLiteral("lblVersion")};
  ui::Label lblBuild{this, QStringLiteral("lblBuild")};
  ui::Label MyCopyright{this, QStringLiteral("MyCopyright")};

 private:
  void Form_Load();
};

namespace forms {
extern ui::FormRef<::frmSplash> frmSplash;
}
