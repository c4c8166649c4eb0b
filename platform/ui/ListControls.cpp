/*
 * Implements the list box and combo box on a shared ListControl holding items_ (text, item data,
 * selected flag), the current index, NewIndex and TopIndex. Each state change is announced by name
 * through changed(), and the hooks listIndexChanged and listCleared keep ListBox flags and
 * ComboBox edit text in step with the current item. Setters act as program code and raise runtime
 * errors on bad indexes; the user* methods act as the user, activating the form, moving focus,
 * firing events and rechecking acceptsInput between steps.
 */
#include "platform/ui/ListControls.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"

#include <algorithm>

namespace ui {

namespace {
bool is(const QString& n, const char* s) { return Control::isProperty(n, s); }
}  // namespace

// --- ListControl ----------------------------------------------------------------------------

void ListControl::AddItem(const QString& item, int index) {
  // Index -1 appends, or with Sorted inserts after the last item equal ignoring case, so equal
  // items keep the order they were added; an explicit index ignores Sorted. Example: adding banana
  // to apple, Cherry lands at position 1.
  const int count = ListCount();
  if (index < -1 || index > count) rt::raise(rt::err::InvalidProcedureCall);
  int pos = index;
  if (pos == -1) {
    pos = count;
    if (sorted_) {
      auto it = std::upper_bound(items_.begin(), items_.end(), item, [](const QString& t, const Item& i) {
        return QString::compare(t, i.text, Qt::CaseInsensitive) < 0;
      });
      pos = static_cast<int>(it - items_.begin());
    }
  }
  items_.insert(items_.begin() + pos, Item{item, 0, false});
  newIndex_ = pos;
  // The current index shifts down one when the insert lands at or above it, so it keeps pointing
  // at the same text; -1 stays -1.
  if (listIndex_ >= pos) ++listIndex_;
  changed(QStringLiteral("List"));
}

void ListControl::RemoveItem(int index) {
  if (index < 0 || index >= ListCount()) rt::raise(rt::err::InvalidProcedureCall);
  items_.erase(items_.begin() + index);
  changed(QStringLiteral("List"));
  // NewIndex is clamped to the last item, becoming -1 once the list is empty.
  if (newIndex_ >= ListCount()) newIndex_ = ListCount() - 1;
  // Removing the current item leaves no current item and runs the hook, which clears combo text or
  // list box flags; no Click is raised.
  if (listIndex_ == index) {
    listIndex_ = -1;
    changed(QStringLiteral("ListIndex"));
    listIndexChanged();
  } else if (listIndex_ > index) {
    --listIndex_;
    changed(QStringLiteral("ListIndex"));
  }
}

void ListControl::Clear() {
  items_ = std::vector<Item>();  // frees the storage too: a list may have held a great many entries
  newIndex_ = -1;
  topIndex_ = 0;
  const bool hadIndex = listIndex_ != -1;
  listIndex_ = -1;
  changed(QStringLiteral("List"));
  if (hadIndex) changed(QStringLiteral("ListIndex"));
  listCleared();
}

QString ListControl::List(int index) const {
  // Out of range returns an empty string instead of raising; ComboBox::listIndexChanged relies on
  // this with index -1.
  if (index < 0 || index >= ListCount()) return QString();
  return items_[static_cast<size_t>(index)].text;
}

void ListControl::setList(int index, const QString& text) {
  if (index < 0 || index >= ListCount()) rt::raise(381);
  items_[static_cast<size_t>(index)].text = text;
  changed(QStringLiteral("List"));
  // Renaming the current item runs the hook so a combo box shows the new text.
  if (index == listIndex_) listIndexChanged();
}

void ListControl::setListIndex(int index) {
  if (index < -1 || index >= ListCount()) rt::raise(380);
  // Setting the same index again raises no events; otherwise the hook runs before Click.
  if (index == listIndex_) return;
  listIndex_ = index;
  changed(QStringLiteral("ListIndex"));
  listIndexChanged();
  raise(Click);
}

int32_t ListControl::ItemData(int index) const {
  if (index < 0 || index >= ListCount()) rt::raise(381);
  return items_[static_cast<size_t>(index)].data;
}

void ListControl::setItemData(int index, int32_t value) {
  if (index < 0 || index >= ListCount()) rt::raise(381);
  items_[static_cast<size_t>(index)].data = value;
  changed(QStringLiteral("ItemData"));
}

void ListControl::setSorted(bool v) {
  if (sorted_ == v) return;
  sorted_ = v;
  changed(QStringLiteral("Sorted"));
}

void ListControl::setTopIndex(int v) {
  // An empty list accepts only 0.
  if (v < 0 || (v >= ListCount() && ListCount() > 0)) rt::raise(380);
  topIndex_ = v;
  changed(QStringLiteral("TopIndex"));
}

// Case-insensitive; the first match wins.
int ListControl::findItem(const QString& text) const {
  for (int i = 0; i < ListCount(); ++i)
    if (items_[static_cast<size_t>(i)].text.compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// "#n" picks by zero-based position; anything else must equal an item's text exactly, case
// included. A bad "#" number is not tried as text, and every failure raises with the control's
// name.
int ListControl::itemFromText(const QString& item) const {
  if (item.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    int i = item.mid(1).toInt(&ok);
    if (ok && i >= 0 && i < ListCount()) return i;
  } else {
    for (int i = 0; i < ListCount(); ++i)
      if (items_[static_cast<size_t>(i)].text == item) return i;
  }
  rt::raise(rt::err::InvalidProcedureCall, typeName(), QStringLiteral("%1 has no item %2").arg(qualifiedName(), item));
}

QString ListControl::property(const QString& name) const {
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest)) {
    int i = textInt(arg);
    // Indexed names such as List(2) are split into head and argument; an unknown indexed head goes
    // to noSuchProperty.
    if (is(head, "List")) return List(i);
    if (is(head, "ItemData")) return QString::number(ItemData(i));
    noSuchProperty(name);
  }
  if (is(name, "ListCount")) return QString::number(ListCount());
  if (is(name, "ListIndex")) return QString::number(listIndex_);
  if (is(name, "NewIndex")) return QString::number(newIndex_);
  if (is(name, "Sorted")) return boolText(sorted_);
  if (is(name, "TopIndex")) return QString::number(topIndex_);
  // Items is a read-only view joining all texts with '|'.
  if (is(name, "Items")) {
    QStringList l;
    for (const Item& i : items_) l << i.text;
    return l.join(QLatin1Char('|'));
  }
  return Control::property(name);
}

void ListControl::setProperty(const QString& name, const QString& value) {
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest)) {
    int i = textInt(arg);
    if (is(head, "List")) return setList(i, value);
    if (is(head, "ItemData")) return setItemData(i, textInt(value));
    noSuchProperty(name);
  }
  if (is(name, "ListIndex")) return setListIndex(textInt(value));
  if (is(name, "TopIndex")) return setTopIndex(textInt(value));
  Control::setProperty(name, value);
}

