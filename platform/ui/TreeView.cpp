/*
 * Keeps a tree of nodes, each created by make_shared and held as a NodeRef in slots_, which serves
 * lookup by key and index; nodes link to each other through raw parent_ and children_ pointers.
 * root_ is a hidden node whose children are the top-level nodes. Structural edits go through
 * insertChild, removeNode, sortChildren and Clear, which mark the cached sibling positions (pos_)
 * and the flat list of shown rows (visible_) stale, so both are rebuilt lazily. selected_ is a raw
 * pointer that removal, Clear and collapsing move before the nodes it points at leave the tree.
 * The user* methods turn node keys into points through the shown rows, then raise the same events
 * a mouse or key would.
 */
#include "platform/ui/TreeView.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Keys.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Case-insensitive order shared by sortedPosition and sortChildren, so a node inserted under a
// sorted parent lands where a full re-sort would put it: "apple" sorts before "Banana".
bool textLess(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

}  // namespace

// --- Node ----------------------------------------------------------------------------------------

void Node::check() const {
  // tree_ is null once a node has been detached by removal, Clear or the tree's destructor, so any
  // use of such a node raises ControlDeleted.
  if (!tree_) raiseCommonControlsError(ccerr::ControlDeleted);
}

void Node::detach() {
  // The raw child pointers are dropped, not freed, and parent_ and tree_ are cleared, so a NodeRef
  // still held elsewhere no longer reaches into the tree.
  tree_ = nullptr;
  parent_ = nullptr;
  children_.clear();
}

void Node::fixPositions() const {
  // pos_ is renumbered lazily, only after a middle insert, a middle erase or a sort marked the
  // parent dirty. Example: children A,B,C plus X inserted at 1 gives A0, X1, B2, C3.
  if (!positionsDirty_) return;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->pos_ = static_cast<int>(i);
  positionsDirty_ = false;
}

QString Node::Key() const { return cc::read(tree_, key_); }

void Node::setKey(const QString& key) {
  check();
  // The key goes through slots_, which keeps the key lookup, so the change is checked and indexed
  // there rather than written to key_ directly.
  tree_->slots_.setKey(*this, key);
}

QString Node::Text() const { return cc::read(tree_, text_); }

void Node::setText(const QString& text) {
  if (cc::assign(tree_, text_, text)) tree_->nodeChanged();
}

QString Node::Tag() const { return cc::read(tree_, tag_); }

// Unlike the other setters, changing Tag raises no Nodes notice.
void Node::setTag(const QString& tag) { cc::assign(tree_, tag_, tag); }

int Node::Image() const { return cc::read(tree_, image_); }

void Node::setImage(int image) {
  if (cc::assign(tree_, image_, image)) tree_->nodeChanged();
}

int Node::SelectedImage() const { return cc::read(tree_, selectedImage_); }

void Node::setSelectedImage(int image) {
  if (cc::assign(tree_, selectedImage_, image)) tree_->nodeChanged();
}

int Node::ExpandedImage() const { return cc::read(tree_, expandedImage_); }

void Node::setExpandedImage(int image) {
  if (cc::assign(tree_, expandedImage_, image)) tree_->nodeChanged();
}

int32_t Node::BackColor() const { return cc::read(tree_, backColor_); }

void Node::setBackColor(int32_t color) {
  if (cc::assign(tree_, backColor_, color)) tree_->nodeChanged();
}

int32_t Node::ForeColor() const { return cc::read(tree_, foreColor_); }

void Node::setForeColor(int32_t color) {
  if (cc::assign(tree_, foreColor_, color)) tree_->nodeChanged();
}

bool Node::Bold() const { return cc::read(tree_, bold_); }

void Node::setBold(bool bold) {
  if (cc::assign(tree_, bold_, bold)) tree_->nodeChanged();
}

bool Node::Expanded() const { return cc::read(tree_, expanded_); }

void Node::setExpanded(bool expanded) {
  check();
  // notify is true here, so setting Expanded by code raises Expand or Collapse.
  tree_->setExpandedInternal(this, expanded, true);
}

bool Node::Selected() const {
  check();
  return tree_->selected_ == this;
}

