/*
 * Keeps a tree of branches and leaves and finds them by item ID, for a server whose large ranges a
 * Generator describes by numbered name patterns. Stored leaves and branches are kept in two hashes
 * by item ID. Generated leaves are never stored: each is built as a LeafRef from its number. A
 * generated branch is made and kept in its parent's `generated` map only when it is looked up by
 * name or ID. rebuildIndex must run after the tree is built so IDs are composed and `generators_`
 * is filled; addLeaf, addBranch and the removals keep the hashes current.
 */
#include "platform/opc/AddressSpace.h"

#include <QStringBuilder>

#include <algorithm>

namespace opc::sim {

// The width is the number of characters between the braces, whatever they are. For example,
// "Tag{000}x" gives prefix "Tag", width 3 and suffix "x". Text with no "{", or with no "}" after
// it, becomes the whole prefix with width 0.
NamePattern NamePattern::parse(const QString& text, int64_t count, int64_t start) {
  NamePattern p;
  p.count = count;
  p.start = start;
  const auto open = text.indexOf(u'{');
  const auto close = open >= 0 ? text.indexOf(u'}', open) : -1;
  if (open >= 0 && close > open) {
    p.prefix = text.left(open);
    p.width = static_cast<int>(close - open - 1);
    p.suffix = text.mid(close + 1);
  } else {
    p.prefix = text;
  }
  return p;
}

QString NamePattern::name(int64_t i) const {
  // The number is zero-padded to width but never cut. With start 1, width 5 and i 41 this gives
  // "Tag00042"; number 123456 would give six digits.
  return prefix + QStringLiteral("%1").arg(start + i, width, 10, QLatin1Char('0')) + suffix;
}

int64_t NamePattern::indexOf(const QString& text) const {
  // At least one digit must lie between prefix and suffix.
  if (text.size() <= prefix.size() + suffix.size()) return -1;
  if (!text.startsWith(prefix) || !text.endsWith(suffix)) return -1;
  const QStringView digits = QStringView(text).mid(prefix.size(), text.size() - prefix.size() - suffix.size());
  // Nineteen or more digits are rejected, so n * 10 cannot overflow int64.
  if (digits.size() > 18) return -1;
  int64_t n = 0;
  for (QChar c : digits) {
    if (c < u'0' || c > u'9') return -1;
    n = n * 10 + (c.unicode() - u'0');
  }
  const int64_t i = n - start;
  if (i < 0 || i >= count) return -1;
  // Accepts only the exact form name() produces. With width 3, "Tag042" matches but "Tag42" and
  // "Tag0042" do not; with width 0, leading zeros fail.
  if (digits.size() != std::max<qsizetype>(width, QString::number(n).size())) return -1;
  return i;
}

bool likeMatch(const QString& pattern, const QString& text) {
  // Iterative matching with one remembered star position, the usual wildcard algorithm,
  // extended by the one-character classes.
  const qsizetype pn = pattern.size(), tn = text.size();
  qsizetype p = 0, t = 0, starP = -1, starT = 0;
  // Matches the one pattern element at pi against c and moves pi past it; a whole bracket set
  // counts as one element.
  auto matchOne = [&](qsizetype& pi, QChar c) -> bool {
    QChar pc = pattern[pi];
    if (pc == u'?') {
      ++pi;
      return true;
    }
    if (pc == u'#') {
      ++pi;
      return c.isDigit();
    }
    if (pc == u'[') {
      qsizetype close = pattern.indexOf(u']', pi + 1);
      if (close < 0) {  // a lone bracket is an ordinary character
        ++pi;
        return c == u'[';
      }
      QStringView set = QStringView(pattern).mid(pi + 1, close - pi - 1);
      bool negate = !set.isEmpty() && set[0] == u'!';
      if (negate) set = set.mid(1);
      bool in = false;
      for (qsizetype k = 0; k < set.size(); ++k) {
        // A range needs both ends, so a trailing "-" is literal: "[a-]" matches "a" or "-".
        if (k + 2 < set.size() && set[k + 1] == u'-') {
          if (c >= set[k] && c <= set[k + 2]) in = true;
          k += 2;
        } else if (set[k] == c) {
          in = true;
        }
      }
      pi = close + 1;
      return in != negate;
    }
    ++pi;
    return pc == c;
  };
  while (t < tn) {
    if (p < pn && pattern[p] == u'*') {
      starP = p++;
      starT = t;
      continue;
    }
    if (p < pn) {
      qsizetype pi = p;
      if (matchOne(pi, text[t])) {
        p = pi;
        ++t;
        continue;
      }
    }
    // On a mismatch, the last star absorbs one more text character and matching resumes just after
    // it. Without an earlier star the match fails.
    if (starP < 0) return false;
    p = starP + 1;
    t = ++starT;
  }
  while (p < pn && pattern[p] == u'*') ++p;
  return p == pn;
}

AddressSpace::AddressSpace() : root_(std::make_unique<Node>()) {}

QString AddressSpace::composeId(const Node& node, const QString& name) const {
  // The root has an empty item ID, so a name directly below it is its own ID.
  if (node.itemId.isEmpty()) return name;
  // Built at its exact size: items and the program's records keep this text.
  return node.itemId % separator_ % name;
}

void AddressSpace::rebuildIndex() {
  leaves_.clear();
  branches_.clear();
  generators_.clear();
  index(*root_);
}

// Sets each own branch's parent and composes any missing IDs before recursing. Generated branches
// keep the IDs given when they were made.
void AddressSpace::index(Node& node) {
  // A generated branch's leaves are found through the branch that generates it.
  if (node.gen && node.generatedIndex < 0) generators_.push_back(&node);
  for (auto& leaf : node.leaves) {
    if (leaf->itemId.isEmpty()) leaf->itemId = composeId(node, leaf->name);
    leaves_.insert(leaf->itemId, {leaf, &node});
  }
  for (auto& b : node.branches) {
    b->parent = &node;
    if (b->itemId.isEmpty()) b->itemId = composeId(node, b->name);
    branches_.insert(b->itemId, b.get());
    index(*b);
  }
  for (auto& [i, b] : node.generated) {
    branches_.insert(b->itemId, b.get());
    index(*b);
  }
}

void AddressSpace::unindex(Node& node) {
  generators_.erase(std::remove(generators_.begin(), generators_.end(), &node), generators_.end());
  for (auto& leaf : node.leaves) {
    auto it = leaves_.find(leaf->itemId);
    // Erases only if the hash still maps this ID to this very leaf; a later leaf with the same ID
    // may have replaced it.
    if (it != leaves_.end() && it->first == leaf) leaves_.erase(it);
    // Holders of the shared LeafDef can see the leaf is gone through this flag.
    leaf->removed = true;
  }
  for (auto& b : node.branches) {
    auto it = branches_.find(b->itemId);
    if (it != branches_.end() && it.value() == b.get()) branches_.erase(it);
    unindex(*b);
  }
  for (auto& [i, b] : node.generated) {
    auto it = branches_.find(b->itemId);
    if (it != branches_.end() && it.value() == b.get()) branches_.erase(it);
    unindex(*b);
  }
}

LeafDef* AddressSpace::addLeaf(Node& parent, std::shared_ptr<LeafDef> leaf) {
  if (leaf->itemId.isEmpty()) leaf->itemId = composeId(parent, leaf->name);
  LeafDef* p = leaf.get();
  // QHash::insert replaces an earlier leaf with the same item ID.
  leaves_.insert(p->itemId, {leaf, &parent});
  parent.leaves.push_back(std::move(leaf));
  return p;
}

Node* AddressSpace::addBranch(Node& parent, std::unique_ptr<Node> branch) {
  branch->parent = &parent;
  if (branch->itemId.isEmpty()) branch->itemId = composeId(parent, branch->name);
  Node* p = branch.get();
  parent.branches.push_back(std::move(branch));
  branches_.insert(p->itemId, p);
  // Indexes what the new branch already holds; the branch itself was inserted just above.
  index(*p);
  return p;
}

bool AddressSpace::removeLeaf(Node& parent, const QString& itemId) {
  auto it =
      std::find_if(parent.leaves.begin(), parent.leaves.end(), [&](const auto& l) { return l->itemId == itemId; });
  if (it == parent.leaves.end()) return false;
  auto found = leaves_.find(itemId);
  if (found != leaves_.end() && found->first == *it) leaves_.erase(found);
  (*it)->removed = true;
  parent.leaves.erase(it);
  return true;
}

bool AddressSpace::removeBranch(Node& branch) {
  if (!branch.parent) return false;
  Node& parent = *branch.parent;
  auto it =
      std::find_if(parent.branches.begin(), parent.branches.end(), [&](const auto& b) { return b.get() == &branch; });
  // An own branch has generatedIndex -1, which finds no generated entry.
  auto made = parent.generated.find(branch.generatedIndex);
  const bool own = it != parent.branches.end();
  // The branch must be either in its parent's own list or the generated entry for its number.
  if (!own && (made == parent.generated.end() || made->second.get() != &branch)) return false;
  auto found = branches_.find(branch.itemId);
  if (found != branches_.end() && found.value() == &branch) branches_.erase(found);
  unindex(branch);
  std::function<void(Node&)> mark = [&](Node& n) {
    for (auto& l : n.leaves) l->removed = true;
    for (auto& b : n.branches) mark(*b);
    for (auto& [i, b] : n.generated) mark(*b);
  };
  mark(branch);
  // Erasing destroys the subtree, so `branch` and every Node below it become dangling.
  if (own)
    parent.branches.erase(it);
  else
    parent.generated.erase(made);
  return true;
}

std::unique_ptr<Node> AddressSpace::newGeneratedBranch(Node& node, int64_t i) {
  // Made once per node and shared by all its generated children. It carries only the leaf pattern
  // and template, with branches.count 0, so each child has generated leaves.
  if (!node.childGen) {
    auto leafGen = std::make_shared<Generator>();
    leafGen->leaves = node.gen->leaves;
    leafGen->leaf = node.gen->leaf;
    node.childGen = std::move(leafGen);
  }
  auto b = std::make_unique<Node>();
  b->name = node.gen->branches.name(i);
  b->itemId = composeId(node, b->name);
  b->parent = &node;
  b->gen = node.childGen;
  b->generatedIndex = i;
  return b;
}

Node* AddressSpace::generatedBranch(Node& node, int64_t i) {
  // operator[] adds an empty slot, filled only on first use, so each number is made once.
  auto& slot = node.generated[i];
  if (!slot) {
    slot = newGeneratedBranch(node, i);
    branches_.insert(slot->itemId, slot.get());
  }
  return slot.get();
}

void AddressSpace::forEachBranch(Node& node, const std::function<bool(Node&)>& visit) {
  for (auto& b : node.branches)
    if (!visit(*b)) return;
  if (!node.hasGeneratedBranches()) return;
  for (int64_t i = 0; i < node.gen->branches.count; ++i) {
    auto made = node.generated.find(i);
    if (made != node.generated.end()) {
      if (!visit(*made->second)) return;
    } else if (std::unique_ptr<Node> passing = newGeneratedBranch(node, i); !visit(*passing)) {
      return;
    }
  }
}

Node* AddressSpace::childBranch(Node& node, const QString& name) {
  for (auto& b : node.branches)
    if (b->name == name) return b.get();
  if (node.hasGeneratedBranches()) {
    const int64_t i = node.gen->branches.indexOf(name);
    if (i >= 0) return generatedBranch(node, i);
  }
  return nullptr;
}

LeafRef AddressSpace::generatedLeaf(Node& node, int64_t i) {
  LeafRef r;
  // Aliasing constructor: `def` points at the generator's leaf template while sharing ownership of
  // the whole generator, which keeps it alive as long as `def` is held.
  r.def = std::shared_ptr<const LeafDef>(node.gen, &node.gen->leaf);
  r.name = node.gen->leaves.name(i);
  r.itemId = composeId(node, r.name);
  // Numbers leaves across all sibling generated branches. With 100 leaves per branch, leaf 5 of
  // branch 2 gets 205.
  r.index = i + (node.generatedIndex >= 0 ? node.generatedIndex * node.gen->leaves.count : 0);
  r.parent = &node;
  return r;
}

void AddressSpace::forEachLeaf(Node& node, const std::function<bool(const LeafRef&)>& visit) {
  for (auto& leaf : node.leaves) {
    // Stored leaves carry index 0.
    LeafRef r{{leaf, 0}, leaf->itemId, leaf->name, &node};
    if (!visit(r)) return;
  }
  if (node.hasGeneratedLeaves()) {
    for (int64_t i = 0; i < node.gen->leaves.count; ++i)
      if (!visit(generatedLeaf(node, i))) return;
  }
}

int64_t AddressSpace::leafCount(Node& node) {
  return int64_t(node.leaves.size()) + (node.hasGeneratedLeaves() ? node.gen->leaves.count : 0);
}

LeafRef AddressSpace::leafByName(Node& node, const QString& name) {
  for (auto& leaf : node.leaves)
    if (leaf->name == name) return LeafRef{{leaf, 0}, leaf->itemId, leaf->name, &node};
  if (node.hasGeneratedLeaves()) {
    int64_t i = node.gen->leaves.indexOf(name);
    if (i >= 0) return generatedLeaf(node, i);
  }
  return {};
}

LeafRef AddressSpace::findStoredLeaf(const QString& itemId) const {
  auto it = leaves_.constFind(itemId);
  if (it != leaves_.constEnd()) return LeafRef{{it->first, 0}, it->first->itemId, it->first->name, it->second};
  return {};
}

LeafRef AddressSpace::findLeaf(const QString& itemId) {
  // A LeafRef is true when its def is set.
  if (LeafRef r = findStoredLeaf(itemId)) return r;
  return findGenerated(itemId);
}

LeafRef AddressSpace::findGenerated(const QString& itemId) {
  // Each generator's item ID plus separator is stripped from the front; an empty generator ID
  // matches any ID.
  for (Node* n : generators_) {
    QStringView rest(itemId);
    if (!n->itemId.isEmpty()) {
      const QString prefix = n->itemId + separator_;
      if (!itemId.startsWith(prefix)) continue;
      rest = rest.mid(prefix.size());
    }
    if (n->hasGeneratedLeaves()) {
      int64_t i = n->gen->leaves.indexOf(rest.toString());
      if (i >= 0) return generatedLeaf(*n, i);
    } else if (n->hasGeneratedBranches() && !separator_.isEmpty()) {
      // Tries each separator from the left, because a branch name may itself contain the
      // separator. With ".", rest "B001.Tag01" splits at 4 into branch "B001" and leaf "Tag01".
      for (qsizetype pos = rest.indexOf(separator_); pos > 0; pos = rest.indexOf(separator_, pos + 1)) {
        int64_t bi = n->gen->branches.indexOf(rest.left(pos).toString());
        if (bi < 0) continue;
        int64_t li = n->gen->leaves.indexOf(rest.mid(pos + separator_.size()).toString());
        // Once a branch name matches, a bad leaf part ends the search without trying other
        // generators.
        if (li < 0) return {};
        // childBranch makes and keeps the generated branch so the LeafRef parent stays valid.
        Node* child = childBranch(*n, rest.left(pos).toString());
        return child ? generatedLeaf(*child, li) : LeafRef{};
      }
    }
  }
  return {};
}

Node* AddressSpace::findBranch(const QString& itemId) {
  // The empty ID names the root.
  if (itemId.isEmpty()) return root_.get();
  auto it = branches_.constFind(itemId);
  if (it != branches_.constEnd()) return it.value();
  for (Node* n : generators_) {
    if (!n->hasGeneratedBranches()) continue;
    const QString prefix = n->itemId.isEmpty() ? QString() : n->itemId + separator_;
    if (!itemId.startsWith(prefix)) continue;
    // Only branches generated directly below n are resolved here.
    const int64_t i = n->gen->branches.indexOf(itemId.mid(prefix.size()));
    if (i >= 0) return generatedBranch(*n, i);
  }
  return nullptr;
}

}  // namespace opc::sim
