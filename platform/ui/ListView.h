// The list view: keyed ListItems with sub-items in report view, ColumnHeaders, icons from
// image lists, single or multiple selection, ghosting and drag images.
//
// Keys are unique in the list and compared exactly; an empty key is no key. ListItems.Add raises
// 35602 for a key in use. Index is the 1-based position in ListItems (later items move up when
// one is removed). Items are handed out as ListItemRef; using a removed item raises 35605.
// SubItems(i) takes i from 1 to the number of columns less one (380 otherwise).
//
// A click on an item selects it (Ctrl toggles and Shift extends when MultiSelect is on) and
// raises ItemClick, then Click; a click on empty space clears the selection; a click on a column
// header in report view raises ColumnClick.
#pragma once

#include "platform/ui/CommonCollections.h"
#include "platform/ui/Control.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class ListView;
class ImageList;

// View.
constexpr int lvwIcon = 0;
constexpr int lvwSmallIcon = 1;
constexpr int lvwList = 2;
constexpr int lvwReport = 3;

// ColumnHeader alignment.
constexpr int lvwColumnLeft = 0;
constexpr int lvwColumnRight = 1;
constexpr int lvwColumnCenter = 2;

class ColumnHeader {
 public:
  QString Text() const { return text_; }
  void setText(const QString& text);
  QString Key() const { return key_; }
  int Width() const { return width_; }
  void setWidth(int twips);
  int Alignment() const { return alignment_; }
  void setAlignment(int alignment);
  QString Tag() const { return tag_; }
  void setTag(const QString& tag) { tag_ = tag; }
  int Index() const;
  // The left edge in twips within the list.
  int Left() const;

 private:
  friend class ColumnHeaderCollection;
  friend class ListView;
  ListView* list_ = nullptr;
  QString text_, key_, tag_;
  int width_ = 1440;
  int alignment_ = lvwColumnLeft;
};
using ColumnHeaderRef = std::shared_ptr<ColumnHeader>;

class ColumnHeaderCollection {
 public:
  explicit ColumnHeaderCollection(ListView& list) : list_(list) {}
  // index 0 appends; else the new header gets that 1-based position (35600 out of range).
  ColumnHeaderRef Add(int index = 0, const QString& key = {}, const QString& text = {}, int width = -1,
                      int alignment = lvwColumnLeft);
  void Remove(int index);
  void Clear();
  int Count() const { return static_cast<int>(cols_.size()); }
  ColumnHeaderRef Item(int index) const;           // 35600
  ColumnHeaderRef Item(const QString& key) const;  // 35601
  ColumnHeaderRef operator()(int index) const { return Item(index); }

 private:
  friend class ColumnHeader;
  friend class ListView;
  ListView& list_;
  std::vector<ColumnHeaderRef> cols_;
};

class ListItem : public std::enable_shared_from_this<ListItem> {
 public:
  QString Key() const;
  void setKey(const QString& key);  // 35602 when another item has it
  QString Text() const;
  void setText(const QString& text);
  // i from 1 to the number of columns less one.
  QString SubItems(int i) const;
  void setSubItems(int i, const QString& text);
  QString Tag() const;
  void setTag(const QString& tag);
  int Icon() const;
  void setIcon(int image);
  int SmallIcon() const;
  void setSmallIcon(int image);
  bool Selected() const;
  void setSelected(bool selected);
  bool Ghosted() const;
  void setGhosted(bool ghosted);
  int32_t ForeColor() const;
  void setForeColor(int32_t color);
  bool Bold() const;
  void setBold(bool bold);
  int Index() const;
  void EnsureVisible();
  // A handle for a drag image of the item.
  int CreateDragImage() const;

  ListView* listView() const { return list_; }
  bool removed() const { return list_ == nullptr; }

 private:
  friend class ListView;
  friend class ListItemCollection;
  friend class cc::KeyedSlots<ListItem>;
  void check() const;  // 35605 when removed

  ListView* list_ = nullptr;
  mutable size_t slot_ = 0;
  QString key_, text_, tag_;
  std::vector<QString> subItems_;  // sub-item i at i - 1
  int icon_ = 0, smallIcon_ = 0;
  int32_t foreColor_ = vbWindowText;
  bool selected_ = false;
  bool ghosted_ = false;
  bool bold_ = false;
};
using ListItemRef = std::shared_ptr<ListItem>;

class ListItemCollection {
 public:
  explicit ListItemCollection(ListView& list) : list_(list) {}
  // index 0 appends; else the new item gets that 1-based position (35600 out of range).
  ListItemRef Add(int index = 0, const QString& key = {}, const QString& text = {}, int icon = 0, int smallIcon = 0);
  void Remove(int index);
  void Remove(const QString& key);
  void Clear();
  int Count() const;
  ListItemRef Item(int index) const;           // 35600
  ListItemRef Item(const QString& key) const;  // 35601
  ListItemRef operator()(int index) const { return Item(index); }
  ListItemRef operator()(const QString& key) const { return Item(key); }
  ListItemRef find(const QString& key) const;  // nullptr when missing

