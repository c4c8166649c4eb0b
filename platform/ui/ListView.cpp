/*
 * Implements the ListView control: its column headers, its list items, the two collections that
 * own them, the selection state, simulated user input and text-based property access. Each
 * ColumnHeader and ListItem keeps a back pointer list_ to its ListView, and removal, Clear and the
 * view's destructor reset it so that code still holding a reference can detect a deleted element.
 * Items live in slots_, and every change is reported through changed() under the names
 * "ListItems", "ColumnHeaders" or "SelectedItem". The raw pointers selected_, anchor_ and
 * pressItem_ track the selected item, the Shift-range anchor and the item pressed between mouse
 * down and click. Scripted actions name an item as text; itemFor resolves it and pointFor turns it
 * into coordinates, so scripted input goes through the same mouse handlers as real input.
 */
#include "platform/ui/ListView.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Keys.h"

#include <algorithm>
#include <cmath>

namespace ui {

// --- ColumnHeader ------------------------------------------------------------------------------

void ColumnHeader::setText(const QString& text) {
  // The header is notified even when the text is unchanged, but only while the header is still
  // attached to a list.
  text_ = text;
  if (list_) list_->changed(QStringLiteral("ColumnHeaders"));
}

void ColumnHeader::setWidth(int twips) {
  // A width of zero is accepted; only negative widths raise.
  if (twips < 0) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  width_ = twips;
  if (list_) list_->changed(QStringLiteral("ColumnHeaders"));
}

void ColumnHeader::setAlignment(int alignment) {
  // Only alignments from lvwColumnLeft to lvwColumnCenter are accepted.
  if (alignment < lvwColumnLeft || alignment > lvwColumnCenter) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  alignment_ = alignment;
  if (list_) list_->changed(QStringLiteral("ColumnHeaders"));
}

// The result is the 1-based position, found by a linear scan. A detached header, or one not found
// in its list, raises ControlDeleted.
int ColumnHeader::Index() const {
  if (!list_) raiseCommonControlsError(ccerr::ControlDeleted);
  const auto& cols = list_->columns_.cols_;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (cols[i].get() == this) return static_cast<int>(i) + 1;
  }
  raiseCommonControlsError(ccerr::ControlDeleted);
}

// Left is the sum of the widths of the columns before this one. For example, with widths 1000 and
// 1500, the third column's Left is 2500.
int ColumnHeader::Left() const {
  if (!list_) raiseCommonControlsError(ccerr::ControlDeleted);
  int left = 0;
  for (const auto& c : list_->columns_.cols_) {
    if (c.get() == this) return left;
    left += c->width_;
  }
  return left;
}

namespace {
// Key extractor that the cc helpers use for duplicate-key checks and key lookup.
QString columnKey(const ColumnHeader& c) { return c.Key(); }
}  // namespace

ColumnHeaderRef ColumnHeaderCollection::Add(int index, const QString& key, const QString& text, int width,
                                            int alignment) {
  // The index is checked before the key, so an out-of-range index raises IndexOutOfBounds even
  // when the key is also a duplicate. Both checks come before any allocation, so a failure leaves
  // the collection unchanged.
  if (index < 0 || index > Count() + 1) raiseCommonControlsError(ccerr::IndexOutOfBounds);
  cc::checkNewKey(cols_, key, columnKey);
  auto col = std::make_shared<ColumnHeader>();
  col->list_ = &list_;
  col->key_ = key;
  col->text_ = text;
  // A negative width keeps the header's default width.
  if (width >= 0) col->width_ = width;
  col->alignment_ = alignment;
  cc::insertAt(cols_, index, col);
  list_.changed(QStringLiteral("ColumnHeaders"));
  return col;
}

void ColumnHeaderCollection::Remove(int index) {
  // The index is resolved through itemByIndex before the erase, which then treats it as 1-based.
  // Clearing the back pointer makes Index and Left on a held reference raise ControlDeleted.
  cc::itemByIndex(cols_, index)->list_ = nullptr;
  cols_.erase(cols_.begin() + (index - 1));
  list_.changed(QStringLiteral("ColumnHeaders"));
}

