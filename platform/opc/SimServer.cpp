/*
 * Simulates an OPC Data Access server: it resolves item IDs against an address space, answers
 * reads from a value model overlaid with written memory and quality overrides, checks and stores
 * writes, and serves item properties and error texts. When the ProgID contains one of the vendor
 * words, it also accepts command item IDs that define, delete and alias items at run time. The
 * up/down state is driven by stop, restart and requestShutdown, and a generation counter lets
 * timers left from an earlier stop or shutdown recognise that they are stale. writeCounter_ is
 * bumped by writes, quality overrides, object creation and deletion, and alias removal.
 */
#include "platform/opc/SimServer.h"

#include "platform/runtime/EventLoop.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <deque>
#include <tuple>

namespace opc::sim {

namespace {

// The constructor marks the server as a vendor server when its lower-cased ProgID contains any of
// these words, and only then are command item IDs recognised.
const char* const kVendorWords[] = {"korvane", "velmora", "pelvo", "darsk", "muton"};

// Strings pass through unchanged and numbers are formatted with 15 significant digits. Any other
// variant gives an empty text, so a non-string, non-numeric Base or Prefix property never matches.
QString textOf(const rt::Variant& v) {
  if (v.isString()) return v.rawString();
  if (auto n = ValueModel::asNumber(v)) return QString::number(*n, 'g', 15);
  return {};
}

// True for any control character below U+0020, including tab, CR and LF.
bool hasBadCharacter(const QString& s) {
  for (QChar c : s)
    if (c.unicode() < 0x20) return true;
  return false;
}

// The canonical type and element count that a definition's text names, for example "DB5,W10,4"
// (an array of four words) or "X12.3" (a bit). `named` tells whether the text names a type at
// all (otherwise: one byte).
std::pair<rt::VarType, int> definitionType(const QString& def, bool* named = nullptr) {
  // The alternatives are tried in the order written, so at each position longer names such as
  // LREAL or DWORD win over their one-letter prefixes. Capture 1 is the type, 2 the address, 3 the
  // bit and 4 the element count.
  static const QRegularExpression re(
      QStringLiteral("(LREAL|REAL|DINT|DWORD|STRING|CHAR|INT|DW|X|B|W|D|T|Z)(\\d+)(?:\\.(\\d+))?(?:,(\\d+))?"),
      QRegularExpression::CaseInsensitiveOption);
  // Without a match the result is one unsigned byte.
  rt::VarType vt = rt::VT_UI1;
  int count = 1;
  // Only the last match counts. For "DB5,W10,4", "DB5" fails because D needs digits, "B5" matches,
  // and then "W10,4" matches last, giving VT_UI2 with four elements.
  auto it = re.globalMatch(def);
  QRegularExpressionMatch last;
  while (it.hasNext()) last = it.next();
  if (named) *named = last.hasMatch();
  if (last.hasMatch()) {
    // Matching ignores case, so the captured type is upper-cased before it is compared.
    const QString t = last.captured(1).toUpper();
    if (t == u"X")
      vt = rt::VT_BOOL;
    else if (t == u"B")
      vt = rt::VT_UI1;
    else if (t == u"W" || t == u"Z")
      vt = rt::VT_UI2;
    else if (t == u"DW" || t == u"DWORD" || t == u"D")
      vt = rt::VT_UI4;
    else if (t == u"CHAR")
      vt = rt::VT_I1;
    else if (t == u"INT")
      vt = rt::VT_I2;
    else if (t == u"DINT" || t == u"T")
      vt = rt::VT_I4;
    else if (t == u"REAL")
      vt = rt::VT_R4;
    else if (t == u"LREAL")
      vt = rt::VT_R8;
    else if (t == u"STRING")
      vt = rt::VT_BSTR;
    // A count is taken only when the ",n" part follows the last match. "X12.3" has none and stays
    // a single VT_BOOL.
    if (!last.captured(4).isEmpty()) count = last.captured(4).toInt();
  }
  return {vt, count};
}

// Every node below (and with) a node, depth first.
void visitNodes(Node& node, const std::function<void(Node&)>& fn) {
  // Pre-order: the node first, then its fixed branches, then the generated branches in the order
  // of their map keys.
  fn(node);
  for (auto& b : node.branches) visitNodes(*b, fn);
  for (auto& [i, b] : node.generated) visitNodes(*b, fn);
}

}  // namespace

SimServer::SimServer(ServerDef def, Computer* computer, const ValueModel* values)
    : def_(std::move(def)), computer_(computer), values_(values) {
  const QString lower = def_.progId.toLower();
  for (const char* w : kVendorWords)
    if (lower.contains(QLatin1String(w))) vendor_ = true;
  // The start date comes from the event loop's clock when a loop is installed, and otherwise from
  // the value model's own start time.
  startDate_ = values_->dateAt(rt::EventLoop::installed() ? rt::EventLoop::instance().nowMs() : values_->startMs());
}

// A server that is down counts as up again once nowMs reaches downUntil_, even before the restart
// timer has run. A downUntil_ of -1 means down until restart is called.
bool SimServer::isUp(int64_t nowMs) const {
  if (!down_) return true;
  return downUntil_ >= 0 && nowMs >= downUntil_;
}

// Takes the server down at once, with code as the result that later calls report.
void SimServer::stop(int64_t downMs, int32_t code) {
  const bool loop = rt::EventLoop::installed();
  const int64_t now = loop ? rt::EventLoop::instance().nowMs() : 0;
  // Bumping the generation makes every pending restart or shutdown timer from earlier calls do
  // nothing when it fires.
  ++generation_;
  lostCode_ = code;
  down_ = true;
  stopping_ = false;
  // A negative downMs leaves the server down with no planned return. Without an event loop, now is
  // 0, so downUntil_ is just downMs.
  downUntil_ = downMs < 0 ? -1 : now + downMs;
  // Clients are dropped without being told; requestShutdown is the path that notifies them first.
  clients_.clear();
  if (onUpChanged) onUpChanged(false);
  // The restart timer is scheduled only with an event loop and a non-negative downMs, and it waits
  // at least 1 ms. The weak pointer keeps the timer from keeping the server alive, and the
  // generation check skips a restart when a newer stop has happened.
  if (downMs >= 0 && loop) {
    std::weak_ptr<SimServer> self = weak_from_this();
    const int64_t gen = generation_;
    rt::EventLoop::instance().startTimer(static_cast<int>(std::max<int64_t>(1, downMs)), true, [self, gen] {
      if (auto s = self.lock(); s && s->generation_ == gen && s->down_) s->restart();
    });
  }
}

// Does nothing when the server is already up, so a stale timer or a repeated call is harmless.
void SimServer::restart() {
  if (!down_) return;
  down_ = false;
  downUntil_ = 0;
  // The start date is refreshed only when the event loop's clock can be read.
  if (rt::EventLoop::installed()) startDate_ = values_->dateAt(rt::EventLoop::instance().nowMs());
  if (onUpChanged) onUpChanged(true);
}

// Tells every live client that the server is shutting down, then stops it either when the last
// client detaches or when the grace time runs out, whichever comes first. A second request while
// stopping or down is ignored.
void SimServer::requestShutdown(const QString& reason, int64_t downMs) {
  if (down_ || stopping_) return;
  stopping_ = true;
  // The live links are copied to strong references first, because a shutdown callback may detach
  // its link and change clients_ while it is being walked.
  std::vector<std::shared_ptr<ClientLink>> links;
  for (auto& w : clients_)
    if (auto l = w.lock()) links.push_back(l);
  for (auto& l : links)
    if (l->shutdown) l->shutdown(reason);
  std::weak_ptr<SimServer> self = weak_from_this();
  const int64_t gen = generation_;
  // Kept for detach, which finishes the stop when the last client leaves.
  shutdownDownMs_ = downMs;
  // With no client to wait for, the server stops at once.
  if (links.empty()) {
    stop(downMs, result::RPC_E_DISCONNECTED);
    return;
  }
  // The grace timer waits at least 1 ms. It stops the server only if no stop has happened since,
  // which the generation and the stopping_ flag together show.
  rt::EventLoop::instance().startTimer(std::max(1, def_.shutdownGraceMs), true, [self, gen, downMs] {
    if (auto s = self.lock(); s && s->generation_ == gen && s->stopping_) s->stop(downMs, result::RPC_E_DISCONNECTED);
  });
}

void SimServer::attach(const std::shared_ptr<ClientLink>& link) { clients_.push_back(link); }

// Removes the given link and also prunes every link that has already expired.
void SimServer::detach(const ClientLink* link) {
  clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                [&](const std::weak_ptr<ClientLink>& w) {
                                  auto l = w.lock();
                                  return !l || l.get() == link;
                                }),
                 clients_.end());
  // During a shutdown, the last client leaving completes the stop without waiting for the grace
  // timer.
  if (stopping_ && clients_.empty()) stop(shutdownDownMs_, result::RPC_E_DISCONNECTED);
}

