/*
 * Connects to a remote computer for the network browser and turns system and network-provider
 * error codes into texts. The connection first uses the current credentials; only when the
 * computer refuses them does the login window ask the user once, and its answer is tried once. The
 * login form's fields are read after its modal showing and its password cleared at once. Failures
 * other than a cancel are shown with GetSystemErrorText.
 */
#include "discovery/API_Declarations.h"

#include "core/Globals.h"
#include "core/frmLogin.h"
#include "discovery/NetBrowser.h"
#include "platform/lang/LanguageResources.h"
#include "platform/net/Network.h"
#include "platform/system/SystemErrorText.h"
#include "platform/ui/Dialogs.h"

using lang::LanguageResources;

namespace {

// The codes with which a computer refuses the credentials it was given.
bool logonRefused(net::DWORD rc) { return rc == net::ERROR_LOGON_FAILURE || rc == net::ERROR_ACCESS_DENIED; }

// Asks the user for credentials in the login window; false when the user cancelled.
bool askCredentials(const QString& offeredUser, QString& user, QString& password) {
  frmLogin& login = *forms::frmLogin;
  // A name already in the field is kept; the offered one only fills an empty field.
  if (login.txtUserName.Text().isEmpty()) login.txtUserName.setText(offeredUser);
  login.Show(ui::vbModal);
  // A login form unloaded after the modal showing counts as cancelled, and user and password stay
  // empty.
  if (!forms::frmLogin.isLoaded()) return false;
  const bool ok = forms::frmLogin->LoginSucceeded;
  if (ok) {
    user = forms::frmLogin->UserName;
    password = forms::frmLogin->Password;
  }
  // Cleared whether or not the login succeeded.
  forms::frmLogin->ClearPassword();
  return ok;
}

}  // namespace

namespace API_Declarations {

int32_t AddNetConnection(const QString& UserName, const QString& RemoteName) {
  net::NETRESOURCEA resource;
  resource.dwScope = net::RESOURCE_GLOBALNET;
  resource.dwType = net::RESOURCETYPE_ANY;
  resource.dwDisplayType = net::RESOURCEDISPLAYTYPE_GENERIC;
  resource.dwUsage = net::RESOURCEUSAGE_CONNECTABLE;
  resource.lpRemoteName = RemoteName;
  // The browser's window owns the connection dialogs when it is loaded, else no window.
  const intptr_t owner = forms::NetBrowser.isLoaded() ? static_cast<intptr_t>(forms::NetBrowser->hWnd()) : 0;

  // The current credentials: no password and no user name.
  net::DWORD rc = net::WNetAddConnection3A(owner, resource, QString(), QString(), net::CONNECT_TEMPORARY);
  if (logonRefused(rc)) {
    QString user, password;
    if (askCredentials(UserName, user, password)) {
      rc = net::WNetAddConnection3A(owner, resource, password, user, net::CONNECT_TEMPORARY);
      // The local password copy is overwritten after its one use.
      password.fill(QChar(0));
    } else {
      // A cancelled login takes the placeholder path below.
      rc = net::ERROR_CANCELLED;
    }
  }

  if (rc == net::NO_ERROR) return 0;
  if (rc == net::ERROR_CANCELLED) {
    if (forms::NetBrowser.isLoaded()) {
      ui::TreeView& tree = forms::NetBrowser->NetBrowserTreeView;
      if (ui::NodeRef selected = tree.SelectedItem()) {
        // The counter keeps each placeholder key unique: counter 4 gives the tag followed by "5".
        ++ComputerDummyCounter;
        LastAddedNode = tree.Nodes().Add(selected, ui::tvwChild,
                                         NetBrowserTags::ComputerDummy + QString::number(ComputerDummyCounter),
                                         NetBrowserTags::ComputerDummy);
        LastAddedNode->setTag(NetBrowserTags::ComputerDummy);
        selected->setSelectedImage(7);
        selected->setImage(7);
      }
    }
    return static_cast<int32_t>(rc);
  }
  ui::MsgBox(GetSystemErrorText(static_cast<int32_t>(rc)), ui::vbOKOnly);
  return static_cast<int32_t>(rc);
}

QString GetSystemErrorText(int32_t code) { return sys::systemErrorText(code).trimmed(); }

QString GetNetworkErrorText() {
  net::DWORD error = 0;
  QString errorText, providerName;
  if (net::WNetGetLastErrorA(&error, &errorText, 1024, &providerName, 1024) != net::NO_ERROR)
    return LanguageResources::Text(1723);
  const QString crlf2 = QStringLiteral("\r\n\r\n");
  const auto cut = [](QString s) {
    // Each field is cut at its first NUL character.
    const auto nul = s.indexOf(QChar(0));
    return nul >= 0 ? s.left(nul) : s;
  };
  return LanguageResources::Text(1719) + crlf2 + LanguageResources::Text(1720) + QStringLiteral(" ") +
         QString::number(error) + crlf2 + LanguageResources::Text(1721) + QStringLiteral(" ") + cut(errorText) + crlf2 +
         LanguageResources::Text(1722) + QStringLiteral(" ") + cut(providerName) + crlf2;
}

}  // namespace API_Declarations
