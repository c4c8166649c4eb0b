// The tree view: a keyed Nodes collection of Node objects in a hierarchy, with images from an
// ImageList, expansion, one selected node, sorting of children and hit testing.
//
// Keys are unique in the whole tree and compared exactly (letter case counts); an empty key is
// no key. Nodes.Add raises 35601 for an unknown relative and 35602 for a key in use. A node's
// Index is its position in the Nodes collection (the order of adding; later nodes move up when
// one is removed). Nodes are handed out as NodeRef: a reference outlives the node's removal,
// and using a removed node raises 35605.
//
// Setting SelectedItem (or a node's Selected) raises no NodeClick; it expands the node's
// ancestors so that it can be seen. Setting a node's Expanded raises Expand or Collapse when the
// state changes (a node without children cannot be expanded). When the selected node, or one of
// its ancestors, is removed, the next sibling of the removed node is selected, else its parent,
// else its previous sibling, without events. A click on a node (any button) selects it and
// raises NodeClick, then Click; a double-click raises DblClick and then opens or closes the node.
#pragma once

#include "platform/ui/CommonCollections.h"
#include "platform/ui/Control.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace ui {

class TreeView;
class ImageList;
class Node;
using NodeRef = std::shared_ptr<Node>;

// Relationship of Nodes.Add.
constexpr int tvwFirst = 0;
constexpr int tvwLast = 1;
constexpr int tvwNext = 2;
constexpr int tvwPrevious = 3;
constexpr int tvwChild = 4;

// Style.
constexpr int tvwTreelinesPlusMinusPictureText = 7;

// The first argument of Nodes.Add: none, a key, a 1-based index or a node.
class NodeRelative {
 public:
  NodeRelative() = default;
  NodeRelative(std::nullptr_t) {}
  NodeRelative(const QString& key) : v_(key) {}
  NodeRelative(const char* key) : v_(QString::fromUtf8(key)) {}
  NodeRelative(int index) : v_(index) {}
  NodeRelative(NodeRef node) : v_(std::move(node)) {}
  bool isNone() const { return std::holds_alternative<std::monostate>(v_); }
  const std::variant<std::monostate, QString, int, NodeRef>& value() const { return v_; }

 private:
  std::variant<std::monostate, QString, int, NodeRef> v_;
};

class Node : public std::enable_shared_from_this<Node> {
 public:
  QString Key() const;
  void setKey(const QString& key);  // 35602 when another node has it
  QString Text() const;
  void setText(const QString& text);
  QString Tag() const;
  void setTag(const QString& tag);
  int Image() const;  // 0: none
  void setImage(int image);
  int SelectedImage() const;
  void setSelectedImage(int image);
  int ExpandedImage() const;
  void setExpandedImage(int image);
  int32_t BackColor() const;
  void setBackColor(int32_t color);
  int32_t ForeColor() const;
  void setForeColor(int32_t color);
  bool Bold() const;
  void setBold(bool bold);

  bool Expanded() const;
  void setExpanded(bool expanded);
  bool Selected() const;
  void setSelected(bool selected);
  // Keeps the children sorted by text (without regard to case): sorts them now and places
  // later children in order.
  bool Sorted() const;
  void setSorted(bool sorted);
  // Expands the ancestors so that the node can be seen; returns whether anything was expanded.
  bool EnsureVisible();
  // Whether every ancestor is expanded.
  bool Visible() const;

  NodeRef Parent() const;  // nullptr at the top level
  NodeRef Child() const;   // the first child
  int Children() const;
  NodeRef FirstSibling() const;
  NodeRef LastSibling() const;
  NodeRef Next() const;
  NodeRef Previous() const;
  NodeRef Root() const;  // the top-level ancestor
  int Index() const;     // 1-based position in the Nodes collection
  // The texts from the top level down to this node, joined by the tree's PathSeparator.
  QString FullPath() const;
  // A handle for a drag image of the node (the view draws the node's image and text).
  int CreateDragImage() const;

  TreeView* treeView() const { return tree_; }
  bool removed() const { return tree_ == nullptr; }
  // The depth below the top level (0 for a top-level node).
  int level() const;
  // The children in order, for views.
  const std::vector<Node*>& childList() const { return children_; }

 private:
  friend class TreeView;
  friend class NodeCollection;
  friend class cc::KeyedSlots<Node>;
  void check() const;  // 35605 when removed
  // Lets go of the tree (the node was removed).
  void detach();
  void fixPositions() const;

  TreeView* tree_ = nullptr;
  Node* parent_ = nullptr;  // the tree's hidden root for top-level nodes
  std::vector<Node*> children_;
  mutable bool positionsDirty_ = false;  // of children_
  mutable int pos_ = 0;                  // in the parent's children_
  mutable size_t slot_ = 0;              // in the tree's list of all nodes
  QString key_, text_, tag_;
  int image_ = 0, selectedImage_ = 0, expandedImage_ = 0;
  int32_t backColor_ = vbWindowBackground;
  int32_t foreColor_ = vbWindowText;
  bool bold_ = false;
  bool expanded_ = false;
  bool sorted_ = false;
};

