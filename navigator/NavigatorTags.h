// The navigator's fixed texts in one place: the Tags that tell the kinds of its tree nodes and
// leaf-list rows apart, the root's key and text, and the prefixes of generated keys.
#pragma once

#include "core/NodeTags.h"

#include <QString>

namespace navigator {

// The root of the browse tree: key, text, and the leaf-cache key of the root's own leaves.
inline const QString RootKey = NodeTags::NavigatorRoot;

// Tags of the tree nodes. The root has no Tag. A first-level branch is tagged with the same text
// as the main tree's root (NodeTags::Root), but it is another kind of node of another tree.
inline const QString TagFirstLevelBranch = QStringLiteral("Is__Root");
inline const QString TagBranch = QStringLiteral("Is__Branch");  // a deeper branch
// A branch's placeholder child until the branch is browsed; also its text and its key's prefix.
inline const QString TagDummy = QStringLiteral("Branch__Dummy");
// The node below a branch from which the item-definition dialogs are opened.
inline const QString TagNewDefinition = QStringLiteral("Is__NewDefinition");

// Tag of a leaf-list row, and the prefix of its key ("x" + item ID).
inline const QString TagLeaf = QStringLiteral("Is__Leaf");
inline const QString LeafKeyPrefix = QStringLiteral("x");

// The path separator of the tree, and the one it takes for the time of one call when a node's
// path is split into branch names (a branch name may itself contain "\").
inline const QString TreeSeparator = QStringLiteral("\\");
inline const QString SplitSeparator = QStringLiteral("@/@/@TARN@/@/@");

// The command items of the vendor's servers: the scope of a device, an object's creation and
// deletion, and an alias's creation and removal.
inline const QString CommandGetScope = QStringLiteral("&get_scope");
inline const QString CommandSetObject = QStringLiteral("&set_object");
inline const QString CommandDelObject = QStringLiteral("&del_object");
inline const QString CommandAliasCreate = QStringLiteral("&aliascreate");
inline const QString CommandAliasDestroy = QStringLiteral("&aliasdestroy");

// The definition text that stands for a missing definition (the definition dialogs' error mark).
inline const QString MissingDefinition = QStringLiteral("Fehler");

// The private clipboard format of a drag from the leaf list to the add list.
inline const QString DragFormatName = QStringLiteral("MyTarnMyOPCMyNavigatorMyBrowser");

// Images of the navigator's image list.
constexpr int ImageBranchOpen = 1;  // a browsed branch with content, opened
constexpr int ImageBranch = 2;      // a browsed branch with content
constexpr int ImageNewDefinition = 11;
constexpr int ImageLeaf = 12;
constexpr int ImageRoot = 15;
constexpr int ImageEmpty = 22;      // a browsed branch without content
constexpr int ImageUnbrowsed = 23;  // a branch not browsed yet

// The colour of a placeholder (white on white).
constexpr int32_t DummyColor = 0xFFFFFF;

// At most this many leaves are listed for one node.
constexpr int MaxListedLeaves = 10000000;

}  // namespace navigator