void ColumnHeaderCollection::Clear() {
  // Every back pointer is reset, so references that callers still hold see their headers as
  // deleted.
  for (auto& c : cols_) c->list_ = nullptr;
  cols_.clear();
  list_.changed(QStringLiteral("ColumnHeaders"));
}

ColumnHeaderRef ColumnHeaderCollection::Item(int index) const { return cc::itemByIndex(cols_, index); }

ColumnHeaderRef ColumnHeaderCollection::Item(const QString& key) const { return cc::itemByKey(cols_, key, columnKey); }

// --- ListItem ------------------------------------------------------------------------------------

void ListItem::check() const {
  // Raises for an item that was removed or whose ListView was destroyed.
  if (!list_) raiseCommonControlsError(ccerr::ControlDeleted);
}

QString ListItem::Key() const { return cc::read(list_, key_); }

void ListItem::setKey(const QString& key) {
  check();
  // The key change goes through slots_, which maintains the key lookup.
  list_->slots_.setKey(*this, key);
}

QString ListItem::Text() const { return cc::read(list_, text_); }

void ListItem::setText(const QString& text) {
  // A redraw notice is sent only when assign reports that the value actually changed.
  if (cc::assign(list_, text_, text)) list_->itemsChanged();
}

QString ListItem::SubItems(int i) const {
  check();
  // Valid sub-item indexes run from 1 to column count minus 1. With three columns, only 1 and 2
  // are valid; with zero or one column, every index raises.
  if (i < 1 || i >= std::max(1, list_->columns_.Count())) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  size_t at = static_cast<size_t>(i - 1);
  // A sub-item that was never stored reads as empty text.
  return at < subItems_.size() ? subItems_[at] : QString();
}

void ListItem::setSubItems(int i, const QString& text) {
  check();
  if (i < 1 || i >= std::max(1, list_->columns_.Count())) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  size_t at = static_cast<size_t>(i - 1);
  if (at >= subItems_.size()) {
    // Storage grows only when needed, so setting empty text past the stored end does nothing and
    // sends no notification.
    if (text.isEmpty()) return;
    subItems_.resize(at + 1);
  }
  // Unchanged text sends no notification.
  if (subItems_[at] == text) return;
  subItems_[at] = text;
  list_->itemsChanged();
}

QString ListItem::Tag() const { return cc::read(list_, tag_); }

// Tag is not displayed, so setting it sends no ListItems notification.
void ListItem::setTag(const QString& tag) { cc::assign(list_, tag_, tag); }

int ListItem::Icon() const { return cc::read(list_, icon_); }

void ListItem::setIcon(int image) {
  if (cc::assign(list_, icon_, image)) list_->itemsChanged();
}

int ListItem::SmallIcon() const { return cc::read(list_, smallIcon_); }

void ListItem::setSmallIcon(int image) {
  if (cc::assign(list_, smallIcon_, image)) list_->itemsChanged();
}

bool ListItem::Selected() const { return cc::read(list_, selected_); }

void ListItem::setSelected(bool selected) {
  check();
  // Selecting in single-select mode deselects every other item. Deselecting, or selecting in
  // multi-select mode, toggles only this item.
  if (selected && !list_->multiSelect_) {
    list_->selectOnly(this);
  } else {
    list_->setSelectedInternal(this, selected);
  }
}

bool ListItem::Ghosted() const { return cc::read(list_, ghosted_); }

void ListItem::setGhosted(bool ghosted) {
  if (cc::assign(list_, ghosted_, ghosted)) list_->itemsChanged();
}

int32_t ListItem::ForeColor() const { return cc::read(list_, foreColor_); }

void ListItem::setForeColor(int32_t color) {
  if (cc::assign(list_, foreColor_, color)) list_->itemsChanged();
}

