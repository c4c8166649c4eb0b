// The address-space navigator `frmNavigator`: the connected server's address space as a tree of
// branches on the left (filled one level at a time, when a branch is first opened), the leaves of
// the selected branch in the middle, and the add list on the right, whose item IDs OK adds to a
// group in one call. It is loaded, hidden, with the main window and stays loaded for the whole
// run: closing it only hides it until the main window itself closes.
//
// Its procedures live in one file per job:
//   Browse.cpp      SetServer, AddLevel, SetGetAlias: browsing and the leaf cache
//   TreeEvents.cpp  the tree's events, the leaf list, the browse menu, BrowseNavigator
//   AddList.cpp     the add list, its menu and keys, and dragging leaves onto it
//   Commit.cpp      AddItemstoGroup and the buttons; the group and item operations (DelItem ...)
//   Commands.cpp    the vendor servers' command items: AddItemNewDefinition, SetGetScope
//   LeafCommands.cpp  the leaf list's alias menu, keys, display switch and double-click
//   Layout.cpp      the three panes, the two splitters and the stored layout
//   frmNavigator.cpp  the design, the lifecycle and the mouse pointers
//
// Costs: listing a level is linear in its leaves (the cache holds each browsed level once, keyed
// by the node's path); nothing here walks the whole address space, except a flat browse, which is
// what a flat server asks for.
#pragma once

#include "mainwindow/NavigatorServices.h"
#include "navigator/LevelsBrowsedAgain.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ControlArray.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TreeView.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace opc {
class OPCServer;
class OPCGroup;
}  // namespace opc

namespace rt {
class Variant;
class Procedure;
}  // namespace rt

namespace ui {
class DataObject;
}

class CGroup;
class CItem;

// One leaf of the address space as the navigator caches it.
struct LeafEntry {
  QString name;     // as the browser enumerated it
  QString itemId;   // GetItemID of the name, or the name itself
  QString base;     // the branch's base (vendor property 5101), or what a flat browse derives
  QString aliasOf;  // vendor property 5100: the item this leaf is an alias name for, or empty
};

// The leaves of one node, kept compact: the leaves stay cached while the navigator is closed.
// Each leaf costs its item ID and 16 bytes (40 in all, plus the item ID's text, which the items
// added from it share). A name that ends its item ID (as most do) and a base that is the item ID
// before the name are not stored; other names, bases and alias targets are stored once for equal
// neighbours. Reading gives each leaf back as a LeafEntry, exactly as it was added.
class LeafList {
 public:
  LeafList() = default;
  LeafList(std::initializer_list<LeafEntry> leaves) {
    for (const LeafEntry& leaf : leaves) push_back(leaf);
  }
  void push_back(const LeafEntry& leaf);
  size_t size() const { return leaves_.size(); }
  bool empty() const { return leaves_.empty(); }
  LeafEntry operator[](size_t i) const;
  LeafEntry front() const { return (*this)[0]; }
  // Gives up the room reserved for more leaves.
  void shrink_to_fit();

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = LeafEntry;
    using difference_type = std::ptrdiff_t;
    using reference = LeafEntry;
    using pointer = void;
    const_iterator() = default;
    const_iterator(const LeafList* list, size_t i) : list_(list), i_(i) {}
    LeafEntry operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++i_;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.i_ == b.i_; }

   private:
    const LeafList* list_ = nullptr;
    size_t i_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, leaves_.size()}; }

 private:
  static constexpr int32_t None = -1;        // an empty text
  static constexpr int32_t BeforeName = -2;  // base: the item ID before the name
  struct Leaf {
    QString itemId;
    int32_t name = 0;        // >= 0: the name is the item ID from here on; < 0: texts_[-1 - name]
    int32_t base = None;     // index into texts_, None or BeforeName
    int32_t aliasOf = None;  // index into texts_ or None
  };
  // The index of a text in texts_, the last one's when it is equal.
  int32_t textIndex(const QString& text);
  std::vector<Leaf> leaves_;
  std::vector<QString> texts_;
};

