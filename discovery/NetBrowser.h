// NetBrowser: the network browser. Its tree shows the network (providers, domains, the computers
// of the workstation's own domain) and, opened node by node, a domain's computers, a computer's
// OPC servers and a server's vendor text and version; its list shows the selected node's
// entries; its pick list collects servers ("\\COMPUTER\ProgID", by the arrow button or by
// dragging) that OK adds to the server list and the main window's tree. The main window loads it
// hidden and shows it modally; OK and Cancel only hide it, so tree, list and the servers' details
// stay until it is unloaded.
//
// Costs: rebuilding the tree enumerates every provider and domain and the own domain's
// computers (one network call per container); opening a domain, a computer or a server is one
// network or server call (plus, for a computer that refuses, one logon). A slow computer keeps
// the event loop running while it is waited for; the window then takes no nested command.
#pragma once

#include "discovery/CNetWksta.h"
#include "platform/lang/LanguageResources.h"
#include "platform/net/Network.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TreeView.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The texts and Tags of the network browser's placeholder nodes: each is the only child of a node
// that has not been opened yet; its key is the text followed by its counter.
namespace NetBrowserTags {
inline const QString DomainDummy = QStringLiteral("<COMPUTER__DOMAIN__DUMMY>");
inline const QString ComputerDummy = QStringLiteral("<COMPUTER__SERVER__DUMMY>");
inline const QString ServerDummy = QStringLiteral("<OPC__SERVER__DUMMY>");
// The private clipboard format of a drag from the list into the pick list.
inline const QString ClipboardFormatName = QStringLiteral("MyTarnMyOPCMyNetMyBrowser");
}  // namespace NetBrowserTags

// Program-wide counters of the placeholders, one per kind: they grow by one before each
// placeholder of their kind and are not reset during a run, so placeholder keys stay unique for
// the run.
inline int32_t DomainDummyCounter = 0;
inline int32_t ComputerDummyCounter = 0;
inline int32_t OPCServerDummyCounter = 0;
// The clipboard format the network browser registered for its drags.
inline int16_t NetBrowserClipboardFormat = 0;

// The four values above as a run starts with them (the program's reset of its shared state runs
// it): a variable added there is added here too.
inline void resetNetBrowserState() {
  DomainDummyCounter = 0;
  ComputerDummyCounter = 0;
  OPCServerDummyCounter = 0;
  NetBrowserClipboardFormat = 0;
}

class NetBrowser : public ui::Form {
 public:
  NetBrowser();

  ui::Menu mnuHelp{this, QStringLiteral("mnuHelp")};
  ui::Menu mnuAbout{this, QStringLiteral("mnuAbout"), &mnuHelp};

  ui::PictureBox picTitles{this, QStringLiteral("picTitles")};
  ui::ControlArray<ui::Label> lblTitle{this, QStringLiteral("lblTitle"), {0, 1, 2}};
  ui::TreeView NetBrowserTreeView{this, QStringLiteral("NetBrowserTreeView")};
  ui::ImageList TreeViewImageList{this, QStringLiteral("TreeViewImageList")};
  ui::Image imgSplitter{this, QStringLiteral("imgSplitter")};
  ui::PictureBox picSplitter{this, QStringLiteral("picSplitter")};
  ui::ListView ServerListView{this, QStringLiteral("ServerListView")};
  ui::Image imgSplitter2{this, QStringLiteral("imgSplitter2")};
  ui::PictureBox picSplitter2{this, QStringLiteral("picSplitter2")};
  ui::CommandButton cmdRight{this, QStringLiteral("cmdRight")};
  ui::CommandButton cmdLeft{this, QStringLiteral("cmdLeft")};
  ui::ListBox OPCListBox{this, QStringLiteral("OPCListBox")};
  ui::ControlArray<ui::CommandButton> cmdButtons{this, QStringLiteral("cmdButtons"), {0, 1, 2}};
  ui::StatusBar DadOdeStatusBar{this, QStringLiteral("DadOdeStatusBar")};

  // The two detail lines of every OPC server opened in this window's life, by the server node's
  // full path; a rebuild of the tree keeps them.
  std::map<QString, QStringList> NetBrowserCollectionLeafArray;

