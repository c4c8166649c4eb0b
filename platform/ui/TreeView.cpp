#include "platform/ui/TreeView.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Keys.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ui {

void raiseCommonControlsError(int32_t number) {
  QString text;
  switch (number) {
    case ccerr::IndexOutOfBounds:
      text = QStringLiteral("Index out of bounds");
      break;
    case ccerr::ElementNotFound:
      text = QStringLiteral("Element not found");
      break;
    case ccerr::KeyNotUnique:
      text = QStringLiteral("Key is not unique in collection");
      break;
    case ccerr::InvalidKey:
      text = QStringLiteral("Invalid key");
      break;
    case ccerr::ControlDeleted:
      text = QStringLiteral("Control has been deleted");
      break;
    case ccerr::InvalidPropertyValue:
      text = QStringLiteral("Invalid property value");
      break;
    default:
      break;
  }
  rt::raise(number, {}, text);
}

namespace {

QString unquote(const QString& s) {
  if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"'))) return s.mid(1, s.size() - 2);
  return s;
}

bool textLess(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }

int nextDragImage() {
  static int counter = 0;
  return ++counter;
}

}  // namespace

// --- Node ----------------------------------------------------------------------------------------

void Node::check() const {
  if (!tree_) raiseCommonControlsError(ccerr::ControlDeleted);
}

void Node::fixPositions() const {
  if (!positionsDirty_) return;
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->pos_ = static_cast<int>(i);
  positionsDirty_ = false;
}

QString Node::Key() const {
  check();
  return key_;
}

void Node::setKey(const QString& key) {
  check();
  if (key == key_) return;
  if (!key.isEmpty() && tree_->keys_.contains(key)) raiseCommonControlsError(ccerr::KeyNotUnique);
  if (!key_.isEmpty()) tree_->keys_.remove(key_);
  key_ = key;
  if (!key_.isEmpty()) tree_->keys_.insert(key_, this);
}

QString Node::Text() const {
  check();
  return text_;
}

void Node::setText(const QString& text) {
  check();
  if (text == text_) return;
  text_ = text;
  tree_->nodeChanged();
}

QString Node::Tag() const {
  check();
  return tag_;
}

void Node::setTag(const QString& tag) {
  check();
  tag_ = tag;
}

int Node::Image() const {
  check();
  return image_;
}

void Node::setImage(int image) {
  check();
  if (image == image_) return;
  image_ = image;
  tree_->nodeChanged();
}

int Node::SelectedImage() const {
  check();
  return selectedImage_;
}

void Node::setSelectedImage(int image) {
  check();
  if (image == selectedImage_) return;
  selectedImage_ = image;
  tree_->nodeChanged();
}

int Node::ExpandedImage() const {
  check();
  return expandedImage_;
}

void Node::setExpandedImage(int image) {
  check();
  if (image == expandedImage_) return;
  expandedImage_ = image;
  tree_->nodeChanged();
}

int32_t Node::BackColor() const {
  check();
  return backColor_;
}

void Node::setBackColor(int32_t color) {
  check();
  if (color == backColor_) return;
  backColor_ = color;
  tree_->nodeChanged();
}

int32_t Node::ForeColor() const {
  check();
  return foreColor_;
}

void Node::setForeColor(int32_t color) {
  check();
  if (color == foreColor_) return;
  foreColor_ = color;
  tree_->nodeChanged();
}

bool Node::Bold() const {
  check();
  return bold_;
}

void Node::setBold(bool bold) {
  check();
  if (bold == bold_) return;
  bold_ = bold;
  tree_->nodeChanged();
}

bool Node::Expanded() const {
  check();
  return expanded_;
}

void Node::setExpanded(bool expanded) {
  check();
  tree_->setExpandedInternal(this, expanded, true);
}

bool Node::Selected() const {
  check();
  return tree_->selected_ == this;
}

void Node::setSelected(bool selected) {
  check();
  if (selected) {
    tree_->selectSilently(this);
  } else if (tree_->selected_ == this) {
    tree_->selected_ = nullptr;
    tree_->changed(QStringLiteral("SelectedItem"));
  }
}

bool Node::Sorted() const {
  check();
  return sorted_;
}

void Node::setSorted(bool sorted) {
  check();
  sorted_ = sorted;
  if (sorted) tree_->sortChildren(this);
}