// The leaf cache: a browsed node's leaves under the node's full path ("\" separated; the root's
// under "Connections"). A key is stored once: adding under a key that is present keeps the first
// list. Lookup and insertion cost O(1) on average.
class LeafCache {
 public:
  // False (and nothing stored) when the key is present already.
  bool Add(const QString& key, LeafList leaves);
  const LeafList* find(const QString& key) const;
  // Appends one leaf to the list under the key; false (and nothing stored) when there is none.
  bool Append(const QString& key, LeafEntry leaf);
  // Removes the entry; a missing key is no error.
  void Remove(const QString& key) { leaves_.remove(key); }
  int Count() const { return static_cast<int>(leaves_.size()); }

 private:
  QHash<QString, std::shared_ptr<const LeafList>> leaves_;
};

class frmNavigator : public ui::Form, public mainwindow::NavigatorServices {
 public:
  frmNavigator();

  // ==== Controls ==================================================================================

  ui::ImageList NavigatorImageList{this, "NavigatorImageList"};
  // Title strip along the top: titles over the tree (0), the leaf list (1) and the add list (2).
  ui::PictureBox picTitles{this, "picTitles"};
  ui::ControlArray<ui::Label> lblTitle{this, "lblTitle", {0, 1, 2}};
  ui::TreeView NavigatorTreeView{this, "NavigatorTreeView"};
  // First splitter (tree | leaf list): its grip and the bar shown while it is dragged.
  ui::Image imgSplitter{this, "imgSplitter"};
  ui::PictureBox picSplitter{this, "picSplitter"};
  // The leaves of the selected node: columns "Variablename", "Accesspath", "Base", "OrgName".
  ui::ListView NavigatorListView{this, "NavigatorListView"};
  // Second splitter (leaf list | add list).
  ui::Image imgSplitter2{this, "imgSplitter2"};
  ui::PictureBox picSplitter2{this, "picSplitter2"};
  // Copy the selected leaves into the add list, and remove the selected entries from it.
  ui::CommandButton cmdRight{this, "cmdRight"};
  ui::CommandButton cmdLeft{this, "cmdLeft"};
  // The item IDs that OK adds to the group.
  ui::ListBox addList{this, "addList"};
  // 0 OK, 1 Cancel, 2 browse options.
  ui::ControlArray<ui::CommandButton> cmdButtons{this, "cmdButtons", {0, 1, 2}};
  ui::StatusBar DadOdeStatusBar{this, "DadOdeStatusBar"};
  // The progress display while browsing.
  ui::Frame DizIzaProgressBarFrameFrame{this, "DizIzaProgressBarFrameFrame"};
  ui::Frame DizIzaProgressBarFrame{this, "DizIzaProgressBarFrame"};
  ui::ProgressBar DizIzaProgressBar{this, "DizIzaProgressBar"};

  // Popup menu of the tree: properties (code 2), browse this level again (code 1).
  ui::Menu mnuBrowse{this, "mnuBrowse"};
  ui::Menu mnuBrowseProperty{this, "mnuBrowseProperty", &mnuBrowse};
  ui::Menu mnuBrowseSpace{this, "mnuBrowseSpace", &mnuBrowse};
  ui::Menu mnuBrowseThisLevelAgain{this, "mnuBrowseThisLevelAgain", &mnuBrowse};
  // Popup menu of the add list: add (code 1), modify (2), remove (3).
  ui::Menu mnuAddList{this, "mnuAddList"};
  ui::Menu mnuAddListAddVariable{this, "mnuAddListAddVariable", &mnuAddList};
  ui::Menu mnuAddListSpace1{this, "mnuAddListSpace1", &mnuAddList};
  ui::Menu mnuAddListModifyVariable{this, "mnuAddListModifyVariable", &mnuAddList};
  ui::Menu mnuAddListSpace2{this, "mnuAddListSpace2", &mnuAddList};
  ui::Menu mnuAddListRemoveVariable{this, "mnuAddListRemoveVariable", &mnuAddList};
  // Popup menu of the leaf list: properties (code 4), rename (2), create alias (3), delete alias (1).
  ui::Menu mnuAliases{this, "mnuAliases"};
  ui::Menu mnuAliasesProperty{this, "mnuAliasesProperty", &mnuAliases};
  ui::Menu Aliases1{this, "Aliases1", &mnuAliases};
  ui::Menu mnuAliasesRename{this, "mnuAliasesRename", &mnuAliases};
  ui::Menu mnuAliasesCreateAlias{this, "mnuAliasesCreateAlias", &mnuAliases};
  ui::Menu Aliases2{this, "Aliases2", &mnuAliases};
  ui::Menu mnuAliasesDelete{this, "mnuAliasesDelete", &mnuAliases};

