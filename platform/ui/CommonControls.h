// The smaller common controls: ImageList, Toolbar, StatusBar, ProgressBar and TabStrip.
//
// Collections are 1-based and keyed (keys unique and compared exactly; an empty key is no key):
// a wrong index raises 35600, an unknown key 35601, a key in use 35602. Objects are handed out
// as shared references.
#pragma once

#include "platform/ui/CommonCollections.h"
#include "platform/ui/Control.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Form;

// --- ImageList -------------------------------------------------------------------------------------

// One picture of an image list: the name of one of the program's icons (a file
// resources/icons/<IconName>.png, drawn by the backend).
class ListImage {
 public:
  int Index() const { return index_; }
  QString Key() const { return key_; }
  QString Tag() const { return tag_; }
  void setTag(const QString& tag) { tag_ = tag; }
  QString IconName() const { return icon_; }

 private:
  friend class ListImageCollection;
  int index_ = 0;
  QString key_, tag_, icon_;
};
using ListImageRef = std::shared_ptr<ListImage>;

class ListImageCollection {
 public:
  // index 0 appends; else the image gets that 1-based position.
  ListImageRef Add(int index = 0, const QString& key = {}, const QString& iconName = {});
  void Remove(int index);
  void Clear();
  int Count() const { return static_cast<int>(images_.size()); }
  ListImageRef Item(int index) const;
  ListImageRef Item(const QString& key) const;
  ListImageRef operator()(int index) const { return Item(index); }
  // The icon name of image `index`, empty for 0 or an index without image (no error).
  QString iconName(int index) const;

 private:
  void renumber();
  std::vector<ListImageRef> images_;
};

// The image list: not shown itself; tree views, list views and toolbars take their pictures from
// it by index.
class ImageList : public Control {
 public:
  ImageList(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("ImageList"); }
  bool isFocusable() const override { return false; }

  ListImageCollection& ListImages() { return images_; }
  const ListImageCollection& ListImages() const { return images_; }
  int ImageWidth() const { return imageWidth_; }
  void setImageWidth(int pixels) { imageWidth_ = pixels; }
  int ImageHeight() const { return imageHeight_; }
  void setImageHeight(int pixels) { imageHeight_ = pixels; }
  // Appends one image per icon name, in order (image 1 first); an empty name leaves a gap
  // picture. The way a window's design fills its list.
  void addIcons(const std::vector<QString>& iconNames);

  QString property(const QString& name) const override;

 private:
  ListImageCollection images_;
  int imageWidth_ = 16;
  int imageHeight_ = 16;
};

// --- Toolbar ---------------------------------------------------------------------------------------

// Button Style.
constexpr int tbrDefault = 0;
constexpr int tbrCheck = 1;
constexpr int tbrButtonGroup = 2;
constexpr int tbrSeparator = 3;
constexpr int tbrPlaceholder = 4;
// Button Value.
constexpr int tbrUnpressed = 0;
constexpr int tbrPressed = 1;

class Toolbar;

class Button {
 public:
  int Index() const { return index_; }
  QString Key() const { return key_; }
  QString Caption() const { return caption_; }
  void setCaption(const QString& v);
  int Style() const { return style_; }
  void setStyle(int v);
  int Image() const { return image_; }
  void setImage(int v);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool v);
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  int Value() const { return value_; }
  void setValue(int v);  // tbrUnpressed or tbrPressed, else 380
  QString ToolTipText() const { return toolTipText_; }
  void setToolTipText(const QString& v);
  QString Tag() const { return tag_; }
  void setTag(const QString& v) { tag_ = v; }

 private:
  friend class ButtonCollection;
  void changed();
  Toolbar* bar_ = nullptr;
  int index_ = 0;
  QString key_, caption_, toolTipText_, tag_;
  int style_ = tbrDefault;
  int image_ = 0;
  int value_ = tbrUnpressed;
  bool enabled_ = true;
  bool visible_ = true;
};
using ButtonRef = std::shared_ptr<Button>;

class ButtonCollection {
 public:
  explicit ButtonCollection(Toolbar& bar) : bar_(bar) {}
  // index 0 appends; else the button gets that 1-based position.
  ButtonRef Add(int index = 0, const QString& key = {}, const QString& caption = {}, int style = tbrDefault,
                int image = 0);
  void Remove(int index);
  void Clear();
  int Count() const { return static_cast<int>(buttons_.size()); }
  ButtonRef Item(int index) const;
  ButtonRef Item(const QString& key) const;
  ButtonRef operator()(int index) const { return Item(index); }

 private:
  void renumber();
  Toolbar& bar_;
  std::vector<ButtonRef> buttons_;
};