// --- ListBox --------------------------------------------------------------------------------

ListBox::ListBox(Form* form, QString name, int index) : ListControl(form, std::move(name), index) {
  assignHandle();
  setBackColor(vbWindowBackground);
  setForeColor(vbWindowText);
}

void ListBox::setMultiSelect(int v) {
  // 0 to 2 only.
  if (v < 0 || v > 2) rt::raise(380);
  if (multiSelect_ == v) return;
  multiSelect_ = v;
  changed(QStringLiteral("MultiSelect"));
}

bool ListBox::Selected(int index) const {
  if (index < 0 || index >= ListCount()) rt::raise(381);
  // In single-select mode selection is derived from the current index, not from the stored flags.
  if (multiSelect_ == vbMultiSelectNone) return index == listIndex_;
  return items_[static_cast<size_t>(index)].selected;
}

void ListBox::setSelected(int index, bool v) {
  if (index < 0 || index >= ListCount()) rt::raise(381);
  // Single-select delegates to setListIndex, so selecting another item raises Click and
  // deselecting a non-current item does nothing.
  if (multiSelect_ == vbMultiSelectNone) {
    if (v)
      setListIndex(index);
    else if (index == listIndex_)
      setListIndex(-1);
    return;
  }
  Item& item = items_[static_cast<size_t>(index)];
  bool differs = item.selected != v;
  item.selected = v;
  if (differs) changed(QStringLiteral("Selected"));
  // The item becomes current without running listIndexChanged; Click is raised only when the flag
  // actually changed.
  if (listIndex_ != index) {
    listIndex_ = index;  // the item becomes the current one
    changed(QStringLiteral("ListIndex"));
  }
  if (differs) raise(Click);
}

