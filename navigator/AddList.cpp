// The add list: the item IDs that OK adds to the group. The user fills it from the leaf list with
// the arrow button or by dragging leaves onto it, and removes entries with the other arrow, the
// Delete key or its popup menu; its popup menu and a double-click type a new entry or edit the
// current one in the add-list entry dialog (AddModify).
//
// A drag carries no item IDs: its payload only names this window's add list (the decimal digits
// of its window handle, one byte each), so that the list accepts drags from its own leaf list
// only; the drop reads the item IDs of the remembered leaves from the leaf list.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "navigator/AddModify.h"
#include "navigator/BrowseState.h"
#include "navigator/NavigatorTags.h"
#include "navigator/frmNavigator.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <cmath>
#include <optional>

using lang::LanguageResources;
using namespace navigator;

namespace {

constexpr int vbKeyDelete = 46;
constexpr int vbDropEffectNone = 0;
constexpr int vbDropEffectCopy = 1;
constexpr int vbDropEffectMove = 2;

// The number of the private drag format (kept as a 16-bit number, as the system hands it out).
int dragFormat() { return static_cast<uint16_t>(NavigatorClipboardFormat); }

}  // namespace

// ---- Arrow buttons ------------------------------------------------------------------------------------

// Copies the item IDs of the selected leaves, in list order; the copied leaves are shown ghosted
// until the list is filled again.
void frmNavigator::cmdRight_Click() {
  const ui::ListItemCollection& rows = NavigatorListView.ListItems();
  if (rows.Count() == 0 || !ListViewSelected(NavigatorListView)) return;
  std::vector<int> picked;
  for (int i = 1; i <= rows.Count(); ++i) {
    ui::ListItemRef row = rows.Item(i);
    if (!row->Selected()) continue;
    picked.push_back(i);
    row->setGhosted(true);
  }
  for (int i : picked) {
    const QString itemId = rows.Item(i)->SubItems(1);
    if (!itemId.isEmpty()) addList.AddItem(itemId);
  }
}

void frmNavigator::cmdLeft_Click() { RemoveVariable(); }

bool frmNavigator::ListViewSelected(const ui::ListView& list) const {
  int count = 0;
  const ui::ListItemCollection& rows = list.ListItems();
  for (int i = 1; i <= rows.Count(); ++i)
    if (rows.Item(i)->Selected()) ++count;
  return count > 0;
}

// ---- Removing and editing entries ----------------------------------------------------------------------

void frmNavigator::RemoveVariable() {
  MousePointerHourglass();
  for (int i = addList.ListCount() - 1; i >= 0; --i)
    if (addList.Selected(i)) addList.RemoveItem(i);
  MousePointerDefault();
}

namespace {

// Shows the add-list entry dialog with these captions and text; the accepted text, or nothing when
// the dialog was cancelled or closed. The dialog's text box is emptied after an accepted text.
std::optional<QString> askEntry(int32_t caption, int32_t okCaption, const QString& text) {
  forms::AddModify->setCaption(LanguageResources::Text(caption));
  forms::AddModify->AddModifyOK.setCaption(LanguageResources::Text(okCaption));
  forms::AddModify->AddModifyText.setText(text);
  AddModifyAccepted = false;
  forms::AddModify->Show(ui::vbModal);
  // Only an accepted dialog is still loaded: a cancelled one is not loaded again to be read.
  if (!AddModifyAccepted) return std::nullopt;
  QString accepted = forms::AddModify->AddModifyText.Text();
  forms::AddModify->AddModifyText.setText(QString());
  return accepted;
}

}  // namespace

// A new entry, typed in the entry dialog, which starts with the current entry's text; it is
// appended, also when the list holds it already.
void frmNavigator::AddVariable() {
  if (std::optional<QString> text = askEntry(lang::TextNo(1338), lang::TextNo(1339), addList.Text()))
    addList.AddItem(*text);
}

// The current entry, edited in the entry dialog; the edited entry is deselected. Without a current
// entry the accepted text is appended, so that nothing typed is lost.
void frmNavigator::ModifyVariable() {
  rt::Procedure proc("frmnavigator", "Sub ModifyVariable");
  proc.run([&] {
    std::optional<QString> text = askEntry(lang::TextNo(1340), lang::TextNo(1341), addList.Text());
    if (!text) return;
    const int index = addList.ListIndex();
    if (index < 0) {
      addList.AddItem(*text);
      return;
    }
    addList.setList(index, *text);
    addList.setSelected(index, false);
  });
}

void frmNavigator::addList_DblClick() { ModifyVariable(); }

// Delete removes the selected entries: at once with Shift, else after a question.
void frmNavigator::addList_KeyUp(int& KeyCode, int Shift) {
  rt::Procedure proc("frmnavigator", "Sub addList_KeyUp",
                     rt::argText({{"KeyCode", static_cast<int16_t>(KeyCode)}, {"Shift", static_cast<int16_t>(Shift)}}));
  proc.run([&] {
    if (KeyCode != vbKeyDelete) return;
    if (Shift == ui::vbShiftMask) {
      RemoveVariable();
      return;
    }
    if (ui::MsgBox(LanguageResources::MessageText(1273), ui::vbOKCancel, LanguageResources::MessageText(1274)) ==
        ui::vbOK)
      RemoveVariable();
  });
}