bool ListItem::Bold() const { return cc::read(list_, bold_); }

void ListItem::setBold(bool bold) {
  if (cc::assign(list_, bold_, bold)) list_->itemsChanged();
}

int ListItem::Index() const {
  check();
  return list_->slots_.indexOf(*this);
}

void ListItem::EnsureVisible() {
  check();
  // EnsureVisible only scrolls up. A row at or below topIndex_ leaves the scroll position
  // unchanged.
  int row = Index() - 1;
  if (row < list_->topIndex_) list_->setTopIndex(row);
}

int ListItem::CreateDragImage() const {
  check();
  return cc::nextDragImage();
}

// --- ListItemCollection ----------------------------------------------------------------------------

ListItemRef ListItemCollection::Add(int index, const QString& key, const QString& text, int icon, int smallIcon) {
  ListView& l = list_;
  int count = Count();
  // Items accept the same index range as column headers, and the key is checked before the item is
  // created.
  if (index < 0 || index > count + 1) raiseCommonControlsError(ccerr::IndexOutOfBounds);
  l.slots_.checkNewKey(key);
  auto item = std::make_shared<ListItem>();
  item->list_ = &l;
  item->key_ = key;
  item->text_ = text;
  item->icon_ = icon;
  item->smallIcon_ = smallIcon;
  l.slots_.insert(item, index);
  l.itemsChanged();
  return item;
}

// Item() resolves the index or key before the call; detach does the selection and pointer
// bookkeeping.
void ListItemCollection::Remove(int index) { list_.detach(Item(index).get()); }

void ListItemCollection::Remove(const QString& key) { list_.detach(Item(key).get()); }

void ListItemCollection::Clear() {
  ListView& l = list_;
  const std::vector<ListItemRef> keep = l.slots_.takeAll();  // the removed items live until the end
  for (const ListItemRef& item : keep) {
    // Null entries in the taken list are skipped.
    if (item) item->list_ = nullptr;
  }
  // These raw pointers would dangle once keep releases the items, so they are reset along with the
  // scroll position.
  l.selected_ = nullptr;
  l.anchor_ = nullptr;
  l.pressItem_ = nullptr;
  l.topIndex_ = 0;
  l.itemsChanged();
}

int ListItemCollection::Count() const { return list_.slots_.count(); }
ListItemRef ListItemCollection::Item(int index) const { return list_.slots_.item(index); }
ListItemRef ListItemCollection::Item(const QString& key) const { return list_.slots_.item(key); }
ListItemRef ListItemCollection::find(const QString& key) const { return list_.slots_.find(key); }

// --- ListView ------------------------------------------------------------------------------------

ListView::ListView(Form* form, QString name, int index)
    : Control(form, std::move(name), index), items_(*this), columns_(*this) {
  setBackColor(vbWindowBackground);
  setForeColor(vbWindowText);
  assignHandle();
}

// Detaching every item and header makes outstanding references raise ControlDeleted instead of
// using a destroyed view.
ListView::~ListView() {
  for (const ListItemRef& item : slots_.entries()) {
    if (item) item->list_ = nullptr;
  }
  for (auto& c : columns_.cols_) c->list_ = nullptr;
}

const std::vector<ListItemRef>& ListView::items() const { return slots_.items(); }

void ListView::itemsChanged() { changed(QStringLiteral("ListItems")); }

void ListView::detach(ListItem* item) {
  // keep holds the item alive for the rest of this function while its slot is released.
  ListItemRef keep = slots_.take(*item);
  bool selectionChanged = false;
  if (item->selected_) {
    item->selected_ = false;
    selectionChanged = true;
  }
  // When the removed item was SelectedItem, the first still-selected item in slot order takes its
  // place, or none.
  if (selected_ == item) {
    selected_ = nullptr;
    for (const auto& other : slots_.entries()) {
      if (other && other->selected_) {
        selected_ = other.get();
        break;
      }
    }
  }
  if (anchor_ == item) anchor_ = nullptr;
  if (pressItem_ == item) pressItem_ = nullptr;
  item->list_ = nullptr;
  itemsChanged();
  // ListItems changes on every removal; SelectedItem changes only when the removed item was
  // selected.
  if (selectionChanged) changed(QStringLiteral("SelectedItem"));
}