void Node::setSelected(bool selected) {
  check();
  if (selected) {
    // Selecting opens every closed ancestor (without Expand events) through selectSilently.
    tree_->selectSilently(this);
  } else if (tree_->selected_ == this) {
    // Setting Selected to false only clears the selection when this node holds it; on any other
    // node it does nothing.
    tree_->selected_ = nullptr;
    tree_->changed(QStringLiteral("SelectedItem"));
  }
}

bool Node::Sorted() const { return cc::read(tree_, sorted_); }

void Node::setSorted(bool sorted) {
  check();
  // Turning Sorted off keeps the current order; turning it on re-sorts the children now and makes
  // later Adds under this node use sortedPosition.
  sorted_ = sorted;
  if (sorted) tree_->sortChildren(this);
}

bool Node::EnsureVisible() {
  check();
  bool any = false;
  // Closed ancestors are opened up to the hidden root without raising Expand; the result tells
  // whether any was opened.
  for (Node* p = parent_; p && p != tree_->root_.get(); p = p->parent_) {
    if (!p->expanded_) {
      tree_->setExpandedInternal(p, true, false);
      any = true;
    }
  }
  int row = tree_->visibleRow(this);
  // The view only scrolls up: a row already above topRow_ becomes the top row, while a row below
  // the shown area leaves topRow_ unchanged.
  if (row >= 0 && row < tree_->topRow_) tree_->setTopRow(row);
  return any;
}

bool Node::Visible() const {
  check();
  // Visible means every ancestor is expanded; it does not depend on scrolling.
  for (Node* p = parent_; p && p != tree_->root_.get(); p = p->parent_) {
    if (!p->expanded_) return false;
  }
  return true;
}

NodeRef Node::Parent() const {
  check();
  // A top-level node's parent is the hidden root, which is reported as no parent.
  return parent_ == tree_->root_.get() ? nullptr : TreeView::ref(parent_);
}

NodeRef Node::Child() const {
  check();
  return children_.empty() ? nullptr : TreeView::ref(children_.front());
}

int Node::Children() const {
  check();
  return static_cast<int>(children_.size());
}

NodeRef Node::FirstSibling() const {
  check();
  // parent_ is never null for an attached node and holds this node among its children, so the
  // sibling vector is not empty; for top-level nodes the siblings are the other top-level nodes.
  return TreeView::ref(parent_->children_.front());
}

NodeRef Node::LastSibling() const {
  check();
  return TreeView::ref(parent_->children_.back());
}

NodeRef Node::Next() const {
  check();
  parent_->fixPositions();
  // pos_ is read only after fixPositions; the last child has no Next and yields nullptr.
  size_t next = static_cast<size_t>(pos_) + 1;
  return next < parent_->children_.size() ? TreeView::ref(parent_->children_[next]) : nullptr;
}

NodeRef Node::Previous() const {
  check();
  parent_->fixPositions();
  return pos_ > 0 ? TreeView::ref(parent_->children_[static_cast<size_t>(pos_ - 1)]) : nullptr;
}

NodeRef Node::Root() const {
  check();
  const Node* n = this;
  while (n->parent_ != tree_->root_.get()) n = n->parent_;
  return TreeView::ref(n);
}

int Node::Index() const {
  check();
  // Index is the node's place in the slots_ collection, not its position among its siblings.
  return tree_->slots_.indexOf(*this);
}

int Node::level() const {
  check();
  int depth = 0;
  // Depth counts ancestors below the hidden root: 0 for a top-level node, 1 for its child.
  for (const Node* p = parent_; p && p != tree_->root_.get(); p = p->parent_) ++depth;
  return depth;
}

QString Node::FullPath() const {
  check();
  QStringList parts;
  // Texts are prepended while walking up, so C under B under A with separator "\" gives "A\B\C".
  for (const Node* n = this; n && n != tree_->root_.get(); n = n->parent_) parts.prepend(n->text_);
  return parts.join(tree_->pathSeparator_);
}

int Node::CreateDragImage() const {
  check();
  return cc::nextDragImage();
}

// --- NodeCollection ------------------------------------------------------------------------------

