// The address space of a simulated server: branches and leaves with their item IDs. Big ranges
// are described by a pattern and made only when they are looked at.
#pragma once

#include "platform/opc/Values.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace opc::sim {

// A range of numbered names: prefix, a number of `width` digits from `start`, suffix.
struct NamePattern {
  QString prefix;
  QString suffix;
  int width = 0;
  int64_t start = 1;
  int64_t count = 0;

  // "Tag{00000}" -> prefix "Tag", width 5. A text without braces numbers after the text.
  static NamePattern parse(const QString& text, int64_t count, int64_t start = 1);
  QString name(int64_t i) const;               // i from 0 to count - 1
  int64_t indexOf(const QString& name) const;  // -1 when the name is not in the range
};

// Generated content of a branch: `branches` numbered child branches, each with `leaves`
// numbered leaves; without child branches the leaves are the branch's own. Nothing is made
// before it is looked at: a generated leaf exists only as its number, and a generated branch is
// made alone when it is looked at (its siblings are not).
struct Generator {
  NamePattern branches;
  NamePattern leaves;
  LeafDef leaf;  // the template of every generated leaf
};

struct Node;

// What reading and writing a leaf need besides its item ID: its definition and, for a generated
// leaf, its number. `def` stays valid as long as it is held. An item of a group keeps one (24 bytes).
struct LeafKey {
  std::shared_ptr<const LeafDef> def;
  int64_t index = 0;
  explicit operator bool() const { return def != nullptr; }
};

// A leaf as the address space gives it: also its item ID, its name and its branch. `parent` is
// valid until the address space changes.
struct LeafRef : LeafKey {
  QString itemId;
  QString name;
  const Node* parent = nullptr;
};

struct Node {
  QString name;
  QString itemId;
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> branches;
  std::vector<std::shared_ptr<LeafDef>> leaves;
  std::map<int32_t, rt::Variant> props;  // properties of the branch (vendor properties)
  std::shared_ptr<const Generator> gen;
  // The generated child branches made so far, by number, and the generator of their leaves.
  std::map<int64_t, std::unique_ptr<Node>> generated;
  std::shared_ptr<const Generator> childGen;
  int64_t generatedIndex = -1;  // the branch's number when a generator made it

  // Vendor servers: the object this branch stands for in command items, and the data types that
  // may be defined in it (rows of name, lower limit, upper limit).
  QString objectKey;
  std::vector<QStringList> scope;

  bool hasGeneratedLeaves() const { return gen && gen->branches.count == 0 && gen->leaves.count > 0; }
  bool hasGeneratedBranches() const { return gen && gen->branches.count > 0; }
};

// VB-style pattern matching of browse filters: * any run, ? one character, # one digit,
// [abc], [a-z] and [!abc] one character of (or not of) a set. Case-sensitive.
bool likeMatch(const QString& pattern, const QString& text);

class AddressSpace {
 public:
  AddressSpace();
  AddressSpace(const AddressSpace&) = delete;
  AddressSpace& operator=(const AddressSpace&) = delete;

  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  void setSeparator(const QString& s) { separator_ = s; }
  const QString& separator() const { return separator_; }

  // Gives the branches and leaves made so far their item IDs and indexes them; call after the
  // tree was built or changed.
  void rebuildIndex();

  // Adds a leaf or branch below a branch (with item ID given or derived) and indexes it.
  LeafDef* addLeaf(Node& parent, std::shared_ptr<LeafDef> leaf);
  Node* addBranch(Node& parent, std::unique_ptr<Node> branch);
  // Removes a leaf (by item ID) from one branch, or a branch with everything below it.
  bool removeLeaf(Node& parent, const QString& itemId);
  bool removeBranch(Node& branch);

  // Visits the child branches of a branch in order, its own and then the generated ones; the
  // visitor returns false to stop. A generated branch that was not looked at before is made for
  // the visit only (valid during the call). Costs the number of branches visited.
  void forEachBranch(Node& node, const std::function<bool(Node&)>& visit);
  // A child branch by name (a generated one is made, alone); nullptr when there is none. Costs the
  // number of the branch's own branches.
  Node* childBranch(Node& node, const QString& name);
  // Visits the leaves of one branch in order; the visitor returns false to stop.
  void forEachLeaf(Node& node, const std::function<bool(const LeafRef&)>& visit);
  int64_t leafCount(Node& node);
  LeafRef leafByName(Node& node, const QString& name);

  LeafRef findLeaf(const QString& itemId);
  LeafRef findStoredLeaf(const QString& itemId) const;  // leaves held in branches only
  Node* findBranch(const QString& itemId);
  // The item ID that a name below a branch gets when the branch does not hold it.
  QString composeId(const Node& node, const QString& name) const;

 private:
  void index(Node& node);
  void unindex(Node& node);
  Node* generatedBranch(Node& node, int64_t i);
  std::unique_ptr<Node> newGeneratedBranch(Node& node, int64_t i);
  LeafRef generatedLeaf(Node& node, int64_t i);
  LeafRef findGenerated(const QString& itemId);

  std::unique_ptr<Node> root_;
  QString separator_ = QStringLiteral(".");
  QHash<QString, std::pair<std::shared_ptr<LeafDef>, Node*>> leaves_;
  QHash<QString, Node*> branches_;
  std::vector<Node*> generators_;
};

}  // namespace opc::sim
