// The definition dialog's fixture: the navigator tests' program with a vendor DA 2.0 server whose
// branches carry the vendor properties of every kind of definition (object types, data types as a
// table or as text, object sizes, fixed reference numbers, prefixes), and a new-definition node
// under the branch being defined, from which the dialog is opened.
#pragma once

#include "definition/New20DefinitionForm.h"
#include "platform/opc/SimServer.h"
#include "tests/navigator/NavigatorFixture.h"

namespace deftest {

using navtest::message;
using navtest::text;

// The simulated server's ProgID, equal to the "progId" in definitionWorld; SetUp browses it and
// the tests reach its address space through simServer(Vendor), so the two must stay the same text.
inline const QString Vendor = QStringLiteral("Korvane.Test.DA2");

// Each branch's vendor properties set what the dialog offers. 5105 is the object type, 5103 the
// object size, 5107 the fixed reference number and 5104 the data types, given either as a table of
// name and width pairs or as a space-separated text without widths.
inline QByteArray definitionWorld() {
  // The tests read their expected ranges from these numbers. DB5's size of 1024 gives a "W" the
  // range 0..1022 (1024 - 2). Device_1's fixed number 256 and size 64 give 256..262 (256 + 64 / 8
  // - 2). Inputs has no 5103, so every type gets 0..65535.
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Korvane.Test.DA2", "da": 2, "locales": [1033], "minUpdateRate": 100,
     "space": {"branches": [
       {"name": "PLC_1", "id": "PLC_1", "props": {"5101": "ZQ:[PLC_1]"}, "branches": [
         {"name": "DB5", "id": "ZQ:[PLC_1]DB5",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "db5,", "5103": 1024, "5105": 2,
                    "5104": [["B", "8"], ["W", "16"], ["X", "1"], ["REAL", "32"], ["STRING", "8"]]},
          "leaves": [{"name": "W10", "id": "ZQ:[PLC_1]DB5,W10", "type": "UI2", "kind": "memory", "value": 10}]},
         {"name": "DB6", "id": "ZQ:[PLC_1]DB6",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "DB6,", "5103": 256, "5105": 2, "5104": "b x string T Z"}},
         {"name": "Markers", "id": "ZQ:[PLC_1]Markers",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "M", "5103": 2048, "5105": 8, "5104": "B W DW X"}},
         {"name": "Inputs", "id": "ZQ:[PLC_1]Inputs",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "I", "5105": 9, "5104": [["B", "8"], ["W", "16"]]}},
         {"name": "Outputs", "id": "ZQ:[PLC_1]Outputs", "props": {"5101": "ZQ:[PLC_1]", "5102": "Q", "5105": 10}},
         {"name": "Peripheral", "id": "ZQ:[PLC_1]Peripheral", "props": {"5101": "ZQ:[PLC_1]", "5105": 11}},
         {"name": "Timers", "id": "ZQ:[PLC_1]Timers", "props": {"5101": "ZQ:[PLC_1]", "5102": "T", "5103": 256, "5105": 7}},
         {"name": "BRCV_5", "id": "ZQ:[PLC_1]BRCV_5",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "BRCV", "5103": 512, "5105": 3, "5107": 5,
                    "5104": [["B", "8"], ["W", "16"], ["X", "1"], ["STRING", "8"]]}},
         {"name": "BSEND", "id": "ZQ:[PLC_1]BSEND",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "BSEND", "5103": 100, "5105": 4,
                    "5104": [["B", "8"], ["W", "16"], ["X", "1"]]}},
         {"name": "Scan", "id": "ZQ:[PLC_1]Scan",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "SCAN", "5103": 64, "5105": 5, "5104": "B W DW X"}},
         {"name": "Aliases", "id": "ZQ:[PLC_1]Aliases",
          "props": {"5101": "ZQ:[PLC_1]", "5102": "AL", "5105": 6, "5104": "B W"}},
         {"name": "Odd", "id": "ZQ:[PLC_1]Odd", "props": {"5101": "ZQ:[PLC_1]", "5105": 13}},
         {"name": "Plain", "id": "ZQ:[PLC_1]Plain", "props": {"5101": "ZQ:[PLC_1]"}}]},
       {"name": "[DP:Master]", "id": "[DP:Master]", "props": {"5101": "[DP:Master]"}, "branches": [
         {"name": "Slave_3", "id": "[DP:Master]Slave_3",
          "props": {"5101": "[DP:Master]", "5102": "S3:", "5103": 64, "5105": 1, "5104": "B W DW X STRING"}},
         {"name": "Slave_4", "id": "[DP:Master]Slave_4",
          "props": {"5101": "[DP:Master]", "5102": "S4:", "5103": 32, "5105": 12, "5104": "B w x"}},
         {"name": "Slave_5", "id": "[DP:Master]Slave_5",
          "props": {"5101": "[DP:Master]", "5102": "S5:", "5103": 16, "5105": 16, "5104": "B X"}}]},
       {"name": "PROFINET", "id": "PROFINET", "props": {"5101": "PN:[Controller]"}, "branches": [
         {"name": "Device_1", "id": "PN:[Controller]Device_1",
          "props": {"5101": "PN:[Controller]", "5102": "D1/", "5103": 64, "5105": 20, "5107": 256}},
         {"name": "Device_2", "id": "PN:[Controller]Device_2",
          "props": {"5101": "PN:[Controller]", "5102": "D2/", "5103": 128, "5105": 21,
                    "5104": [["B", "8"], ["W", "16"], ["INT", "16"], ["REAL", "32"]]}},
         {"name": "Records_1", "id": "PN:[Controller]Records_1",
          "props": {"5101": "PN:[Controller]", "5102": "R1/", "5103": 240, "5105": 22, "5104": "B W"}},
         {"name": "Records_2", "id": "PN:[Controller]Records_2",
          "props": {"5101": "PN:[Controller]", "5102": "R2/", "5103": 480, "5105": 23, "5107": 100}}]}]}}
  ]}
})");
}

