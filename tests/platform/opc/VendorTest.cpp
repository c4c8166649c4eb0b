// The vendor's own servers: command items that change the address space, and the vendor
// properties that describe branches.
#include "OpcFixture.h"

using namespace opc;
using opctest::errorOf;

namespace {

class VendorTest : public opctest::OpcTest {
 protected:
  void SetUp() override {
    OpcTest::SetUp();
    install();
  }

  // Adds a command item to a group, writes (version 2) or reads (version 1) it, removes it, and
  // gives back the per-item result and the value read.
  struct Outcome {
    int32_t addResult = 0;
    int32_t result = 0;
    rt::Variant value;
  };
  Outcome run(OPCGroup& group, const QString& itemId, const rt::Variant* written = nullptr) {
    Outcome o;
    Array<int32_t> handles, errors;
    group.OPCItems()->AddItems(1, Array<QString>{itemId}, Array<int32_t>{1}, handles, errors,
                               Array<int16_t>{rt::VT_BSTR});
    o.addResult = errors(1);
    if (o.addResult != 0) return o;
    Array<rt::Variant> values;
    if (written)
      group.SyncWrite(1, handles, Array<rt::Variant>{*written}, errors);
    else
      group.SyncRead(OPCCache, 1, handles, values, errors);
    o.result = errors(1);
    if (!written) o.value = values(1);
    group.OPCItems()->Remove(1, handles, errors);
    return o;
  }

  QStringList leaves(OPCServer& server, const Array<QString>& position) {
    auto b = server.CreateBrowser();
    b->MoveTo(position);
    b->ShowLeafs();
    QStringList names;
    for (const auto& n : *b) names.append(n);
    return names;
  }

