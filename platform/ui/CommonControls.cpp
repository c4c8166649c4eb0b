/*
 * Implements the image list, toolbar, status bar, progress bar and tab strip controls with their
 * small keyed collections, built on the cc helpers. Each collection is a vector of shared
 * references, and after every insert or removal renumber() rewrites each element's 1-based index_.
 * Elements other than images hold a pointer back to their control. It is set on Add and cleared on
 * Remove or Clear, so an element that was taken out no longer notifies the control. Scripted
 * access goes through property/setProperty, which read indexed names that splitIndexed breaks into
 * head, argument and rest, and userItemAction, which simulates user clicks. The status bar works
 * out its panel widths lazily in layout() whenever layoutDirty_ is set.
 */
#include "platform/ui/CommonControls.h"

#include "platform/lang/InterfaceLocale.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Keys.h"

#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Trimmed numeric text is taken as a position and anything else as a key. For example, " 2 " gives
// position 2, while "\"2\"" fails toInt and is then unquoted into the key "2".
bool isIndexText(const QString& s, int& index) {
  bool ok = false;
  index = s.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

// --- ImageList -------------------------------------------------------------------------------------

void ListImageCollection::renumber() {
  for (size_t i = 0; i < images_.size(); ++i) images_[i]->index_ = static_cast<int>(i) + 1;
}

ListImageRef ListImageCollection::Add(int index, const QString& key, const QString& iconName) {
  // The key is checked before anything is built, so a duplicate key raises 35602 and leaves the
  // collection unchanged.
  cc::checkNewKey(images_, key, [](const ListImage& i) { return i.key_; });
  auto image = std::make_shared<ListImage>();
  image->key_ = key;
  image->icon_ = iconName;
  // index 0 appends. Any other position shifts the later images, which is why the whole list is
  // renumbered.
  cc::insertAt(images_, index, image);
  renumber();
  return image;
}

void ListImageCollection::Remove(int index) {
  // The call is used only for its range check, which raises 35600 before the erase; its result is
  // discarded.
  cc::itemByIndex(images_, index);
  images_.erase(images_.begin() + (index - 1));
  renumber();
}

void ListImageCollection::Clear() { images_.clear(); }

ListImageRef ListImageCollection::Item(int index) const { return cc::itemByIndex(images_, index); }

ListImageRef ListImageCollection::Item(const QString& key) const {
  return cc::itemByKey(images_, key, [](const ListImage& i) { return i.key_; });
}

QString ListImageCollection::iconName(int index) const {
  // An out-of-range index gives empty text instead of raising, unlike Item.
  if (index < 1 || index > Count()) return {};
  return images_[static_cast<size_t>(index - 1)]->icon_;
}

// An image list is never shown on its form.
ImageList::ImageList(Form* form, QString name, int index) : Control(form, std::move(name), index) { setVisible(false); }

void ImageList::addIcons(const std::vector<QString>& iconNames) {
  // The icons are appended without keys, and one change notice covers them all.
  for (const QString& n : iconNames) images_.Add(0, {}, n);
  changed(QStringLiteral("ListImages"));
}

QString ImageList::property(const QString& name) const {
  if (Control::isProperty(name, "ListImages.Count")) return QString::number(images_.Count());
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "ListImages")) {
    int index = 0;
    // The argument is a position when it reads as a number, else a key. A bad position raises
    // 35600, and an unknown key raises 35601.
    ListImageRef image = isIndexText(arg, index) ? images_.Item(index) : images_.Item(cc::unquote(arg));
    // With no member, or IconName, the result is the icon's name; any other member except Key goes
    // to noSuchProperty.
    if (rest.isEmpty() || Control::isProperty(rest, "IconName")) return image->IconName();
    if (Control::isProperty(rest, "Key")) return image->Key();
    noSuchProperty(name);
  }
  return Control::property(name);
}

// --- Toolbar ---------------------------------------------------------------------------------------

void Button::changed() {
  // A button that was removed has a null bar_, so its setters change only the button itself.
  if (bar_) bar_->changed(QStringLiteral("Buttons"));
}