// Only links that are still alive are counted; expired entries that have not been pruned yet are
// left out.
size_t SimServer::clientCount() const {
  return static_cast<size_t>(std::count_if(clients_.begin(), clients_.end(), [](auto& w) { return !w.expired(); }));
}

// An alias reads and writes the memory of its target, so a value written through either ID is seen
// through both.
QString SimServer::memoryKey(const LeafKey& leaf, const QString& itemId) const {
  return leaf.def->aliasTarget.isEmpty() ? itemId : leaf.def->aliasTarget;
}

const Memory* SimServer::memoryOf(const LeafKey& leaf, const QString& itemId) const {
  if (memory_.isEmpty()) return nullptr;  // nothing written: no key to make and hash
  auto it = memory_.constFind(memoryKey(leaf, itemId));
  return it == memory_.constEnd() ? nullptr : &it.value();
}

// The value model yields the sample for the effective index, where an alias uses its target's
// index. Written memory overlays the modelled value.
Sample SimServer::read(const LeafKey& leaf, const QString& itemId, int64_t nowMs) const {
  const int64_t index = leaf.def->aliasTarget.isEmpty() ? leaf.index : leaf.def->aliasIndex;
  Sample s = values_->sample(*leaf.def, index, nowMs, memoryOf(leaf, itemId));
  // A leaf whose object has been deleted still reads, but with a configuration-error quality.
  if (leaf.def->removed) s.quality = quality::OPC_QUALITY_CONFIG_ERROR;
  if (!qualityOverride_.isEmpty()) {
    // The override is looked up by memory key, so an override set under a target's ID also applies
    // to its aliases.
    auto it = qualityOverride_.constFind(memoryKey(leaf, itemId));
    if (it != qualityOverride_.constEnd()) s.quality = it.value();
  }
  return s;
}