int ListBox::SelCount() const {
  if (multiSelect_ == vbMultiSelectNone) return listIndex_ >= 0 ? 1 : 0;
  return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

void ListBox::listIndexChanged() {
  if (multiSelect_ != vbMultiSelectNone) return;
  // In single-select mode exactly the current item is flagged, and none when listIndex_ is -1.
  for (size_t i = 0; i < items_.size(); ++i) items_[i].selected = static_cast<int>(i) == listIndex_;
}

void ListBox::userClickItem(int index, int shift) {
  // acceptsInput is checked again after activation and focus, because those steps raise events
  // whose handlers can change it.
  if (index < 0 || index >= ListCount() || !acceptsInput()) return;
  DispatchGuard guard;
  if (ActiveForm() != parentForm()) parentForm()->userActivate();
  if (canFocus()) parentForm()->moveFocus(this);
  if (!acceptsInput()) return;
  raise(MouseDown, vbLeftButton, shift, 0.f, 0.f);
  // Single-select sets the index directly rather than through setListIndex, so the one Click comes
  // at the end even when the same item is clicked again.
  if (multiSelect_ == vbMultiSelectNone) {
    listIndex_ = index;
    listIndexChanged();
    changed(QStringLiteral("ListIndex"));
  } else if (multiSelect_ == vbMultiSelectSimple || (shift & vbCtrlMask)) {
    // Simple mode or a Ctrl-click toggles one item and makes it the anchor.
    items_[static_cast<size_t>(index)].selected = !items_[static_cast<size_t>(index)].selected;
    listIndex_ = index;
    anchor_ = index;
    changed(QStringLiteral("Selected"));
    changed(QStringLiteral("ListIndex"));
  } else {
    // Extended mode: a Shift-click with an anchor selects the range between them, a plain click
    // only the item and moves the anchor. Example: anchor 2, Shift-click 5 selects items 2 to 5
    // and keeps the anchor at 2.
    int from = (shift & vbShiftMask) && anchor_ >= 0 ? std::min(anchor_, index) : index;
    int to = (shift & vbShiftMask) && anchor_ >= 0 ? std::max(anchor_, index) : index;
    for (int i = 0; i < ListCount(); ++i) items_[static_cast<size_t>(i)].selected = i >= from && i <= to;
    if (!(shift & vbShiftMask)) anchor_ = index;
    listIndex_ = index;
    changed(QStringLiteral("Selected"));
    changed(QStringLiteral("ListIndex"));
  }
  raise(MouseUp, vbLeftButton, shift, 0.f, 0.f);
  if (acceptsInput()) raise(Click);
}

void ListBox::userDblClickItem(int index) {
  if (index < 0 || index >= ListCount() || !acceptsInput()) return;
  DispatchGuard guard;
  // The double click runs a full click first, so Click precedes DblClick.
  userClickItem(index, 0);
  if (acceptsInput()) raise(DblClick);
}

void ListBox::userItemAction(const QString& action, const QString& item) {
  int i = itemFromText(item);
  if (is(action, "click") || is(action, "select"))
    userClickItem(i);
  else if (is(action, "ctrlclick"))
    userClickItem(i, vbCtrlMask);
  else if (is(action, "shiftclick"))
    userClickItem(i, vbShiftMask);
  else if (is(action, "dblclick"))
    userDblClickItem(i);
  else
    Control::userItemAction(action, item);
}

void ListBox::keyDownAction(int& keyCode, int shift) {
  Control::keyDownAction(keyCode, shift);
  // The base handler runs first and may zero keyCode; arrow keys move only in single-select mode.
  // With no current item, both Up and Down go to item 0.
  if (keyCode == 0 || !acceptsInput() || ListCount() == 0 || multiSelect_ != vbMultiSelectNone) return;
  int to = listIndex_;
  if (keyCode == vbKeyDown) to = std::min(ListCount() - 1, listIndex_ + 1);
  if (keyCode == vbKeyUp) to = std::max(0, listIndex_ - 1);
  if (keyCode == vbKeyHome) to = 0;
  if (keyCode == vbKeyEnd) to = ListCount() - 1;
  if (to != listIndex_) setListIndex(to);
}

QString ListBox::property(const QString& name) const {
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && is(head, "Selected")) return boolText(Selected(textInt(arg)));
  if (is(name, "Text")) return Text();
  if (is(name, "MultiSelect")) return QString::number(multiSelect_);
  if (is(name, "SelCount")) return QString::number(SelCount());
  return ListControl::property(name);
}