bool Node::EnsureVisible() {
  check();
  bool any = false;
  for (Node* p = parent_; p && p != tree_->root_.get(); p = p->parent_) {
    if (!p->expanded_) {
      tree_->setExpandedInternal(p, true, false);
      any = true;
    }
  }
  int row = tree_->visibleRow(this);
  if (row >= 0 && row < tree_->topRow_) tree_->setTopRow(row);
  return any;
}

bool Node::Visible() const {
  check();
  for (Node* p = parent_; p && p != tree_->root_.get(); p = p->parent_) {
    if (!p->expanded_) return false;
  }
  return true;
}

NodeRef Node::Parent() const {
  check();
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
  return TreeView::ref(parent_->children_.front());
}

NodeRef Node::LastSibling() const {
  check();
  return TreeView::ref(parent_->children_.back());
}

NodeRef Node::Next() const {
  check();
  parent_->fixPositions();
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
  tree_->compact();
  return static_cast<int>(slot_) + 1;
}

int Node::level() const {
  check();
  int depth = 0;
  for (const Node* p = parent_; p && p != tree_->root_.get(); p = p->parent_) ++depth;
  return depth;
}

QString Node::FullPath() const {
  check();
  QStringList parts;
  for (const Node* n = this; n && n != tree_->root_.get(); n = n->parent_) parts.prepend(n->text_);
  return parts.join(tree_->pathSeparator_);
}

int Node::CreateDragImage() const {
  check();
  return nextDragImage();
}

// --- NodeCollection ------------------------------------------------------------------------------

NodeRef NodeCollection::Add(const NodeRelative& relative, int relationship, const QString& key, const QString& text,
                            int image, int selectedImage) {
  TreeView& t = tree_;
  Node* parent = t.root_.get();
  int pos = static_cast<int>(parent->children_.size());
  if (relative.isNone()) {
    if (relationship == tvwFirst) pos = 0;
  } else {
    NodeRef r = t.resolve(relative);
    Node* rel = r.get();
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
  if (!key.isEmpty() && t.keys_.contains(key)) raiseCommonControlsError(ccerr::KeyNotUnique);
  bool sorted = parent == t.root_.get() ? t.rootSorted_ : parent->sorted_;
  if (sorted) pos = t.sortedPosition(parent, text);

  auto node = std::make_shared<Node>();
  node->key_ = key;
  node->text_ = text;
  node->image_ = image;
  node->selectedImage_ = selectedImage;
  t.insertChild(parent, node.get(), pos);
  node->slot_ = t.all_.size();
  t.all_.push_back(node);
  if (!key.isEmpty()) t.keys_.insert(key, node.get());
  t.structureChanged();
  return node;
}

void NodeCollection::Remove(const NodeRelative& node) {
  NodeRef n = tree_.resolve(node);
  tree_.removeNode(n.get());
}

void NodeCollection::Clear() {
  TreeView& t = tree_;
  for (NodeRef& n : t.all_) {
    if (!n) continue;
    n->tree_ = nullptr;
    n->parent_ = nullptr;
    n->children_.clear();
  }
  std::vector<NodeRef> keep;
  keep.swap(t.all_);
  t.holes_ = 0;
  t.keys_.clear();
  t.root_->children_.clear();
  t.root_->positionsDirty_ = false;
  bool hadSelection = t.selected_ != nullptr;
  t.selected_ = nullptr;
  t.structureChanged();
  if (hadSelection) t.changed(QStringLiteral("SelectedItem"));
}

int NodeCollection::Count() const { return static_cast<int>(tree_.all_.size() - tree_.holes_); }

NodeRef NodeCollection::Item(const QString& key) const {
  Node* n = tree_.keys_.value(key, nullptr);
  if (!n) raiseCommonControlsError(ccerr::ElementNotFound);
  return TreeView::ref(n);
}

NodeRef NodeCollection::Item(int index) const {
  tree_.compact();
  if (index < 1 || index > static_cast<int>(tree_.all_.size())) raiseCommonControlsError(ccerr::IndexOutOfBounds);
  return tree_.all_[static_cast<size_t>(index - 1)];
}

NodeRef NodeCollection::find(const QString& key) const {
  Node* n = tree_.keys_.value(key, nullptr);
  return n ? TreeView::ref(n) : nullptr;
}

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
  for (NodeRef& n : all_) {
    if (!n) continue;
    n->tree_ = nullptr;
    n->parent_ = nullptr;
    n->children_.clear();
  }
}

NodeRef TreeView::ref(const Node* node) { return node ? const_cast<Node*>(node)->shared_from_this() : nullptr; }