void Button::setCaption(const QString& v) {
  caption_ = v;
  changed();
}

void Button::setStyle(int v) {
  // The accepted range runs to one past tbrPlaceholder. A value outside it raises 380 and leaves
  // style_ unchanged.
  if (v < tbrDefault || v > tbrPlaceholder + 1) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  style_ = v;
  changed();
}

void Button::setImage(int v) {
  image_ = v;
  changed();
}

void Button::setEnabled(bool v) {
  enabled_ = v;
  changed();
}

void Button::setVisible(bool v) {
  visible_ = v;
  changed();
}

void Button::setValue(int v) {
  // Only tbrUnpressed and tbrPressed are accepted.
  if (v != tbrUnpressed && v != tbrPressed) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  value_ = v;
  changed();
}

void Button::setToolTipText(const QString& v) {
  toolTipText_ = v;
  changed();
}

void ButtonCollection::renumber() {
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->index_ = static_cast<int>(i) + 1;
}

ButtonRef ButtonCollection::Add(int index, const QString& key, const QString& caption, int style, int image) {
  cc::checkNewKey(buttons_, key, [](const Button& b) { return b.key_; });
  // The key and the style are both checked before the button is made, so bad input leaves no
  // button behind.
  if (style < tbrDefault || style > tbrPlaceholder + 1) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  auto button = std::make_shared<Button>();
  // The back pointer lets the button's setters send their change notices to this toolbar.
  button->bar_ = &bar_;
  button->key_ = key;
  button->caption_ = caption;
  button->style_ = style;
  button->image_ = image;
  cc::insertAt(buttons_, index, button);
  renumber();
  bar_.changed(QStringLiteral("Buttons"));
  return button;
}

void ButtonCollection::Remove(int index) {
  // The range check raises 35600 before anything changes. The button is detached first, so a
  // caller still holding it cannot notify the bar.
  cc::itemByIndex(buttons_, index)->bar_ = nullptr;
  buttons_.erase(buttons_.begin() + (index - 1));
  renumber();
  bar_.changed(QStringLiteral("Buttons"));
}

void ButtonCollection::Clear() {
  for (auto& b : buttons_) b->bar_ = nullptr;
  buttons_.clear();
  bar_.changed(QStringLiteral("Buttons"));
}

ButtonRef ButtonCollection::Item(int index) const { return cc::itemByIndex(buttons_, index); }

ButtonRef ButtonCollection::Item(const QString& key) const {
  return cc::itemByKey(buttons_, key, [](const Button& b) { return b.key_; });
}

// buttons_ is given this toolbar, which Add stores in each button's bar_.
Toolbar::Toolbar(Form* form, QString name, int index) : Control(form, std::move(name), index), buttons_(*this) {
  assignHandle();
}

void Toolbar::setImageList(ImageList* list) {
  imageList_ = list;
  changed(QStringLiteral("ImageList"));
}

void Toolbar::userButtonClick(int index) {
  // A bad index raises 35600 even when the toolbar or the button takes no input.
  ButtonRef b = buttons_.Item(index);
  if (!acceptsInput() || !b->Enabled() || !b->Visible()) return;
  // Separators and placeholders take no click.
  if (b->Style() == tbrSeparator || b->Style() == tbrPlaceholder) return;
  // A check button flips its Value before ButtonClick, so the handler sees the new state;
  // unpressed becomes pressed and back.
  if (b->Style() == tbrCheck) b->setValue(b->Value() == tbrPressed ? tbrUnpressed : tbrPressed);
  raise(ButtonClick, b);
}

ButtonRef Toolbar::buttonFor(const QString& item) const {
  int index = 0;
  if (isIndexText(item, index)) return buttons_.Item(index);
  return buttons_.Item(cc::unquote(item));
}

void Toolbar::userItemAction(const QString& action, const QString& item) {
  // The action name is compared without regard to case; any other action goes to Control.
  if (action.compare(QLatin1String("click"), Qt::CaseInsensitive) == 0)
    return userButtonClick(buttonFor(item)->Index());
  Control::userItemAction(action, item);
}