void ListView::setSelectedInternal(ListItem* item, bool selected) {
  // An item already in the requested state sends no notification, but selecting it still makes it
  // SelectedItem.
  if (item->selected_ == selected) {
    if (selected) selected_ = item;
    return;
  }
  item->selected_ = selected;
  if (selected) {
    selected_ = item;
  } else if (selected_ == item) {
    selected_ = nullptr;
    for (const auto& other : slots_.items()) {
      if (other->selected_) {
        selected_ = other.get();
        break;
      }
    }
  }
  changed(QStringLiteral("SelectedItem"));
}

// Clears every other item's selection and selects item; a null item clears the whole selection.
// The notice is sent only when some flag changed or selected_ moved.
void ListView::selectOnly(ListItem* item) {
  bool any = false;
  for (const auto& other : slots_.entries()) {
    if (other && other.get() != item && other->selected_) {
      other->selected_ = false;
      any = true;
    }
  }
  if (item) {
    if (!item->selected_) any = true;
    item->selected_ = true;
  }
  if (selected_ != item) any = true;
  selected_ = item;
  if (any) changed(QStringLiteral("SelectedItem"));
}

// Returns a null reference when nothing is selected.
ListItemRef ListView::SelectedItem() const { return selected_ ? selected_->shared_from_this() : nullptr; }

void ListView::setSelectedItem(const ListItemRef& item) {
  // An item from another view, or one already removed, raises ControlDeleted. A null item clears
  // both the selection and the anchor.
  if (item && item->list_ != this) raiseCommonControlsError(ccerr::ControlDeleted);
  selectOnly(item.get());
  anchor_ = item.get();
}

void ListView::setView(int view) {
  if (view < lvwIcon || view > lvwReport) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  // Setting the current view again sends no notification.
  if (view == view_) return;
  view_ = view;
  changed(QStringLiteral("View"));
}

void ListView::setMultiSelect(bool v) {
  // Unlike setView, this setter and the ones below notify even when the value is unchanged.
  multiSelect_ = v;
  changed(QStringLiteral("MultiSelect"));
}

void ListView::setHideColumnHeaders(bool v) {
  hideColumnHeaders_ = v;
  changed(QStringLiteral("HideColumnHeaders"));
}

void ListView::setFullRowSelect(bool v) {
  fullRowSelect_ = v;
  changed(QStringLiteral("FullRowSelect"));
}

void ListView::setGridLines(bool v) {
  gridLines_ = v;
  changed(QStringLiteral("GridLines"));
}

void ListView::setIcons(ImageList* list) {
  icons_ = list;
  changed(QStringLiteral("Icons"));
}

void ListView::setSmallIcons(ImageList* list) {
  smallIcons_ = list;
  changed(QStringLiteral("SmallIcons"));
}

// Stored without a change notice.
void ListView::setDragIcon(int handle) { dragIcon_ = handle; }

void ListView::setItemHeight(int twips) {
  // Non-positive heights are ignored, so the row arithmetic in HitTest never divides by zero.
  if (twips > 0) itemHeight_ = twips;
}

// Clamped at 0 only; there is no upper bound.
void ListView::setTopIndex(int row) { topIndex_ = std::max(0, row); }

// In report view with headers shown, the header takes one item height at the top.
int ListView::headerHeight() const { return (view_ == lvwReport && !hideColumnHeaders_) ? itemHeight_ : 0; }