class Toolbar : public Control {
 public:
  Toolbar(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("Toolbar"); }
  bool isFocusable() const override { return false; }

  ButtonCollection& Buttons() { return buttons_; }
  const ButtonCollection& Buttons() const { return buttons_; }
  ImageList* imageList() const { return imageList_; }
  void setImageList(ImageList* list);
  bool ShowTips() const { return showTips_; }
  void setShowTips(bool v) { showTips_ = v; }

  std::function<void(ButtonRef Button)> ButtonClick;

  // A click on button `index` as the user makes it: nothing for a disabled or hidden button or a
  // separator; a check button toggles its Value first; then ButtonClick.
  void userButtonClick(int index);
  // Item action "click" on a button index or key.
  void userItemAction(const QString& action, const QString& item) override;
  // Properties by name: "Buttons.Count", "Buttons(i).Member" (i an index or a key); members
  // Key, Caption, Enabled, Visible, Value, ToolTipText, Style, Image.
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  // Translates the buttons' captions and tool tips too.
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;

 private:
  ButtonRef buttonFor(const QString& item) const;
  ButtonCollection buttons_;
  ImageList* imageList_ = nullptr;
  bool showTips_ = true;
};

// --- StatusBar -------------------------------------------------------------------------------------

// Panel Bevel.
constexpr int sbrNoBevel = 0;
constexpr int sbrInset = 1;
constexpr int sbrRaised = 2;
// Panel AutoSize.
constexpr int sbrNoAutoSize = 0;
constexpr int sbrSpring = 1;
constexpr int sbrContents = 2;
// Panel Style.
constexpr int sbrText = 0;
constexpr int sbrCaps = 1;
constexpr int sbrNum = 2;
constexpr int sbrIns = 3;
constexpr int sbrScrl = 4;
constexpr int sbrTime = 5;
constexpr int sbrDate = 6;
// StatusBar Style.
constexpr int sbrNormal = 0;
constexpr int sbrSimple = 1;

class StatusBar;

class Panel {
 public:
  int Index() const { return index_; }
  QString Key() const { return key_; }
  QString Text() const { return text_; }
  void setText(const QString& v);
  int Bevel() const { return bevel_; }
  void setBevel(int v);  // sbrNoBevel .. sbrRaised, else 380
  int AutoSize() const { return autoSize_; }
  void setAutoSize(int v);
  int Style() const { return style_; }
  void setStyle(int v);
  int Alignment() const { return alignment_; }
  void setAlignment(int v);
  int Width() const;  // twips, after the automatic sizes
  void setWidth(int twips);
  int MinWidth() const { return minWidth_; }
  void setMinWidth(int twips);
  int Left() const;  // twips from the bar's left edge
  bool Visible() const { return visible_; }
  void setVisible(bool v);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool v) { enabled_ = v; }
  QString ToolTipText() const { return toolTipText_; }
  void setToolTipText(const QString& v) { toolTipText_ = v; }
  QString Tag() const { return tag_; }
  void setTag(const QString& v) { tag_ = v; }
  // The text the bar shows: the text, or the date or time for those styles.
  QString displayText() const;

 private:
  friend class PanelCollection;
  friend class StatusBar;
  void changed();
  StatusBar* bar_ = nullptr;
  int index_ = 0;
  QString key_, text_, toolTipText_, tag_;
  int bevel_ = sbrInset;
  int autoSize_ = sbrNoAutoSize;
  int style_ = sbrText;
  int alignment_ = 0;
  int width_ = 1440;
  int minWidth_ = 1440;
  bool visible_ = true;
  bool enabled_ = true;
};
using PanelRef = std::shared_ptr<Panel>;

class PanelCollection {
 public:
  explicit PanelCollection(StatusBar& bar) : bar_(bar) {}
  // index 0 appends; else the panel gets that 1-based position.
  PanelRef Add(int index = 0, const QString& key = {}, const QString& text = {}, int style = sbrText);
  void Remove(int index);
  void Clear();
  int Count() const { return static_cast<int>(panels_.size()); }
  PanelRef Item(int index) const;
  PanelRef Item(const QString& key) const;
  PanelRef operator()(int index) const { return Item(index); }

 private:
  friend class StatusBar;
  friend class Panel;
  void renumber();
  StatusBar& bar_;
  std::vector<PanelRef> panels_;
};

class StatusBar : public Control {
 public:
  // A new status bar has one panel, as on the platform.
  StatusBar(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("StatusBar"); }
  bool isFocusable() const override { return false; }

  PanelCollection& Panels() { return panels_; }
  const PanelCollection& Panels() const { return panels_; }
  int Style() const { return style_; }
  void setStyle(int v);
  QString SimpleText() const { return simpleText_; }
  void setSimpleText(const QString& v);