QString Toolbar::property(const QString& name) const {
  if (Control::isProperty(name, "Buttons.Count")) return QString::number(buttons_.Count());
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Buttons")) {
    ButtonRef b = buttonFor(arg);
    // The member is accepted with or without a leading dot, so ".Caption" and "Caption" both read
    // the caption.
    const QString m = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
    // With no member the result is the button's Key.
    if (m.isEmpty() || Control::isProperty(m, "Key")) return b->Key();
    if (Control::isProperty(m, "Caption")) return b->Caption();
    if (Control::isProperty(m, "Enabled")) return boolText(b->Enabled());
    if (Control::isProperty(m, "Visible")) return boolText(b->Visible());
    if (Control::isProperty(m, "Value")) return QString::number(b->Value());
    if (Control::isProperty(m, "ToolTipText")) return b->ToolTipText();
    if (Control::isProperty(m, "Style")) return QString::number(b->Style());
    if (Control::isProperty(m, "Image")) return QString::number(b->Image());
    if (Control::isProperty(m, "Index")) return QString::number(b->Index());
    noSuchProperty(name);
  }
  return Control::property(name);
}

void Toolbar::setProperty(const QString& name, const QString& value) {
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Buttons")) {
    ButtonRef b = buttonFor(arg);
    // Only Enabled, Visible, Value, ToolTipText and Caption can be set; any other member goes to
    // noSuchProperty.
    if (Control::isProperty(rest, "Enabled")) return b->setEnabled(textBool(value));
    if (Control::isProperty(rest, "Visible")) return b->setVisible(textBool(value));
    if (Control::isProperty(rest, "Value")) return b->setValue(textInt(value));
    if (Control::isProperty(rest, "ToolTipText")) return b->setToolTipText(value);
    if (Control::isProperty(rest, "Caption")) return b->setCaption(value);
    noSuchProperty(name);
  }
  Control::setProperty(name, value);
}

// --- StatusBar -------------------------------------------------------------------------------------

void Panel::changed() {
  if (!bar_) return;
  // Any of these properties can change the panel widths, so the next Width or Left runs layout
  // again.
  bar_->layoutDirty_ = true;
  bar_->changed(QStringLiteral("Panels"));
}

void Panel::setText(const QString& v) {
  // Setting the same text again does nothing and sends no notice.
  if (v == text_) return;
  text_ = v;
  // Only a panel sized by its contents changes width with its text.
  if (autoSize_ == sbrContents && bar_) bar_->layoutDirty_ = true;
  if (bar_) bar_->changed(QStringLiteral("Panels"));
}

void Panel::setBevel(int v) {
  if (v < sbrNoBevel || v > sbrRaised) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  bevel_ = v;
  changed();
}

void Panel::setAutoSize(int v) {
  if (v < sbrNoAutoSize || v > sbrContents) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  autoSize_ = v;
  changed();
}

void Panel::setStyle(int v) {
  // The accepted range runs from sbrText to two past sbrDate.
  if (v < sbrText || v > sbrDate + 2) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  style_ = v;
  changed();
}

void Panel::setAlignment(int v) {
  if (v < 0 || v > 2) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  alignment_ = v;
  changed();
}

void Panel::setWidth(int twips) {
  if (twips < 0) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  width_ = twips;
  // This keeps minWidth_ <= width_. For example, width 500 with a minimum of 800 lowers the
  // minimum to 500.
  if (minWidth_ > width_) minWidth_ = width_;
  changed();
}

void Panel::setMinWidth(int twips) {
  if (twips < 0) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  // Unlike setWidth, this does not raise width_ to the new minimum.
  minWidth_ = twips;
  changed();
}

void Panel::setVisible(bool v) {
  visible_ = v;
  changed();
}