NodeRef NodeCollection::Add(const NodeRelative& relative, int relationship, const QString& key, const QString& text,
                            int image, int selectedImage) {
  TreeView& t = tree_;
  Node* parent = t.root_.get();
  int pos = static_cast<int>(parent->children_.size());
  // Without a relative the node becomes top-level: first for tvwFirst, last for any other
  // relationship.
  if (relative.isNone()) {
    if (relationship == tvwFirst) pos = 0;
  } else {
    NodeRef r = t.resolve(relative);
    Node* rel = r.get();
    // tvwNext and tvwPrevious read rel->pos_, which must be current first.
    rel->parent_->fixPositions();
    switch (relationship) {
      case tvwFirst:
        parent = rel->parent_;
        pos = 0;
        break;
      case tvwLast:
        parent = rel->parent_;
        pos = static_cast<int>(parent->children_.size());
        break;
      case tvwNext:
        parent = rel->parent_;
        // With rel at position 2, tvwNext inserts at 3 (after it) and tvwPrevious inserts at 2,
        // pushing rel to 3.
        pos = rel->pos_ + 1;
        break;
      case tvwPrevious:
        parent = rel->parent_;
        pos = rel->pos_;
        break;
      case tvwChild:
        parent = rel;
        pos = static_cast<int>(parent->children_.size());
        break;
      default:
        rt::raise(rt::err::InvalidProcedureCall);
    }
  }
  // The key is checked after the relative is resolved and before anything in the tree changes.
  t.slots_.checkNewKey(key);
  bool sorted = parent == t.root_.get() ? t.rootSorted_ : parent->sorted_;
  // A sorted parent overrides the chosen position: children "a","c" plus "B" added as tvwFirst
  // lands at 1. Under the hidden root, rootSorted_ decides.
  if (sorted) pos = t.sortedPosition(parent, text);

  auto node = std::make_shared<Node>();
  node->key_ = key;
  node->text_ = text;
  node->image_ = image;
  node->selectedImage_ = selectedImage;
  // The node is linked under its parent before it is put in slots_; structureChanged then marks
  // the shown rows stale.
  t.insertChild(parent, node.get(), pos);
  t.slots_.insert(node);
  t.structureChanged();
  return node;
}

void NodeCollection::Remove(const NodeRelative& node) {
  NodeRef n = tree_.resolve(node);
  tree_.removeNode(n.get());
}

void NodeCollection::Clear() {
  TreeView& t = tree_;
  // keep holds every taken NodeRef, so no node is freed while others are being detached; a NodeRef
  // held by a caller stays alive but detached.
  const std::vector<NodeRef> keep = t.slots_.takeAll();  // the removed nodes live until the end
  for (const NodeRef& n : keep) {
    if (n) n->detach();
  }
  // The root's children are cleared in one step without removeNode, so the selection is cleared
  // here, with a SelectedItem notice only if one was set.
  t.root_->children_.clear();
  t.root_->positionsDirty_ = false;
  bool hadSelection = t.selected_ != nullptr;
  t.selected_ = nullptr;
  t.structureChanged();
  if (hadSelection) t.changed(QStringLiteral("SelectedItem"));
}

int NodeCollection::Count() const { return tree_.slots_.count(); }
NodeRef NodeCollection::Item(const QString& key) const { return tree_.slots_.item(key); }
NodeRef NodeCollection::Item(int index) const { return tree_.slots_.item(index); }
NodeRef NodeCollection::find(const QString& key) const { return tree_.slots_.find(key); }

// --- TreeView ------------------------------------------------------------------------------------

TreeView::TreeView(Form* form, QString name, int index)
    : Control(form, std::move(name), index), nodes_(*this), root_(std::make_shared<Node>()) {
  root_->tree_ = this;
  root_->expanded_ = true;
  setBackColor(vbWindowBackground);
  setForeColor(vbWindowText);
  assignHandle();
}

TreeView::~TreeView() {
  // Every node is detached so a NodeRef that outlives the tree raises ControlDeleted on use.
  for (const NodeRef& n : slots_.entries()) {
    if (n) n->detach();
  }
}

// shared_from_this works because every node, the root included, is created by make_shared; null
// gives a null ref.
NodeRef TreeView::ref(const Node* node) { return node ? const_cast<Node*>(node)->shared_from_this() : nullptr; }