// Checks run in a fixed order: access rights, then empty, null or object values, then array versus
// scalar, then conversion, then the EU range. The first failure decides the result.
int32_t SimServer::write(const LeafKey& leaf, const QString& itemId, const rt::Variant& value, int64_t nowMs) {
  const LeafDef& def = *leaf.def;
  if (!(def.access & OPCWritable)) return result::OPC_E_BADRIGHTS;
  if (value.isEmpty() || value.isNull() || value.isObject()) return result::OPC_E_BADTYPE;
  // A scalar sent to an array item, or an array sent to a scalar item, is a type error before any
  // conversion is tried.
  if (value.isArray() != ((def.type & rt::VT_ARRAY) != 0)) return result::OPC_E_BADTYPE;
  rt::Variant converted;
  // An item typed VT_EMPTY or VT_VARIANT keeps the value's own type, so it accepts any scalar or
  // array that passed the checks above.
  const rt::VarType target = def.type == rt::VT_EMPTY || def.type == rt::VT_VARIANT ? value.vt() : def.type;
  try {
    converted = target == value.vt() ? value : rt::VariantChangeType(value, target);
  } catch (const rt::RuntimeError& e) {
    // A conversion overflow becomes OPC_E_RANGE; any other conversion failure becomes
    // OPC_E_BADTYPE.
    if (e.Number == rt::err::DISP_E_OVERFLOW || e.Number == rt::err::Overflow) return result::OPC_E_RANGE;
    return result::OPC_E_BADTYPE;
  }
  // The range check applies only to analog items that ask for it and have a proper range. With
  // euLow 0 and euHigh 100, writing 150 gives OPC_E_RANGE, and a converted value that is not a
  // number is not checked.
  if (def.checkRange && def.euType == OPCAnalog && def.euLow < def.euHigh) {
    if (auto n = ValueModel::asNumber(converted); n && (*n < def.euLow || *n > def.euHigh)) return result::OPC_E_RANGE;
  }
  Memory m;
  m.value = std::move(converted);
  m.timeStamp = values_->dateAt(nowMs);
  // The value model's step at this moment is stored with the value.
  m.step = values_->stepAt(def, nowMs);
  memory_.insert(memoryKey(leaf, itemId), std::move(m));
  ++writeCounter_;
  return result::S_OK;
}

// An empty optional removes the override and a value sets it.
void SimServer::setQualityOverride(const QString& itemId, std::optional<int32_t> q) {
  if (q)
    qualityOverride_.insert(itemId, *q);
  else
    qualityOverride_.remove(itemId);
  ++writeCounter_;
}

// An ID is valid when it is non-empty, at most 4096 characters long and free of control
// characters.
bool SimServer::validSyntax(const QString& itemId) {
  return !itemId.isEmpty() && itemId.size() <= 4096 && !hasBadCharacter(itemId);
}

// Finds the first '&' from the left that starts a command word, ignoring case. The text before it
// is the prefix and the text between the opening parenthesis and the final ')' is the argument.
// "PLC1&get_scope(DB5)" gives GetScope, prefix "PLC1" and argument "DB5".
Command SimServer::parseCommand(const QString& itemId) {
  static const struct {
    const char* text;
    Command::Word word;
  } kWords[] = {{"&get_scope(", Command::GetScope},
                {"&set_object(", Command::SetObject},
                {"&del_object(", Command::DelObject},
                {"&aliascreate(", Command::AliasCreate},
                {"&aliasdestroy(", Command::AliasDestroy}};
  Command c;
  // Without a closing parenthesis at the end, no command is recognised and word stays None.
  if (!itemId.endsWith(u')')) return c;
  for (qsizetype pos = itemId.indexOf(u'&'); pos >= 0; pos = itemId.indexOf(u'&', pos + 1)) {
    for (const auto& w : kWords) {
      const QLatin1String word(w.text);
      if (QStringView(itemId).mid(pos).startsWith(word, Qt::CaseInsensitive)) {
        c.word = w.word;
        c.prefix = itemId.left(pos);
        c.argument = itemId.mid(pos + word.size(), itemId.size() - pos - word.size() - 1);
        return c;
      }
    }
  }
  return c;
}

// Matches a top-level branch by its name or its item ID, then falls back to the address space's
// own child lookup under the root.
Node* SimServer::connectionOf(const QString& prefix) {
  for (auto& b : space_.root().branches)
    if (b->name == prefix || b->itemId == prefix) return b.get();
  return space_.childBranch(space_.root(), prefix);
}

