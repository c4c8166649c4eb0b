// Switching the navigator tree's path separator for the time of one call: a node's full path is
// taken with another separator (to split it into branch names, or to join the names without one)
// and the tree's own separator comes back on every way out. Costs nothing beyond two assignments.
#pragma once

#include "platform/ui/TreeView.h"

#include <QString>

namespace navigator {

class SeparatorSwitch {
 public:
  SeparatorSwitch(ui::TreeView& tree, const QString& separator) : tree_(tree), previous_(tree.PathSeparator()) {
    tree_.setPathSeparator(separator);
  }
  ~SeparatorSwitch() { restore(); }
  SeparatorSwitch(const SeparatorSwitch&) = delete;
  SeparatorSwitch& operator=(const SeparatorSwitch&) = delete;
  void restore() { tree_.setPathSeparator(previous_); }

 private:
  ui::TreeView& tree_;
  QString previous_;
};

}  // namespace navigator
