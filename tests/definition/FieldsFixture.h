// The numeric fields' tests: a vendor DA 2.0 server with one branch per object type, the navigator
// browsing it, and the definition dialog opened on a branch's new-definition node as the user
// opens it, with helpers that type into the dialog's fields and read their states.
#pragma once

#include "core/Globals.h"
#include "definition/New20DefinitionForm.h"
#include "navigator/NavigatorTags.h"
#include "navigator/frmNavigator.h"
#include "tests/grid/GridFixture.h"

#include <functional>

namespace deftest {

// The dialog's controls by name, for the driver's paths.
inline const QString Type = QStringLiteral("Datatype");
inline const QString Byte = QStringLiteral("RangeSelectByte");
inline const QString Bit = QStringLiteral("RangeSelectBit");
inline const QString Count = QStringLiteral("RangeSelectValues");
inline const QString RefNo = QStringLiteral("RangeSelectRefNo");
inline const QString Length = QStringLiteral("RangeSelectLength");
inline const QString Index = QStringLiteral("RangeSelectIndex");
inline const QString EventNo = QStringLiteral("RangeSelectEventNo");
inline const QString AdditionalNo = QStringLiteral("RangeSelectAdditionalNo");
inline const QString Extended = QStringLiteral("chkExtended");

// Object type (5105), object size (5103), fixed reference number (5107) and data types (5104)
// per branch. The branch keys are their item IDs; "[DP]..." is a DP branch.
inline QByteArray fieldsWorld() {
  return QByteArrayLiteral(R"({
  "local": {"servers": [
    {"progId": "Korvane.FieldTest.DA.1", "da": 2, "locales": [1033], "minUpdateRate": 100,
     "space": {"branches": [
       {"name": "DpSlave", "id": "[DP]Slave3", "props": {"5101": "DP:", "5102": "S3:", "5103": 100, "5105": 1,
        "5104": [["B", "8"], ["W", "16"], ["X", "1"]]}},
       {"name": "DpLike", "id": "PB:Slave4", "props": {"5101": "PB:", "5102": "S4:", "5103": 100, "5105": 12,
        "5104": [["B", "8"], ["W", "16"], ["X", "1"]]}},
       {"name": "Zq", "id": "ZQ:DB1", "props": {"5101": "ZQ:", "5102": "DB1,", "5103": 1000, "5105": 2,
        "5104": [["B", "8"], ["W", "16"], ["DW", "32"], ["X", "1"], ["STRING", "8"], ["ODD", "24"]]}},
       {"name": "ZqPlain", "id": "ZQ:DB2", "props": {"5101": "ZQ:", "5102": "DB2,", "5103": 100, "5105": 2,
        "5104": "B W X"}},
       {"name": "ZqOffset", "id": "ZQ:DB3", "props": {"5101": "ZQ:", "5102": "DB3,", "5103": 11, "5107": 10,
        "5105": 2, "5104": [["B", "8"], ["X", "1"]]}},
       {"name": "Brcv", "id": "ZQ:BRCV", "props": {"5101": "ZQ:", "5102": "BRCV", "5103": 100, "5105": 3,
        "5104": [["B", "8"], ["W", "16"], ["DW", "32"], ["X", "1"], ["STRING", "8"]]}},
       {"name": "Bsend", "id": "ZQ:BSEND", "props": {"5101": "ZQ:", "5102": "BSEND", "5103": 100, "5105": 4,
        "5104": [["B", "8"], ["W", "16"], ["DW", "32"], ["X", "1"]]}},
       {"name": "Scan", "id": "ZQ:SCAN", "props": {"5101": "ZQ:", "5102": "SCAN", "5103": 100, "5105": 5,
        "5104": [["B", "8"], ["W", "16"], ["X", "1"], ["STRING", "8"]]}},
       {"name": "ScanPlain", "id": "ZQ:SCAN2", "props": {"5101": "ZQ:", "5102": "SCAN", "5103": 100, "5105": 5,
        "5104": [["B", "8"], ["W", "16"]]}},
       {"name": "Timers", "id": "ZQ:T", "props": {"5101": "ZQ:", "5102": "T", "5103": 0, "5105": 7, "5104": "T"}},
       {"name": "Pnio", "id": "PN:Dev1", "props": {"5101": "PN:", "5102": "D1/", "5103": 100, "5105": 20, "5107": 40}},
       {"name": "PnioFree", "id": "PN:Dev2", "props": {"5101": "PN:", "5102": "D2/", "5103": 64, "5105": 21}},
       {"name": "Records", "id": "PN:Rec1", "props": {"5101": "PN:", "5102": "R1/", "5103": 100, "5105": 22}}
     ]}}
  ]}
})");
}

// A data type of the frame's list and its width in bits.
struct TypeDef {
  QString name;
  QString bits;
};

inline const QString VendorServer = QStringLiteral("Korvane.FieldTest.DA.1");

// The key of the new-definition node below an opened branch of the navigator: the navigator's own,
// or one made as the navigator makes it where it keeps none (the alias branch). The branch is
// shown open, so that the user can click the node.
inline QString newDefinitionNode(frmNavigator& nav, const QString& branchKey) {
  const ui::NodeRef branch = nav.NavigatorTreeView.Nodes().find(branchKey);
  if (!branch) return {};
  QString nodeKey;
  for (ui::NodeRef n = branch->Child(); n; n = n->Next())
    if (n->Text() == NewDefinitionNodeText) nodeKey = n->Key();
  if (nodeKey.isEmpty()) {
    nodeKey = branchKey + NewDefinitionNodeText;
    const ui::NodeRef node = nav.NavigatorTreeView.Nodes().Add(branchKey, ui::tvwChild, nodeKey, NewDefinitionNodeText);
    node->setTag(navigator::TagNewDefinition);
  }
  branch->setExpanded(true);
  return nodeKey;
}