Node* SimServer::branchByBase(const QString& base) {
  // Breadth first, so that the connection (the topmost branch with the base) is found.
  std::deque<Node*> queue{&space_.root()};
  while (!queue.empty()) {
    Node* n = queue.front();
    queue.pop_front();
    auto it = n->props.find(prop::Base);
    // The Base property is compared as text, so a numeric Base matches its 15-digit formatting.
    if (it != n->props.end() && textOf(it->second) == base) return n;
    for (auto& b : n->branches) queue.push_back(b.get());
  }
  return nullptr;
}

// The first pass looks only for an exact object key. With allowSuffix, a second pass also accepts
// a node named key, or one whose parent's name followed by key equals its object key. The
// connection itself is never returned, and the first hit in depth-first order wins.
Node* SimServer::objectBranch(Node& connection, const QString& key, bool allowSuffix) {
  Node* found = nullptr;
  visitNodes(connection, [&](Node& n) {
    if (found || &n == &connection) return;
    if (!n.objectKey.isEmpty() && n.objectKey == key) found = &n;
  });
  if (found || !allowSuffix) return found;
  visitNodes(connection, [&](Node& n) {
    if (found || &n == &connection || !n.parent) return;
    if (n.name == key || (!n.objectKey.isEmpty() && n.parent->name + key == n.objectKey)) found = &n;
  });
  return found;
}

// Returns the first node, in depth-first order and including the connection itself, whose
// ObjectType property is numerically 6.
Node* SimServer::aliasBranch(Node& connection) {
  Node* found = nullptr;
  visitNodes(connection, [&](Node& n) {
    auto it = n.props.find(prop::ObjectType);
    if (!found && it != n.props.end() && ValueModel::asNumber(it->second).value_or(0) == 6) found = &n;
  });
  return found;
}

// On success, fills either command or leaf, whichever applies, when that pointer is given. Syntax
// is checked first, so a bad ID is reported as invalid rather than as unknown.
int32_t SimServer::resolve(const QString& itemId, LeafRef* leaf, Command* command) {
  if (!validSyntax(itemId)) return result::OPC_E_INVALIDITEMID;
  if (vendor_) {
    Command c = parseCommand(itemId);
    // A DA 2.0 server deletes an object when any text is written to the delete command in
    // parentheses: "(" + connection + "&del_object(" + object + "))".
    if (def_.da == 2 && itemId.startsWith(u'(') && itemId.endsWith(u')')) {
      // The outer parentheses are stripped and only a delete inside is handled this way. Any other
      // wrapped text falls through to the checks below.
      const Command inner = parseCommand(itemId.mid(1, itemId.size() - 2));
      if (inner.word == Command::DelObject) {
        if (!connectionOf(inner.prefix)) return result::OPC_E_UNKNOWNITEMID;
        if (command) *command = inner;
        return result::S_OK;
      }
    }
    if (c.word != Command::None) {
      // The scope, set and delete commands are accepted only by DA 1 servers and the alias
      // commands only by the others; a command in the wrong version is reported as an unknown
      // item.
      const bool read = c.word == Command::GetScope || c.word == Command::SetObject || c.word == Command::DelObject;
      if (read != (def_.da == 1)) return result::OPC_E_UNKNOWNITEMID;
      // Read commands name a connection by its name or item ID, while alias commands name it by
      // the Base property of a branch.
      if (read ? !connectionOf(c.prefix) : !branchByBase(c.prefix)) return result::OPC_E_UNKNOWNITEMID;
      if (command) *command = c;
      return result::S_OK;
    }
  }
  // IDs that are not commands resolve as ordinary leaves through the address space.
  LeafRef r = space_.findLeaf(itemId);
  if (!r) return result::OPC_E_UNKNOWNITEMID;
  if (leaf) *leaf = r;
  return result::S_OK;
}

