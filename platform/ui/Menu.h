// Menu entries: the form's menu bar and its popup menus are trees of Menu controls.
//
//   ui::Menu mnuFile{this, "mnuFile"};                     // a top-level entry
//   ui::Menu mnuFileExit{this, "mnuFileExit", &mnuFile};  // an entry under it
//   mnuFileExit.setCaption("E&xit");
//   mnuFileExit.setShortcut(ui::vbKeyX, ui::vbCtrlMask);
//   mnuFileExit.Click = [this] { mnuFileExit_Click(); };
// A caption "-" makes a separator. An entry's shortcut works while the entry and its parents
// are enabled, even when the entry is hidden. A hidden top-level entry is the usual source of a
// popup menu (Form::PopupMenu shows its children).
#pragma once

#include "platform/ui/Control.h"

#include <vector>

namespace ui {

class Menu : public Control {
 public:
  Menu(Form* form, QString name, Menu* parent = nullptr, int index = -1);
  ~Menu() override;

  QString typeName() const override { return QStringLiteral("Menu"); }
  bool isFocusable() const override { return false; }
  bool hasTabIndex() const override { return false; }

  Menu* parentMenu() const { return parent_; }
  const std::vector<Menu*>& children() const { return children_; }
  bool isSeparator() const { return caption_ == QLatin1String("-"); }

  QString Caption() const { return caption_; }
  void setCaption(const QString& v);
  bool Checked() const { return checked_; }
  void setChecked(bool v);
  // The shortcut key (0: none) with its shift state; shown as "Ctrl+A", "F3".
  int shortcutKey() const { return shortcutKey_; }
  int shortcutShift() const { return shortcutShift_; }
  void setShortcut(int keyCode, int shift = 0);
  // The caption without the "&" marks ("&&" stays one "&").
  QString plainCaption() const;

  // The user chooses this entry (menu bar or popup); see Form::userMenu.
  void userClick(int button = vbLeftButton, int shift = 0, float x = 0, float y = 0) override;

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;

 private:
  Menu* parent_ = nullptr;
  std::vector<Menu*> children_;
  QString caption_;
  bool checked_ = false;
  int shortcutKey_ = 0;
  int shortcutShift_ = 0;
};

}  // namespace ui