// Rows are itemHeight_ tall below the header, counted from topIndex_. Example: itemHeight 240 in
// report view gives a 240 header; y = 600 gives floor(360/240) = 1, so the row is topIndex_ + 1.
// There is no upper bound on x.
ListItemRef ListView::HitTest(float x, float y) const {
  if (x < 0 || y < static_cast<float>(headerHeight())) return nullptr;
  const auto& all = slots_.items();
  long row = topIndex_ +
             static_cast<long>(std::floor((y - static_cast<float>(headerHeight())) / static_cast<float>(itemHeight_)));
  if (row < 0 || row >= static_cast<long>(all.size())) return nullptr;
  return all[static_cast<size_t>(row)];
}

void ListView::pointFor(const ListItem* item, float& x, float& y) {
  int row = slots_.indexOf(*item) - 1;
  // Scrolls up if needed. x is fixed at 200 and y is the middle of the row. Example: row 3,
  // topIndex 0, height 240, header 240 gives y = 240 + 720 + 120 = 1080, which HitTest maps back
  // to row 3.
  if (row < topIndex_) setTopIndex(row);
  x = 200;
  y = static_cast<float>(headerHeight() + (row - topIndex_) * itemHeight_ + itemHeight_ / 2);
}

void ListView::userMouseDown(int button, int shift, float x, float y) {
  if (acceptsInput()) {
    ListItemRef item = HitTest(x, y);
    // The pressed item is recorded so userClickAction can tell that this press already did the
    // selecting.
    pressItem_ = item.get();
    pressHandled_ = true;
    if (!item) {
      // A left click on empty space without Ctrl clears the selection; a right click or Ctrl-click
      // there keeps it.
      if (button == vbLeftButton && !(shift & vbCtrlMask)) selectOnly(nullptr);
    } else if (button == vbRightButton) {
      // A right click on an unselected item selects only that item; a right click on a selected
      // item keeps the current multi-selection.
      if (!item->selected_) {
        selectOnly(item.get());
        anchor_ = item.get();
      }
    } else if (multiSelect_ && (shift & vbCtrlMask)) {
      setSelectedInternal(item.get(), !item->selected_);
      anchor_ = item.get();
    } else if (multiSelect_ && (shift & vbShiftMask) && anchor_) {
      const auto& all = slots_.items();
      size_t a = anchor_->slot_, b = item->slot_;
      if (a > b) std::swap(a, b);
      // Selects the slots from a to b inclusive and deselects all others. The anchor stays put, so
      // successive Shift-clicks extend from the same item.
      for (size_t i = 0; i < all.size(); ++i) all[i]->selected_ = i >= a && i <= b;
      selected_ = item.get();
      changed(QStringLiteral("SelectedItem"));
    } else {
      selectOnly(item.get());
      anchor_ = item.get();
    }
  }
  // The base handler runs even when the control accepts no input.
  Control::userMouseDown(button, shift, x, y);
}

void ListView::userClickAction(int button, int shift, float x, float y) {
  ListItemRef item = HitTest(x, y);
  // A click on a different item than the one pressed replays the mouse down, so selection matches
  // a real press.
  if (!pressHandled_ || item.get() != pressItem_) {
    // Not pressed through userMouseDown (or pressed elsewhere): select as the press would.
    pressHandled_ = false;
    userMouseDown(button, shift, x, y);
  }
  // Reset here so the next click is handled on its own.
  pressHandled_ = false;
  pressItem_ = nullptr;
  // ItemClick is raised only for the left button, and not when handlers during the press removed
  // the item.
  if (item && !item->removed() && button == vbLeftButton) raise(ItemClick, item);
  Control::userClickAction(button, shift, x, y);
}