// Runs a command read from a DA 1 vendor server, putting its text in answer, which is cleared
// first.
int32_t SimServer::runReadCommand(const Command& command, QString* answer) {
  answer->clear();
  Node* conn = connectionOf(command.prefix);
  if (!conn) return result::OPC_E_UNKNOWNITEMID;
  const QString& arg = command.argument;
  switch (command.word) {
    case Command::GetScope: {
      // An empty argument asks for the connection's own scope, and otherwise only an exact object
      // key is looked up.
      Node* node = arg.isEmpty() ? conn : objectBranch(*conn, arg, false);
      if (!node || node->scope.empty()) return result::S_OK;  // nothing can be defined here
      // The answer is the row count followed by the rows, joined by CRLF. Rows "a" and "b" give
      // "2\r\na\r\nb".
      QStringList parts{QString::number(node->scope.size())};
      for (const auto& row : node->scope) parts += row;
      const QString text = parts.join(QStringLiteral("\r\n"));
      *answer = conn->name.contains(QLatin1String("[ZQ:")) ? text : arg + text;
      return result::S_OK;
    }
    case Command::SetObject: {
      // The argument is "definition;flags", split at the last semicolon, so a definition may
      // contain semicolons of its own.
      const auto semi = arg.lastIndexOf(u';');
      if (semi < 0) return vendor::E_BADDEFINITION;
      QString def = arg.left(semi);
      const QString flags = arg.mid(semi + 1);
      QString objKey, name, idPart, typeText;
      int count = 1;
      // Picks the longest object key below the connection that the text starts with.
      auto longestKey = [&](const QString& body) {
        QString best;
        visitNodes(*conn, [&](Node& n) {
          if (!n.objectKey.isEmpty() && body.startsWith(n.objectKey) && n.objectKey.size() > best.size())
            best = n.objectKey;
        });
        return best;
      };
      // "yesno": the object key is a prefix of the definition and a trailing ",1D" is dropped; the
      // rest after the key is the item's name and type text.
      if (flags == u"yesno") {
        if (def.endsWith(QLatin1String(",1D"))) def.chop(3);
        objKey = longestKey(def);
        if (objKey.isEmpty()) return vendor::E_NOOBJECT;
        name = def.mid(objKey.size());
        idPart = def;
        typeText = name;
      } else if (flags == u"yes") {
        const QStringList parts = def.split(u',');
        if (parts.size() < 2 || parts[1].isEmpty()) return vendor::E_BADDEFINITION;
        objKey = parts[0];
        if (parts.size() > 2) count = parts[2].toInt();
        idPart = parts[0] + u',' + parts[1];
        if (count > 1) idPart += u',' + QString::number(count);
        name = idPart;
        typeText = idPart.mid(objKey.size());
      } else if (flags == u"no") {
        const QStringList parts = def.split(u',');
        const QString body = parts[0];
        if (parts.size() > 1) count = parts[1].toInt();
        objKey = longestKey(body);
        if (objKey.isEmpty()) return vendor::E_NOOBJECT;
        const bool letterObject = objKey == u"T" || objKey == u"Z" || objKey == u"N";
        idPart = body;
        if (count > 1) idPart += u',' + QString::number(count);
        name = letterObject ? idPart : idPart.mid(objKey.size());
        typeText = name;
      } else {
        return vendor::E_BADDEFINITION;
      }
      Node* branch = objectBranch(*conn, objKey, false);
      if (!branch) return vendor::E_NOOBJECT;
      if (name.isEmpty() || name.contains(u'&') || name.contains(u'|')) return vendor::E_BADDEFINITION;
      const QString itemId = conn->name + idPart;
      auto [vt, elements] = definitionType(typeText);
      // Definitions longer than MaxArrayLength elements are refused before anything is created.
      if (elements > MaxArrayLength) return vendor::E_BADDEFINITION;
      // A leaf that exists already is left as it is, yet the answer is still returned, so
      // repeating a definition succeeds.
      if (!space_.findLeaf(itemId)) {
        auto leaf = std::make_shared<LeafDef>();
        leaf->name = name;
        leaf->itemId = itemId;
        leaf->type = vt;
        // Strings are never made into arrays, so a count on a STRING definition is ignored.
        if (elements > 1 && vt != rt::VT_BSTR) {
          leaf->type = static_cast<rt::VarType>(vt | rt::VT_ARRAY);
          leaf->arrayLength = elements;
        }
        leaf->kind = ValueKind::Memory;
        leaf->initial = vt == rt::VT_BSTR ? rt::Variant(QString()) : ValueModel::fromNumber(0, vt);
        // Array items start as a zero-based array of zeros of the element type.
        if (leaf->type & rt::VT_ARRAY)
          leaf->initial = rt::Variant(rt::SafeArray::vector(
              vt, 0, std::vector<rt::Variant>(static_cast<size_t>(elements), ValueModel::fromNumber(0, vt))));
        space_.addLeaf(*branch, std::move(leaf));
      }
      *answer = idPart + u'|' + varTypeName(vt);
      ++writeCounter_;
      return result::S_OK;
    }
    case Command::DelObject:
      return deleteObject(*conn, arg, answer);
    default:
      return result::OPC_E_BADRIGHTS;
  }
}

// Deletes an object branch first, matching with the suffix rules; failing that, it deletes the
// first leaf below the connection whose name or connection-qualified item ID matches.
int32_t SimServer::deleteObject(Node& conn, const QString& arg, QString* answer) {
  if (arg.isEmpty()) return vendor::E_NOOBJECT;
  if (Node* node = objectBranch(conn, arg, true)) {
    space_.removeBranch(*node);
    ++writeCounter_;  // items on the removed object change their quality
    *answer = arg + QStringLiteral("|deleted");
    return result::S_OK;
  }
  bool removed = false;
  visitNodes(conn, [&](Node& n) {
    if (removed) return;
    for (auto& l : n.leaves)
      if (l->name == arg || l->itemId == conn.name + arg) {
        removed = space_.removeLeaf(n, l->itemId);
        return;
      }
  });
  if (!removed) return vendor::E_NOOBJECT;
  ++writeCounter_;
  *answer = arg + QStringLiteral("|deleted");
  return result::S_OK;
}

