/*
 * Lets the user add a server of another computer by typing the computer's name and the server's
 * ProgID. The typed characters are filtered by key as they are entered. AddServer builds the entry
 * from both fields and hands it to RemoteServerNodes. Server nodes are added only when that record
 * is new. OK and Apply both go through AddServer; OK hides the window only after a successful add.
 */
#include "discovery/AddRemoteServers.h"

#include "core/Globals.h"
#include "discovery/RemoteServerNodes.h"
#include "platform/ui/Dialogs.h"

ui::FormRef<::AddRemoteServers> forms::AddRemoteServers{"AddRemoteServers"};

using lang::LanguageResources;

namespace {

QString message(int32_t number) { return LanguageResources::MessageText(number); }

constexpr int Backspace = 8;

// Discards a typed character that is not in the allowed set (letter case does not count);
// Backspace always passes.
void filterKey(int& KeyAscii, const QString& allowed) {
  // Backspace (8) is checked before the filter, because the allowed sets hold no control
  // characters.
  if (KeyAscii == Backspace) return;
  const QString typed = QString(QChar(KeyAscii)).toUpper();
  // Both sides are upper-cased, so 'a' (97) becomes "A" and is kept. '!' is not in either set and
  // becomes 0, which discards the key. Any code of 0 or below is also zeroed.
  if (KeyAscii <= 0 || !allowed.toUpper().contains(typed)) KeyAscii = 0;
}

}  // namespace

AddRemoteServers::AddRemoteServers() : Form(QStringLiteral("AddRemoteServers")) {
  setCaption(QStringLiteral("mls_519"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(6330);
  setHeight(3495);

  Label1.Move(105, 105, 6000, 255);
  Label1.setCaption(QStringLiteral("mls_520"));
  Label4.Move(105, 420, 6000, 255);
  Label4.setCaption(QStringLiteral("mls_521"));
  Label2.Move(105, 840, 6000, 210);
  Label2.setCaption(QStringLiteral("mls_522"));
  AddComputerText.Move(105, 1050, 6000, 330);
  Label3.Move(105, 1560, 6000, 210);
  Label3.setCaption(QStringLiteral("mls_523"));
  AddServerText.Move(105, 1785, 6000, 330);
  AddServerOK.Move(2730, 2205, 1065, 435);
  AddServerOK.setCaption(QStringLiteral("mls_1500"));
  AddServerOK.setDefault(true);
  Cancel.Move(3885, 2205, 1065, 435);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);
  AddServerApply.Move(5040, 2205, 1065, 435);
  AddServerApply.setCaption(QStringLiteral("mls_1502"));
  Status.Move(0, 2730, 6210, 255);

  Load = [this] { Form_Load(); };
  Unload = [this](int& c) { Form_Unload(c); };
  AddComputerText.KeyPress = [this](int& KeyAscii) { AddComputerText_KeyPress(KeyAscii); };
  AddServerText.KeyPress = [this](int& KeyAscii) { AddServerText_KeyPress(KeyAscii); };
  AddServerApply.Click = [this] { AddServerApply_Click(); };
  AddServerOK.Click = [this] { AddServerOK_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
}

void AddRemoteServers::Form_Load() {
  // The handle is kept so that Form_Unload can remove this form from the translation list again.
  languageHandle_ = LanguageResources::Forms().Add(*this, -1);
  Status.setCaption(LanguageResources::Text(1347));
}

void AddRemoteServers::Form_Unload(int&) {
  // Unload may run without Load having registered the form, so the handle is checked first.
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

// Computer names take hyphens (PLANT-SRV1, DESKTOP-1A2B3C): dropping one would name another
// computer.
void AddRemoteServers::AddComputerText_KeyPress(int& KeyAscii) {
  filterKey(KeyAscii, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789_.-"));
}

void AddRemoteServers::AddServerText_KeyPress(int& KeyAscii) {
  filterKey(KeyAscii, QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789_.-{[()]},+"));
}

bool AddRemoteServers::AddServer() {
  if (AddComputerText.Text().isEmpty()) {
    ui::MsgBox(message(1230), ui::vbInformation, message(1231));
    return false;
  }
  if (AddServerText.Text().isEmpty()) {
    ui::MsgBox(message(1232), ui::vbInformation, message(1233));
    return false;
  }
  // Typing "plant1" and "Vendor.Server.1" gives "\\PLANT1\Vendor.Server.1"; only the computer part
  // is upper-cased.
  const QString entry =
      QStringLiteral("\\\\") + AddComputerText.Text().toUpper() + QStringLiteral("\\") + AddServerText.Text();
  // A Known entry is reported and stops here. New adds the nodes. Any other outcome shows only the
  // status text.
  const RemoteServerNodes::Added added = RemoteServerNodes::addServerRecord(entry);
  if (added == RemoteServerNodes::Added::Known) {
    ui::MsgBox(message(50) + QStringLiteral(" '") + entry + QStringLiteral("' ") + message(1234), ui::vbInformation);
    return false;
  }
  if (added == RemoteServerNodes::Added::New) RemoteServerNodes::addServerNodes();
  Status.setCaption(QStringLiteral("Server '") + entry + QStringLiteral("' added!"));
  return true;
}

void AddRemoteServers::AddServerApply_Click() { AddServer(); }

void AddRemoteServers::AddServerOK_Click() {
  // A failed add leaves the window open, so the user can correct the fields.
  if (AddServer()) Hide();
}

void AddRemoteServers::Cancel_Click() { unload(); }