NodeRef TreeView::resolve(const NodeRelative& relative) const {
  const auto& v = relative.value();
  if (const QString* key = std::get_if<QString>(&v)) return nodes_.Item(*key);
  if (const int* index = std::get_if<int>(&v)) return nodes_.Item(*index);
  if (const NodeRef* node = std::get_if<NodeRef>(&v)) {
    if (!*node) raiseCommonControlsError(ccerr::ElementNotFound);
    if ((*node)->tree_ != this) raiseCommonControlsError(ccerr::ControlDeleted);
    return *node;
  }
  raiseCommonControlsError(ccerr::ElementNotFound);
}

void TreeView::insertChild(Node* parent, Node* node, int pos) {
  auto& kids = parent->children_;
  pos = std::clamp(pos, 0, static_cast<int>(kids.size()));
  bool append = pos == static_cast<int>(kids.size());
  kids.insert(kids.begin() + pos, node);
  node->parent_ = parent;
  node->tree_ = this;
  if (append && !parent->positionsDirty_) {
    node->pos_ = pos;
  } else {
    parent->positionsDirty_ = true;
  }
}

int TreeView::sortedPosition(const Node* parent, const QString& text) const {
  const auto& kids = parent->children_;
  auto it = std::upper_bound(kids.begin(), kids.end(), text,
                             [](const QString& t, const Node* n) { return textLess(t, n->text_); });
  return static_cast<int>(it - kids.begin());
}

void TreeView::sortChildren(Node* parent) {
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
  for (Node* child : node->children_) detachSubtree(child, keep);
  if (!node->key_.isEmpty()) {
    auto it = keys_.find(node->key_);
    if (it != keys_.end() && it.value() == node) keys_.erase(it);
  }
  keep.push_back(all_[node->slot_]);
  all_[node->slot_].reset();
  ++holes_;
}

void TreeView::removeNode(Node* node) {
  // The platform's choice of the next selected node.
  bool selectionGone = false;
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
  if (parent->positionsDirty_ || pos >= parent->children_.size() || parent->children_[pos] != node) {
    pos = static_cast<size_t>(std::find(parent->children_.begin(), parent->children_.end(), node) -
                              parent->children_.begin());
  }
  Node* newSelection = nullptr;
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
  if (pos < parent->children_.size()) parent->positionsDirty_ = true;
  if (parent != root_.get() && parent->children_.empty()) parent->expanded_ = false;

  std::vector<NodeRef> keep;  // the removed nodes live until the end of this function
  detachSubtree(node, keep);
  for (NodeRef& n : keep) {
    n->tree_ = nullptr;
    n->parent_ = nullptr;
    n->children_.clear();
  }
  if (selectionGone) {
    selected_ = newSelection;
    changed(QStringLiteral("SelectedItem"));
  }
  structureChanged();
}

void TreeView::compact() const {
  if (holes_ == 0) return;
  size_t out = 0;
  for (size_t i = 0; i < all_.size(); ++i) {
    if (!all_[i]) continue;
    if (out != i) all_[out] = std::move(all_[i]);
    all_[out]->slot_ = out;
    ++out;
  }
  all_.resize(out);
  holes_ = 0;
}

void TreeView::structureChanged() {
  visibleDirty_ = true;
  changed(QStringLiteral("Nodes"));
}

void TreeView::nodeChanged() { changed(QStringLiteral("Nodes")); }

void TreeView::setExpandedInternal(Node* node, bool expanded, bool notify) {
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
    NodeRef r = ref(node);
    raise(expanded ? Expand : Collapse, r);
  }
}

void TreeView::selectSilently(Node* node) {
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
  if (twips > 0) itemHeight_ = twips;
}

void TreeView::setTopRow(int row) { topRow_ = std::max(0, row); }