  rt::Variant property(OPCServer& server, const QString& itemId, int32_t id) {
    Array<rt::Variant> values;
    Array<int32_t> errors;
    server.GetItemProperties(itemId, 1, Array<int32_t>{id}, values, errors);
    return values(1);
  }
};

TEST_F(VendorTest, BranchesCarryTheVendorProperties) {
  auto s = connect("Korvane.OPCServer.DA.1");
  EXPECT_EQ(property(*s, "ZQ:[PLC_1]DB5", prop::ObjectType), rt::Variant(int32_t{2}));
  EXPECT_EQ(property(*s, "ZQ:[PLC_1]DB5", prop::Base), rt::Variant("ZQ:[PLC_1]"));
  EXPECT_EQ(property(*s, "ZQ:[PLC_1]DB5", prop::Prefix), rt::Variant("DB5,"));
  EXPECT_EQ(property(*s, "ZQ:[PLC_1]DB5", prop::ObjectSize), rt::Variant(int32_t{1024}));
  EXPECT_EQ(property(*s, "ZQ:[PLC_1]Aliases", prop::ObjectType), rt::Variant(int32_t{6}));
  EXPECT_EQ(property(*s, "", prop::Base), rt::Variant(""));  // the root of the address space
  const rt::Variant types = property(*s, "ZQ:[PLC_1]DB5", prop::DataTypes);
  ASSERT_EQ(types.vt(), rt::VT_ARRAY | rt::VT_BSTR);
  EXPECT_EQ(types.array().dims(), 2);
  EXPECT_EQ(types.array().at({1, 0}), rt::Variant("W"));
  EXPECT_EQ(types.array().at({1, 1}), rt::Variant("16"));
  EXPECT_EQ(types.array().ubound(1), 2);

  Array<rt::Variant> values;
  Array<int32_t> errors;
  s->GetItemProperties("ZQ:[PLC_1]DB5", 1, Array<int32_t>{prop::ReferenceNumber}, values, errors);
  EXPECT_EQ(errors(1), result::OPC_E_INVALID_PID);
  EXPECT_TRUE(values(1).isEmpty());
  EXPECT_EQ(errorOf([&] { property(*s, "Connections", prop::ObjectType); }), result::OPC_E_UNKNOWNITEMID);
  // A server that is not the vendor's has no such branch properties.
  auto other = connect("Test.Sim.1");
  EXPECT_EQ(errorOf([&] { property(*other, "Analog", prop::ObjectType); }), result::OPC_E_UNKNOWNITEMID);
}

TEST_F(VendorTest, AliasesAndDefinitionsAreWrittenOnVersion2Servers) {
  auto s = connect("Korvane.OPCServer.DA.1");
  auto group = s->OPCGroups()->Add("Work");
  const rt::Variant target("DB5,W10");
  ASSERT_EQ(run(*group, "ZQ:[PLC_1]&aliascreate(Spd)", &target).result, 0);
  EXPECT_EQ(leaves(*s, Array<QString>{"PLC_1", "DB5"}), (QStringList{"W10", "Spd"}));
  EXPECT_EQ(leaves(*s, Array<QString>{"PLC_1", "Aliases"}), (QStringList{"Spd"}));
  EXPECT_EQ(property(*s, "ZQ:[PLC_1]Spd", prop::AliasOf), rt::Variant("DB5,W10"));

  // The alias and its item are one value.
  Array<int32_t> handles, errors;
  group->OPCItems()->AddItems(2, Array<QString>{"ZQ:[PLC_1]Spd", "ZQ:[PLC_1]DB5,W10"}, Array<int32_t>{1, 2}, handles,
                              errors);
  ASSERT_EQ(errors, (Array<int32_t>{0, 0}));
  group->SyncWrite(1, handles, Array<rt::Variant>{int32_t{99}}, errors);
  Array<rt::Variant> values;
  group->SyncRead(OPCDevice, 2, handles, values, errors);
  EXPECT_EQ(values(2), rt::Variant(uint16_t{99}));

  const struct {
    const char* itemId;
    rt::Variant written;
    int32_t result;
  } refused[] = {
      {"ZQ:[PLC_1]&aliascreate(DB5,W10)", rt::Variant("Spd"), sim::vendor::E_ALIASEXISTS},  // the name is taken
      {"ZQ:[PLC_1]&aliascreate(Ghost)", rt::Variant("DB5,W99"), sim::vendor::E_NOTARGET},
      {"ZQ:[PLC_1]&aliascreate(A&B)", rt::Variant("DB5,W10"), sim::vendor::E_BADALIAS},
      {"ZQ:[PLC_1]&aliasdestroy(Nope)", rt::Variant("DB5,W10"), sim::vendor::E_NOALIAS},
      {"ZQ:[PLC_1]&aliascreate(QQ1)", rt::Variant("QQ1"), sim::vendor::E_BADDEFINITION},  // no branch has that prefix
      {"ZQ:[PLC_1]&aliascreate(X1)", rt::Variant(int32_t{5}), result::OPC_E_BADTYPE},
  };
  for (const auto& r : refused) EXPECT_EQ(run(*group, r.itemId, &r.written).result, r.result) << r.itemId;
  EXPECT_EQ(s->GetErrorString(sim::vendor::E_NOTARGET), "The item that the alias stands for does not exist.");

  // A definition: the written text equals the name; the item appears in the branch of its prefix.
  const rt::Variant definition("DB5,W20,4");
  ASSERT_EQ(run(*group, "ZQ:[PLC_1]&aliascreate(DB5,W20,4)", &definition).result, 0);
  EXPECT_EQ(leaves(*s, Array<QString>{"PLC_1", "DB5"}), (QStringList{"W10", "Spd", "DB5,W20,4"}));
  auto b = s->CreateBrowser();
  b->MoveTo(Array<QString>{"PLC_1", "DB5"});
  EXPECT_EQ(b->GetItemID("DB5,W20,4"), "ZQ:[PLC_1]DB5,W20,4");
  group->OPCItems()->AddItems(1, Array<QString>{"ZQ:[PLC_1]DB5,W20,4"}, Array<int32_t>{3}, handles, errors);
  EXPECT_EQ(group->OPCItems()->GetOPCItem(handles(1))->CanonicalDataType(), rt::VT_ARRAY | rt::VT_UI2);
  EXPECT_EQ(run(*group, "ZQ:[PLC_1]&aliascreate(DB5,W20,4)", &definition).result, 0);  // once more: accepted

  ASSERT_EQ(run(*group, "ZQ:[PLC_1]&aliasdestroy(Spd)", &target).result, 0);
  EXPECT_EQ(leaves(*s, Array<QString>{"PLC_1", "Aliases"}), QStringList{});
  EXPECT_FALSE(leaves(*s, Array<QString>{"PLC_1", "DB5"}).contains("Spd"));
  // The item on the removed alias still answers, with a bad quality.
  Array<int32_t> q;
  group->SyncRead(OPCDevice, 1, Array<int32_t>{group->OPCItems()->Item(1)->ServerHandle()}, values, errors, &q);
  EXPECT_EQ(q(1), quality::OPC_QUALITY_CONFIG_ERROR);

  // Read commands belong to version 1 servers, unknown bases to nothing.
  EXPECT_EQ(run(*group, "PLC_1&get_scope(DB5)").addResult, result::OPC_E_UNKNOWNITEMID);

  // An object is deleted by writing any text to its delete command in parentheses; the command
  // itself, unwrapped, is none of a version 2 server.
  const rt::Variant nothing("");
  EXPECT_EQ(run(*group, "PLC_1&del_object(DB5)", &nothing).addResult, result::OPC_E_UNKNOWNITEMID);
  EXPECT_EQ(run(*group, "(PLC_9&del_object(DB5))", &nothing).addResult, result::OPC_E_UNKNOWNITEMID);
  EXPECT_EQ(run(*group, "(PLC_1&del_object(DB99))", &nothing).result, sim::vendor::E_NOOBJECT);
  ASSERT_EQ(run(*group, "(PLC_1&del_object(DB5))", &nothing).result, 0);
  auto browser = s->CreateBrowser();
  browser->MoveTo(Array<QString>{"PLC_1"});
  browser->ShowBranches();
  QStringList branches;
  for (const auto& n : *browser) branches.append(n);
  EXPECT_EQ(branches, QStringList{"Aliases"});
  EXPECT_EQ(run(*group, "ZQ:[PLC_9]&aliascreate(X)", &target).addResult, result::OPC_E_UNKNOWNITEMID);
}

TEST_F(VendorTest, ScopesAndObjectsAreReadOnVersion1Servers) {
  auto s = connect("Velmora.OPC.DA1");
  auto group = s->OPCGroups()->Add("Work");
  group->setIsActive(false);
  EXPECT_EQ(run(*group, "[ZQ:PLC_2]&get_scope(DB10)").value, rt::Variant("2\r\nB\r\n0\r\n99\r\nX\r\n0.0\r\n99.7"));
  // Connections that are not ZQ connections answer with the object part first.
  EXPECT_EQ(run(*group, "[DP:Slave_3]&get_scope(I)").value, rt::Variant("I1\r\nB\r\n0\r\n31"));
  EXPECT_EQ(run(*group, "[ZQ:PLC_2]&get_scope(DB77)").value, rt::Variant(""));  // nothing to define there

  const struct {
    const char* command;
    const char* answer;
    Array<QString> branch;
    QString leaf;
  } objects[] = {
      {"[ZQ:PLC_2]&set_object(DB10,W012,1;yes)", "DB10,W012|UI2", {"[ZQ:PLC_2]", "DB", "DB10"}, "DB10,W012"},
      {"[ZQ:PLC_2]&set_object(MW012,1;no)", "MW012|UI2", {"[ZQ:PLC_2]", "M"}, "W012"},
      {"[DP:Slave_3]&set_object(IB005,1D;yesno)", "IB005|UI1", {"[DP:Slave_3]", "I"}, "B005"},
  };
  for (const auto& o : objects) {
    EXPECT_EQ(run(*group, o.command).value, rt::Variant(o.answer)) << o.command;
    EXPECT_TRUE(leaves(*s, o.branch).contains(o.leaf)) << o.command;
  }
  Array<int32_t> handles, errors;
  group->OPCItems()->AddItems(1, Array<QString>{"[ZQ:PLC_2]DB10,W012"}, Array<int32_t>{5}, handles, errors);
  EXPECT_EQ(errors(1), 0);

  const Outcome unknown = run(*group, "[ZQ:PLC_2]&set_object(DB99,W012,1;yes)");
  EXPECT_EQ(unknown.result, sim::vendor::E_NOOBJECT);
  EXPECT_TRUE(unknown.value.isEmpty());

  // Deleting the object of a branch (on ZQ connections named below its parent branch).
  EXPECT_EQ(run(*group, "[ZQ:PLC_2]&del_object(10)").value, rt::Variant("10|deleted"));
  auto b = s->CreateBrowser();
  b->MoveTo(Array<QString>{"[ZQ:PLC_2]", "DB"});
  b->ShowBranches();
  EXPECT_EQ(b->Count(), 0);
  EXPECT_EQ(run(*group, "[ZQ:PLC_2]&del_object(10)").result, sim::vendor::E_NOOBJECT);
  // Write commands belong to version 2 servers.
  const rt::Variant text("x");
  EXPECT_EQ(run(*group, "[ZQ:PLC_2]&aliascreate(x)", &text).addResult, result::OPC_E_UNKNOWNITEMID);
}

// A definition of more elements than an array of a world file may hold is refused as a bad
// definition, and nothing is allocated or defined; up to that bound it is defined.
TEST_F(VendorTest, DefinitionsHoldAtMostTheElementsOfAWorldArray) {
  const QString most = QString::number(sim::MaxArrayLength);
  const QString beyond = QString::number(sim::MaxArrayLength + 1);
  auto v1 = connect("Velmora.OPC.DA1");
  auto g1 = v1->OPCGroups()->Add("Work");
  g1->setIsActive(false);
  const struct {
    QString count;
    int32_t result;
  } counts[] = {{"2000000000", sim::vendor::E_BADDEFINITION}, {beyond, sim::vendor::E_BADDEFINITION}, {most, 0}};
  int word = 20;
  for (const auto& c : counts) {
    const QString leaf = QStringLiteral("DB10,W0%1,%2").arg(word++).arg(c.count);
    const Outcome o = run(*g1, QStringLiteral("[ZQ:PLC_2]&set_object(%1;yes)").arg(leaf));
    EXPECT_EQ(o.result, c.result) << leaf.toStdString();
    EXPECT_EQ(leaves(*v1, Array<QString>{"[ZQ:PLC_2]", "DB", "DB10"}).contains(leaf), c.result == 0)
        << leaf.toStdString();
  }
  EXPECT_EQ(run(*g1, QStringLiteral("[ZQ:PLC_2]&set_object(MW040,%1;no)").arg(beyond)).result,
            sim::vendor::E_BADDEFINITION);

  auto v2 = connect("Korvane.OPCServer.DA.1");
  auto g2 = v2->OPCGroups()->Add("Work");
  for (const auto& c : counts) {
    const QString leaf = QStringLiteral("DB5,W%1,%2").arg(word++).arg(c.count);
    const rt::Variant written(leaf);
    EXPECT_EQ(run(*g2, QStringLiteral("ZQ:[PLC_1]&aliascreate(%1)").arg(leaf), &written).result, c.result)
        << leaf.toStdString();
    EXPECT_EQ(leaves(*v2, Array<QString>{"PLC_1", "DB5"}).contains(leaf), c.result == 0) << leaf.toStdString();
  }
}

}  // namespace