NodeRef TreeView::resolve(const NodeRelative& relative) const {
  const auto& v = relative.value();
  if (const QString* key = std::get_if<QString>(&v)) return nodes_.Item(*key);
  if (const int* index = std::get_if<int>(&v)) return nodes_.Item(*index);
  if (const NodeRef* node = std::get_if<NodeRef>(&v)) {
    if (!*node) raiseCommonControlsError(ccerr::ElementNotFound);
    // A NodeRef of another tree, or of a removed node whose tree_ is null, raises ControlDeleted.
    if ((*node)->tree_ != this) raiseCommonControlsError(ccerr::ControlDeleted);
    return *node;
  }
  // Any other value, such as none, raises ElementNotFound.
  raiseCommonControlsError(ccerr::ElementNotFound);
}

void TreeView::insertChild(Node* parent, Node* node, int pos) {
  auto& kids = parent->children_;
  // Positions beyond the end append: pos 7 with 3 children becomes 3.
  pos = std::clamp(pos, 0, static_cast<int>(kids.size()));
  bool append = pos == static_cast<int>(kids.size());
  kids.insert(kids.begin() + pos, node);
  node->parent_ = parent;
  node->tree_ = this;
  // An append to a parent whose positions are current just numbers the new node; an insert
  // elsewhere shifts later siblings, so the parent is marked dirty instead.
  if (append && !parent->positionsDirty_) {
    node->pos_ = pos;
  } else {
    parent->positionsDirty_ = true;
  }
}

int TreeView::sortedPosition(const Node* parent, const QString& text) const {
  const auto& kids = parent->children_;
  // upper_bound relies on the children already being in textLess order, and puts the new node
  // after any with equal text.
  auto it = std::upper_bound(kids.begin(), kids.end(), text,
                             [](const QString& t, const Node* n) { return textLess(t, n->text_); });
  return static_cast<int>(it - kids.begin());
}

void TreeView::sortChildren(Node* parent) {
  // stable_sort keeps nodes whose texts differ only in case in their previous order.
  std::stable_sort(parent->children_.begin(), parent->children_.end(),
                   [](const Node* a, const Node* b) { return textLess(a->text_, b->text_); });
  parent->positionsDirty_ = true;
  structureChanged();
}

void TreeView::setSorted(bool sorted) {
  rootSorted_ = sorted;
  if (sorted) sortChildren(root_.get());
}

void TreeView::detachSubtree(Node* node, std::vector<NodeRef>& keep) {
  // Children are taken from slots_ before their parent; keep collects the refs so nothing is freed
  // mid-walk.
  for (Node* child : node->children_) detachSubtree(child, keep);
  keep.push_back(slots_.take(*node));
}

void TreeView::removeNode(Node* node) {
  // The platform's choice of the next selected node.
  bool selectionGone = false;
  // The selection is lost when the selected node is the removed node or any descendant of it.
  for (Node* s = selected_; s; s = s->parent_) {
    if (s == node) {
      selectionGone = true;
      break;
    }
  }
  Node* parent = node->parent_;
  // The node's place among its siblings (a search of the sibling vector is cheaper than
  // renumbering every sibling after each removal).
  size_t pos = static_cast<size_t>(node->pos_);
  // The cached pos_ is used only when the parent's positions are current and the slot really holds
  // this node; otherwise a linear search finds it.
  if (parent->positionsDirty_ || pos >= parent->children_.size() || parent->children_[pos] != node) {
    pos = static_cast<size_t>(std::find(parent->children_.begin(), parent->children_.end(), node) -
                              parent->children_.begin());
  }
  Node* newSelection = nullptr;
  // The next selection is the next sibling, else the parent unless it is the hidden root, else the
  // previous sibling, else none. Removing selected top-level C from A,B,C selects B.
  if (selectionGone) {
    if (pos + 1 < parent->children_.size()) {
      newSelection = parent->children_[pos + 1];
    } else if (parent != root_.get()) {
      newSelection = parent;
    } else if (pos > 0) {
      newSelection = parent->children_[pos - 1];
    }
  }
  parent->children_.erase(parent->children_.begin() + static_cast<std::ptrdiff_t>(pos));
  // Erasing the last child leaves every other position valid, so only a middle erase marks the
  // parent dirty.
  if (pos < parent->children_.size()) parent->positionsDirty_ = true;
  // A parent left without children is closed; the hidden root is exempt.
  if (parent != root_.get() && parent->children_.empty()) parent->expanded_ = false;

  std::vector<NodeRef> keep;  // the removed nodes live until the end of this function
  // Detaching comes after the whole subtree was walked, because detach clears children_ that
  // detachSubtree needs.
  detachSubtree(node, keep);
  for (NodeRef& n : keep) n->detach();
  if (selectionGone) {
    // newSelection is a sibling or the parent, never inside the removed subtree, so it is still
    // attached.
    selected_ = newSelection;
    changed(QStringLiteral("SelectedItem"));
  }
  structureChanged();
}

