// ListBox and ComboBox: a list of texts with item data and the current index.
//
// ListIndex is -1 when no item is current. Click is raised whenever ListIndex changes, by the
// user or by code (and when the user clicks an item, even the current one). A combo box raises
// Change when its edit text changes by typing or by code (not in the drop-down list style) and
// DropDown when its list opens.
#pragma once

#include "platform/ui/Control.h"

#include <vector>

namespace ui {

// ComboBox Style.
constexpr int vbComboDropDown = 0;
constexpr int vbComboSimple = 1;
constexpr int vbComboDropDownList = 2;

// ListBox MultiSelect.
constexpr int vbMultiSelectNone = 0;
constexpr int vbMultiSelectSimple = 1;
constexpr int vbMultiSelectExtended = 2;

class ListControl : public Control {
 public:
  using Control::Control;

  // Adds an item at `index` (-1: at the end, or at its sorted place when Sorted); raises 5 for an
  // index beyond ListCount.
  void AddItem(const QString& item, int index = -1);
  // Removes an item; raises 5 for an index out of range. The current item removed: ListIndex
  // becomes -1.
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return static_cast<int>(items_.size()); }
  // An item's text; the empty text for an index out of range.
  QString List(int index) const;
  void setList(int index, const QString& text);  // raises 381 out of range
  int ListIndex() const { return listIndex_; }
  // Makes an item current (-1: none); raises 380 out of range. Raises Click when it changed.
  void setListIndex(int index);
  int32_t ItemData(int index) const;  // raises 381 out of range
  void setItemData(int index, int32_t value);
  // The index of the item added last.
  int NewIndex() const { return newIndex_; }
  bool Sorted() const { return sorted_; }
  void setSorted(bool v);
  int TopIndex() const { return topIndex_; }
  void setTopIndex(int v);
  // Index of the first item whose text equals `text` (ignoring case), -1 when none.
  int findItem(const QString& text) const;

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  struct Item {
    QString text;
    int32_t data = 0;
    bool selected = false;
  };
  // Hooks for the derived controls.
  virtual void listIndexChanged() {}
  virtual void listCleared() {}
  // An item argument of the user actions: "#3" an index, otherwise an item's text.
  int itemFromText(const QString& item) const;

  std::vector<Item> items_;
  int listIndex_ = -1;
  int newIndex_ = -1;
  bool sorted_ = false;
  int topIndex_ = 0;
};

class ListBox : public ListControl {
 public:
  ListBox(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("ListBox"); }

  // The current item's text (the empty text when none).
  QString Text() const { return List(listIndex_); }
  int MultiSelect() const { return multiSelect_; }
  void setMultiSelect(int v);
  bool Selected(int index) const;  // raises 381 out of range
  // Selects or deselects an item (single select: makes it current or clears ListIndex); raises
  // Click when the selection changed.
  void setSelected(int index, bool v);
  int SelCount() const;

  // The user clicks item `index` (with Shift/Ctrl for extended multi-select).
  void userClickItem(int index, int shift = 0);
  void userDblClickItem(int index);
  // Actions "click", "dblclick" on an item "#index" or its text.
  void userItemAction(const QString& action, const QString& item) override;

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 protected:
  void keyDownAction(int& keyCode, int shift) override;
  void listIndexChanged() override;

 private:
  int multiSelect_ = vbMultiSelectNone;
  int anchor_ = -1;
};

class ComboBox : public ListControl {
 public:
  ComboBox(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("ComboBox"); }

  int Style() const { return style_; }
  void setStyle(int v);
  // The edit text (drop-down list: the current item's text).
  QString Text() const { return text_; }
  // Drop-down combo: sets the edit text (Change when it differs; ListIndex follows an item of
  // that text). Drop-down list: makes the item of that text current (Click), 383 when none.
  void setText(const QString& v);
  bool Locked() const { return locked_; }
  void setLocked(bool v);
  int SelStart() const { return selStart_; }
  void setSelStart(int v);
  int SelLength() const { return selLength_; }
  void setSelLength(int v);
  QString SelText() const { return text_.mid(selStart_, selLength_); }
  void setSelText(const QString& v);

  std::function<void()> Change;
  std::function<void()> DropDown;

  // The user opens the list (DropDown) and picks item `index` (Click), as with the mouse.
  void userDropDown();
  void userSelectItem(int index);
  // Actions "select" (drop down and pick), "dropdown" on an item "#index" or its text.
  void userItemAction(const QString& action, const QString& item) override;

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;

 protected:
  void keyDownAction(int& keyCode, int shift) override;
  void keyPressAction(int& keyAscii) override;
  void listIndexChanged() override;
  void listCleared() override;

 private:
  void setEditText(const QString& v, bool raiseChange);
  int style_ = vbComboDropDown;
  QString text_;
  bool locked_ = false;
  int selStart_ = 0;
  int selLength_ = 0;
};

}  // namespace ui