  // ==== Public state ==============================================================================

  LeafCache CollectionLeafArray;
  // Values that the definition dialogs hand over.
  QString ErrorString;
  QString MyValue;
  int32_t MyNumber = 0;
  // The choice of each popup menu; -1 while the menu is open.
  int32_t mnuAddListSelected = 0;
  int32_t mnuBrowseSelected = 0;
  int32_t mnuAliasesSelected = 0;
  // The OPC group that the navigator acts on.
  std::shared_ptr<opc::OPCGroup> WorkOPCGroup;

  // ==== Browsing (Browse.cpp) ===================================================================

  // Starts browsing the server anew: a new leaf cache, the root "Connections" with the first level
  // (or, in a flat address space, all leaves under the root).
  void SetServer(const std::shared_ptr<opc::OPCServer>& SrvDisp) override;
  // Reads one level below MyNode: its branches become nodes (each with a placeholder), its leaves
  // the node's cache entry. iRel is the relationship of the new nodes (4, child).
  void AddLevel(const std::shared_ptr<opc::OPCServer>& BrowserObj, const ui::NodeRef& MyNode, int32_t iRel,
                const QString& strBrowserStart);
  // One vendor item property (strAttribute: its number, opc::prop, as text) of an item ID, or
  // empty. The third text is not read.
  rt::Variant SetGetAlias(const QString& strAttribute, const QString& strBrowserItemID, const QString& unused);
  // A leaf of a branch as the leaf cache lists it: its name, item ID and base, and the item it is
  // an alias for (vendor property AliasOf, read from the server; a failing read is passed over
  // by `proc` and leaves it empty).
  LeafEntry leafWithAlias(rt::Procedure& proc, const QString& name, const QString& itemId, const QString& base);

  // ==== Command items (Commands.cpp) ============================================================

  // Runs one command item on the group named CurrentGroupName: adds it as a temporary item, reads
  // it (server version 1: the item ID is ItemNewDefinition) or writes OriginalName to it (version
  // 2: the item ID is ItemBase + Action + "(" + ItemNewDefinition + ")"), and removes it again.
  // Returns the value read, or OriginalName when the write was accepted; empty on failure, after a
  // message. Every call past the group lookup uses up one client handle and leaves the group
  // current and unsubscribed.
  QString AddItemNewDefinition(const QString& ItemNewDefinition, const QString& ItemBase, const QString& OriginalName,
                               const QString& Action);
  // The scope or object command ("&get_scope", "&set_object", "&del_object") of the tree's selected
  // node: the connection, the command word and the object part in parentheses; empty for another
  // word, and for "&del_object" when the leaf list's selected row is no leaf. Writes the object
  // part and the connection to the two outputs; "&set_object" reads MyValue and MyNumber (and may
  // rewrite MyValue). Needs a selected tree node (and for "&del_object" a selected row).
  QString SetGetScope(const QString& Scope, QString& MyNewStrDevice, QString& strDevice);

  // ==== Tree events (TreeEvents.cpp) ===========================================================

  void NavigatorTreeView_NodeClick(const ui::NodeRef& Node);

  // ==== Layout (Layout.cpp) =====================================================================

  void SizeControls(int32_t& X);
  void SizeControls2(int32_t& X);
  void ResizeWindow();
  void SaveWindow();

  // ==== Adding items, group and item operations (Commit.cpp) ===================================