class FieldsTest : public gridtest::GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    start(fieldsWorld());
    connectWithGroup(QStringLiteral("G1"), true, VendorServer);
    nav().Show();
    nav().SetServer(form().ReturnMyOPCServer());
    ServerOPCVersion = 2;
  }

  frmNavigator& nav() { return *forms::frmNavigator; }
  New20DefinitionForm& dialog() { return *forms::New20DefinitionForm; }

  // Opens the dialog on the branch as the user does, by a click on its new-definition node; `body`
  // runs while it is shown, then the dialog is cancelled if it is still open.
  void define(const QString& branchKey, const std::function<void()>& body) {
    const ui::NodeRef branch = nav().NavigatorTreeView.Nodes().find(branchKey);
    ASSERT_TRUE(branch) << branchKey.toStdString();
    if (!branch->Expanded())
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("expand"), branchKey);
    const QString nodeKey = newDefinitionNode(nav(), branchKey);
    headless().expectForm(QStringLiteral("New20DefinitionForm")).act([this, body](ui::Form& f) {
      body();
      if (f.isLoaded() && f.Visible()) driver.click(QStringLiteral("New20DefinitionForm.Cancel"));
    });
    try {
      driver.item(QStringLiteral("frmNavigator.NavigatorTreeView"), QStringLiteral("click"), nodeKey);
    } catch (const ui::ScriptFailure& f) {
      ADD_FAILURE() << f.message.toStdString();
    }
  }

  // A control of the dialog by name and frame, as the test driver names it.
  static QString path(const QString& control, int frame) {
    return QStringLiteral("New20DefinitionForm.%1(%2)").arg(control).arg(frame);
  }
  ui::TextBox& box(const QString& control, int frame) { return driver.control<ui::TextBox>(path(control, frame)); }

  // The user's keys in a field: text typed, and the tokens "<Back>" (Backspace), "<Focus>" (the focus only), "<All>"
  // (the whole text selected) and "<Caret N>" (the caret put at N).
  void keys(const QString& control, int frame, const QStringList& steps) {
    for (const QString& s : steps) {
      if (s == QStringLiteral("<Back>")) {
        focus(control, frame);
        driver.key(path(control, frame), QStringLiteral("Backspace"));
      } else if (s == QStringLiteral("<Focus>")) {
        focus(control, frame);
      } else if (s == QStringLiteral("<All>")) {
        focus(control, frame);
        box(control, frame).userSelect(0, static_cast<int>(box(control, frame).Text().size()));
      } else if (s.startsWith(QStringLiteral("<Caret "))) {
        focus(control, frame);
        box(control, frame).userSelect(s.mid(7).chopped(1).toInt(), 0);
      } else {
        driver.type(path(control, frame), s);
      }
    }
  }
  // Gives a field the focus (as a click does) unless it has it.
  void focus(const QString& control, int frame) {
    if (dialog().ActiveControl() != &driver.control(path(control, frame))) driver.click(path(control, frame));
  }
  void chooseType(int frame, const QString& type) { driver.select(path(Type, frame), type); }

  // The frame's data types with their widths in bits and the chosen one, as the dialog's opening
  // and the data-type box leave them; `bitType`: the branch offers the type "X".
  void arrangeTypes(int frame, const std::vector<TypeDef>& types, const QString& chosen, bool bitType = true) {
    New20DefinitionForm& d = dialog();
    d.Datatype[frame].Clear();
    d.TypeNames.clear();
    d.TypeBits.clear();
    for (const TypeDef& t : types) {
      d.Datatype[frame].AddItem(t.name);
      d.TypeNames << t.name;
      d.TypeBits << t.bits;
    }
    d.BitTypeOffered = bitType ? 1 : 0;
    d.Datatype[frame].setText(chosen);
  }
  // A field opened, empty, with its range, as the field before it opens it.
  void openWithRange(const QString& control, int frame, int64_t minimum, int64_t maximum) {
    ui::Control& c = driver.control(path(control, frame));
    if (auto* t = dynamic_cast<ui::TextBox*>(&c)) t->setText(QString());
    c.setTag(QStringLiteral("%1\r\n%2").arg(minimum).arg(maximum));
    c.setEnabled(true);
    c.setBackColor(ui::vbWindowBackground);
  }

  // A field's state: "open", "closed" or "locked" (enabled, button face, as a fixed value), its
  // text in quotes.
  QString state(const QString& control, int frame) {
    const ui::Control& c = driver.control(path(control, frame));
    QString s = !c.Enabled()                              ? QStringLiteral("closed")
                : c.BackColor() == ui::vbWindowBackground ? QStringLiteral("open")
                                                          : QStringLiteral("fixed");
    if (auto* t = dynamic_cast<const ui::TextBox*>(&c)) s += QStringLiteral(" \"%1\"").arg(t->Text());
    return s;
  }
  QString rangeOf(const QString& control, int frame) {
    return driver.control(path(control, frame)).Tag().replace(QStringLiteral("\r\n"), QStringLiteral(".."));
  }
  // Whether the definition is complete: OK and Apply enabled and the alias box shown.
  bool complete(int frame) {
    return dialog().cmdOK.Enabled() && dialog().Apply.Enabled() && dialog().AliasName[frame].Visible();
  }
};

}  // namespace deftest