class DefinitionTest : public navtest::NavigatorTest {
 protected:
  // NavigatorTest builds its program from this world, so every test of this fixture starts against
  // definitionWorld's server.
  QByteArray world() override { return definitionWorld(); }

  void SetUp() override {
    // The base SetUp runs first, so the program and server exist before the vendor server is
    // browsed and its branches can be opened.
    NavigatorTest::SetUp();
    browse(Vendor);
    // Definitions are made for the group "G1".
    CurrentGroupName = QStringLiteral("G1");
  }

  // The node of a branch (opened down from the connection), with a new-definition node below it.
  QString newDefinitionNode(const QString& connection, const QString& branchId) {
    // The connection is opened before the branch, because the branch's node is only reachable
    // below its opened parent. open is called only when a node is missing or collapsed.
    for (const QString& k : {connection, branchId})
      if (!navNode(k) || !navNode(k)->Expanded()) open(k);
    const QString key = branchId + QStringLiteral("|new");
    // The node is added only when its key is absent, so a second openDialog on the same branch
    // reuses it rather than adding a duplicate key.
    if (!navNode(key)) {
      const ui::NodeRef node = nav().NavigatorTreeView.Nodes().Add(branchId, ui::tvwChild, key, NewDefinitionNodeText,
                                                                   navigator::ImageNewDefinition);
      // The tag marks the node as a new-definition node, as the navigator marks its own.
      node->setTag(navigator::TagNewDefinition);
    }
    // The branch is expanded so its new child is shown and can be selected.
    navNode(branchId)->setExpanded(true);
    return key;
  }

  // Clicks the new-definition node of a branch; `act` runs while the dialog is open and must
  // close it.
  void openDialog(const QString& connection, const QString& branchId, std::function<void(New20DefinitionForm&)> act) {
    const QString key = newDefinitionNode(connection, branchId);
    // The form expectation is registered before the click, because the dialog opens during select
    // and drain. dynamic_cast to a reference throws std::bad_cast if another form shows instead.
    headless().expectForm(QStringLiteral("New20DefinitionForm")).act([act = std::move(act)](ui::Form& f) {
      act(dynamic_cast<New20DefinitionForm&>(f));
    });
    select(key);
    // Draining the loop lets the dialog open and `act` run before openDialog returns, so the
    // test's next lines see the dialog closed.
    loop->drain();
  }

  // The item IDs of a branch of the server's address space.
  QStringList serverLeaves(const QString& branchId) {
    QStringList ids;
    opc::sim::Node* branch = simServer(Vendor).space().findBranch(branchId);
    // An unknown branch gives an empty list. Otherwise the IDs come in leaf order, e.g.
    // "ZQ:[PLC_1]DB5" gives "ZQ:[PLC_1]DB5,W10".
    if (branch)
      for (const auto& leaf : branch->leaves) ids << leaf->itemId;
    return ids;
  }
};

}  // namespace deftest
