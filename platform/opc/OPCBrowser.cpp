/*
 * Lets a client browse the simulated server's address space. The browser keeps its position as a
 * list of branch names from the root, and each call walks that list again with nodeAt, so a branch
 * that vanished since the last move is noticed on the next call. The Show calls refill names_,
 * which Count and Item then read by a 1-based index. The filter, data type and access rights
 * narrow what ShowLeafs lists. Every public call that reaches the server first passes the link's
 * enter check.
 */
#include "platform/opc/Link.h"
#include "platform/runtime/SystemTextLanguage.h"

#include <functional>

namespace opc {

namespace {

// The descriptions of the simulation's refusals, in English and German.
QString positionGoneText() {
  return rt::systemText("The browse position no longer exists.", "Die Position im Adressraum besteht nicht mehr.");
}

// The branch at a position, walking from the root; nullptr when a branch on the way is gone.
sim::Node* nodeAt(sim::AddressSpace& space, const QStringList& position) {
  // The walk starts at the root, so an empty position yields the root. For position {"A","B"} it
  // goes root, A, B; if A is gone, the first step already returns nullptr.
  sim::Node* node = &space.root();
  for (const QString& name : position) {
    node = space.childBranch(*node, name);
    if (!node) return nullptr;
  }
  return node;
}

}  // namespace

OPCBrowser::OPCBrowser(std::weak_ptr<OPCServer> server, std::shared_ptr<detail::Link> link)
    : server_(std::move(server)), link_(std::move(link)) {}

// The link's check runs before any server access, and the same link is returned so callers can
// reach its server.
detail::Link& OPCBrowser::enter(const char* member) {
  link_->enter(member);
  return *link_;
}

int32_t OPCBrowser::Organization() { return enter("Organization").server->def().organization; }

void OPCBrowser::setAccessRights(int32_t value) {
  // Only 0 (no restriction in ShowLeafs) up to both flags combined is accepted; anything outside
  // that range is refused and the old value stays.
  if (value < 0 || value > (OPCReadable | OPCWritable)) raiseResult(result::E_INVALIDARG);
  accessRights_ = value;
}

QString OPCBrowser::CurrentPosition() {
  auto& l = enter("CurrentPosition");
  sim::Node* node = nodeAt(l.server->space(), position_);
  // A position whose branch has vanished falls back to the root and reads as empty text, while
  // ShowBranches and ShowLeafs raise in that case.
  if (!node) {
    position_.clear();
    return {};
  }
  return node == &l.server->space().root() ? QString() : node->itemId;
}

QString OPCBrowser::Item(const rt::Variant& ItemSpecifier) const {
  // Any value convertible to a number is accepted, and the cast truncates it (2.7 gives item 2).
  // The range is 1 to Count.
  auto n = sim::ValueModel::asNumber(ItemSpecifier);
  if (!n) rt::raise(rt::err::TypeMismatch);
  const int64_t k = static_cast<int64_t>(*n);
  if (k < 1 || k > Count()) raiseResult(result::E_INVALIDARG);
  return names_[static_cast<size_t>(k - 1)];
}

bool OPCBrowser::matches(const QString& name) const {
  // An empty filter, or one made of a single NUL character, matches every name.
  if (filter_.isEmpty() || filter_ == QString(QChar(0))) return true;
  return sim::likeMatch(filter_, name);
}

void OPCBrowser::ShowBranches() {
  auto& l = enter("ShowBranches");
  names_.clear();
  // A flat space has no branches, so the list simply stays empty rather than failing.
  if (l.server->def().organization == OPCFlat) return;
  sim::AddressSpace& space = l.server->space();
  sim::Node* node = nodeAt(space, position_);
  if (!node) raiseResult(result::E_FAIL, positionGoneText());
  space.forEachBranch(*node, [&](sim::Node& b) {
    if (matches(b.name)) names_.push_back(b.name);
    return true;
  });
}

void OPCBrowser::ShowLeafs(bool Flat) {
  auto& l = enter("ShowLeafs");
  names_.clear();
  sim::AddressSpace& space = l.server->space();
  sim::Node* node = nodeAt(space, position_);
  if (!node) raiseResult(result::E_FAIL, positionGoneText());
  auto wanted = [&](const sim::LeafRef& leaf) {
    // A data type or rights filter of 0 lets every leaf through. Otherwise the type must be equal,
    // and the leaf must have every requested right: a rights filter of readable and writable
    // rejects a read-only leaf.
    if (dataType_ != 0 && leaf.def->type != static_cast<rt::VarType>(dataType_)) return false;
    if (accessRights_ != 0 && (leaf.def->access & accessRights_) != accessRights_) return false;
    return true;
  };
  const bool flat = Flat || l.server->def().organization == OPCFlat;
  if (!flat) {
    // Hierarchical listing: only the leaves stored directly at this node, by short name.
    for (const auto& leaf : node->leaves)
      if (wanted(sim::LeafRef{{leaf, 0}, leaf->itemId, leaf->name, node}) && matches(leaf->name))
        names_.push_back(leaf->name);
    if (node->hasGeneratedLeaves()) {
      // Generated leaves share one definition: test it once, then only the names.
      const auto& gen = *node->gen;
      // The reference points into the node's generator definition, which node->gen keeps alive. If
      // the shared definition is rejected, every generated leaf is, and only the stored names
      // gathered above remain.
      if (!wanted(sim::LeafRef{{std::shared_ptr<const sim::LeafDef>(node->gen, &gen.leaf), 0}, {}, {}, node})) return;
      names_.reserve(names_.size() + static_cast<size_t>(gen.leaves.count));
      for (int64_t i = 0; i < gen.leaves.count; ++i) {
        QString name = gen.leaves.name(i);
        if (matches(name)) names_.push_back(std::move(name));
      }
    }
    return;
  }
  // All leaves below the position, by item ID (a flat space holds only leaves).
  std::function<void(sim::Node&)> visit = [&](sim::Node& n) {
    space.forEachLeaf(n, [&](const sim::LeafRef& leaf) {
      if (wanted(leaf) && matches(leaf.itemId)) names_.push_back(leaf.itemId);
      return true;
    });
    space.forEachBranch(n, [&](sim::Node& b) {
      visit(b);
      return true;
    });
  };
  visit(*node);
}

void OPCBrowser::MoveUp() {
  enter("MoveUp");
  if (position_.isEmpty())
    raiseResult(result::E_FAIL, rt::systemText("The position is the root already.",
                                               "Die Position ist bereits die Wurzel des Adressraums."));
  position_.removeLast();
}

void OPCBrowser::MoveToRoot() {
  enter("MoveToRoot");
  position_.clear();
}

void OPCBrowser::MoveDown(const QString& Branch) {
  auto& l = enter("MoveDown");
  sim::AddressSpace& space = l.server->space();
  // In a flat space, or when the current position has vanished, every move down is refused, as is
  // a branch that does not exist.
  sim::Node* node = l.server->def().organization == OPCFlat ? nullptr : nodeAt(space, position_);
  if (!node || !space.childBranch(*node, Branch)) raiseResult(result::E_INVALIDARG);
  position_.append(Branch);
}

void OPCBrowser::MoveTo(const Array<QString>& Branches) {
  auto& l = enter("MoveTo");
  QStringList target;
  for (const QString& b : Branches) target.append(b);
  // An empty list moves to the root even on a flat server. Otherwise the whole path must exist,
  // and the position is replaced only after that check, so a failed move keeps the old position.
  if (!target.isEmpty() && (l.server->def().organization == OPCFlat || !nodeAt(l.server->space(), target)))
    raiseResult(result::E_INVALIDARG);
  position_ = target;
}

QString OPCBrowser::GetItemID(const QString& Leaf) {
  auto& l = enter("GetItemID");
  sim::AddressSpace& space = l.server->space();
  sim::Node* node = nodeAt(space, position_);
  // Unlike ShowLeafs, a vanished position falls back to the root here instead of failing.
  if (!node) node = &space.root();
  // An empty name (or one NUL character) stands for the position itself.
  if (Leaf.isEmpty() || Leaf == QString(QChar(0))) return node == &space.root() ? QString() : node->itemId;
  const QString composed = space.composeId(*node, Leaf);
  // Lookups run in this order: a generated leaf name, a stored leaf whose composed ID carries this
  // name, a leaf by name at the node, a branch by name, a full item ID. The composed text is
  // returned even when nothing exists.
  if (node->hasGeneratedLeaves() && node->gen->leaves.indexOf(Leaf) >= 0) return composed;
  if (sim::LeafRef leaf = space.findStoredLeaf(composed); leaf && leaf.name == Leaf) return leaf.itemId;
  if (sim::LeafRef leaf = space.leafByName(*node, Leaf)) return leaf.itemId;
  for (const auto& b : node->branches)
    if (b->name == Leaf) return b->itemId;
  if (space.findLeaf(Leaf)) return Leaf;  // a full item ID, as a flat listing shows them
  return composed;
}

Array<QString> OPCBrowser::GetAccessPaths(const QString& ItemID) {
  auto& l = enter("GetAccessPaths");
  // Any known item gets the server's single list of access paths; no list is kept per item.
  if (!l.server->space().findLeaf(ItemID)) raiseResult(result::OPC_E_UNKNOWNITEMID);
  const QStringList& paths = l.server->def().accessPaths;
  return Array<QString>(std::vector<QString>(paths.begin(), paths.end()));
}

}  // namespace opc