void TreeView::structureChanged() {
  // Only structural changes mark the shown rows stale; nodeChanged leaves visible_ as it is, since
  // text, colours and images do not change which rows show.
  visibleDirty_ = true;
  changed(QStringLiteral("Nodes"));
}

void TreeView::nodeChanged() { changed(QStringLiteral("Nodes")); }

void TreeView::setExpandedInternal(Node* node, bool expanded, bool notify) {
  // Expanding a node without children does nothing and raises no Expand.
  if (expanded && node->children_.empty()) return;
  if (node->expanded_ == expanded) return;
  node->expanded_ = expanded;
  visibleDirty_ = true;
  if (!expanded) {
    // A selection inside the closed node moves to the node.
    for (Node* s = selected_ ? selected_->parent_ : nullptr; s; s = s->parent_) {
      if (s == node) {
        selected_ = node;
        changed(QStringLiteral("SelectedItem"));
        break;
      }
    }
  }
  changed(QStringLiteral("Nodes"));
  if (notify) {
    // The ref keeps the node alive while the Expand or Collapse handler runs, even if the handler
    // removes it.
    NodeRef r = ref(node);
    raise(expanded ? Expand : Collapse, r);
  }
}

void TreeView::selectSilently(Node* node) {
  // Ancestors are opened even when the node is already selected, so selecting it again still
  // reveals it.
  for (Node* p = node->parent_; p && p != root_.get(); p = p->parent_) setExpandedInternal(p, true, false);
  if (selected_ == node) return;
  selected_ = node;
  int row = visibleRow(node);
  if (row >= 0 && row < topRow_) setTopRow(row);
  changed(QStringLiteral("SelectedItem"));
}

NodeRef TreeView::SelectedItem() const { return ref(selected_); }

void TreeView::setSelectedItem(const NodeRef& node) {
  if (!node) {
    if (!selected_) return;
    selected_ = nullptr;
    changed(QStringLiteral("SelectedItem"));
    return;
  }
  // A node from another tree, or one already removed, raises ControlDeleted.
  if (node->tree_ != this) raiseCommonControlsError(ccerr::ControlDeleted);
  selectSilently(node.get());
}

void TreeView::setPathSeparator(const QString& separator) { pathSeparator_ = separator; }

void TreeView::setImageList(ImageList* list) {
  imageList_ = list;
  changed(QStringLiteral("ImageList"));
}

void TreeView::setStyle(int style) {
  if (style < 0 || style > 7) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  style_ = style;
  changed(QStringLiteral("Style"));
}

void TreeView::setIndentation(int twips) {
  if (twips < 0) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  indentation_ = twips;
  changed(QStringLiteral("Indentation"));
}

void TreeView::setHideSelection(bool v) { hideSelection_ = v; }
void TreeView::setLabelEdit(int v) { labelEdit_ = v; }
void TreeView::setDragIcon(int handle) { dragIcon_ = handle; }

void TreeView::setItemHeight(int twips) {
  // Zero or negative heights are ignored, keeping itemHeight_ positive for the row arithmetic in
  // HitTest and pointFor.
  if (twips > 0) itemHeight_ = twips;
}

void TreeView::setTopRow(int row) { topRow_ = std::max(0, row); }