// The Nodes collection of a tree view.
class NodeCollection {
 public:
  explicit NodeCollection(TreeView& tree) : tree_(tree) {}
  NodeRef Add(const NodeRelative& relative = {}, int relationship = tvwNext, const QString& key = {},
              const QString& text = {}, int image = 0, int selectedImage = 0);
  // Removes the node and all its descendants.
  void Remove(const NodeRelative& node);
  void Clear();
  int Count() const;
  // By key (35601 when missing) or by 1-based index (35600 out of range).
  NodeRef Item(const QString& key) const;
  NodeRef Item(int index) const;
  NodeRef operator()(const QString& key) const { return Item(key); }
  NodeRef operator()(int index) const { return Item(index); }
  // The node with the key, or nullptr (no error).
  NodeRef find(const QString& key) const;

 private:
  TreeView& tree_;
};

class TreeView : public Control {
 public:
  TreeView(Form* form, QString name, int index = -1);
  ~TreeView() override;
  QString typeName() const override { return QStringLiteral("TreeView"); }

  NodeCollection& Nodes() { return nodes_; }
  const NodeCollection& Nodes() const { return nodes_; }

  NodeRef SelectedItem() const;
  // Selects the node (nullptr: none) without raising NodeClick.
  void setSelectedItem(const NodeRef& node);
  QString PathSeparator() const { return pathSeparator_; }
  void setPathSeparator(const QString& separator);
  // Keeps the top-level nodes sorted.
  bool Sorted() const { return rootSorted_; }
  void setSorted(bool sorted);
  ImageList* imageList() const { return imageList_; }
  void setImageList(ImageList* list);
  int Style() const { return style_; }
  void setStyle(int style);
  int Indentation() const { return indentation_; }
  void setIndentation(int twips);
  bool HideSelection() const { return hideSelection_; }
  void setHideSelection(bool v);
  int LabelEdit() const { return labelEdit_; }
  void setLabelEdit(int v);
  // The drag icon in use (a handle from CreateDragImage, 0 for none).
  int DragIcon() const { return dragIcon_; }
  void setDragIcon(int handle);

  // The node at x, y (twips in the control), or nullptr.
  NodeRef HitTest(float x, float y) const;

  // --- Events -----------------------------------------------------------------------------------
  std::function<void(NodeRef Node)> NodeClick;
  std::function<void(NodeRef Node)> Expand;
  std::function<void(NodeRef Node)> Collapse;

  // --- For the views --------------------------------------------------------------------------------
  // The top-level nodes in order.
  const std::vector<Node*>& topLevel() const { return root_->children_; }
  // The nodes that can be seen, in display order (ancestors expanded).
  const std::vector<Node*>& visibleNodes() const;
  // The row of a node among the visible nodes, -1 when it cannot be seen.
  int visibleRow(const Node* node) const;
  int itemHeight() const { return itemHeight_; }
  // The backend reports its row height and its scrolling (the first visible row).
  void setItemHeight(int twips);
  int topRow() const { return topRow_; }
  void setTopRow(int row);
  static NodeRef ref(const Node* node);

  // --- Input from the user ------------------------------------------------------------------------
  // Clicks (any button) or double-clicks the node with the key; 5 when it cannot be seen.
  void userNodeClick(const QString& key, int button = vbLeftButton, int shift = 0);
  void userNodeDblClick(const QString& key);
  // The node's plus/minus button: opens or closes it, raising Expand or Collapse.
  void userToggle(const QString& key);
  // Item actions on a node key (plain or in double quotes): "click", "rclick", "dblclick",
  // "expand", "collapse", "move" (the pointer over the node), "press" (the left button goes
  // down on it).
  void userItemAction(const QString& action, const QString& item) override;

  // Properties by name: "Nodes.Count", "Nodes(key).Member", "Nodes(#i).Member",
  // "SelectedItem.Member" (empty when none), "PathSeparator", "Sorted".
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  void userClickAction(int button, int shift, float x, float y) override;
  void userDblClickAction(int button, int shift, float x, float y) override;
  void keyDownAction(int& keyCode, int shift) override;

 private:
  friend class Node;
  friend class NodeCollection;
  NodeRef resolve(const NodeRelative& relative) const;  // 35601 / 35600
  // A node as properties name it: "key" (plain or quoted) or "#index".
  NodeRef nodeFor(const QString& item) const;
  // The point of a node that the user can see (5 when a parent is closed).
  void visiblePointFor(const QString& key, float& x, float& y) const;
  void insertChild(Node* parent, Node* node, int pos);
  int sortedPosition(const Node* parent, const QString& text) const;
  void sortChildren(Node* parent);
  void removeNode(Node* node);
  void detachSubtree(Node* node, std::vector<NodeRef>& keep);
  void structureChanged();
  void nodeChanged();
  void setExpandedInternal(Node* node, bool expanded, bool notify);
  void selectSilently(Node* node);
  QString nodeProperty(const Node& node, const QString& member) const;
  void setNodeProperty(Node& node, const QString& member, const QString& value);
  void pointFor(const Node* node, float& x, float& y) const;

  NodeCollection nodes_;
  std::shared_ptr<Node> root_;  // hidden root holding the top-level nodes
  cc::KeyedSlots<Node> slots_;  // in the order of adding
  Node* selected_ = nullptr;
  QString pathSeparator_ = QStringLiteral("\\");
  bool rootSorted_ = false;
  ImageList* imageList_ = nullptr;
  int style_ = tvwTreelinesPlusMinusPictureText;
  int indentation_ = 285;
  bool hideSelection_ = true;
  int labelEdit_ = 0;
  int dragIcon_ = 0;
  int itemHeight_ = 255;
  int topRow_ = 0;
  mutable std::vector<Node*> visible_;
  mutable bool visibleDirty_ = true;
};

}  // namespace ui