int Panel::Width() const {
  if (!bar_) return width_;
  // An attached panel reports its width from layout, so a spring panel gives its share of the bar
  // and not width_.
  bar_->layout();
  // index_ - 1 picks the panel's slot, since widths_ and lefts_ run parallel to the panel list.
  return bar_->widths_[static_cast<size_t>(index_ - 1)];
}

int Panel::Left() const {
  if (!bar_) return 0;
  bar_->layout();
  return bar_->lefts_[static_cast<size_t>(index_ - 1)];
}

QString Panel::displayText() const {
  // Written as the user's system writes them in the interface language; the date in the short
  // date format with its year in four digits, as the program's other dates are.
  if (style_ == sbrDate) {
    const rt::RegionalSettings settings = rt::RegionalSettings::of(lang::interfaceLocale());
    rt::DateParts now;
    rt::dateToParts(rt::Now(), now);
    return rt::formatDate(now, settings.shortDateFormat, settings, u"dMy");
  }
  // The time is written in the locale's short format each time it is asked.
  if (style_ == sbrTime) return lang::interfaceLocale().toString(QTime::currentTime(), QLocale::ShortFormat);
  return text_;
}

void PanelCollection::renumber() {
  for (size_t i = 0; i < panels_.size(); ++i) panels_[i]->index_ = static_cast<int>(i) + 1;
  // Any change in the panel list invalidates the widths and lefts.
  bar_.layoutDirty_ = true;
}

PanelRef PanelCollection::Add(int index, const QString& key, const QString& text, int style) {
  cc::checkNewKey(panels_, key, [](const Panel& p) { return p.key_; });
  // The style is checked after the key, and both checks come before the panel is made.
  if (style < sbrText || style > sbrDate + 2) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  auto panel = std::make_shared<Panel>();
  panel->bar_ = &bar_;
  panel->key_ = key;
  panel->text_ = text;
  panel->style_ = style;
  cc::insertAt(panels_, index, panel);
  renumber();
  bar_.changed(QStringLiteral("Panels"));
  return panel;
}

void PanelCollection::Remove(int index) {
  cc::itemByIndex(panels_, index)->bar_ = nullptr;
  panels_.erase(panels_.begin() + (index - 1));
  renumber();
  bar_.changed(QStringLiteral("Panels"));
}

void PanelCollection::Clear() {
  for (auto& p : panels_) p->bar_ = nullptr;
  panels_.clear();
  // renumber also marks the layout dirty, so the arrays are rebuilt for an empty list.
  renumber();
  bar_.changed(QStringLiteral("Panels"));
}

PanelRef PanelCollection::Item(int index) const { return cc::itemByIndex(panels_, index); }

PanelRef PanelCollection::Item(const QString& key) const {
  return cc::itemByKey(panels_, key, [](const Panel& p) { return p.key_; });
}

StatusBar::StatusBar(Form* form, QString name, int index) : Control(form, std::move(name), index), panels_(*this) {
  // The bar starts 300 twips high with one panel that has every default.
  setHeight(300);
  assignHandle();
  panels_.Add();
}

void StatusBar::setWidth(int v) {
  Control::setWidth(v);
  // Spring panels share the bar's width, so a new width needs a new layout.
  layoutDirty_ = true;
}

void StatusBar::setStyle(int v) {
  // Only sbrNormal and sbrSimple are accepted.
  if (v != sbrNormal && v != sbrSimple) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  style_ = v;
  changed(QStringLiteral("Style"));
}

void StatusBar::setSimpleText(const QString& v) {
  simpleText_ = v;
  changed(QStringLiteral("SimpleText"));
}

