// The fixture of the vendor servers' commands in the navigator: a DA 1.0 vendor server whose
// connections answer scope and object commands, and a DA 2.0 vendor server with a data block, an
// alias branch and the vendor properties, besides the navigator tests' usual servers.
#pragma once

#include "platform/opc/SimServer.h"
#include "tests/navigator/NavigatorFixture.h"

namespace navtest {

inline const QString VendorDa1 = QStringLiteral("Korvane.Test.DA1");
inline const QString VendorDa2 = QStringLiteral("Korvane.Test.DA2");

inline QByteArray vendorWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Korvane.Test.DA1", "da": 1, "minUpdateRate": 100,
     "space": {"branches": [
       {"name": "[ZQ:PLC_2]", "branches": [
         {"name": "DB", "objectKey": "DB", "branches": [
           {"name": "DB1", "objectKey": "DB1", "scope": [["B", "0", "99"], ["W", "0", "98"]],
            "leaves": [{"name": "DB1,W0", "id": "[ZQ:PLC_2]DB1,W0", "type": "UI2", "value": 7}]},
           {"name": "DB2", "objectKey": "DB2", "scope": [["B", "0", "9"]]}]},
         {"name": "M", "objectKey": "M", "scope": [["B", "0", "255"]],
          "leaves": [{"name": "W10", "id": "[ZQ:PLC_2]MW10", "type": "UI2", "value": 1}]}]},
       {"name": "[DP:Slave_3]", "branches": [
         {"name": "I", "objectKey": "I", "scope": [["B", "0", "31"]],
          "leaves": [{"name": "B000", "id": "[DP:Slave_3]IB000", "type": "UI1", "value": 5}]}]}]}},
    {"progId": "Korvane.Test.DA2", "da": 2, "locales": [1033], "minUpdateRate": 100,
     "space": {"branches": [
       {"name": "PLC_1", "id": "PLC_1", "props": {"5101": "ZQ:[PLC_1]"}, "branches": [
         {"name": "DB5", "id": "ZQ:[PLC_1]DB5",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "DB5,", "5103": 1024, "5105": 2},
          "leaves": [{"name": "W10", "id": "ZQ:[PLC_1]DB5,W10", "type": "UI2", "kind": "memory", "value": 10},
                     {"name": "W12", "id": "ZQ:[PLC_1]DB5,W12", "type": "UI2", "kind": "memory", "value": 12}]},
         {"name": "Aliases", "id": "ZQ:[PLC_1]Aliases", "props": {"5101": "ZQ:[PLC_1]", "5105": 6},
          "leaves": [{"name": "xMotor", "id": "xMotor", "type": "UI2", "aliasOf": "ZQ:[PLC_1]DB5,W12",
                      "props": {"5100": "DB5,W12"}}]}]}]}},
    {"progId": "Nav.Legacy.1", "da": 1,
     "space": {"branches": [{"name": "Area", "leaves": [{"name": "Flow", "type": "R8", "value": 1.5}]}]}},
    {"progId": "Nav.Sim.1", "da": 2, "locales": [1033],
     "space": {"leaves": [{"name": "Top", "type": "I4", "kind": "constant", "value": 1}]}}
  ]}
})");
}

class VendorTest : public NavigatorTest {
 protected:
  QByteArray world() override { return vendorWorld(); }
  // The group G1 on the server, and the navigator browsing it.
  void browseVendor(const QString& progId) {
    browse(progId);
    CurrentGroupName = QStringLiteral("G1");
  }
  std::shared_ptr<CGroup> g1() { return group(QStringLiteral("G1")); }
  // The user's actions on the leaf list.
  void onRow(const char* action, const QString& key) {
    driver.item(QStringLiteral("frmNavigator.NavigatorListView"), QString::fromLatin1(action), key);
  }
  void keyOnList(const QString& keyName) { driver.key(QStringLiteral("frmNavigator.NavigatorListView"), keyName); }
  // The item IDs of a branch of the connected server's address space, as a new browser lists them.
  QStringList serverLeaves(const opc::Array<QString>& position) {
    auto browser = form().ReturnMyOPCServer()->CreateBrowser();
    browser->MoveTo(position);
    browser->ShowLeafs();
    QStringList names;
    for (const QString& n : *browser) names << n;
    return names;
  }
};

}  // namespace navtest