void frmNavigator::addList_MouseUp(int Button, int Shift, float X, float Y) {
  rt::Procedure proc(
      "frmnavigator", "Sub addList_MouseUp",
      rt::argText(
          {{"Button", static_cast<int16_t>(Button)}, {"Shift", static_cast<int16_t>(Shift)}, {"X", X}, {"Y", Y}}));
  proc.run([&] {
    if (Button != ui::vbRightButton) return;
    const bool entries = addList.ListCount() > 0 && addList.SelCount() > 0;
    mnuAddListAddVariable.setEnabled(true);
    mnuAddListModifyVariable.setEnabled(entries);
    mnuAddListRemoveVariable.setEnabled(entries);
    mnuAddListSelected = -1;
    PopupMenu(mnuAddList);
    int32_t code = mnuAddListSelected;
    mnuAddListCase(code);
  });
}

// 1 add an entry and 2 modify one (the entry dialog), 3 remove the selected entries.
void frmNavigator::mnuAddListCase(int32_t& code) {
  MousePointerHourglass();
  switch (code) {
    case 1:
      AddVariable();
      break;
    case 2:
      ModifyVariable();
      break;
    case 3:
      RemoveVariable();
      break;
    default:
      break;
  }
  code = 0;
  MousePointerDefault();
}

// ---- Tooltip ----------------------------------------------------------------------------------------------

void frmNavigator::addList_Click() {
  addList.setToolTipText(LanguageResources::Text(1386) + QStringLiteral(" ") + QString::number(addList.ListIndex()));
}

// The tooltip goes back to its hint once the pointer has moved more than 25 twips.
void frmNavigator::addList_MouseMove(int Button, int Shift, float X, float Y) {
  rt::Procedure proc(
      "frmnavigator", "Sub addList_MouseMove",
      rt::argText(
          {{"Button", static_cast<int16_t>(Button)}, {"Shift", static_cast<int16_t>(Shift)}, {"X", X}, {"Y", Y}}));
  proc.run([&] {
    bool taken = false;
    if (X + 25 < static_cast<float>(AddListLastMouseX) || X - 25 > static_cast<float>(AddListLastMouseX)) {
      AddListLastMouseX = static_cast<int32_t>(std::nearbyint(X));
      taken = true;
    }
    if (Y + 25 < static_cast<float>(AddListLastMouseY) || Y - 25 > static_cast<float>(AddListLastMouseY)) {
      AddListLastMouseY = static_cast<int32_t>(std::nearbyint(Y));
      taken = true;
    }
    const QString hint = LanguageResources::Text(1387);
    if (taken && addList.ToolTipText() != hint) addList.setToolTipText(hint);
  });
}

// ---- Dragging leaves onto the add list -------------------------------------------------------------------

void frmNavigator::NavigatorListView_MouseDown(int, int, float, float) {
  ListViewItemSelected = ListViewSelected(NavigatorListView);
}

void frmNavigator::NavigatorListView_MouseMove(int Button, int, float, float) {
  if (Button == ui::vbLeftButton && ListViewItemSelected) {
    if (ui::ListItemRef selected = NavigatorListView.SelectedItem()) {
      NavigatorListView.setDragIcon(selected->CreateDragImage());
      NavigatorListView.OLEDrag();
      return;
    }
  }
  if (NavigatorListView.DragIcon() != 0) NavigatorListView.setDragIcon(0);
}

void frmNavigator::NavigatorListView_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects) {
  AllowedEffects = vbDropEffectCopy | vbDropEffectMove;
  Data.Clear();
  DragIndexes.clear();
  if (!ListViewItemSelected) return;
  ListViewItemSelected = false;
  const ui::ListItemCollection& rows = NavigatorListView.ListItems();
  for (int i = 1; i <= rows.Count(); ++i) {
    ui::ListItemRef row = rows.Item(i);
    if (!row->Selected()) continue;
    DragIndexes.push_back(row->Index());
    row->setGhosted(true);
  }
  // The payload: the digits of the add list's window handle, one byte each.
  std::vector<rt::Variant> digits;
  for (QChar c : QString::number(addList.hWnd())) digits.emplace_back(static_cast<uint8_t>(c.digitValue()));
  Data.SetData(rt::Variant(rt::SafeArray::vector(rt::VT_UI1, 0, std::move(digits))), dragFormat());
}

bool frmNavigator::isOwnPayload(const ui::DataObject& Data) const {
  try {
    if (!Data.GetFormat(dragFormat())) return false;
    const rt::Variant payload = Data.GetData(dragFormat());
    if (!payload.isArray()) return false;
    QString number = QStringLiteral("0");
    for (const rt::Variant& digit : payload.array().elements()) number += QString::number(digit.toLong());
    bool ok = false;
    const qint64 handle = number.toLongLong(&ok);
    return ok && handle == addList.hWnd();
  } catch (const rt::RuntimeError&) {
    return false;
  }
}

void frmNavigator::addList_OLEDragOver(ui::DataObject& Data, int& Effect) {
  Effect = isOwnPayload(Data) ? vbDropEffectCopy : vbDropEffectNone;
}

void frmNavigator::addList_OLEDragDrop(ui::DataObject& Data) {
  if (!isOwnPayload(Data)) return;
  const ui::ListItemCollection& rows = NavigatorListView.ListItems();
  for (int index : DragIndexes) {
    try {
      const QString itemId = rows.Item(index)->SubItems(1);
      if (!itemId.isEmpty()) addList.AddItem(itemId);
    } catch (const rt::RuntimeError&) {
    }
  }
}

void frmNavigator::NavigatorListView_OLECompleteDrag(int& /*Effect*/) {
  ListViewItemSelected = false;
  const ui::ListItemCollection& rows = NavigatorListView.ListItems();
  for (int i = 1; i <= rows.Count(); ++i) {
    ui::ListItemRef row = rows.Item(i);
    if (row->Selected()) row->setGhosted(false);
  }
  DragIndexes.clear();
}