void StatusBar::layout() const {
  // The results are kept in widths_ and lefts_ until a change marks them dirty again.
  if (!layoutDirty_) return;
  const auto& panels = panels_.panels_;
  widths_.assign(panels.size(), 0);
  lefts_.assign(panels.size(), 0);
  // Fixed and content widths first; springs share what is left of the bar.
  int used = 0;
  int springs = 0;
  for (size_t i = 0; i < panels.size(); ++i) {
    const Panel& p = *panels[i];
    // A hidden panel keeps a width of 0 and uses none of the bar.
    if (!p.visible_) continue;
    int w = p.width_;
    if (p.autoSize_ == sbrContents) {
      // The estimate is characters x font size x 20 x 0.55 + 120. For example, 10 characters at
      // size 8 give 880 + 120 = 1000 twips, or the panel's minimum when that is larger.
      int contents = static_cast<int>(std::lround(p.displayText().size() * font().Size * 20.0 * 0.55)) + 120;
      w = std::max(p.minWidth_, contents);
    } else if (p.autoSize_ == sbrSpring) {
      // A spring panel starts at its minimum and is counted for the share-out below.
      w = p.minWidth_;
      ++springs;
    }
    widths_[i] = w;
    used += w;
  }
  int spare = Width() - used;
  // When the bar is already full (spare <= 0), springs keep their minimum.
  if (springs > 0 && spare > 0) {
    int share = spare / springs;
    int rest = spare - share * springs;
    for (size_t i = 0; i < panels.size(); ++i) {
      const Panel& p = *panels[i];
      if (!p.visible_ || p.autoSize_ != sbrSpring) continue;
      // The remainder goes one twip at a time to the first springs. For example, 1000 spare twips
      // over 3 springs gives 334, 333 and 333.
      widths_[i] += share + (rest > 0 ? 1 : 0);
      if (rest > 0) --rest;
    }
  }
  int left = 0;
  for (size_t i = 0; i < panels.size(); ++i) {
    // A hidden panel gets the left of the next visible one and adds no width.
    lefts_[i] = left;
    if (panels[i]->visible_) left += widths_[i];
  }
  layoutDirty_ = false;
}

PanelRef StatusBar::panelAt(float x) const {
  // In the simple style the bar shows no panels, so no panel is hit.
  if (style_ == sbrSimple) return nullptr;
  layout();
  const auto& panels = panels_.panels_;
  for (size_t i = 0; i < panels.size(); ++i) {
    if (!panels[i]->visible_) continue;
    // The span is half-open, so a point on the boundary belongs to the panel on the right.
    if (x >= static_cast<float>(lefts_[i]) && x < static_cast<float>(lefts_[i] + widths_[i])) return panels[i];
  }
  return nullptr;
}

void StatusBar::userClickAction(int button, int shift, float x, float y) {
  PanelRef p = panelAt(x);
  // PanelClick comes only for the left button and before the control's own click handling.
  if (p && button == vbLeftButton) raise(PanelClick, p);
  Control::userClickAction(button, shift, x, y);
}

void StatusBar::userDblClickAction(int button, int shift, float x, float y) {
  PanelRef p = panelAt(x);
  if (p && button == vbLeftButton) raise(PanelDblClick, p);
  Control::userDblClickAction(button, shift, x, y);
}

void StatusBar::userPanelClick(int index, int button) {
  // A bad index raises 35600 before layout runs.
  PanelRef p = panels_.Item(index);
  layout();
  size_t i = static_cast<size_t>(index - 1);
  // The click is placed at the middle of the panel, so panelAt finds it again. For example, left
  // 1000 and width 600 give x 1300.
  float x = static_cast<float>(lefts_[i] + widths_[i] / 2);
  userClick(button, 0, x, static_cast<float>(Height() / 2));
}

PanelRef StatusBar::panelFor(const QString& item) const {
  int index = 0;
  if (isIndexText(item, index)) return panels_.Item(index);
  return panels_.Item(cc::unquote(item));
}

void StatusBar::userItemAction(const QString& action, const QString& item) {
  // The action is lowercased, so "Click" and "DBLCLICK" both match.
  const QString a = action.toLower();
  if (a == QLatin1String("click")) return userPanelClick(panelFor(item)->Index());
  if (a == QLatin1String("dblclick")) {
    PanelRef p = panelFor(item);
    layout();
    size_t i = static_cast<size_t>(p->Index() - 1);
    userDblClick(vbLeftButton, 0, static_cast<float>(lefts_[i] + widths_[i] / 2), static_cast<float>(Height() / 2));
    return;
  }
  Control::userItemAction(action, item);
}