const std::vector<Node*>& TreeView::visibleNodes() const {
  if (!visibleDirty_) return visible_;
  visible_.clear();
  std::vector<const Node*> stack;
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
  auto it = std::find(v.begin(), v.end(), node);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

NodeRef TreeView::HitTest(float x, float y) const {
  if (x < 0 || y < 0) return nullptr;
  const auto& v = visibleNodes();
  long row = topRow_ + static_cast<long>(std::floor(y / static_cast<float>(itemHeight_)));
  if (row < 0 || row >= static_cast<long>(v.size())) return nullptr;
  const Node* n = v[static_cast<size_t>(row)];
  if (x < static_cast<float>(n->level() * indentation_)) return nullptr;
  return ref(n);
}

void TreeView::pointFor(const Node* node, float& x, float& y) const {
  int row = visibleRow(node);
  if (row < topRow_) const_cast<TreeView*>(this)->setTopRow(row);
  y = static_cast<float>((row - topRow_) * itemHeight_ + itemHeight_ / 2);
  x = static_cast<float>(node->level() * indentation_ + indentation_ + 100);
}

void TreeView::userClickAction(int button, int shift, float x, float y) {
  NodeRef node = HitTest(x, y);
  if (node) {
    selectSilently(node.get());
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
  if (hadChildren && !node->removed() && !node->children_.empty())
    setExpandedInternal(node.get(), !node->expanded_, true);
}

void TreeView::keyDownAction(int& keyCode, int shift) {
  Control::keyDownAction(keyCode, shift);
  const auto& v = visibleNodes();
  if (v.empty()) return;
  Node* current = selected_;
  Node* target = nullptr;
  int row = current ? visibleRow(current) : -1;
  switch (keyCode) {
    case vbKeyUp:
      target = row > 0 ? v[static_cast<size_t>(row - 1)] : v.front();
      break;
    case vbKeyDown:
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
      if (!current) return;
      if (current->expanded_) {
        setExpandedInternal(current, false, true);
        return;
      }
      if (current->parent_ != root_.get()) target = current->parent_;
      break;
    case vbKeyRight:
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
  raise(NodeClick, ref(target));
}

void TreeView::userNodeClick(const QString& key, int button, int shift) {
  NodeRef node = nodes_.Item(key);
  if (!node->Visible()) {
    rt::raise(rt::err::InvalidProcedureCall, typeName(),
              QStringLiteral("The node '%1' of %2 cannot be seen (a parent is closed)").arg(key, qualifiedName()));
  }
  float x, y;
  pointFor(node.get(), x, y);
  userClick(button, shift, x, y);
}

void TreeView::userNodeDblClick(const QString& key) {
  NodeRef node = nodes_.Item(key);
  if (!node->Visible()) {
    rt::raise(rt::err::InvalidProcedureCall, typeName(),
              QStringLiteral("The node '%1' of %2 cannot be seen (a parent is closed)").arg(key, qualifiedName()));
  }
  float x, y;
  pointFor(node.get(), x, y);
  userDblClick(vbLeftButton, 0, x, y);
}

void TreeView::userToggle(const QString& key) {
  NodeRef node = nodes_.Item(key);
  if (!acceptsInput() || node->children_.empty()) return;
  setExpandedInternal(node.get(), !node->expanded_, true);
}

void TreeView::userItemAction(const QString& action, const QString& keyText) {
  const QString a = action.toLower();
  const QString item = unquote(keyText);
  if (a == QLatin1String("click")) return userNodeClick(item);
  if (a == QLatin1String("rclick")) return userNodeClick(item, vbRightButton);
  if (a == QLatin1String("dblclick")) return userNodeDblClick(item);
  if (a == QLatin1String("expand")) {
    if (!nodes_.Item(item)->expanded_) userToggle(item);
    return;
  }
  if (a == QLatin1String("collapse")) {
    if (nodes_.Item(item)->expanded_) userToggle(item);
    return;
  }
  if (a == QLatin1String("press")) {
    NodeRef node = nodes_.Item(item);
    float x, y;
    pointFor(node.get(), x, y);
    if (acceptsInput()) userMouseDown(vbLeftButton, 0, x, y);
    return;
  }
  if (a == QLatin1String("move")) {
    NodeRef node = nodes_.Item(item);
    float x, y;
    pointFor(node.get(), x, y);
    if (acceptsInput()) userMouseMove(0, 0, x, y);
    return;
  }
  Control::userItemAction(action, item);
}

// --- Properties by name ------------------------------------------------------------------------------

QString TreeView::nodeProperty(const Node& n, const QString& m) const {
  auto keyOf = [](const NodeRef& r) { return r ? r->Key() : QString(); };
  if (m == QLatin1String("Key")) return n.Key();
  if (m == QLatin1String("Text")) return n.Text();
  if (m == QLatin1String("Tag")) return n.Tag();
  if (m == QLatin1String("Image")) return QString::number(n.Image());
  if (m == QLatin1String("SelectedImage")) return QString::number(n.SelectedImage());
  if (m == QLatin1String("ExpandedImage")) return QString::number(n.ExpandedImage());
  if (m == QLatin1String("Expanded")) return boolText(n.Expanded());
  if (m == QLatin1String("Selected")) return boolText(n.Selected());
  if (m == QLatin1String("Sorted")) return boolText(n.Sorted());
  if (m == QLatin1String("Visible")) return boolText(n.Visible());
  if (m == QLatin1String("Bold")) return boolText(n.Bold());
  if (m == QLatin1String("Children")) return QString::number(n.Children());
  if (m == QLatin1String("Index")) return QString::number(n.Index());
  if (m == QLatin1String("FullPath")) return n.FullPath();
  if (m == QLatin1String("Parent")) return keyOf(n.Parent());
  if (m == QLatin1String("Child")) return keyOf(n.Child());
  if (m == QLatin1String("Next")) return keyOf(n.Next());
  if (m == QLatin1String("Previous")) return keyOf(n.Previous());
  if (m == QLatin1String("FirstSibling")) return keyOf(n.FirstSibling());
  if (m == QLatin1String("LastSibling")) return keyOf(n.LastSibling());
  if (m == QLatin1String("Root")) return keyOf(n.Root());
  if (m == QLatin1String("BackColor")) return QString::number(n.BackColor());
  if (m == QLatin1String("ForeColor")) return QString::number(n.ForeColor());
  noSuchProperty(m);
}

void TreeView::setNodeProperty(Node& n, const QString& m, const QString& value) {
  if (m == QLatin1String("Key")) return n.setKey(value);
  if (m == QLatin1String("Text")) return n.setText(value);
  if (m == QLatin1String("Tag")) return n.setTag(value);
  if (m == QLatin1String("Image")) return n.setImage(textInt(value));
  if (m == QLatin1String("SelectedImage")) return n.setSelectedImage(textInt(value));
  if (m == QLatin1String("ExpandedImage")) return n.setExpandedImage(textInt(value));
  if (m == QLatin1String("Expanded")) return n.setExpanded(textBool(value));
  if (m == QLatin1String("Selected")) return n.setSelected(textBool(value));
  if (m == QLatin1String("Sorted")) return n.setSorted(textBool(value));
  if (m == QLatin1String("BackColor")) return n.setBackColor(textInt(value));
  if (m == QLatin1String("ForeColor")) return n.setForeColor(textInt(value));
  noSuchProperty(m);
}

namespace {

// "Nodes(key).Member" or "Nodes(#3).Member": the node and the member.
bool splitNodeRef(const QString& arg, bool& byIndex, int& index) {
  byIndex = false;
  if (arg.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    index = arg.mid(1).toInt(&ok);
    byIndex = ok;
  }
  return byIndex;
}

}  // namespace

QString TreeView::property(const QString& name) const {
  if (name == QLatin1String("Nodes.Count")) return QString::number(nodes_.Count());
  if (name == QLatin1String("PathSeparator")) return pathSeparator_;
  if (name == QLatin1String("Sorted")) return boolText(rootSorted_);
  if (name == QLatin1String("SelectedItem")) return selected_ ? selected_->key_ : QString();
  if (name.startsWith(QLatin1String("SelectedItem."))) {
    if (!selected_) return QString();
    return nodeProperty(*selected_, name.mid(13));
  }
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && head == QLatin1String("Nodes")) {
    bool byIndex;
    int index = 0;
    splitNodeRef(arg, byIndex, index);
    NodeRef n = byIndex ? nodes_.Item(index) : nodes_.Item(unquote(arg));
    QString member = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
    if (member.isEmpty()) return n->Key();
    return nodeProperty(*n, member);
  }
  return Control::property(name);
}

void TreeView::setProperty(const QString& name, const QString& value) {
  if (name == QLatin1String("PathSeparator")) return setPathSeparator(value);
  if (name == QLatin1String("Sorted")) return setSorted(textBool(value));
  if (name == QLatin1String("SelectedItem")) return setSelectedItem(value.isEmpty() ? nullptr : nodes_.Item(value));
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && head == QLatin1String("Nodes") && rest.startsWith(QLatin1Char('.'))) {
    bool byIndex;
    int index = 0;
    splitNodeRef(arg, byIndex, index);
    NodeRef n = byIndex ? nodes_.Item(index) : nodes_.Item(unquote(arg));
    return setNodeProperty(*n, rest.mid(1), value);
  }
  Control::setProperty(name, value);
}

}  // namespace ui
