// A virtual event loop, a private registry folder and a small world for the OPC tests.
#pragma once

#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/EventLoop.h"
#include "tests/support/Errors.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>

namespace rt {
// gtest finds PrintTo by argument-dependent lookup, so this overload must stay in namespace rt to
// be used when a Variant assertion fails. The type code comes first, then the text of the value;
// arrays print only the word "array" instead of calling toString on them.
inline void PrintTo(const Variant& v, std::ostream* os) {
  *os << "vt " << v.vt() << " ";
  // A value whose toString throws RuntimeError prints as "?", so printing a failed expectation
  // never throws out of gtest's message code.
  try {
    *os << (v.isArray() ? QStringLiteral("array") : v.toString()).toStdString();
  } catch (const RuntimeError&) {
    *os << "?";
  }
}
}  // namespace rt

namespace opc {
// Lives in namespace opc for the same argument-dependent lookup, so failed comparisons of Array
// values print their elements instead of raw bytes.
template <class T>
void PrintTo(const Array<T>& a, std::ostream* os) {
  *os << "{";
  // Array is indexed from 1 to size() inclusive, the same way the tests read handles(1) or
  // errors(1).
  for (int32_t i = 1; i <= a.size(); ++i) {
    // Separators go before every element but the first, so {1, 2, 3} has no trailing comma.
    if (i > 1) *os << ", ";
    // The branch is chosen at compile time: QString needs a conversion to std::string, Variant
    // reuses the printer above, and any other element type is streamed as it is.
    if constexpr (std::is_same_v<T, QString>)
      *os << a(i).toStdString();
    else if constexpr (std::is_same_v<T, rt::Variant>)
      rt::PrintTo(a(i), os);
    else
      *os << a(i);
  }
  *os << "}";
}
}  // namespace opc

namespace opctest {

using testsupport::errorOf;

// Hashes the UTF-8 bytes of the text and returns the digest as lowercase hexadecimal, the form the
// world's "sha256" field holds.
inline QString sha256Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The world most tests use: a general server, a DA 1.0 flat server, two vendor servers and a
// small network.
inline QByteArray testWorld() {
  // The raw string keeps the JSON readable, and its only placeholder %1 receives the digest of the
  // salt "s1" followed by the password, which lets ChangeUser in the tests pass the plain
  // password.
  return QStringLiteral(R"({
  "local": {"servers": [
    {"progId": "Test.Sim.1", "vendor": "Test Vendor", "version": "3.2.77", "da": 2, "locales": [1033, 1031],
     "security": {"users": [{"name": "operator", "salt": "s1", "sha256": "%1"}]},
     "minUpdateRate": 100, "updateRateStep": 50, "publicGroups": ["Shared"],
     "errorTexts": {"0xE0000001": "The server's own text."},
     "space": {
       "leaves": [
         {"name": "Status", "type": "BSTR", "kind": "constant", "value": "OK"},
         {"name": "Vector", "type": "R8[]", "length": 3, "kind": "sine", "stepMs": 100}
       ],
       "branches": [
         {"name": "Analog", "leaves": [
           {"name": "Sine", "type": "R8", "kind": "sine", "low": -100, "high": 100, "periodMs": 10000, "stepMs": 100,
            "eu": {"type": "analog", "low": -100, "high": 100}, "units": "bar", "description": "A sine"},
           {"name": "Ramp", "type": "I4", "kind": "ramp", "low": 0, "high": 100, "periodMs": 100000, "stepMs": 1000},
           {"name": "Setpoint", "type": "R8", "kind": "memory", "value": 12.5, "checkRange": true,
            "eu": {"type": "analog", "low": 0, "high": 1000}},
           {"name": "Fixed", "type": "I2", "kind": "constant", "value": 7}
         ]},
         {"name": "Digital", "leaves": [
           {"name": "Toggle", "type": "BOOL", "kind": "toggle", "stepMs": 500},
           {"name": "Text", "type": "BSTR", "kind": "text", "texts": ["alpha", "beta", "gamma"], "stepMs": 1000},
           {"name": "Counter", "type": "UI2", "kind": "counter", "low": 0, "high": 9, "stepMs": 1000},
           {"name": "WriteOnly", "type": "I4", "access": "W"}
         ]},
         {"name": "Big", "generate": {"branches": 100, "branchName": "Block{000}", "leaves": 10000,
          "leafName": "Tag{00000}", "leaf": {"type": "R4", "kind": "ramp", "stepMs": 1000}}}
       ]}},
    {"progId": "Test.Flat.1", "da": 1, "organization": "flat", "minUpdateRate": 500,
     "space": {"leaves": [
       {"name": "Unit1.Temp", "type": "R4", "kind": "random", "stepMs": 1000},
       {"name": "Unit1.Level", "type": "R4", "kind": "constant", "value": 3},
       {"name": "Unit2.Temp", "type": "R4", "kind": "memory"}
     ]}},
    {"progId": "Korvane.OPCServer.DA.1", "da": 2, "service": true, "shutdownGraceMs": 2000,
     "space": {"props": {"5101": ""}, "branches": [
       {"name": "PLC_1", "id": "PLC_1", "props": {"5101": "ZQ:[PLC_1]"}, "branches": [
         {"name": "DB5", "id": "ZQ:[PLC_1]DB5",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "DB5,", "5103": 1024, "5104": [["B", "8"], ["W", "16"], ["X", "1"]],
                    "5105": 2},
          "leaves": [{"name": "W10", "id": "ZQ:[PLC_1]DB5,W10", "type": "UI2", "value": 42}]},
         {"name": "Aliases", "id": "ZQ:[PLC_1]Aliases", "props": {"5101": "ZQ:[PLC_1]", "5105": 6}}
       ]}
     ]}},
    {"progId": "Velmora.OPC.DA1", "da": 1,
     "space": {"branches": [
       {"name": "[ZQ:PLC_2]", "branches": [
         {"name": "DB", "objectKey": "DB", "branches": [
           {"name": "DB10", "objectKey": "DB10", "scope": [["B", "0", "99"], ["X", "0.0", "99.7"]]}
         ]},
         {"name": "M", "objectKey": "M", "scope": [["W", "0", "254"]]}
       ]},
       {"name": "[DP:Slave_3]", "branches": [{"name": "I", "objectKey": "I", "scope": [["B", "0", "31"]]}]}
     ]}}
  ]},
  "network": {"ownDomain": "PLANT", "providers": [
    {"name": "Microsoft Windows Network", "domains": [
      {"name": "PLANT", "computers": [
        {"name": "SRV1", "comment": "Line 1", "servers": [{"progId": "Remote.Sim.1",
          "space": {"leaves": [{"name": "Speed", "type": "R8", "kind": "memory", "value": 1}]}}]},
        {"name": "SRV2", "requiresConnection": true, "servers": [{"progId": "Remote.Locked.1"}]},
        {"name": "SRV3", "reachable": false}
      ]},
      {"name": "OFFICE", "computers": [{"name": "PC7"}]}
    ]}
  ]}
})")
      .arg(sha256Hex(QStringLiteral("s1secret")))
      .toUtf8();
}