QString StatusBar::property(const QString& name) const {
  // Panels.Count, SimpleText and Style are checked before the indexed Panels(...) names.
  if (Control::isProperty(name, "Panels.Count")) return QString::number(panels_.Count());
  if (Control::isProperty(name, "SimpleText")) return simpleText_;
  if (Control::isProperty(name, "Style")) return QString::number(style_);
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Panels")) {
    PanelRef p = panelFor(arg);
    const QString m = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
    // With no member the result is the panel's Text.
    if (m.isEmpty() || Control::isProperty(m, "Text")) return p->Text();
    if (Control::isProperty(m, "Key")) return p->Key();
    if (Control::isProperty(m, "Bevel")) return QString::number(p->Bevel());
    if (Control::isProperty(m, "Width")) return QString::number(p->Width());
    if (Control::isProperty(m, "Left")) return QString::number(p->Left());
    if (Control::isProperty(m, "AutoSize")) return QString::number(p->AutoSize());
    if (Control::isProperty(m, "Style")) return QString::number(p->Style());
    if (Control::isProperty(m, "Visible")) return boolText(p->Visible());
    if (Control::isProperty(m, "Index")) return QString::number(p->Index());
    noSuchProperty(name);
  }
  return Control::property(name);
}

void StatusBar::setProperty(const QString& name, const QString& value) {
  if (Control::isProperty(name, "SimpleText")) return setSimpleText(value);
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Panels")) {
    PanelRef p = panelFor(arg);
    // Only Text, Bevel and Width of a panel can be set here.
    if (Control::isProperty(rest, "Text")) return p->setText(value);
    if (Control::isProperty(rest, "Bevel")) return p->setBevel(textInt(value));
    if (Control::isProperty(rest, "Width")) return p->setWidth(textInt(value));
    noSuchProperty(name);
  }
  Control::setProperty(name, value);
}

// --- ProgressBar -----------------------------------------------------------------------------------

ProgressBar::ProgressBar(Form* form, QString name, int index) : Control(form, std::move(name), index) {
  assignHandle();
}

void ProgressBar::setMin(float v) {
  // The new minimum must be strictly below the maximum; NaN fails the test and raises. A value
  // below the new minimum is pulled up to it.
  if (!(v < max_)) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  min_ = v;
  if (value_ < min_) value_ = min_;
  changed(QStringLiteral("Min"));
}

void ProgressBar::setMax(float v) {
  // The new maximum must be strictly above the minimum, and a value above it is pulled down.
  if (!(v > min_)) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  max_ = v;
  if (value_ > max_) value_ = max_;
  changed(QStringLiteral("Max"));
}

void ProgressBar::setValue(float v) {
  // An out-of-range value raises 380 instead of being clamped, and an equal value sends no notice.
  if (v < min_ || v > max_) raiseCommonControlsError(ccerr::InvalidPropertyValue);
  if (v == value_) return;
  value_ = v;
  changed(QStringLiteral("Value"));
}

QString ProgressBar::property(const QString& name) const {
  if (Control::isProperty(name, "Min")) return QString::number(static_cast<double>(min_));
  if (Control::isProperty(name, "Max")) return QString::number(static_cast<double>(max_));
  if (Control::isProperty(name, "Value")) return QString::number(static_cast<double>(value_));
  return Control::property(name);
}

void ProgressBar::setProperty(const QString& name, const QString& value) {
  if (Control::isProperty(name, "Min")) return setMin(static_cast<float>(textDouble(value)));
  if (Control::isProperty(name, "Max")) return setMax(static_cast<float>(textDouble(value)));
  if (Control::isProperty(name, "Value")) return setValue(static_cast<float>(textDouble(value)));
  Control::setProperty(name, value);
}

// --- TabStrip --------------------------------------------------------------------------------------

void Tab::setCaption(const QString& v) {
  caption_ = v;
  if (strip_) strip_->changed(QStringLiteral("Tabs"));
}