 private:
  friend class ListView;
  ListView& list_;
};

class ListView : public Control {
 public:
  ListView(Form* form, QString name, int index = -1);
  ~ListView() override;
  QString typeName() const override { return QStringLiteral("ListView"); }

  ListItemCollection& ListItems() { return items_; }
  const ListItemCollection& ListItems() const { return items_; }
  ColumnHeaderCollection& ColumnHeaders() { return columns_; }
  const ColumnHeaderCollection& ColumnHeaders() const { return columns_; }

  int View() const { return view_; }
  void setView(int view);  // lvwIcon .. lvwReport, else 380
  bool MultiSelect() const { return multiSelect_; }
  void setMultiSelect(bool v);
  bool HideColumnHeaders() const { return hideColumnHeaders_; }
  void setHideColumnHeaders(bool v);
  bool HideSelection() const { return hideSelection_; }
  void setHideSelection(bool v) { hideSelection_ = v; }
  bool FullRowSelect() const { return fullRowSelect_; }
  void setFullRowSelect(bool v);
  bool GridLines() const { return gridLines_; }
  void setGridLines(bool v);
  int LabelEdit() const { return labelEdit_; }
  void setLabelEdit(int v) { labelEdit_ = v; }
  // The selected item (the last one selected when several are); nullptr for none.
  ListItemRef SelectedItem() const;
  // Selects the item (alone); nullptr clears the selection.
  void setSelectedItem(const ListItemRef& item);
  ImageList* Icons() const { return icons_; }
  void setIcons(ImageList* list);
  ImageList* SmallIcons() const { return smallIcons_; }
  void setSmallIcons(ImageList* list);
  int DragIcon() const { return dragIcon_; }
  void setDragIcon(int handle);
  // The item at x, y (twips in the control), or nullptr.
  ListItemRef HitTest(float x, float y) const;

  // --- Events -----------------------------------------------------------------------------------
  std::function<void(ListItemRef Item)> ItemClick;
  std::function<void(ColumnHeaderRef ColumnHeader)> ColumnClick;

  // --- For the views --------------------------------------------------------------------------------
  int itemHeight() const { return itemHeight_; }
  void setItemHeight(int twips);
  int topIndex() const { return topIndex_; }  // 0-based first row shown
  void setTopIndex(int row);
  // Height of the column-header strip now (0 when not shown).
  int headerHeight() const;
  // Items in order (compacted).
  const std::vector<ListItemRef>& items() const;

  // --- Input from the user ------------------------------------------------------------------------
  // Clicks the item (by key, or "#index"), with Ctrl / Shift in `shift`.
  void userItemClick(const QString& item, int button = vbLeftButton, int shift = 0);
  void userItemDblClick(const QString& item);
  void userColumnClick(int index);
  // Item actions: "click", "ctrlclick", "shiftclick", "rclick", "dblclick", "press" (the left
  // button goes down on it) on an item key, "#index" or the item's text; "columnclick" on a
  // column index.
  void userItemAction(const QString& action, const QString& item) override;

  // Properties by name: "ListItems.Count", "ListItems(key).Member", "ListItems(#i).Member",
  // "SelectedItem.Member", "ColumnHeaders.Count", "ColumnHeaders(i).Text|Width", "View",
  // "MultiSelect". Members: Key, Text, Tag, Icon, SmallIcon, Selected, Ghosted, Index,
  // SubItems(i).
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  // Translates the column headers' texts too.
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;

 protected:
  void userMouseDown(int button, int shift, float x, float y) override;
  void userClickAction(int button, int shift, float x, float y) override;
  void keyDownAction(int& keyCode, int shift) override;

 private:
  friend class ListItem;
  friend class ListItemCollection;
  friend class ColumnHeader;
  friend class ColumnHeaderCollection;
  void itemsChanged();
  void selectOnly(ListItem* item);
  void setSelectedInternal(ListItem* item, bool selected);
  void detach(ListItem* item);
  ListItemRef itemFor(const QString& item) const;
  void pointFor(const ListItem* item, float& x, float& y);
  QString itemProperty(const ListItem& item, const QString& member) const;
  void setItemProperty(ListItem& item, const QString& member, const QString& value);

  ListItemCollection items_;
  ColumnHeaderCollection columns_;
  cc::KeyedSlots<ListItem> slots_;
  ListItem* selected_ = nullptr;  // the item SelectedItem returns
  ListItem* anchor_ = nullptr;    // where Shift+click extends from
  ListItem* pressItem_ = nullptr;
  bool pressHandled_ = false;
  int view_ = lvwIcon;
  bool multiSelect_ = false;
  bool hideColumnHeaders_ = false;
  bool hideSelection_ = true;
  bool fullRowSelect_ = false;
  bool gridLines_ = false;
  int labelEdit_ = 0;
  ImageList* icons_ = nullptr;
  ImageList* smallIcons_ = nullptr;
  int dragIcon_ = 0;
  int itemHeight_ = 255;
  int topIndex_ = 0;
};

}  // namespace ui
