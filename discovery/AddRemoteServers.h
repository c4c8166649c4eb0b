// AddRemoteServers: adds an OPC server of another computer by its computer name and ProgID
// ("\\COMPUTER\ProgID", the computer in upper case, the ProgID as typed) to the server list and
// the main window's tree, without browsing the network. Shown modally by the main window; OK
// hides it after an add (it keeps its fields), Apply adds and stays, Cancel unloads it.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

class AddRemoteServers : public ui::Form {
 public:
  AddRemoteServers();

  ui::Label Label1{this, QStringLiteral("Label1")};
  ui::Label Label4{this, QStringLiteral("Label4")};
  ui::Label Label2{this, QStringLiteral("Label2")};
  ui::TextBox AddComputerText{this, QStringLiteral("AddComputerText")};
  ui::Label Label3{this, QStringLiteral("Label3")};
  ui::TextBox AddServerText{this, QStringLiteral("AddServerText")};
  ui::CommandButton AddServerOK{this, QStringLiteral("AddServerOK")};
  ui::CommandButton Cancel{this, QStringLiteral("Cancel")};
  ui::CommandButton AddServerApply{this, QStringLiteral("AddServerApply")};
  ui::Label Status{this, QStringLiteral("Status")};

  // Adds the entry of the two fields; true when a new server was added, false when a field was
  // empty or the server was known already (the user has been told).
  bool AddServer();

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void AddComputerText_KeyPress(int& KeyAscii);
  void AddServerText_KeyPress(int& KeyAscii);
  void AddServerApply_Click();
  void AddServerOK_Click();
  void Cancel_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::AddRemoteServers> AddRemoteServers;
}
