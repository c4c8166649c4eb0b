/*
 * Lays out the about dialog's nine rows of caption and value labels and its OK button. It
 * registers the dialog with the language resources while loaded. On each activation it fills the
 * value labels from a workstation-facts object, which is created on the first activation and
 * refreshed on every one.
 */
#include "discovery/NetBrowserAbout.h"

#include "core/WindowsVersion.h"

ui::FormRef<::NetBrowserAbout> forms::NetBrowserAbout{"NetBrowserAbout"};

using lang::LanguageResources;

NetBrowserAbout::NetBrowserAbout() : Form(QStringLiteral("NetBrowserAbout")) {
  setCaption(QStringLiteral("mls_626"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(7700);
  setHeight(4080);

  ui::Label* captions[] = {&UserName,    &ComputerName, &Domain,       &LanRoot,       &LoggedOnUsers,
                           &LogonDomain, &LogonServer,  &OtherDomains, &WindowsVersion};
  ui::Label* values[] = {&UserName1,    &ComputerName1, &Domain1,       &LanRoot1,       &LoggedOnUsers1,
                         &LogonDomain1, &LogonServer1,  &OtherDomains1, &WindowsVersion1};
  const char* captionTexts[] = {"mls_627", "mls_629", "mls_630", "mls_631", "mls_632",
                                "mls_633", "mls_634", "mls_635", "mls_636"};
  const char* valueTexts[] = {"mls_637", "mls_638", "mls_639", "mls_640", "mls_641",
                              "mls_642", "mls_643", "mls_644", "mls_645"};
  for (int row = 0; row < 9; ++row) {
    // Rows are 315 apart from 105, so row 8 sits at 2625, above the OK button's top of 3045.
    const int top = 105 + 315 * row;
    captions[row]->Move(105, top, 2400, 225);
    captions[row]->setAutoSize(true);
    captions[row]->setCaption(QString::fromLatin1(captionTexts[row]));
    values[row]->Move(2600, top, 4975, 225);
    values[row]->setCaption(QString::fromLatin1(valueTexts[row]));
  }
  OK_Button.Move(6300, 3045, 1170, 435);
  OK_Button.setCaption(QStringLiteral("mls_1500"));
  OK_Button.setDefault(true);
  // Being both default and cancel, OK answers Enter and Escape alike.
  OK_Button.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  Activate = [this] { Form_Activate(); };
  OK_Button.Click = [this] { OK_Button_Click(); };
}

void NetBrowserAbout::Form_Load() { languageHandle_ = LanguageResources::Forms().Add(*this, -1); }

void NetBrowserAbout::Form_Unload(int&) {
  // The check makes a second unload, or one without a load, do nothing.
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void NetBrowserAbout::Form_Activate() {
  // Kept across activations; Refresh rereads the facts each time.
  if (!wksta_) wksta_ = std::make_unique<CNetWksta>();
  wksta_->Refresh();
  const auto show = [](ui::Label& label, const QString& fact) {
    // Empty facts keep the previous caption, so a value shown once survives a later empty read.
    if (!fact.isEmpty()) label.setCaption(fact);
  };
  show(UserName1, wksta_->UserName());
  show(ComputerName1, wksta_->ComputerName());
  show(Domain1, wksta_->Domain());
  show(LanRoot1, wksta_->LanRoot());
  // A count of zero is treated like an empty text fact.
  if (wksta_->LoggedOnUsers() != 0) LoggedOnUsers1.setCaption(QString::number(wksta_->LoggedOnUsers()));
  show(LogonDomain1, wksta_->LogonDomain());
  show(LogonServer1, wksta_->LogonServer());
  show(OtherDomains1, wksta_->OtherDomains());
  show(WindowsVersion1, WindowsVersion::GetWindowsVersion());
}

// Closing unloads rather than hides the dialog.
void NetBrowserAbout::OK_Button_Click() { unload(); }