void ListBox::setProperty(const QString& name, const QString& value) {
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && is(head, "Selected")) return setSelected(textInt(arg), textBool(value));
  ListControl::setProperty(name, value);
}

// --- ComboBox -------------------------------------------------------------------------------

ComboBox::ComboBox(Form* form, QString name, int index) : ListControl(form, std::move(name), index) {
  assignHandle();
  setBackColor(vbWindowBackground);
  setForeColor(vbWindowText);
}

void ComboBox::setStyle(int v) {
  if (v < 0 || v > 2) rt::raise(380);
  if (style_ == v) return;
  style_ = v;
  changed(QStringLiteral("Style"));
}

void ComboBox::setEditText(const QString& v, bool raiseChange) {
  // The caret moves to the end even when the text is unchanged; Change is raised only for a real
  // change, when asked, and never in dropdown-list style.
  const bool differs = v != text_;
  text_ = v;
  selStart_ = static_cast<int>(text_.size());
  selLength_ = 0;
  if (!differs) return;
  changed(QStringLiteral("Text"));
  if (raiseChange && style_ != vbComboDropDownList) raise(Change);
}

void ComboBox::setText(const QString& v) {
  // A dropdown list accepts only an existing item's text (case-insensitive) and selects it with
  // Click; otherwise error 383 is raised.
  if (style_ == vbComboDropDownList) {
    int i = findItem(v);
    if (i < 0) rt::raise(383);  // 'Text' property is read-only
    setListIndex(i);
    return;
  }
  setEditText(v, true);
  // The current item follows the text: the item of that text, or none.
  int i = findItem(v);
  // In editable styles the index changes without running the hook or raising Click, so the edit
  // text is not rewritten.
  if (i != listIndex_) {
    listIndex_ = i;
    changed(QStringLiteral("ListIndex"));
  }
}

void ComboBox::listIndexChanged() {
  // Selecting an item shows its text, no item clears it (Click reports it, not Change).
  setEditText(List(listIndex_), false);
}

void ComboBox::listCleared() { setEditText(QString(), false); }

void ComboBox::setLocked(bool v) {
  if (locked_ == v) return;
  locked_ = v;
  changed(QStringLiteral("Locked"));
}

void ComboBox::setSelStart(int v) {
  if (v < 0) rt::raise(380);
  // Clamped to the text length; the selection collapses.
  selStart_ = std::min(v, static_cast<int>(text_.size()));
  selLength_ = 0;
  changed(QStringLiteral("SelStart"));
}

void ComboBox::setSelLength(int v) {
  if (v < 0) rt::raise(380);
  // Clamped to what follows the caret: text hello, SelStart 3, SelLength 10 gives 2.
  selLength_ = std::min(v, static_cast<int>(text_.size()) - selStart_);
  changed(QStringLiteral("SelLength"));
}

void ComboBox::setSelText(const QString& v) {
  if (style_ == vbComboDropDownList) rt::raise(383);
  // Replaces the selection through setText, so Change fires and the current item follows; the
  // caret then lands after the inserted text. Example: hello, SelStart 1, SelLength 3, new text X
  // gives hXo with the caret at 2.
  int caret = selStart_ + static_cast<int>(v.size());
  setText(text_.left(selStart_) + v + text_.mid(selStart_ + selLength_));
  selStart_ = std::min(caret, static_cast<int>(text_.size()));
}