  std::function<void(PanelRef Panel)> PanelClick;
  std::function<void(PanelRef Panel)> PanelDblClick;

  // The panel at x (twips along the bar), or nullptr.
  PanelRef panelAt(float x) const;
  // Clicks the middle of panel `index` (mouse events, then PanelClick, then Click).
  void userPanelClick(int index, int button = vbLeftButton);
  // Item action "click" / "dblclick" on a panel index or key.
  void userItemAction(const QString& action, const QString& item) override;
  // Properties by name: "Panels.Count", "Panels(i).Member" (i an index or a key); members Text,
  // Key, Bevel, Width, Left, AutoSize, Style, Visible.
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  // Translates the panels' texts and tool tips too.
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;
  void setWidth(int v) override;

 protected:
  void userClickAction(int button, int shift, float x, float y) override;
  void userDblClickAction(int button, int shift, float x, float y) override;

 private:
  friend class Panel;
  friend class PanelCollection;
  PanelRef panelFor(const QString& item) const;
  void layout() const;  // computes the panels' widths and lefts
  PanelCollection panels_;
  int style_ = sbrNormal;
  QString simpleText_;
  mutable std::vector<int> widths_, lefts_;
  mutable bool layoutDirty_ = true;
};

// --- ProgressBar -----------------------------------------------------------------------------------

class ProgressBar : public Control {
 public:
  ProgressBar(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("ProgressBar"); }
  bool isFocusable() const override { return false; }

  float Min() const { return min_; }
  // Min must stay below Max (380 otherwise); a Value outside the new range is moved into it.
  void setMin(float v);
  float Max() const { return max_; }
  void setMax(float v);
  float Value() const { return value_; }
  void setValue(float v);  // Min..Max, else 380

  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;

 private:
  float min_ = 0, max_ = 100, value_ = 0;
};

// --- TabStrip --------------------------------------------------------------------------------------

class TabStrip;

class Tab {
 public:
  int Index() const { return index_; }
  QString Key() const { return key_; }
  QString Caption() const { return caption_; }
  void setCaption(const QString& v);
  int Image() const { return image_; }
  void setImage(int v);
  QString ToolTipText() const { return toolTipText_; }
  void setToolTipText(const QString& v) { toolTipText_ = v; }
  QString Tag() const { return tag_; }
  void setTag(const QString& v) { tag_ = v; }
  bool Selected() const;
  // Selecting a tab raises the strip's Click.
  void setSelected(bool v);

 private:
  friend class TabCollection;
  friend class TabStrip;
  TabStrip* strip_ = nullptr;
  int index_ = 0;
  QString key_, caption_, toolTipText_, tag_;
  int image_ = 0;
};
using TabRef = std::shared_ptr<Tab>;

class TabCollection {
 public:
  explicit TabCollection(TabStrip& strip) : strip_(strip) {}
  // index 0 appends; else the tab gets that 1-based position. The first tab is selected.
  TabRef Add(int index = 0, const QString& key = {}, const QString& caption = {}, int image = 0);
  void Remove(int index);
  void Clear();
  int Count() const { return static_cast<int>(tabs_.size()); }
  TabRef Item(int index) const;
  TabRef Item(const QString& key) const;
  TabRef operator()(int index) const { return Item(index); }

 private:
  friend class TabStrip;
  void renumber();
  TabStrip& strip_;
  std::vector<TabRef> tabs_;
};

class TabStrip : public Control {
 public:
  TabStrip(Form* form, QString name, int index = -1);
  QString typeName() const override { return QStringLiteral("TabStrip"); }

  TabCollection& Tabs() { return tabs_; }
  const TabCollection& Tabs() const { return tabs_; }
  TabRef SelectedItem() const { return selected_; }
  // Selects the tab and raises Click (also when set by code).
  void setSelectedItem(const TabRef& tab);

  // The user clicks tab `index`: it becomes selected and Click is raised.
  void userTabClick(int index);
  // Item action "click" on a tab index or key.
  void userItemAction(const QString& action, const QString& item) override;
  // Properties by name: "Tabs.Count", "Tabs(i).Caption|Key|Selected", "SelectedItem.Index",
  // "SelectedItem.Caption", "SelectedItem.Key".
  QString property(const QString& name) const override;
  void setProperty(const QString& name, const QString& value) override;
  // Translates the tabs' captions and tool tips too.
  void applyDesignTexts(const std::function<QString(const QString&)>& translate) override;

 protected:
  void keyDownAction(int& keyCode, int shift) override;

 private:
  friend class Tab;
  friend class TabCollection;
  TabRef tabFor(const QString& item) const;
  TabCollection tabs_;
  TabRef selected_;
};

}  // namespace ui