void ListView::keyDownAction(int& keyCode, int shift) {
  // keyCode is read after the base handler, which receives it by reference and may change it.
  Control::keyDownAction(keyCode, shift);
  const auto& all = slots_.items();
  if (all.empty()) return;
  // With no selection, row is -1, so both Up and Down land on the first item.
  int row = selected_ ? static_cast<int>(selected_->slot_) : -1;
  int target;
  switch (keyCode) {
    case vbKeyUp:
      target = std::max(0, row - 1);
      break;
    case vbKeyDown:
      target = std::min(static_cast<int>(all.size()) - 1, row + 1);
      break;
    case vbKeyHome:
      target = 0;
      break;
    case vbKeyEnd:
      target = static_cast<int>(all.size()) - 1;
      break;
    default:
      return;
  }
  // An unchanged target, such as Up on the first item, leaves the selection and anchor alone.
  if (target == row) return;
  ListItem* item = all[static_cast<size_t>(target)].get();
  selectOnly(item);
  anchor_ = item;
}

ListItemRef ListView::itemFor(const QString& item) const {
  // "#3" means index 3. Text after '#' that is not a number falls through to key and text lookup
  // of the whole string.
  if (item.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    int index = item.mid(1).toInt(&ok);
    if (ok) return items_.Item(index);
  }
  const QString key = cc::unquote(item);
  // A key match wins over a text match, and the text comparison is exact.
  if (ListItemRef byKey = items_.find(key)) return byKey;
  for (const ListItemRef& i : items()) {
    if (i->text_ == key) return i;
  }
  return items_.Item(key);  // 35601
}

void ListView::userItemClick(const QString& item, int button, int shift) {
  ListItemRef it = itemFor(item);
  float x, y;
  // The resolved item is converted to coordinates so the click takes the same path as a mouse
  // click.
  pointFor(it.get(), x, y);
  userClick(button, shift, x, y);
}

void ListView::userItemDblClick(const QString& item) {
  ListItemRef it = itemFor(item);
  float x, y;
  pointFor(it.get(), x, y);
  userDblClick(vbLeftButton, 0, x, y);
}

void ListView::userColumnClick(int index) {
  // The column is looked up first, so a bad index raises even when the control accepts no input.
  ColumnHeaderRef col = columns_.Item(index);
  if (!acceptsInput()) return;
  raise(ColumnClick, col);
}

void ListView::userItemAction(const QString& action, const QString& item) {
  // Action names are matched case-insensitively; unrecognised actions go to the base control.
  const QString a = action.toLower();
  if (a == QLatin1String("click")) return userItemClick(item);
  if (a == QLatin1String("ctrlclick")) return userItemClick(item, vbLeftButton, vbCtrlMask);
  if (a == QLatin1String("shiftclick")) return userItemClick(item, vbLeftButton, vbShiftMask);
  if (a == QLatin1String("rclick")) return userItemClick(item, vbRightButton);
  if (a == QLatin1String("dblclick")) return userItemDblClick(item);
  if (a == QLatin1String("press")) {
    ListItemRef it = itemFor(item);
    float x, y;
    pointFor(it.get(), x, y);
    // Only the press is simulated. It leaves pressItem_ and pressHandled_ set, so a later click on
    // the same item does not repeat the selection.
    if (acceptsInput()) userMouseDown(vbLeftButton, 0, x, y);
    return;
  }
  if (a == QLatin1String("columnclick")) return userColumnClick(textInt(item));
  Control::userItemAction(action, item);
}

QString ListView::itemProperty(const ListItem& item, const QString& m) const {
  QString head, arg, rest;
  // Indexed names such as SubItems(2) are handled first. Icon, SmallIcon and Index can be read
  // here but not set in setItemProperty.
  if (splitIndexed(m, head, arg, rest) && Control::isProperty(head, "SubItems") && rest.isEmpty()) {
    return item.SubItems(textInt(arg));
  }
  if (Control::isProperty(m, "Key")) return item.Key();
  if (Control::isProperty(m, "Text")) return item.Text();
  if (Control::isProperty(m, "Tag")) return item.Tag();
  if (Control::isProperty(m, "Icon")) return QString::number(item.Icon());
  if (Control::isProperty(m, "SmallIcon")) return QString::number(item.SmallIcon());
  if (Control::isProperty(m, "Selected")) return boolText(item.Selected());
  if (Control::isProperty(m, "Ghosted")) return boolText(item.Ghosted());
  if (Control::isProperty(m, "Index")) return QString::number(item.Index());
  noSuchProperty(m);
}

