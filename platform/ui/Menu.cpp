/*
 * Menu entries form a tree of controls: a constructor given a parent inserts the entry into that
 * parent's child list, and the destructor takes it out and detaches its children. Each setter
 * stores a value only when it differs and then reports it through changed; a caption change also
 * reports "Children" on the parent. Caption, Checked and Shortcut are readable by name, and a
 * click goes to the owning form's userMenu.
 */
#include "platform/ui/Menu.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/Keys.h"

#include <algorithm>

namespace ui {

Menu::Menu(Form* form, QString name, Menu* parent, int index) : Control(form, std::move(name), index), parent_(parent) {
  if (parent_) {
    // An element of a menu array goes after the last element of its array.
    auto& siblings = parent_->children_;
    // With an index, the entry goes just after the last sibling of the same name, else at the end;
    // e.g. children [a, mnuX(0), b] plus mnuX(1) gives [a, mnuX(0), mnuX(1), b].
    auto pos = siblings.end();
    if (Index() >= 0)
      for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if ((*it)->Name() == Name()) pos = it + 1;
    siblings.insert(pos, this);
  }
  setTabStop(false);
}

Menu::~Menu() {
  if (parent_)
    parent_->children_.erase(std::remove(parent_->children_.begin(), parent_->children_.end(), this),
                             parent_->children_.end());
  // Children are not deleted; clearing their parent pointer keeps their own destructors from
  // erasing from this list.
  for (Menu* c : children_) c->parent_ = nullptr;
}

void Menu::setCaption(const QString& v) {
  if (caption_ == v) return;
  caption_ = v;
  changed(QStringLiteral("Caption"));
  if (parent_) parent_->changed(QStringLiteral("Children"));
}

void Menu::setChecked(bool v) {
  if (checked_ == v) return;
  checked_ = v;
  changed(QStringLiteral("Checked"));
}

void Menu::setShortcut(int keyCode, int shift) {
  if (shortcutKey_ == keyCode && shortcutShift_ == shift) return;
  shortcutKey_ = keyCode;
  shortcutShift_ = shift;
  changed(QStringLiteral("Shortcut"));
}

// e.g. "Save && E&xit" gives "Save & Exit"; a lone "&" at the end is dropped.
QString Menu::plainCaption() const {
  QString out;
  for (int i = 0; i < caption_.size(); ++i) {
    if (caption_[i] == QLatin1Char('&')) {
      if (i + 1 < caption_.size() && caption_[i + 1] == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
      }
      continue;
    }
    out += caption_[i];
  }
  return out;
}

void Menu::userClick(int, int, float, float) {
  if (Form* f = parentForm()) f->userMenu(*this);
}

QString Menu::property(const QString& name) const {
  const QString n = name.trimmed();
  auto is = [&](const char* s) { return isProperty(n, s); };
  if (is("Caption")) return caption_;
  if (is("Checked")) return boolText(checked_);
  // Shortcut is read-only by name: setProperty has no case for it and passes it on to Control.
  if (is("Shortcut")) return shortcutKey_ ? keyName(shortcutKey_, shortcutShift_) : QString();
  return Control::property(name);
}

void Menu::setProperty(const QString& name, const QString& value) {
  const QString n = name.trimmed();
  auto is = [&](const char* s) { return isProperty(n, s); };
  if (is("Caption")) return setCaption(value);
  if (is("Checked")) return setChecked(textBool(value));
  Control::setProperty(name, value);
}

void Menu::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  setCaption(translate(caption_));
  Control::applyDesignTexts(translate);
}

}  // namespace ui