// Each test gets an empty registry folder of its own and a virtual event loop whose clock moves
// only when the test advances it, so timing and registry writes never leak between tests.
class OpcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous folder is kept so TearDown can put it back; until then every registry write
    // lands in dir_, which QTemporaryDir removes when the fixture is destroyed.
    previousFolder_ = reg::localFolder();
    reg::setLocalFolder(dir_.path());
    // install hands back the loop it replaced, and previousLoop_ owns it until TearDown reinstalls
    // it.
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    // The cast holds only because the instance was installed one line earlier as a
    // VirtualEventLoop; the pointer is valid until TearDown swaps the loop back.
    loop = static_cast<rt::VirtualEventLoop*>(&rt::EventLoop::instance());
  }
  void TearDown() override {
    // The world is reset first, while the virtual loop and the temporary folder are still in
    // place, and the rest is restored in the reverse order of SetUp.
    opc::World::reset();
    rt::EventLoop::install(std::move(previousLoop_));
    reg::setLocalFolder(previousFolder_);
  }

  // Tests may call this again with their own JSON, replacing the world that SetUp installed.
  void install(const QByteArray& json = testWorld()) { opc::World::install(opc::World::fromJson(json, "test")); }

  // Connect's error is not caught here, so errorOf around a call to connect sees the failure code;
  // an empty node means this computer, as ServerNode() reports "" then.
  std::shared_ptr<opc::OPCServer> connect(const QString& progId, const QString& node = {}) {
    auto s = opc::OPCServer::create();
    s->Connect(progId, node);
    return s;
  }

  // Public so that tests can advance, drain or run the virtual loop and check its timers.
  rt::VirtualEventLoop* loop = nullptr;

 private:
  // Constructed with the fixture, so each test gets a new directory.
  QTemporaryDir dir_;
  QString previousFolder_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
};

}  // namespace opctest