void ListView::setItemProperty(ListItem& item, const QString& m, const QString& value) {
  QString head, arg, rest;
  if (splitIndexed(m, head, arg, rest) && Control::isProperty(head, "SubItems") && rest.isEmpty()) {
    return item.setSubItems(textInt(arg), value);
  }
  if (Control::isProperty(m, "Key")) return item.setKey(value);
  if (Control::isProperty(m, "Text")) return item.setText(value);
  if (Control::isProperty(m, "Tag")) return item.setTag(value);
  if (Control::isProperty(m, "Selected")) return item.setSelected(textBool(value));
  if (Control::isProperty(m, "Ghosted")) return item.setGhosted(textBool(value));
  noSuchProperty(m);
}

QString ListView::property(const QString& name) const {
  if (Control::isProperty(name, "ListItems.Count")) return QString::number(items_.Count());
  if (Control::isProperty(name, "ColumnHeaders.Count")) return QString::number(columns_.Count());
  if (Control::isProperty(name, "View")) return QString::number(view_);
  if (Control::isProperty(name, "MultiSelect")) return boolText(multiSelect_);
  // SelectedItem reads as the item's key, not its text, and as empty text when nothing is
  // selected.
  if (Control::isProperty(name, "SelectedItem")) return selected_ ? selected_->key_ : QString();
  if (name.startsWith(QLatin1String("SelectedItem."))) {
    if (!selected_) return QString();
    // 13 is the length of the "SelectedItem." prefix; the remainder names an item property.
    return itemProperty(*selected_, name.mid(13));
  }
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest)) {
    // The text after the indexed part, minus a leading dot, names the member. An empty member
    // reads the item's text or the header's text.
    QString member = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
    if (Control::isProperty(head, "ListItems")) {
      ListItemRef item = itemFor(arg);
      return member.isEmpty() ? item->Text() : itemProperty(*item, member);
    }
    if (Control::isProperty(head, "ColumnHeaders")) {
      // Column headers are addressed by numeric index only, unlike items.
      ColumnHeaderRef col = columns_.Item(textInt(arg));
      if (member.isEmpty() || Control::isProperty(member, "Text")) return col->Text();
      if (Control::isProperty(member, "Width")) return QString::number(col->Width());
      if (Control::isProperty(member, "Key")) return col->Key();
      noSuchProperty(name);
    }
  }
  return Control::property(name);
}

void ListView::setProperty(const QString& name, const QString& value) {
  if (Control::isProperty(name, "View")) return setView(textInt(value));
  if (Control::isProperty(name, "MultiSelect")) return setMultiSelect(textBool(value));
  QString head, arg, rest;
  // Only indexed names with a member after them are handled here; everything else goes to the base
  // control.
  if (splitIndexed(name, head, arg, rest) && !rest.isEmpty()) {
    if (Control::isProperty(head, "ListItems")) return setItemProperty(*itemFor(arg), rest, value);
    if (Control::isProperty(head, "ColumnHeaders")) {
      ColumnHeaderRef col = columns_.Item(textInt(arg));
      if (Control::isProperty(rest, "Text")) return col->setText(value);
      if (Control::isProperty(rest, "Width")) return col->setWidth(textInt(value));
      noSuchProperty(name);
    }
  }
  Control::setProperty(name, value);
}

void ListView::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  for (int i = 1; i <= columns_.Count(); ++i) {
    const ColumnHeaderRef c = columns_.Item(i);
    // A header's text is set only when the translation differs, which avoids needless
    // ColumnHeaders notifications.
    if (const QString t = translate(c->Text()); t != c->Text()) c->setText(t);
  }
  Control::applyDesignTexts(translate);
}

}  // namespace ui
