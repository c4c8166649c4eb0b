// Internal: the connection of an OPCServer object to a simulated server, shared by the objects
// made from it, and the server-side state of an item in a group.
#pragma once

#include "platform/opc/Automation.h"
#include "platform/opc/SimServer.h"
#include "platform/opc/World.h"

#include <memory>

namespace opc::detail {

struct Link : sim::ClientLink {
  std::shared_ptr<sim::SimServer> server;
  int64_t generation = 0;
  bool connected = true;
  QString progId;    // as given to Connect, without its NUL
  QString node;      // as given to Connect, without its NUL
  QString computer;  // the computer's name in the world
  bool remote = false;
  int32_t localeId = 0;
  QString user;
  double lastUpdate = 0;  // date of the last data sent to this client
  int32_t nextCancelId = 1;

  // Raises what a call on the connection's objects meets (not connected, computer or server
  // lost, a scripted fault), as an error the server did not answer (rt::RuntimeError::Unanswered),
  // and waits for a slow call.
  void enter(const char* member);
  int64_t now() const { return rt::EventLoop::instance().nowMs(); }
  bool alive() const;  // connected, server up in this run, computer reachable
};

// What a command item keeps besides its item state.
struct CommandState {
  sim::Command command;
  QString answer;  // the last answer of a read command
};

// One item of a group as the server keeps it, owned by its OPCItem. Per item: 168 bytes (the
// value last received 40 of them), with the OPCItem's 48 and its control block; the item ID's text
// is shared with the program's records. The small fields come first, packed together; the rare
// ones (an access path, a command) sit behind pointers.
struct ItemState {
  int32_t serverHandle = 0;
  int32_t clientHandle = 0;
  int32_t accessRights = 0;
  int16_t requestedType = 0;
  rt::VarType canonicalType = rt::VT_EMPTY;
  bool active = true;
  bool removed = false;  // taken out of its group
  bool sent = false;     // a data change has sent the item (the sent* fields below hold)
  int32_t quality = quality::OPC_QUALITY_BAD;
  int32_t sentQuality = -1;
  QString itemId;
  std::unique_ptr<const QString> accessPath;  // only when the client gave one
  sim::LeafKey leaf;
  std::unique_ptr<CommandState> command;  // command items only

  // What the client received last (and `quality` above).
  double timeStamp = 0;
  rt::Variant value;

  // What the data change sent last (for change detection). The value sent is the one received
  // last unless a read has received another since: then the sent one is kept aside.
  int64_t sentStep = -1;
  uint64_t sentWrites = 0;
  std::unique_ptr<rt::Variant> sentAside;

  const rt::Variant& sentValue() const { return sentAside ? *sentAside : value; }
  // The value was sent as the one received last.
  void sentAsReceived() { sentAside.reset(); }
  // A read received a value; the one sent stays known.
  void received(const rt::Variant& v) {
    if (sent && !sentAside && !(v == value)) sentAside = std::make_unique<rt::Variant>(std::move(value));
    value = v;
  }
};

// The next server handle of a group or item (unique in this process).
int32_t nextServerHandle();

}  // namespace opc::detail