void Tab::setImage(int v) {
  image_ = v;
  if (strip_) strip_->changed(QStringLiteral("Tabs"));
}

// The pointers are compared; a tab that was removed is never selected.
bool Tab::Selected() const { return strip_ && strip_->selected_.get() == this; }

void Tab::setSelected(bool v) {
  if (!strip_) raiseCommonControlsError(ccerr::ControlDeleted);
  // Item(index_) fetches the shared reference for the tab, since setSelectedItem takes a TabRef.
  if (!v) return;  // a tab is deselected only by selecting another
  strip_->setSelectedItem(strip_->tabs_.Item(index_));
}

void TabCollection::renumber() {
  for (size_t i = 0; i < tabs_.size(); ++i) tabs_[i]->index_ = static_cast<int>(i) + 1;
}

TabRef TabCollection::Add(int index, const QString& key, const QString& caption, int image) {
  cc::checkNewKey(tabs_, key, [](const Tab& t) { return t.key_; });
  auto tab = std::make_shared<Tab>();
  tab->strip_ = &strip_;
  tab->key_ = key;
  tab->caption_ = caption;
  tab->image_ = image;
  cc::insertAt(tabs_, index, tab);
  renumber();
  // The first tab added becomes the selection without raising Click.
  if (!strip_.selected_) strip_.selected_ = tab;
  strip_.changed(QStringLiteral("Tabs"));
  return tab;
}

void TabCollection::Remove(int index) {
  TabRef tab = cc::itemByIndex(tabs_, index);
  tab->strip_ = nullptr;
  tabs_.erase(tabs_.begin() + (index - 1));
  renumber();
  // Removing the selected tab moves the selection to the first remaining tab, or to none, without
  // Click.
  if (strip_.selected_ == tab) strip_.selected_ = tabs_.empty() ? nullptr : tabs_.front();
  strip_.changed(QStringLiteral("Tabs"));
}

void TabCollection::Clear() {
  for (auto& t : tabs_) t->strip_ = nullptr;
  tabs_.clear();
  strip_.selected_ = nullptr;
  strip_.changed(QStringLiteral("Tabs"));
}

TabRef TabCollection::Item(int index) const { return cc::itemByIndex(tabs_, index); }

TabRef TabCollection::Item(const QString& key) const {
  return cc::itemByKey(tabs_, key, [](const Tab& t) { return t.key_; });
}

TabStrip::TabStrip(Form* form, QString name, int index) : Control(form, std::move(name), index), tabs_(*this) {
  assignHandle();
}

void TabStrip::setSelectedItem(const TabRef& tab) {
  // A null tab, or a tab of another strip, raises 35605.
  if (!tab || tab->strip_ != this) raiseCommonControlsError(ccerr::ControlDeleted);
  selected_ = tab;
  changed(QStringLiteral("SelectedItem"));
  // Click is raised even when the tab was already selected.
  raise(Click);
}

void TabStrip::userTabClick(int index) {
  TabRef tab = tabs_.Item(index);
  if (!acceptsInput()) return;
  // The mouse events and the focus of a click, then the selection and Click.
  int width = std::max(1, Width() / std::max(1, tabs_.Count()));
  float x = static_cast<float>((index - 1) * width + width / 2);
  Control::userMouseDown(vbLeftButton, 0, x, 120);
  Control::userMouseUp(vbLeftButton, 0, x, 120);
  // A mouse handler may have disabled the strip, so the check is repeated before the selection
  // changes.
  if (!acceptsInput()) return;
  setSelectedItem(tab);
}

TabRef TabStrip::tabFor(const QString& item) const {
  int index = 0;
  if (isIndexText(item, index)) return tabs_.Item(index);
  return tabs_.Item(cc::unquote(item));
}

void TabStrip::userItemAction(const QString& action, const QString& item) {
  if (action.compare(QLatin1String("click"), Qt::CaseInsensitive) == 0) return userTabClick(tabFor(item)->Index());
  Control::userItemAction(action, item);
}

