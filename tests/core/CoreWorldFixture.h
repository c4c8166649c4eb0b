// A world of simulated servers on the program tests' shared set-up
// (tests/support/ProgramFixture.h), for the core tests that talk to the OPC component.
#pragma once

#include "core/Globals.h"

#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Headless.h"
#include "tests/support/Errors.h"
#include "tests/support/ProgramFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace coretest {

// Local servers: a general one, two of the maker's, and one more whose ProgID the test registers
// a second time under another class in other letter case. One remote computer.
inline constexpr const char* kWorld = R"({
  "local": {"servers": [
    {"progId": "Acme.DA.1", "clsid": "{10000000-0000-0000-0000-000000000001}",
     "errorTexts": {"0xE0000001": "The server's own text."}},
    {"progId": "Velmora.OPC.1", "clsid": "{10000000-0000-0000-0000-000000000002}"},
    {"progId": "Twice.Server.1", "clsid": "{10000000-0000-0000-0000-000000000003}"},
    {"progId": "XYZ.KORVANE.Server", "clsid": "{10000000-0000-0000-0000-000000000005}"}
  ]},
  "network": {"ownDomain": "PLANT", "providers": [{"name": "Microsoft Windows Network", "domains": [
    {"name": "PLANT", "computers": [{"name": "SRV1", "servers": [{"progId": "Remote.Sim.1"}]}]}]}]}
})";

using testsupport::errorOf;

class CoreWorldTest : public programtest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    installWorld(QByteArray(kWorld));
    // A second class that names the same server in upper case: the component lists it twice.
    const QString cls = QStringLiteral("CLSID\\{10000000-0000-0000-0000-000000000004}");
    reg::Store& store = reg::localStore();
    store.createKey(reg::HKEY_CLASSES_ROOT,
                    cls + QStringLiteral("\\Implemented Categories\\{63D5F430-CFE4-11d1-B2C8-0060083BA1FB}"));
    store.setString(reg::HKEY_CLASSES_ROOT, cls + QStringLiteral("\\ProgID"), QString(),
                    QStringLiteral("TWICE.SERVER.1"));
  }

  // The ProgIDs as the component lists them.
  static QStringList enumerated() {
    const opc::Array<QString> list = opc::OPCServer::create()->GetOPCServers(QString());
    return QStringList(list.begin(), list.end());
  }
};

}  // namespace coretest