// Runs a command written to a DA 2 vendor server. The written value must be a string.
int32_t SimServer::runWriteCommand(const Command& command, const rt::Variant& value) {
  if (!value.isString()) return result::OPC_E_BADTYPE;
  if (command.word == Command::DelObject) {
    Node* conn = connectionOf(command.prefix);
    if (!conn) return result::OPC_E_UNKNOWNITEMID;
    QString answer;
    return deleteObject(*conn, command.argument, &answer);
  }
  Node* conn = branchByBase(command.prefix);
  if (!conn) return result::OPC_E_UNKNOWNITEMID;
  const QString& base = command.prefix;
  const QString& name = command.argument;
  const QString written = value.rawString();
  auto badName = [](const QString& s) {
    return s.isEmpty() || hasBadCharacter(s) || s.contains(u'&') || s.contains(u'(') || s.contains(u')');
  };
  // When the written text equals the alias name, the name is treated as an item definition rather
  // than as an alias.
  if (command.word == Command::AliasCreate && name == written) {
    // A definition: the item is created in the branch whose item-ID prefix it starts with.
    if (badName(name)) return vendor::E_BADDEFINITION;
    const QString itemId = base + name;
    // An item that exists already is accepted without change.
    if (space_.findLeaf(itemId)) return result::S_OK;
    Node* branch = nullptr;
    qsizetype bestLen = 0;
    // The branch whose Prefix property is the longest case-insensitive prefix of the name wins.
    visitNodes(*conn, [&](Node& n) {
      auto it = n.props.find(prop::Prefix);
      if (it == n.props.end()) return;
      const QString p = textOf(it->second).toUpper();
      if (!p.isEmpty() && name.toUpper().startsWith(p) && p.size() > bestLen) {
        branch = &n;
        bestLen = p.size();
      }
    });
    if (!branch) return vendor::E_BADDEFINITION;
    // The type follows the prefix; where the prefix is the type's own letter (timers "T11",
    // counters "Z11") the whole name tells it.
    bool named = false;
    // If the text after the prefix names no type, the whole name is parsed instead.
    auto [vt, elements] = definitionType(name.mid(bestLen), &named);
    if (!named) std::tie(vt, elements) = definitionType(name);
    if (elements > MaxArrayLength) return vendor::E_BADDEFINITION;
    auto leaf = std::make_shared<LeafDef>();
    leaf->name = name;
    leaf->itemId = itemId;
    leaf->type = vt;
    leaf->initial = vt == rt::VT_BSTR ? rt::Variant(QString()) : ValueModel::fromNumber(0, vt);
    if (elements > 1 && vt != rt::VT_BSTR) {
      leaf->type = static_cast<rt::VarType>(vt | rt::VT_ARRAY);
      leaf->arrayLength = elements;
      leaf->initial = rt::Variant(rt::SafeArray::vector(
          vt, 0, std::vector<rt::Variant>(static_cast<size_t>(elements), ValueModel::fromNumber(0, vt))));
    }
    space_.addLeaf(*branch, std::move(leaf));
    return result::S_OK;
  }
  if (command.word == Command::AliasCreate) {
    if (badName(name)) return vendor::E_BADALIAS;
    // The target is looked up first relative to the base and then as a full item ID.
    LeafRef target = space_.findLeaf(base + written);
    if (!target) target = space_.findLeaf(written);
    if (!target || written.isEmpty()) return vendor::E_NOTARGET;
    // An alias of an alias points at the final target, so chains never form.
    const QString targetId = target.def->aliasTarget.isEmpty() ? target.itemId : target.def->aliasTarget;
    const QString aliasId = base + name;
    // Creating the same alias again for the same target succeeds; the same name for another target
    // is refused.
    if (LeafRef existing = space_.findLeaf(aliasId)) {
      return existing.def->aliasTarget == targetId ? result::S_OK : vendor::E_ALIASEXISTS;
    }
    auto makeAlias = [&] {
      // Each copy starts from the target's definition, so type, access and EU data are those of
      // the target.
      auto leaf = std::make_shared<LeafDef>(*target.def);
      leaf->name = name;
      leaf->itemId = aliasId;
      leaf->aliasTarget = targetId;
      leaf->aliasIndex = target.def->aliasTarget.isEmpty() ? target.index : target.def->aliasIndex;
      leaf->props[prop::AliasOf] = rt::Variant(written);
      return leaf;
    };
    // The alias goes into the branch that holds the target, or into the connection when that
    // branch is not found. A separate copy also goes into the alias branch when one exists and
    // differs from that branch.
    Node* home = target.parent ? space_.findBranch(target.parent->itemId) : nullptr;
    if (!home) home = conn;
    Node* aliases = aliasBranch(*conn);
    if (aliases && aliases != home) space_.addLeaf(*aliases, makeAlias());
    space_.addLeaf(*home, makeAlias());
    return result::S_OK;
  }
  if (command.word == Command::AliasDestroy) {
    const QString aliasId = base + name;
    // Only leaves that are aliases are removed, from every node that holds one; a plain item with
    // the same ID is left alone.
    std::vector<Node*> holders;
    visitNodes(space_.root(), [&](Node& n) {
      for (auto& l : n.leaves)
        if (l->itemId == aliasId && !l->aliasTarget.isEmpty()) {
          holders.push_back(&n);
          break;
        }
    });
    if (holders.empty()) return vendor::E_NOALIAS;
    for (Node* n : holders) space_.removeLeaf(*n, aliasId);
    // The index may still point at a removed copy; make it whole again.
    space_.rebuildIndex();
    ++writeCounter_;
    return result::S_OK;
  }
  return result::OPC_E_BADRIGHTS;
}

