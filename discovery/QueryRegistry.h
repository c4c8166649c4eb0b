// The registry view `QueryRegistry`: how the OPC server selected in the main tree is registered in
// the class registry (HKEY_CLASSES_ROOT) of its computer, read-only, in one tree: the subkeys of
// the server's ProgID, the class key "CLSID\<class id>" and the key "AppID\<class id>", each with
// all its values and subkeys, on this computer or through the remote registry on another one.
// Shown modally by the hidden Help entry behind F2; every opening reads the registry anew.
//
// Loading reads every key of the three branches once (one open per key for its values and one
// for its subkeys), depth first and without a depth limit; the tree is not refreshed while the
// window is open. The window writes nothing but its own placement, under HKEY_CURRENT_USER
// "SOFTWARE\VELMORA\KORVANE\OPC Vindle\QueryRegistry", and only while it is in its normal state.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TreeView.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QueryRegistry : public ui::Form {
 public:
  QueryRegistry();

  // Tree images: 1 key selected, 2 key, 3 value (and the connection failure), 4 default value.
  ui::ImageList QueryRegistryImageList{this, QStringLiteral("QueryRegistryImageList")};
  ui::TreeView QueryTreeView{this, QStringLiteral("QueryTreeView")};
  ui::Label VersionLabel{this, QStringLiteral("VersionLabel")};
  ui::Label WinVerLabel{this, QStringLiteral("WinVerLabel")};
  ui::CommandButton OK_Button{this, QStringLiteral("OK_Button")};
  // Panels: 1 "CollapseTree" and 2 "ExpandTree", which work as buttons, 3 the date, 4 the time.
  ui::StatusBar MyStatusBar{this, QStringLiteral("MyStatusBar")};

  // Adds the keys KeyNames below the node of ParentPath, each with its values and all its
  // subkeys; no list adds nothing. Computer: the registry's computer, empty for this one.
  void AddRegKeys(const std::optional<QStringList>& KeyNames, const QString& ParentPath, const QString& Computer);
  // Lays out the controls in an inner width and height (twips).
  void SizeControls(int32_t W, int32_t H);

 private:
  void Form_Load();
  void Form_Resize();
  void Form_Unload(int& Cancel);
  void MyStatusBar_MouseDown(int Button, int Shift, float X, float Y);
  void MyStatusBar_MouseUp(int Button, int Shift, float X, float Y);
  void OK_Button_Click();

  // Fills the tree from the registry of the selected server's computer.
  void fillTree();
  // Panel 1 or 2 when X lies on it (both edges included), else 0.
  int buttonPanelAt(float X) const;

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::QueryRegistry> QueryRegistry;
}
