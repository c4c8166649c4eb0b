// Which levels of the navigator's browse tree are browsed again, for the one server the navigator
// browses. A level whose browse was not whole (a listing or an item ID that the server refused, a
// browse ended half-way) is browsed again the next time it is shown, and only once: when that
// browse again is not whole either, what it listed stands until the navigator is given another
// server (a new connection). So a server that refuses the same call every time costs one browse
// more, not one at every adding of items.
//
// A level is named by its node's path in the tree (the leaf cache's key; the root's is
// "Connections"), and noted with its node's key, by which the navigator finds it again. Each level
// is in one of three states; what each event does:
//
//   state       browse begins      browse ends whole      browse ends not whole
//   (none)      nothing            nothing                -> Waiting
//   Waiting     -> Again           -                      -
//   Again       nothing            nothing                nothing (what it listed stands)
//
// A browse of a Waiting level is its browse again, whoever starts it (the adding of items, the
// user opening the branch, the browse menu). Another server, and reset(), forget every level.
//
// Costs: each event is one hash look-up; waitingLevels() is linear in the levels noted.
#pragma once

#include <QHash>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace opc {
class OPCServer;
}

namespace navigator {

class LevelsBrowsedAgain {
 public:
  struct Level {
    QString path;     // the node's path in the tree
    QString nodeKey;  // the node's key
  };

  // The server the navigator is given to browse: another one than the levels were noted for
  // forgets them all.
  void serverGiven(const std::shared_ptr<opc::OPCServer>& server) {
    const std::weak_ptr<opc::OPCServer> given = server;
    const bool same = !server_.expired() && !server_.owner_before(given) && !given.owner_before(server_);
    if (!same) reset();
    server_ = given;
  }

  void browseBegins(const QString& path) {
    const auto it = levels_.find(path);
    if (it != levels_.end() && it->state == State::Waiting) it->state = State::Again;
  }

  void browseEnds(const QString& path, const QString& nodeKey, bool whole) {
    if (whole || levels_.contains(path)) return;
    levels_.insert(path, {State::Waiting, nodeKey, next_++});
  }

  // Whether the level waits for its browse again.
  bool waiting(const QString& path) const {
    const auto it = levels_.constFind(path);
    return it != levels_.cend() && it->state == State::Waiting;
  }

  // The levels waiting, in the order their browse ended.
  std::vector<Level> waitingLevels() const {
    std::vector<std::pair<int64_t, Level>> found;
    for (auto it = levels_.cbegin(); it != levels_.cend(); ++it)
      if (it->state == State::Waiting) found.push_back({it->order, {it.key(), it->nodeKey}});
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Level> levels;
    levels.reserve(found.size());
    for (auto& f : found) levels.push_back(std::move(f.second));
    return levels;
  }

  // The one reset: no level noted, no server.
  void reset() {
    levels_.clear();
    server_.reset();
    next_ = 0;
  }

 private:
  enum class State { Waiting, Again };
  struct Noted {
    State state = State::Waiting;
    QString nodeKey;
    int64_t order = 0;
  };
  std::weak_ptr<opc::OPCServer> server_;
  QHash<QString, Noted> levels_;
  int64_t next_ = 0;
};

}  // namespace navigator