  // Shows the navigator modally for adding items to the group GrpName; returns when it hides.
  void AddItemstoGroup(const QString& GrpName) override;
  void cmdButtons_Click(int16_t Index);
  bool DelItem(const QString& GrpName, const QString& ItemName, int32_t SrvHdl) override;
  std::shared_ptr<CGroup> AddGroupAndItems(int32_t lGrpClientHdl);
  bool DelGroup(const std::shared_ptr<opc::OPCServer>& SrvDisp, const QString& GrpName);
  std::shared_ptr<CGroup> AddGroup(const QString& strGrpName, bool bActive, int32_t lRequestedUpdateRate,
                                   int32_t lClientHdl);
  bool ActivateItem(const QString& GrpName, const QString& ItemName);
  bool DeactivateItem(const QString& GrpName, const QString& ItemName);
  // The browse tree and the leaf list, for the main window (navigator/frmNavigator.cpp).
  bool BrowseTreeWhole() const override;
  void ClearBrowseTree() override;
  void ClearLeafList() override;
  void ClearStatusText() override;
  void AddToAddList(const QString& ItemID) override;
  QStringList AddListEntries() const override;
  void SetAddListEntries(const QStringList& entries) override;
  int64_t TimesShown() const override { return timesShown_; }

 private:
  // ---- Lifecycle (frmNavigator.cpp) ----
  void Form_Load();
  void Form_Activate();
  void Form_Deactivate();
  void Form_Resize();
  void Form_Unload(int& Cancel);
  void NavigatorTreeView_Click();
  void NavigatorTreeView_DblClick();
  void MousePointerHourglass();
  void MousePointerDefault();
  // Opens the item-definition dialog of the server's DA version, modally.
  void showDefinitionDialog();

  // ---- Browsing (Browse.cpp) ----
  void progressStep();
  // Adds a branch node with its placeholder below `parentKey`; false when the tree refused it.
  bool addBranchNode(const QString& parentKey, int relationship, const QString& itemId, const QString& name,
                     const QString& tag);
  // The last part of AddLevel: the new-definition node below MyNode, where the server can define
  // items.
  void addNewDefinitionNode(rt::Procedure& proc, const ui::NodeRef& MyNode, int32_t iRel);
  // The value of the browse-options dialog's flat box (1: flat).
  int flatOptionValue() const;
  // The deeper levels waiting for their browse again that the tree shows browsed, each browsed
  // anew: its children, its own and their cached leaves go, and the level is read again.
  void browseLevelsAgain();

  // ---- Tree events (TreeEvents.cpp) ----
  void NavigatorTreeView_Expand(const ui::NodeRef& Node);
  void NavigatorTreeView_Collapse(const ui::NodeRef& Node);
  void NavigatorTreeView_MouseMove(int Button, int Shift, float x, float y);
  void NavigatorTreeView_MouseUp(int Button, int Shift, float x, float y);
  void mnuBrowseThisLevelAgain_Click();
  void mnuBrowseProperty_Click();
  void mnuBrowseCase(int32_t& code);
  void BrowseNavigator();
  void statusForNode(const ui::Node& node);
  // Fills the leaf list with the cached leaves of the node (the new-definition node: of its
  // branch); nothing when the cache has none.
  void listLeaves(const ui::NodeRef& node);
  // While the navigator is closed its leaf list is empty: closing frees the listed rows (a branch
  // may list a great many), and showing it again lists the same node's leaves from the cache (the
  // rows come back unselected, scrolled to the top).
  void releaseLeafList();
  void relistLeaves();
  // Device nodes ("\...:") and the root keep their children sorted after browsing.
  static bool isDeviceNode(const ui::Node& node);