// Lists a leaf's standard properties, then its own properties in id order, with any description of
// its own replacing the default. A branch lists only its own properties. Servers below DA 2 raise
// E_NOINTERFACE.
std::vector<PropertyInfo> SimServer::availableProperties(const QString& itemId) {
  std::vector<PropertyInfo> list;
  auto addProps = [&](const std::map<int32_t, rt::Variant>& props) {
    for (const auto& [id, v] : props) {
      QString d;
      switch (id) {
        case prop::AliasOf:
          d = QStringLiteral("Alias of");
          break;
        case prop::Base:
          d = QStringLiteral("Base");
          break;
        case prop::Prefix:
          d = QStringLiteral("Item ID prefix");
          break;
        case prop::ObjectSize:
          d = QStringLiteral("Object size");
          break;
        case prop::DataTypes:
          d = QStringLiteral("Supported data types");
          break;
        case prop::ObjectType:
          d = QStringLiteral("Object type");
          break;
        case prop::ReferenceNumber:
          d = QStringLiteral("Reference number");
          break;
        // Other ids are described generically by their number.
        default:
          d = QStringLiteral("Property %1").arg(id);
      }
      list.push_back({id, d, v.vt()});
    }
  };
  if (def_.da < 2) raiseResult(result::E_NOINTERFACE);
  if (LeafRef leaf = space_.findLeaf(itemId)) {
    const LeafDef& d = *leaf.def;
    list.push_back({prop::CanonicalDataType, QStringLiteral("Item Canonical DataType"), rt::VT_I2});
    list.push_back({prop::Value, QStringLiteral("Item Value"), d.type});
    list.push_back({prop::Quality, QStringLiteral("Item Quality"), rt::VT_I2});
    list.push_back({prop::TimeStamp, QStringLiteral("Item Timestamp"), rt::VT_DATE});
    list.push_back({prop::AccessRights, QStringLiteral("Item Access Rights"), rt::VT_I4});
    list.push_back({prop::ScanRate, QStringLiteral("Server Scan Rate"), rt::VT_R4});
    list.push_back({prop::EUType, QStringLiteral("Item EU Type"), rt::VT_I4});
    // EUInfo is offered only for analog and enumerated items, typed as an array of doubles or of
    // strings to match.
    if (d.euType == OPCAnalog)
      list.push_back({prop::EUInfo, QStringLiteral("Item EUInfo"), static_cast<rt::VarType>(rt::VT_ARRAY | rt::VT_R8)});
    else if (d.euType == OPCEnumerated)
      list.push_back(
          {prop::EUInfo, QStringLiteral("Item EUInfo"), static_cast<rt::VarType>(rt::VT_ARRAY | rt::VT_BSTR)});
    if (!d.units.isEmpty()) list.push_back({prop::EUUnits, QStringLiteral("EU Units"), rt::VT_BSTR});
    if (!d.description.isEmpty()) list.push_back({prop::Description, QStringLiteral("Item Description"), rt::VT_BSTR});
    if (d.euType == OPCAnalog) {
      list.push_back({prop::HighEU, QStringLiteral("High EU"), rt::VT_R8});
      list.push_back({prop::LowEU, QStringLiteral("Low EU"), rt::VT_R8});
    }
    addProps(d.props);
    for (PropertyInfo& p : list) {
      auto own = d.propDescriptions.find(p.id);
      if (own != d.propDescriptions.end()) p.description = own->second;
    }
    return list;
  }
  Node* branch = space_.findBranch(itemId);
  // A branch with no properties of its own is treated as unknown.
  if (branch && !branch->props.empty()) {
    addProps(branch->props);
    return list;
  }
  // An empty ID raises unknown item, not invalid item.
  if (!validSyntax(itemId) && !itemId.isEmpty()) raiseResult(result::OPC_E_INVALIDITEMID);
  raiseResult(result::OPC_E_UNKNOWNITEMID);
}