  // The layout: the splitters clamp their position X in place and lay out the panes.
  void SizeControls(int32_t& X);
  void SizeControls2(int32_t& X);
  // Restores (at load and every activation) and stores (at deactivation and unload) the place,
  // size and splitter positions under "NetBrowserSettings" of the current user.
  void ResizeWindow();
  void SaveWindow();

 private:
  // ---- Tree (enumeration, expansion, clicks) ----
  void RefreshTree();
  net::DWORD EnumNetResources(net::NETRESOURCEA& NetResource, int& ParentIndex);
  static QString AnsiPtrToStr(const QString* text);
  void NetBrowserTreeView_Expand(ui::NodeRef Node);
  void NetBrowserTreeView_NodeClick(ui::NodeRef Node);
  void ServerListView_DblClick();
  void expandDomain(const ui::NodeRef& node);
  void expandComputer(const ui::NodeRef& node);
  void expandServer(const ui::NodeRef& node);
  void storeDetails(const ui::NodeRef& node, const QStringList& lines);
  void setStatusText(const ui::NodeRef& node);
  // The selected tree node when it is not the root node (a failure marks it).
  ui::NodeRef markableSelectedNode() const;
  // Whether the list shows the OPC servers of a computer (the selected node's first child is a
  // server node).
  bool listShowsServers() const;
  CNetWksta& wksta();
  // Waits on the event loop (the window stays responsive) for ms.
  static void pause(int ms);

  // ---- Window ----
  void Form_Load();
  void Form_Activate();
  void Form_Deactivate();
  void Form_Unload(int& Cancel);
  void Form_Resize();
  void Form_KeyDown(int& KeyCode, int Shift);
  void cmdButtons_Click(int Index);
  void cmdRight_Click();
  void cmdLeft_Click();
  void OPCListBox_KeyDown(int& KeyCode, int Shift);
  void mnuAbout_Click();
  void removeSelectedPicks();
  void addPicks();

  // ---- Drag from the list into the pick list ----
  void ServerListView_GotFocus();
  void ServerListView_LostFocus();
  void ServerListView_MouseDown(int Button, int Shift, float X, float Y);
  void ServerListView_MouseMove(int Button, int Shift, float X, float Y);
  void ServerListView_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects);
  void ServerListView_OLECompleteDrag(int& Effect);
  bool dropAccepted(ui::DataObject& Data);
  void OPCListBox_OLEDragOver(ui::DataObject& Data, int& Effect, int Button, int Shift, float X, float Y, int State);
  void OPCListBox_OLEDragDrop(ui::DataObject& Data, int& Effect, int Button, int Shift, float X, float Y);
  std::vector<int> collectSelectedRows();
  void unghostRows();

  // ---- Splitters and pointer ----
  void imgSplitter_MouseDown(int Button, int Shift, float X, float Y);
  void imgSplitter_MouseMove(int Button, int Shift, float X, float Y);
  void imgSplitter_MouseUp(int Button, int Shift, float X, float Y);
  void imgSplitter2_MouseDown(int Button, int Shift, float X, float Y);
  void imgSplitter2_MouseMove(int Button, int Shift, float X, float Y);
  void imgSplitter2_MouseUp(int Button, int Shift, float X, float Y);
  void layOutFromBars();
  void MousePointerHourglass();
  void MousePointerDefault();

  lang::LanguageFormHandleRef languageHandle_;
  QString providerPrefix_, serverPrefix_, domainPrefix_, computerPrefix_, rootText_, networkText_;
  int32_t providerCounter_ = 0, domainCounter_ = 0, computerCounter_ = 0, serverCounter_ = 0;
  // The texts of the enumeration entry in hand, shared by every level.
  QString localName_, remoteName_, comment_, provider_;
  bool busy_ = false;        // the tree is being rebuilt
  bool activating_ = false;  // the activation handler runs
  // A node is being opened (a call on a slow computer may keep the event loop running meanwhile):
  // the commands that change the tree or the pick list wait their turn.
  bool working_ = false;
  std::unique_ptr<CNetWksta> wksta_;
  std::vector<int> draggedRows_;  // 1-based positions of the rows being dragged
  bool SplitterMoving = false;
  bool Splitter2Moving = false;
};

namespace forms {
extern ui::FormRef<::NetBrowser> NetBrowser;
}