  // ---- Add list and dragging (AddList.cpp) ----
  void cmdRight_Click();
  void cmdLeft_Click();
  void addList_DblClick();
  void addList_KeyUp(int& KeyCode, int Shift);
  void addList_MouseUp(int Button, int Shift, float X, float Y);
  void addList_Click();
  void addList_MouseMove(int Button, int Shift, float X, float Y);
  void mnuAddListCase(int32_t& code);
  void AddVariable();
  void ModifyVariable();
  void RemoveVariable();
  bool ListViewSelected(const ui::ListView& list) const;
  void NavigatorListView_MouseDown(int Button, int Shift, float x, float y);
  void NavigatorListView_MouseMove(int Button, int Shift, float x, float y);
  void NavigatorListView_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects);
  void addList_OLEDragOver(ui::DataObject& Data, int& Effect);
  void addList_OLEDragDrop(ui::DataObject& Data);
  void NavigatorListView_OLECompleteDrag(int& Effect);
  // Whether a data object carries this window's payload naming its own add list.
  bool isOwnPayload(const ui::DataObject& Data) const;

  // ---- Leaf-list commands (LeafCommands.cpp) ----
  void NavigatorListView_MouseUp(int Button, int Shift, float x, float y);
  void mnuAliasesEntry_Click(int32_t code);
  void mnuAliasesCase(int32_t code);
  void NavigatorListView_KeyDown(int& KeyCode, int Shift);
  void NavigatorListView_ColumnClick();
  void lblTitle_Click();
  void NavigatorListView_DblClick();
  // Deletes the alias of the selected row on the server, drops the row and browses its branch
  // (and the alias branch, when one was noted) again.
  void deleteAlias();
  // Deletes the object of the tree's selected branch on the server (Ctrl+Shift+Alt+D).
  void deleteObject();
  // The item ID of a leaf-list row: its first sub-item.
  static QString rowItemId(const ui::ListItem& row);

  // ---- Commit (Commit.cpp) ----
  void EnableButtons(bool b0, bool b1, bool b2);
  // Takes the entries that the last commit put back into the add list (its refusals) out of it,
  // each once; an entry the user has changed since stays.
  void dropRefusedEntries();
  // The group lookup shared by the operations: makes the first group of that name current.
  std::shared_ptr<CGroup> lookUpGroup(const QString& name);

  // Makes the group current, as the lookup does.
  void makeCurrent(const QString& name, const std::shared_ptr<CGroup>& group);
  // The removal bracket that DelItem goes through for its group, while one is open.
  mainwindow::RemovalBracket* BeginDelItems(mainwindow::RemovalBracket& bracket) override;
  void EndDelItems(mainwindow::RemovalBracket& bracket, mainwindow::RemovalBracket* before) override;
  mainwindow::RemovalBracket* removal_ = nullptr;
  // The item IDs that the last commit refused and put back into the add list.
  QStringList refusedEntries_;

  // ---- Layout (Layout.cpp) ----
  void imgSplitter_MouseDown(int Button, int Shift, float X, float Y);
  void imgSplitter_MouseMove(int Button, int Shift, float X, float Y);
  void imgSplitter_MouseUp(int Button, int Shift, float X, float Y);
  void imgSplitter2_MouseDown(int Button, int Shift, float X, float Y);
  void imgSplitter2_MouseMove(int Button, int Shift, float X, float Y);
  void imgSplitter2_MouseUp(int Button, int Shift, float X, float Y);
  void layOut(const ui::Control& first, const ui::Control& second);
  void layOutBoth();

  // The per-item result of the last command item's add and read or write: 0 when the server
  // accepted it, its error code when it refused it, -1 when a call failed as a whole.
  int32_t LastCommandResult = -1;
  // The connected server as the navigator took it at its last activation.
  std::shared_ptr<opc::OPCServer> NavigatorServer;
  // The Organization of the last browser made; -32768 when SetServer could not make or read one.
  int32_t BrowseOrganization = 0;
  // The levels whose browse was not whole (the first level: its browser not made, a listing or an
  // item ID of it refused, the browse ended half-way; a deeper one: an item ID of it refused, the
  // browse ended half-way), browsed again once the next time they are shown.
  navigator::LevelsBrowsedAgain levelsAgain_;
  // How many times the navigator has shown for adding items.
  int64_t timesShown_ = 0;
  // Key of the node whose leaves the list shows.
  QString LastListedNodeKey;
  // Key of the node whose leaves the list showed when the navigator closed; empty when none.
  QString releasedNodeKey_;
  // The indexes (1-based) of the leaves being dragged.
  std::vector<int> DragIndexes;
  bool SplitterMoving = false;
  bool Splitter2Moving = false;
  lang::LanguageFormHandleRef LanguageFormHandle;
};

namespace forms {
extern ui::FormRef<::frmNavigator> frmNavigator;
}

namespace navigator {
// The item-definition dialog of DA 2.0 servers, a window of a folder above this one: the program
// gives its reference (program/Program.cpp), so that this folder does not depend on that one.
ui::FormRefBase& New20DefinitionWindow();
}  // namespace navigator