void ComboBox::userDropDown() {
  if (!acceptsInput()) return;
  DispatchGuard guard;
  if (ActiveForm() != parentForm()) parentForm()->userActivate();
  if (canFocus()) parentForm()->moveFocus(this);
  if (acceptsInput()) raise(DropDown);
}

void ComboBox::userSelectItem(int index) {
  if (index < 0 || index >= ListCount() || !acceptsInput()) return;
  DispatchGuard guard;
  userDropDown();
  // Rechecked because the DropDown handler may disable the control, lock it or shrink the list.
  if (!acceptsInput() || locked_ || index >= ListCount()) return;
  if (index != listIndex_) {
    listIndex_ = index;
    changed(QStringLiteral("ListIndex"));
    listIndexChanged();
  }
  // Click is raised even when the item was already current.
  raise(Click);
}

void ComboBox::userItemAction(const QString& action, const QString& item) {
  if (is(action, "dropdown")) return userDropDown();
  if (is(action, "select") || is(action, "click")) return userSelectItem(itemFromText(item));
  Control::userItemAction(action, item);
}

void ComboBox::keyDownAction(int& keyCode, int shift) {
  Control::keyDownAction(keyCode, shift);
  if (keyCode == 0 || !acceptsInput() || locked_) return;
  if (keyCode == vbKeyDown || keyCode == vbKeyUp) {
    if (ListCount() == 0) return;
    int to = keyCode == vbKeyDown ? std::min(ListCount() - 1, listIndex_ + 1) : std::max(0, listIndex_ - 1);
    if (to != listIndex_) setListIndex(to);
    return;
  }
  if (keyCode == vbKeyDelete && style_ != vbComboDropDownList) {
    // With no selection, Delete removes the character after the caret.
    if (selLength_ == 0 && selStart_ < text_.size()) selLength_ = 1;
    if (selLength_ > 0) setSelText(QString());
  }
}

void ComboBox::keyPressAction(int& keyAscii) {
  // KeyPress is raised first so the handler can swallow the key by zeroing keyAscii.
  raise(KeyPress, keyAscii);
  if (keyAscii == 0 || !acceptsInput() || locked_) return;
  if (style_ == vbComboDropDownList) {
    // A character selects the next item that starts with it.
    if (keyAscii < 32 || ListCount() == 0) return;
    QString c(QChar(static_cast<char16_t>(keyAscii)));
    // The search starts after the current item and wraps around: with 4 items and item 2 current
    // it tries 3, 0, 1, then 2; with no current item it starts at 0.
    for (int k = 1; k <= ListCount(); ++k) {
      int i = (listIndex_ + k) % ListCount();
      if (List(i).startsWith(c, Qt::CaseInsensitive)) {
        setListIndex(i);
        return;
      }
    }
    return;
  }
  if (keyAscii == 8) {
    // With no selection, Backspace removes the character before the caret.
    if (selLength_ == 0 && selStart_ > 0) {
      --selStart_;
      selLength_ = 1;
    }
    if (selLength_ > 0) setSelText(QString());
    return;
  }
  if (keyAscii < 32) return;
  setSelText(QString(QChar(static_cast<char16_t>(keyAscii))));
}

QString ComboBox::property(const QString& name) const {
  if (is(name, "Text")) return text_;
  if (is(name, "Style")) return QString::number(style_);
  if (is(name, "Locked")) return boolText(locked_);
  if (is(name, "SelStart")) return QString::number(selStart_);
  if (is(name, "SelLength")) return QString::number(selLength_);
  if (is(name, "SelText")) return SelText();
  return ListControl::property(name);
}

void ComboBox::setProperty(const QString& name, const QString& value) {
  if (is(name, "Text")) return setText(value);
  if (is(name, "Locked")) return setLocked(textBool(value));
  ListControl::setProperty(name, value);
}

void ComboBox::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  // Only an editable style's design text is translated, and without raising Change.
  if (style_ != vbComboDropDownList && !text_.isEmpty()) setEditText(translate(text_), false);
  Control::applyDesignTexts(translate);
}

}  // namespace ui
