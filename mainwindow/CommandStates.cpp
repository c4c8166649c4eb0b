// The command states of menus and toolbar: one procedure per situation (the selected node's kind,
// connecting, disconnecting), each a column of the table below; ListCountIsNull, which adapts
// the file, view and item commands to whether the grid holds item rows; and showGroupActive, the
// group's activate and deactivate commands as the group properties set them.
//
// The procedures of the family write a property only when its value changes; SetAllToFalse,
// ListCountIsNull and showGroupActive write every property they name.
#include "core/Globals.h"
#include "core/NodeTags.h"
#include "mainwindow/ItmWrite.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"

#include <QStringList>

namespace {

using lang::LanguageResources;

// The columns of the table, in the order of its cells.
enum Column {
  // Index 0, the first cell of every row; only SetAllToFalse applies it, with compare off, so each
  // property its cells name is written even when it already holds that value.
  SetAllToFalseCol,
  // IsRoot's column hides the Server, Group and Item menus and their buttons; the situations that
  // follow it in the table show again only what their own cells name.
  IsRootCol,
  IsServerToConnectCol,
  IsConnectedServerCol,
  IsNotConnectedServerCol,
  IsNewGroupCol,
  IsActivatedGroupCol,
  IsDeactivatedGroupCol,
  // Sizes the cells arrays of StateRow and TipRow, so a new column needs a cell in every row of
  // both tables; a TipRow cell left out is value-initialised to Tip::None and skipped.
  ColumnCount
};

// A row: a menu entry or a toolbar button (1-based), and per column the words of its cell:
// on/off (Enabled), show/hide (Visible), check/uncheck (Checked), down/up (a button's Value); an
// empty cell leaves the row alone.
struct StateRow {
  // Pointer to the Form1 member this row writes; NoMenu marks a toolbar row, and applyColumn picks
  // its branch by testing this pointer.
  ui::Menu Form1::*menu;
  // The toolbar index given to Buttons().Item, read only when menu is NoMenu; menu rows carry 0.
  int button;
  // Words are applied left to right, each as its own step. Any word that is not on/off/show/hide
  // falls to the third branch, where only "check" and "down" mean true: a misspelt word unchecks a
  // menu or raises a button.
  const char* cells[ColumnCount];
};

// A typed null, so that toolbar rows initialise menu with the pointer-to-member type.
constexpr ui::Menu Form1::*NoMenu = nullptr;

// clang-format off
const StateRow States[] = {
  //                                          SetAllToFalse IsRoot       IsServerToConnect IsConnectedServer IsNotConnectedServer IsNewGroup  IsActivatedGroup   IsDeactivatedGroup
  {&Form1::mnuFileSaveProject,         0, {"off",         "off",       "off",            "on",             "off",               "on",       "on",              "on"}},
  {&Form1::mnuFileSaveProjectAs,       0, {"off",         "off",       "off",            "on",             "off",               "on",       "on",              "on"}},
  {&Form1::mnuFileLoadItems,           0, {"off",         "off",       "",               "",               "",                  "",         "on",              "on"}},
  {&Form1::mnuFileLoadItemsAppend,     0, {"off",         "off",       "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuFileSaveItemsAs,         0, {"off",         "off",       "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuFilePrintItems,          0, {"off",         "off",       "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuFilePrintItemsToFile,    0, {"off",         "off",       "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuFilePrintProjectToFile,  0, {"off",         "off",       "off",            "on",             "",                  "",         "",                ""}},
  {&Form1::mnuServer,                  0, {"",            "hide",      "show",           "show",           "show",              "",         "",                ""}},
  {&Form1::mnuServerConnect,           0, {"off",         "off",       "on",             "off",            "off",               "",         "",                ""}},
  {&Form1::mnuServerDisconnect,        0, {"off",         "off",       "off",            "on",             "off",               "",         "",                ""}},
  {&Form1::mnuServerProperties,        0, {"",            "off",       "off",            "on",             "off",               "",         "",                ""}},
  {&Form1::mnuServerSpaceDeleteServer, 0, {"",            "hide",      "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuServerDeleteServer,      0, {"",            "hide",      "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuGroup,                   0, {"",            "hide",      "",               "",               "",                  "show",     "show",            "show"}},
  {&Form1::mnuGroupAddGroup,           0, {"",            "",          "",               "",               "",                  "on",       "off",             "off"}},
  {&Form1::mnuGroupRemoveGroup,        0, {"",            "",          "",               "",               "",                  "off",      "on",              "on"}},
  {&Form1::mnuGroupAddItem,            0, {"",            "",          "",               "",               "",                  "off",      "on",              "on"}},
  {&Form1::mnuGroupActivate,           0, {"off",         "",          "",               "",               "",                  "off",      "off, check",      "on, uncheck"}},
  {&Form1::mnuGroupDeactivate,         0, {"off",         "",          "",               "",               "",                  "off",      "on, uncheck",     "off, check"}},
  {&Form1::mnuGroupProperties,         0, {"",            "",          "",               "",               "",                  "off",      "on",              "on"}},
  {&Form1::mnuItem,                    0, {"",            "hide",      "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuItemAddItem,             0, {"off",         "",          "",               "",               "",                  "",         "",                ""}},
  {&Form1::mnuItemRemoveItem,          0, {"off",         "",          "",               "",               "",                  "",         "",                ""}},
  {NoMenu,                             4, {"",            "off",       "off",            "on",             "off",               "on",       "on",              "on"}},
  {NoMenu,                             6, {"off",         "off",       "",               "",               "",                  "",         "",                ""}},
  {NoMenu,                             9, {"off",         "off, up",   "on, up",         "off, down",      "off, up",           "",         "",                ""}},
  {NoMenu,                            10, {"off",         "off, up",   "off, down",      "on, up",         "off, up",           "",         "",                ""}},
  {NoMenu,                            12, {"off",         "hide",      "",               "",               "",                  "off, up",  "show, off, down", "show, on, up"}},
  {NoMenu,                            13, {"off",         "hide",      "",               "",               "",                  "off, up",  "show, on, up",    "show, off, down"}},
  {NoMenu,                            15, {"off",         "hide, off", "",               "",               "",                  "",         "",                ""}},
  {NoMenu,                            16, {"off",         "hide",      "",               "",               "",                  "",         "",                ""}},
};
// clang-format on

// The tooltips of buttons 9, 10, 12 and 13 by column (SetAllToFalse writes none). Kinds:
//   Text:      language text n
//   Connected: language text n, " ", ConnectedServerName
//   NewGroup:  language text 1388, " ", NewGroupNodeText, " ", language text n
//   GroupText: language text 60, " ", the current group's name, " ", language text n
//   TextGroup: language text n, " ", the current group's name
enum class Tip { None, Text, Connected, NewGroup, GroupText, TextGroup };

// kind picks how tipText builds the text; number is the language text n of that kind.
struct TipCell {
  Tip kind;
  int32_t number;
};

// One tooltip per column for button `button`; rows here and in States are independent, so a
// button's tip can change in a column whose state cell is empty.
struct TipRow {
  int button;
  TipCell cells[ColumnCount];
};

using lang::TextNo;
// applyColumn skips a cell of this kind, leaving the button's current tooltip in place.
constexpr TipCell None{Tip::None, 0};

// clang-format off
const TipRow Tips[] = {
  {9,  {None, {Tip::Text, TextNo(43)}, {Tip::Text, TextNo(45)}, {Tip::Connected, TextNo(1391)}, {Tip::Connected, TextNo(1391)},
        None, None, None}},
  {10, {None, {Tip::Text, TextNo(44)}, {Tip::Text, TextNo(46)}, {Tip::Connected, TextNo(1392)}, {Tip::Connected, TextNo(1392)},
        None, None, None}},
  {12, {None, None, {Tip::NewGroup, TextNo(1389)}, {Tip::NewGroup, TextNo(1389)}, {Tip::NewGroup, TextNo(1389)},
        {Tip::NewGroup, TextNo(1389)}, {Tip::GroupText, TextNo(1393)}, {Tip::TextGroup, TextNo(1395)}}},
  {13, {None, None, {Tip::NewGroup, TextNo(1390)}, {Tip::NewGroup, TextNo(1390)}, {Tip::NewGroup, TextNo(1390)},
        {Tip::NewGroup, TextNo(1390)}, {Tip::TextGroup, TextNo(1394)}, {Tip::GroupText, TextNo(1396)}}},
};
// clang-format on

QString groupName() {
  // Only the GroupText and TextGroup kinds call this, and they appear only in the activated and
  // deactivated columns, so IsActivatedGroup and IsDeactivatedGroup need CurrentGroup to be set.
  if (!CurrentGroup) rt::raise(rt::err::ObjectNotSet);
  return CurrentGroup->Name();
}

// Joins the parts with single spaces. For button 12 in IsNewGroup: Text(1388) + " " +
// NewGroupNodeText + " " + Text(1389). Texts 1388 and 60 are fixed; only the last part comes from
// the cell.
QString tipText(const TipCell& c) {
  const QString blank = QStringLiteral(" ");
  switch (c.kind) {
    case Tip::None:
      return {};
    case Tip::Text:
      return LanguageResources::Text(c.number);
    case Tip::Connected:
      return LanguageResources::Text(c.number) + blank + ConnectedServerName;
    case Tip::NewGroup:
      return LanguageResources::Text(1388) + blank + NewGroupNodeText + blank + LanguageResources::Text(c.number);
    case Tip::GroupText:
      return LanguageResources::Text(60) + blank + groupName() + blank + LanguageResources::Text(c.number);
    case Tip::TextGroup:
      return LanguageResources::Text(c.number) + blank + groupName();
  }
  // Reached only for a kind value outside the enumerators; the tooltip then becomes empty.
  return {};
}

// Applies one column of the tables to the window; `compare`: write only what changes.
void applyColumn(Form1& form, Column column, bool compare, rt::Procedure& proc) {
  // All state rows first, in table order, then all tooltips; within a cell the words run in their
  // written order.
  for (const StateRow& row : States) {
    const QString cell = QLatin1String(row.cells[column]);
    // An empty cell leaves the row exactly as the previous procedure left it.
    if (cell.isEmpty()) continue;
    // "off, up" splits into "off" and " up"; trimmed() removes the space so the comparisons below
    // match.
    for (const QString& raw : cell.split(QLatin1Char(','))) {
      const QString word = raw.trimmed();
      proc.step([&] {
        if (row.menu) {
          ui::Menu& entry = form.*row.menu;
          if (word == QLatin1String("on") || word == QLatin1String("off")) {
            const bool v = word == QLatin1String("on");
            // With compare on, the setter runs only on a difference, e.g. a Disconnect entry
            // already enabled is not written again by IsConnectedServer.
            if (!compare || entry.Enabled() != v) entry.setEnabled(v);
          } else if (word == QLatin1String("show") || word == QLatin1String("hide")) {
            const bool v = word == QLatin1String("show");
            if (!compare || entry.Visible() != v) entry.setVisible(v);
          } else {
            const bool v = word == QLatin1String("check");
            if (!compare || entry.Checked() != v) entry.setChecked(v);
          }
          // Menu rows end here; the button branch below is never reached for them.
          return;
        }
        // Looked up by its 1-based index on every word, so a cell of three words fetches the
        // button three times.
        ui::ButtonRef button = form.DadOdeToolbar.Buttons().Item(row.button);
        if (word == QLatin1String("on") || word == QLatin1String("off")) {
          const bool v = word == QLatin1String("on");
          if (!compare || button->Enabled() != v) button->setEnabled(v);
        } else if (word == QLatin1String("show") || word == QLatin1String("hide")) {
          const bool v = word == QLatin1String("show");
          if (!compare || button->Visible() != v) button->setVisible(v);
        } else {
          // Only "down" presses; "up", like any other word here, gives tbrUnpressed.
          const int v = word == QLatin1String("down") ? ui::tbrPressed : ui::tbrUnpressed;
          if (!compare || button->Value() != v) button->setValue(v);
        }
      });
    }
  }
  // Tooltips run after the states, reading ConnectedServerName, NewGroupNodeText or the current
  // group's name at the moment of the call.
  for (const TipRow& row : Tips) {
    const TipCell& c = row.cells[column];
    if (c.kind == Tip::None) continue;
    proc.step([&] {
      const QString text = tipText(c);
      ui::ButtonRef button = form.DadOdeToolbar.Buttons().Item(row.button);
      // Only the text is compared; a tip whose parts are unchanged is not written again.
      if (!compare || button->ToolTipText() != text) button->setToolTipText(text);
    });
  }
}

}  // namespace

// The one procedure with compare off. Its column holds only "off" and empty cells and has no
// tooltips, so it disables commands without showing or hiding anything.
void Form1::SetAllToFalse() {
  rt::Procedure proc("ItmWrite", "Sub SetAllToFalse");
  proc.run([&] { applyColumn(*this, SetAllToFalseCol, false, proc); });
}

// compare on: each procedure from here to IsDeactivatedGroup writes only the properties of its
// column that differ from the window's current state.
void Form1::IsRoot() {
  rt::Procedure proc("ItmWrite", "Sub IsRoot");
  proc.run([&] { applyColumn(*this, IsRootCol, true, proc); });
}

void Form1::IsServerToConnect() {
  rt::Procedure proc("ItmWrite", "Sub IsServerToConnect");
  proc.run([&] { applyColumn(*this, IsServerToConnectCol, true, proc); });
}

// e.g. enables Disconnect and Properties, presses button 9 down and raises button 10, and sets
// both tooltips to text 1391 or 1392 followed by ConnectedServerName.
void Form1::IsConnectedServer() {
  rt::Procedure proc("ItmWrite", "Sub IsConnectedServer");
  proc.run([&] { applyColumn(*this, IsConnectedServerCol, true, proc); });
}

void Form1::IsNotConnectedServer() {
  rt::Procedure proc("ItmWrite", "Sub IsNotConnectedServer");
  proc.run([&] { applyColumn(*this, IsNotConnectedServerCol, true, proc); });
}

void Form1::IsNewGroup() {
  rt::Procedure proc("ItmWrite", "Sub IsNewGroup");
  proc.run([&] { applyColumn(*this, IsNewGroupCol, true, proc); });
}

// Besides the states, sets the tooltips of buttons 12 and 13 from the current group's name; see
// groupName.
void Form1::IsActivatedGroup() {
  rt::Procedure proc("ItmWrite", "Sub IsActivatedGroup");
  proc.run([&] { applyColumn(*this, IsActivatedGroupCol, true, proc); });
}

void Form1::IsDeactivatedGroup() {
  rt::Procedure proc("ItmWrite", "Sub IsDeactivatedGroup");
  proc.run([&] { applyColumn(*this, IsDeactivatedGroupCol, true, proc); });
}

// Writes with no comparison and no error procedure, and touches only the activate and deactivate
// entries and buttons 12 and 13. For active = true, Activate is disabled and checked, Deactivate
// enabled and unchecked, 12 disabled and pressed, 13 enabled and raised, as in the activated
// column, but without showing the buttons or changing tooltips.
void Form1::showGroupActive(bool active) {
  mnuGroupActivate.setEnabled(!active);
  mnuGroupActivate.setChecked(active);
  mnuGroupDeactivate.setEnabled(active);
  mnuGroupDeactivate.setChecked(!active);
  const ui::ButtonRef activate = DadOdeToolbar.Buttons().Item(12);
  const ui::ButtonRef deactivate = DadOdeToolbar.Buttons().Item(13);
  activate->setEnabled(!active);
  activate->setValue(active ? ui::tbrPressed : ui::tbrUnpressed);
  deactivate->setEnabled(active);
  deactivate->setValue(active ? ui::tbrUnpressed : ui::tbrPressed);
}

// The resets below always run; then at most one of the two branches adds to them, and with
// neither, the item commands stay off.
void Form1::ListCountIsNull() {
  rt::Procedure proc("ItmWrite", "Sub ListCountIsNull");
  proc.run([&] {
    auto button = [&](int index) { return DadOdeToolbar.Buttons().Item(index); };
    mnuFileLoadItems.setEnabled(false);
    mnuItem.setVisible(false);
    mnuItemActivate.setEnabled(false);
    mnuItemDeactivate.setEnabled(false);
    SelectedItemInValid();

    // GridRowLimit() above 1 is taken as a grid with item rows. Load items, switched off above, is
    // switched on again by this list. The return keeps the tree branch from running.
    if (DadOdeGrid.GridRowLimit() > 1) {
      mnuItem.setVisible(true);
      for (ui::Menu* m :
           {&mnuFileLoadItems, &mnuFileLoadItemsAppend, &mnuFileSaveItemsAs, &mnuFileSaveProject, &mnuFileSaveProjectAs,
            &mnuFilePrintItems, &mnuFilePrintItemsToFile, &mnuFilePrintProjectToFile, &mnuViewRefresh})
        m->setEnabled(true);
      // In the toolbar dispatcher, 6 prints items, 4 saves, 15 adds and 16 removes an item;
      // removal stays disabled but visible.
      button(6)->setEnabled(true);
      button(4)->setEnabled(true);
      button(15)->setEnabled(true);
      button(15)->setVisible(true);
      button(16)->setEnabled(false);
      button(16)->setVisible(true);
      return;
    }

    // Without a selected node, or with the root selected (no parent), only the resets above stand.
    ui::NodeRef node = DadOdeTreeView.SelectedItem();
    if (node && node->Parent()) {
      // The new-group node keeps its own images; any other non-root node is given images 20 and
      // 21.
      if (node->Tag() != NodeTags::newGroup(NewGroupNodeText)) {
        node->setImage(20);
        node->setSelectedImage(21);
      }
      mnuItem.setVisible(true);
      mnuFileLoadItems.setEnabled(true);
      // Load items is on, but append, save, print and refresh are off; unlike the branch above,
      // buttons 4 and 16 are left unchanged.
      for (ui::Menu* m : {&mnuFileLoadItemsAppend, &mnuFileSaveItemsAs, &mnuFilePrintItems, &mnuFilePrintItemsToFile,
                          &mnuFilePrintProjectToFile, &mnuViewRefresh})
        m->setEnabled(false);
      button(6)->setEnabled(false);
      button(15)->setEnabled(true);
      button(15)->setVisible(true);
      button(16)->setEnabled(false);
      button(16)->setVisible(true);
    }
  });
}