const std::vector<Node*>& TreeView::visibleNodes() const {
  if (!visibleDirty_) return visible_;
  visible_.clear();
  std::vector<const Node*> stack;
  // Pre-order walk with an explicit stack: children are pushed in reverse so the first child pops
  // first. A expanded with A1,A2, then B, gives A, A1, A2, B; a closed node's children are
  // skipped.
  for (auto it = root_->children_.rbegin(); it != root_->children_.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    visible_.push_back(const_cast<Node*>(n));
    if (n->expanded_) {
      for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) stack.push_back(*it);
    }
  }
  visibleDirty_ = false;
  return visible_;
}

int TreeView::visibleRow(const Node* node) const {
  const auto& v = visibleNodes();
  // A linear search; -1 means an ancestor is closed.
  auto it = std::find(v.begin(), v.end(), node);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

NodeRef TreeView::HitTest(float x, float y) const {
  if (x < 0 || y < 0) return nullptr;
  const auto& v = visibleNodes();
  // row = topRow_ + floor(y / itemHeight_): with topRow_ 2, itemHeight_ 240 and y 500, row is 4.
  long row = topRow_ + static_cast<long>(std::floor(y / static_cast<float>(itemHeight_)));
  if (row < 0 || row >= static_cast<long>(v.size())) return nullptr;
  const Node* n = v[static_cast<size_t>(row)];
  // Points in the indent left of the node miss it: at level 2 with indentation 300, any x below
  // 600 returns nothing.
  if (x < static_cast<float>(n->level() * indentation_)) return nullptr;
  return ref(n);
}

void TreeView::pointFor(const Node* node, float& x, float& y) const {
  int row = visibleRow(node);
  // A row above the top scrolls up. With level 1, indentation 300, itemHeight 240, row 3 and top
  // 0: y = 3*240+120 = 840 and x = 300+300+100 = 700, which HitTest maps back to this node.
  if (row < topRow_) const_cast<TreeView*>(this)->setTopRow(row);
  y = static_cast<float>((row - topRow_) * itemHeight_ + itemHeight_ / 2);
  x = static_cast<float>(node->level() * indentation_ + indentation_ + 100);
}

void TreeView::userClickAction(int button, int shift, float x, float y) {
  NodeRef node = HitTest(x, y);
  if (node) {
    selectSilently(node.get());
    // The node is selected and NodeClick raised before the base click handling runs.
    raise(NodeClick, node);
  }
  Control::userClickAction(button, shift, x, y);
}

void TreeView::userDblClickAction(int button, int shift, float x, float y) {
  // The double-click opens or closes the node as the user saw it: children that the DblClick
  // handler adds to a node that had none (a server node on connecting) do not make it toggle.
  NodeRef node = button == vbLeftButton ? HitTest(x, y) : nullptr;
  const bool hadChildren = node && !node->children_.empty();
  Control::userDblClickAction(button, shift, x, y);
  // The handler may have removed the node or all its children, so both are checked again before
  // toggling.
  if (hadChildren && !node->removed() && !node->children_.empty())
    setExpandedInternal(node.get(), !node->expanded_, true);
}

void TreeView::keyDownAction(int& keyCode, int shift) {
  // The base handler runs first, so the keyCode it may have changed decides the move.
  Control::keyDownAction(keyCode, shift);
  const auto& v = visibleNodes();
  if (v.empty()) return;
  Node* current = selected_;
  Node* target = nullptr;
  int row = current ? visibleRow(current) : -1;
  switch (keyCode) {
    case vbKeyUp:
      // Up on the first row, or with no selection, targets the first row; if that is already
      // selected nothing happens.
      target = row > 0 ? v[static_cast<size_t>(row - 1)] : v.front();
      break;
    case vbKeyDown:
      // Down on the last row does nothing; with no selection it selects the first row.
      target = (row >= 0 && row + 1 < static_cast<int>(v.size())) ? v[static_cast<size_t>(row + 1)]
                                                                  : (row < 0 ? v.front() : nullptr);
      break;
    case vbKeyHome:
      target = v.front();
      break;
    case vbKeyEnd:
      target = v.back();
      break;
    case vbKeyLeft:
      // Left closes an open node; on a closed node it moves to the parent, except for top-level
      // nodes.
      if (!current) return;
      if (current->expanded_) {
        setExpandedInternal(current, false, true);
        return;
      }
      if (current->parent_ != root_.get()) target = current->parent_;
      break;
    case vbKeyRight:
      // Right opens a closed node with children; on an open node it moves to the first child.
      if (!current || current->children_.empty()) return;
      if (!current->expanded_) {
        setExpandedInternal(current, true, true);
        return;
      }
      target = current->children_.front();
      break;
    default:
      return;
  }
  if (!target || target == current) return;
  selectSilently(target);
  // Moving by key raises NodeClick as a click would; opening or closing raises only Expand or
  // Collapse.
  raise(NodeClick, ref(target));
}

void TreeView::visiblePointFor(const QString& key, float& x, float& y) const {
  NodeRef node = nodes_.Item(key);
  // Only a node whose ancestors are all open can be clicked; otherwise InvalidProcedureCall names
  // the node and the control.
  if (!node->Visible()) {
    rt::raise(rt::err::InvalidProcedureCall, typeName(),
              QStringLiteral("The node '%1' of %2 cannot be seen (a parent is closed)").arg(key, qualifiedName()));
  }
  pointFor(node.get(), x, y);
}

void TreeView::userNodeClick(const QString& key, int button, int shift) {
  float x, y;
  visiblePointFor(key, x, y);
  userClick(button, shift, x, y);
}

void TreeView::userNodeDblClick(const QString& key) {
  float x, y;
  visiblePointFor(key, x, y);
  userDblClick(vbLeftButton, 0, x, y);
}

void TreeView::userToggle(const QString& key) {
  NodeRef node = nodes_.Item(key);
  // Toggling is ignored when the control takes no input or the node has no children.
  if (!acceptsInput() || node->children_.empty()) return;
  setExpandedInternal(node.get(), !node->expanded_, true);
}

void TreeView::userItemAction(const QString& action, const QString& keyText) {
  const QString a = action.toLower();
  const QString item = cc::unquote(keyText);
  if (a == QLatin1String("click")) return userNodeClick(item);
  if (a == QLatin1String("rclick")) return userNodeClick(item, vbRightButton);
  if (a == QLatin1String("dblclick")) return userNodeDblClick(item);
  if (a == QLatin1String("expand")) {
    // Expand and Collapse toggle only when the state differs, so repeating them does nothing.
    if (!nodes_.Item(item)->expanded_) userToggle(item);
    return;
  }
  if (a == QLatin1String("collapse")) {
    if (nodes_.Item(item)->expanded_) userToggle(item);
    return;
  }
  const bool press = a == QLatin1String("press");
  if (press || a == QLatin1String("move")) {
    float x, y;
    pointFor(nodes_.Item(item).get(), x, y);
    if (!acceptsInput()) return;
    if (press) {
      userMouseDown(vbLeftButton, 0, x, y);
    } else {
      userMouseMove(0, 0, x, y);
    }
    return;
  }
  Control::userItemAction(action, item);
}

// --- Properties by name ------------------------------------------------------------------------------

QString TreeView::nodeProperty(const Node& n, const QString& m) const {
  // Links to other nodes are reported by key, empty when there is none.
  auto keyOf = [](const NodeRef& r) { return r ? r->Key() : QString(); };
  if (Control::isProperty(m, "Key")) return n.Key();
  if (Control::isProperty(m, "Text")) return n.Text();
  if (Control::isProperty(m, "Tag")) return n.Tag();
  if (Control::isProperty(m, "Image")) return QString::number(n.Image());
  if (Control::isProperty(m, "SelectedImage")) return QString::number(n.SelectedImage());
  if (Control::isProperty(m, "ExpandedImage")) return QString::number(n.ExpandedImage());
  if (Control::isProperty(m, "Expanded")) return boolText(n.Expanded());
  if (Control::isProperty(m, "Selected")) return boolText(n.Selected());
  if (Control::isProperty(m, "Sorted")) return boolText(n.Sorted());
  if (Control::isProperty(m, "Visible")) return boolText(n.Visible());
  if (Control::isProperty(m, "Bold")) return boolText(n.Bold());
  if (Control::isProperty(m, "Children")) return QString::number(n.Children());
  if (Control::isProperty(m, "Index")) return QString::number(n.Index());
  if (Control::isProperty(m, "FullPath")) return n.FullPath();
  if (Control::isProperty(m, "Parent")) return keyOf(n.Parent());
  if (Control::isProperty(m, "Child")) return keyOf(n.Child());
  if (Control::isProperty(m, "Next")) return keyOf(n.Next());
  if (Control::isProperty(m, "Previous")) return keyOf(n.Previous());
  if (Control::isProperty(m, "FirstSibling")) return keyOf(n.FirstSibling());
  if (Control::isProperty(m, "LastSibling")) return keyOf(n.LastSibling());
  if (Control::isProperty(m, "Root")) return keyOf(n.Root());
  if (Control::isProperty(m, "BackColor")) return QString::number(n.BackColor());
  if (Control::isProperty(m, "ForeColor")) return QString::number(n.ForeColor());
  noSuchProperty(m);
}

void TreeView::setNodeProperty(Node& n, const QString& m, const QString& value) {
  if (Control::isProperty(m, "Key")) return n.setKey(value);
  if (Control::isProperty(m, "Text")) return n.setText(value);
  if (Control::isProperty(m, "Tag")) return n.setTag(value);
  if (Control::isProperty(m, "Image")) return n.setImage(textInt(value));
  if (Control::isProperty(m, "SelectedImage")) return n.setSelectedImage(textInt(value));
  if (Control::isProperty(m, "ExpandedImage")) return n.setExpandedImage(textInt(value));
  if (Control::isProperty(m, "Expanded")) return n.setExpanded(textBool(value));
  if (Control::isProperty(m, "Selected")) return n.setSelected(textBool(value));
  if (Control::isProperty(m, "Sorted")) return n.setSorted(textBool(value));
  if (Control::isProperty(m, "BackColor")) return n.setBackColor(textInt(value));
  if (Control::isProperty(m, "ForeColor")) return n.setForeColor(textInt(value));
  noSuchProperty(m);
}

NodeRef TreeView::nodeFor(const QString& item) const {
  if (item.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    // "#2" selects by index 2; a '#' without a valid number, such as "#x", is taken as a key after
    // unquoting.
    const int index = item.mid(1).toInt(&ok);
    if (ok) return nodes_.Item(index);
  }
  return nodes_.Item(cc::unquote(item));
}

QString TreeView::property(const QString& name) const {
  if (Control::isProperty(name, "Nodes.Count")) return QString::number(nodes_.Count());
  if (Control::isProperty(name, "PathSeparator")) return pathSeparator_;
  if (Control::isProperty(name, "Sorted")) return boolText(rootSorted_);
  if (Control::isProperty(name, "SelectedItem")) return selected_ ? selected_->key_ : QString();
  if (name.startsWith(QLatin1String("SelectedItem."))) {
    if (!selected_) return QString();
    // 13 is the length of "SelectedItem.", so "SelectedItem.Text" reads Text of the selected node;
    // with no selection every member reads empty.
    return nodeProperty(*selected_, name.mid(13));
  }
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Nodes")) {
    NodeRef n = nodeFor(arg);
    QString member = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
    // Nodes(x) with nothing after it reads the node's key.
    if (member.isEmpty()) return n->Key();
    return nodeProperty(*n, member);
  }
  return Control::property(name);
}

void TreeView::setProperty(const QString& name, const QString& value) {
  if (Control::isProperty(name, "PathSeparator")) return setPathSeparator(value);
  if (Control::isProperty(name, "Sorted")) return setSorted(textBool(value));
  // An empty value clears the selection; any other value selects the node with that key.
  if (Control::isProperty(name, "SelectedItem")) return setSelectedItem(value.isEmpty() ? nullptr : nodes_.Item(value));
  QString head, arg, rest;
  // A Nodes(x) name without a member is not set here and goes on to Control::setProperty.
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Nodes") && !rest.isEmpty()) {
    return setNodeProperty(*nodeFor(arg), rest, value);
  }
  Control::setProperty(name, value);
}

}  // namespace ui