// Fills value and returns a per-property result. Unknown or invalid items raise instead, as in
// availableProperties. The value is cleared first, so it is empty whenever a failure code is
// returned.
int32_t SimServer::property(const QString& itemId, int32_t id, rt::Variant* value, int64_t nowMs) {
  *value = rt::Variant();
  if (def_.da < 2) raiseResult(result::E_NOINTERFACE);
  if (LeafRef leaf = space_.findLeaf(itemId)) {
    const LeafDef& d = *leaf.def;
    switch (id) {
      case prop::CanonicalDataType:
        *value = rt::Variant(static_cast<int16_t>(d.type));
        return result::S_OK;
      case prop::Value:
        *value = read(leaf, leaf.itemId, nowMs).value;
        return result::S_OK;
      case prop::Quality:
        *value = rt::Variant(static_cast<int16_t>(read(leaf, leaf.itemId, nowMs).quality));
        return result::S_OK;
      case prop::TimeStamp:
        *value = rt::Variant::fromDate(read(leaf, leaf.itemId, nowMs).timeStamp);
        return result::S_OK;
      case prop::AccessRights:
        *value = rt::Variant(static_cast<int32_t>(d.access));
        return result::S_OK;
      // The server's minimum update rate is returned as the scan rate for every item.
      case prop::ScanRate:
        *value = rt::Variant(static_cast<float>(def_.minUpdateRate));
        return result::S_OK;
      case prop::EUType:
        *value = rt::Variant(static_cast<int32_t>(d.euType));
        return result::S_OK;
      case prop::EUInfo:
        if (d.euType == OPCAnalog) {
          *value = rt::Variant(rt::SafeArray::vector(rt::VT_R8, 0, {rt::Variant(d.euLow), rt::Variant(d.euHigh)}));
          return result::S_OK;
        }
        if (d.euType == OPCEnumerated) {
          std::vector<rt::Variant> texts;
          for (const auto& t : d.euTexts) texts.emplace_back(t);
          *value = rt::Variant(rt::SafeArray::vector(rt::VT_BSTR, 0, std::move(texts)));
          return result::S_OK;
        }
        return result::OPC_E_INVALID_PID;
      case prop::EUUnits:
        if (d.units.isEmpty()) return result::OPC_E_INVALID_PID;
        *value = rt::Variant(d.units);
        return result::S_OK;
      case prop::Description:
        if (d.description.isEmpty()) return result::OPC_E_INVALID_PID;
        *value = rt::Variant(d.description);
        return result::S_OK;
      case prop::HighEU:
      case prop::LowEU:
        if (d.euType != OPCAnalog) return result::OPC_E_INVALID_PID;
        *value = rt::Variant(id == prop::HighEU ? d.euHigh : d.euLow);
        return result::S_OK;
      default: {
        // A configured error for this id is returned ahead of any stored value.
        auto failing = d.propErrors.find(id);
        if (failing != d.propErrors.end()) return failing->second;
        auto it = d.props.find(id);
        if (it == d.props.end()) return result::OPC_E_INVALID_PID;
        *value = it->second;
        return result::S_OK;
      }
    }
  }
  Node* branch = space_.findBranch(itemId);
  if (branch && !branch->props.empty()) {
    auto it = branch->props.find(id);
    if (it == branch->props.end()) return result::OPC_E_INVALID_PID;
    *value = it->second;
    return result::S_OK;
  }
  if (!validSyntax(itemId) && !itemId.isEmpty()) raiseResult(result::OPC_E_INVALIDITEMID);
  raiseResult(result::OPC_E_UNKNOWNITEMID);
}

// Texts from the server definition come first, then the vendor texts on vendor servers, then the
// component's standard texts.
QString SimServer::errorText(int32_t code) const {
  auto it = def_.errorTexts.find(code);
  if (it != def_.errorTexts.end()) return it->second;
  if (vendor_) {
    switch (code) {
      case vendor::E_NOOBJECT:
        return QStringLiteral("The object named in the command does not exist.");
      case vendor::E_BADDEFINITION:
        return QStringLiteral("The definition does not conform to the syntax of the branch.");
      case vendor::E_ALIASEXISTS:
        return QStringLiteral("The alias name is in use already.");
      case vendor::E_BADALIAS:
        return QStringLiteral("The alias name is not valid.");
      case vendor::E_NOTARGET:
        return QStringLiteral("The item that the alias stands for does not exist.");
      case vendor::E_NOALIAS:
        return QStringLiteral("No alias of this name exists.");
      default:
        break;
    }
  }
  return standardErrorText(code);
}

// Only the first user whose name matches without regard to case is checked. The password, prefixed
// with that user's salt, is hashed with SHA-256 and compared as lower-case hex with the stored
// hash.
bool SimServer::acceptsUser(const QString& user, const QString& password) const {
  for (const auto& u : def_.users) {
    if (u.name.compare(user, Qt::CaseInsensitive) != 0) continue;
    const QByteArray hash = QCryptographicHash::hash((u.salt + password).toUtf8(), QCryptographicHash::Sha256).toHex();
    // Compare every byte, so that the time taken does not tell how much matched.
    if (hash.size() != u.sha256.size()) return false;
    unsigned diff = 0;
    for (qsizetype i = 0; i < hash.size(); ++i) diff |= unsigned(hash[i] ^ u.sha256.toLower()[i]);
    return diff == 0;
  }
  return false;
}

// The request is raised to the server's minimum and to at least 1, rounded up to a multiple of the
// step when a step is set, and capped at INT32_MAX. With a minimum of 100 and a step of 250, a
// request of 300 becomes 500 and a request of 50 becomes 250.
int32_t SimServer::reviseUpdateRate(int32_t requested) const {
  int64_t r = std::max<int64_t>(requested, def_.minUpdateRate);
  if (r < 1) r = 1;
  if (def_.updateRateStep > 0) r = (r + def_.updateRateStep - 1) / def_.updateRateStep * def_.updateRateStep;
  return static_cast<int32_t>(std::min<int64_t>(r, INT32_MAX));
}

}  // namespace opc::sim