void TabStrip::keyDownAction(int& keyCode, int shift) {
  // The base runs first and may change keyCode through the reference, so the arrows are read after
  // it.
  Control::keyDownAction(keyCode, shift);
  if (!selected_ || tabs_.Count() == 0) return;
  int index = selected_->Index();
  // Left and Right move one tab and stop at the ends without wrapping.
  if (keyCode == vbKeyLeft && index > 1) {
    setSelectedItem(tabs_.Item(index - 1));
  } else if (keyCode == vbKeyRight && index < tabs_.Count()) {
    setSelectedItem(tabs_.Item(index + 1));
  }
}

QString TabStrip::property(const QString& name) const {
  if (Control::isProperty(name, "Tabs.Count")) return QString::number(tabs_.Count());
  // mid(12) drops the 12 characters of "SelectedItem"; with no selection the result is empty text.
  if (name.startsWith(QLatin1String("SelectedItem"))) {
    if (!selected_) return QString();
    const QString m = name.mid(12);
    if (m.isEmpty() || Control::isProperty(m, "Index")) return QString::number(selected_->Index());
    if (Control::isProperty(m, "Caption")) return selected_->Caption();
    if (Control::isProperty(m, "Key")) return selected_->Key();
    noSuchProperty(name);
  }
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Tabs")) {
    TabRef t = tabFor(arg);
    const QString m = rest.startsWith(QLatin1Char('.')) ? rest.mid(1) : rest;
    // With no member the result is the tab's Caption.
    if (m.isEmpty() || Control::isProperty(m, "Caption")) return t->Caption();
    if (Control::isProperty(m, "Key")) return t->Key();
    if (Control::isProperty(m, "Selected")) return boolText(t->Selected());
    if (Control::isProperty(m, "Index")) return QString::number(t->Index());
    noSuchProperty(name);
  }
  return Control::property(name);
}

void TabStrip::setProperty(const QString& name, const QString& value) {
  QString head, arg, rest;
  if (splitIndexed(name, head, arg, rest) && Control::isProperty(head, "Tabs")) {
    TabRef t = tabFor(arg);
    // Setting Selected to false does nothing; a tab is deselected only by selecting another.
    if (Control::isProperty(rest, "Selected")) return t->setSelected(textBool(value));
    if (Control::isProperty(rest, "Caption")) return t->setCaption(value);
    noSuchProperty(name);
  }
  Control::setProperty(name, value);
}

// --- Design texts -------------------------------------------------------------------------------

void Toolbar::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  for (int i = 1; i <= buttons_.Count(); ++i) {
    const ButtonRef b = buttons_.Item(i);
    // A setter is called only when the translation differs, so unchanged texts send no change
    // notice.
    if (const QString t = translate(b->Caption()); t != b->Caption()) b->setCaption(t);
    if (const QString t = translate(b->ToolTipText()); t != b->ToolTipText()) b->setToolTipText(t);
  }
  Control::applyDesignTexts(translate);
}

void StatusBar::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  for (int i = 1; i <= panels_.Count(); ++i) {
    const PanelRef p = panels_.Item(i);
    // setText also marks the layout dirty for a panel sized by its contents, so a translated text
    // can resize it.
    if (const QString t = translate(p->Text()); t != p->Text()) p->setText(t);
    if (const QString t = translate(p->ToolTipText()); t != p->ToolTipText()) p->setToolTipText(t);
  }
  Control::applyDesignTexts(translate);
}

void TabStrip::applyDesignTexts(const std::function<QString(const QString&)>& translate) {
  for (int i = 1; i <= tabs_.Count(); ++i) {
    const TabRef t = tabs_.Item(i);
    // Each changed caption sends its own Tabs change notice.
    if (const QString s = translate(t->Caption()); s != t->Caption()) t->setCaption(s);
    if (const QString s = translate(t->ToolTipText()); s != t->ToolTipText()) t->setToolTipText(s);
  }
  Control::applyDesignTexts(translate);
}

}  // namespace ui
