// The views of the smaller common controls: Toolbar, StatusBar, ProgressBar and TabStrip, and the
// factory of the common controls' views.
#include "platform/ui/CommonControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/ViewBase.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace ui::qt {

// The factory at the end hands tree views and list views to these two functions.
ViewBase* createTreeView(FormWindow& window, ui::TreeView& tree);
ViewBase* createListView(FormWindow& window, ui::ListView& list);

namespace {

// --- Toolbar ------------------------------------------------------------------------------------

class ToolbarView : public ViewBase {
 public:
  // Mirrors a Toolbar model in a QToolBar. actions_ and kinds_ run parallel to the model's 1-based
  // buttons, so button i is at index i-1.
  ToolbarView(FormWindow& w, ui::Toolbar& c) : ViewBase(w, c) {}
  ui::Toolbar& bar() const { return static_cast<ui::Toolbar&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    bar_ = new QToolBar(parent);
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar_->setIconSize(QSize(16, 16));
    bar_->setFocusPolicy(Qt::NoFocus);
    // The buttons take the mouse themselves; the bar's own area goes to the model.
    return bar_;
  }
  void refresh() override {
    ++syncing_;
    const ui::Toolbar& t = bar();
    const int count = t.Buttons().Count();
    // The shape of the bar: one action per button (separators and placeholders included).
    bool rebuild = static_cast<int>(actions_.size()) != count;
    for (int i = 1; !rebuild && i <= count; ++i) {
      const int style = t.Buttons().Item(i)->Style();
      rebuild = kinds_[static_cast<size_t>(i - 1)] != (style == ui::tbrSeparator || style == ui::tbrPlaceholder);
    }
    if (rebuild) {
      bar_->clear();
      actions_.clear();
      kinds_.clear();
      // The triggered lambda can outlive this view, so it captures a QPointer and also checks
      // alive before touching the model.
      QPointer<ToolbarView> self(this);
      for (int i = 1; i <= count; ++i) {
        ui::ButtonRef b = t.Buttons().Item(i);
        const bool gap = b->Style() == ui::tbrSeparator || b->Style() == ui::tbrPlaceholder;
        kinds_.push_back(gap);
        if (gap) {
          actions_.push_back(bar_->addSeparator());
          continue;
        }
        QAction* a = bar_->addAction(QString());
        // The index is fixed when the bar is rebuilt, so at click time it is checked against the
        // current Count, since buttons may have been removed since then.
        const int index = i;
        QObject::connect(a, &QAction::triggered, bar_, [self, index] {
          if (!self || !self->alive()) return;
          ui::Toolbar* tb = &self->bar();
          self->backend().runInput([tb, index] {
            if (index <= tb->Buttons().Count()) tb->userButtonClick(index);
          });
          // The refresh after the input makes checkable actions show the model's Value rather than
          // the state Qt toggled on its own.
          if (self && self->alive()) self->refresh();
        });
        actions_.push_back(a);
      }
    }
    ui::ImageList* images = t.imageList();
    // With an image list, the icon size follows its image size. Otherwise the 16 by 16 set in
    // build stays.
    if (images) bar_->setIconSize(QSize(images->ImageWidth(), images->ImageHeight()));
    for (int i = 1; i <= count; ++i) {
      ui::ButtonRef b = t.Buttons().Item(i);
      QAction* a = actions_[static_cast<size_t>(i - 1)];
      a->setVisible(b->Visible());
      // Gap actions take only their visibility; they have no icon, text or state.
      if (kinds_[static_cast<size_t>(i - 1)]) continue;
      const QString icon = images ? images->ListImages().iconName(b->Image()) : QString();
      a->setIcon(programIcon(icon));
      a->setText(withoutMnemonics(b->Caption()));
      a->setToolTip(t.ShowTips() ? b->ToolTipText() : QString());
      a->setEnabled(b->Enabled());
      const bool check = b->Style() == ui::tbrCheck || b->Style() == ui::tbrButtonGroup;
      // A plain button whose Value is pressed is also made checkable, so it can be shown down.
      a->setCheckable(check || b->Value() == ui::tbrPressed);
      a->setChecked(b->Value() == ui::tbrPressed);
      if (QWidget* w = bar_->widgetForAction(a)) {
        w->setFocusPolicy(Qt::NoFocus);
        if (auto* tb = qobject_cast<QToolButton*>(w))
          tb->setToolButtonStyle(b->Caption().isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
      }
    }
    --syncing_;
  }
  // Only these properties change what the bar shows; any other name leaves it alone.
  void update(const QString& name) override {
    if (name == QLatin1String("Buttons") || name == QLatin1String("ImageList") || name == QLatin1String("ShowTips"))
      refresh();
  }

 private:
  QToolBar* bar_ = nullptr;
  std::vector<QAction*> actions_;
  std::vector<bool> kinds_;  // separator or placeholder
  int syncing_ = 0;
};

// --- StatusBar ----------------------------------------------------------------------------------

class StatusBarWidget : public QWidget {
 public:
  // Paints directly from the model on every paint event. When the callback returns null because
  // the view has gone, only the background is filled.
  StatusBarWidget(QWidget* parent, std::function<ui::StatusBar*()> bar) : QWidget(parent), bar_(std::move(bar)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    ui::StatusBar* bar = bar_();
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    if (!bar) return;
    const int pad = 4;
    auto drawText = [&](const QRect& r, const QString& text, int alignment, bool enabled) {
      // Alignment 1 centres, 2 aligns right and anything else aligns left. The text is elided to
      // the rectangle minus 4 pixels on each side; a 100-pixel panel leaves 92 pixels.
      Qt::Alignment a = alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
      p.setPen(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
      const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, r.width() - 2 * pad));
      p.drawText(r.adjusted(pad, 0, -pad, 0), static_cast<int>(a | Qt::AlignVCenter), shown);
    };
    // In simple style SimpleText spans the whole bar, and the panels are not drawn.
    if (bar->Style() == ui::sbrSimple) {
      drawText(rect().adjusted(0, 2, 0, -1), bar->SimpleText(), 0, true);
      return;
    }
    const auto& panels = bar->Panels();
    for (int i = 1; i <= panels.Count(); ++i) {
      ui::PanelRef panel = panels.Item(i);
      if (!panel->Visible()) continue;
      // The width is cut by 2 pixels to leave a gap between panels. Panels that end up zero or
      // less wide are skipped.
      QRect r(toPixels(panel->Left()), 2, toPixels(panel->Width()) - 2, height() - 3);
      if (r.width() <= 0) continue;
      if (panel->Bevel() != ui::sbrNoBevel) {
        QStyleOptionFrame o;
        o.initFrom(this);
        o.rect = r;
        o.lineWidth = 1;
        o.midLineWidth = 0;
        // Inset panels are drawn sunken and other bevels raised; sbrNoBevel gets no frame.
        o.state |= panel->Bevel() == ui::sbrInset ? QStyle::State_Sunken : QStyle::State_Raised;
        o.frameShape = QFrame::Panel;
        style()->drawPrimitive(QStyle::PE_Frame, &o, &p, this);
      }
      drawText(r, panel->displayText(), panel->Alignment(), panel->Enabled());
    }
  }

 private:
  std::function<ui::StatusBar*()> bar_;
};

class StatusBarView : public ViewBase {
 public:
  StatusBarView(FormWindow& w, ui::StatusBar& c) : ViewBase(w, c) {}
  ui::StatusBar& bar() const { return static_cast<ui::StatusBar&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    QPointer<StatusBarView> self(this);
    w_ = new StatusBarWidget(parent,
                             [self]() -> ui::StatusBar* { return self && self->alive() ? &self->bar() : nullptr; });
    w_->setFocusPolicy(Qt::NoFocus);
    grip_ = new QSizeGrip(w_);
    return w_;
  }
  // The size grip is shown only for sizable border styles and is kept in the bottom-right corner.
  // It is placed here because refresh runs on Width and Height updates.
  void refresh() override {
    const int bs = window().form().BorderStyle();
    const bool sizable = bs == ui::vbSizable || bs == ui::vbSizableToolWindow;
    grip_->setVisible(sizable);
    const QSize g = grip_->sizeHint();
    grip_->setGeometry(w_->width() - g.width(), w_->height() - g.height(), g.width(), g.height());
    w_->update();
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Panels") || name == QLatin1String("Style") || name == QLatin1String("SimpleText") ||
        name == QLatin1String("Width") || name == QLatin1String("Height") || name == QLatin1String("Font"))
      refresh();
  }

 private:
  StatusBarWidget* w_ = nullptr;
  QSizeGrip* grip_ = nullptr;
};

// --- ProgressBar ----------------------------------------------------------------------------------

class ProgressBarView : public ViewBase {
 public:
  ProgressBarView(FormWindow& w, ui::ProgressBar& c) : ViewBase(w, c) {}
  ui::ProgressBar& bar() const { return static_cast<ui::ProgressBar&>(control()); }

 protected:
  // Min..Max is mapped onto 0..kSteps so that fractions show. Example: Min 0, Max 200, Value 50
  // gives 50/200*10000 = 2500. A span of zero or less shows 0, and the clamp handles values
  // outside Min..Max.
  static constexpr int kSteps = 10000;
  QWidget* build(QWidget* parent) override {
    bar_ = new QProgressBar(parent);
    bar_->setRange(0, kSteps);
    bar_->setTextVisible(false);
    bar_->setFocusPolicy(Qt::NoFocus);
    return bar_;
  }
  void refresh() override {
    const ui::ProgressBar& b = bar();
    const double span = static_cast<double>(b.Max()) - b.Min();
    const int v = span > 0 ? static_cast<int>(std::lround((b.Value() - b.Min()) / span * kSteps)) : 0;
    bar_->setValue(std::clamp(v, 0, kSteps));
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Min") || name == QLatin1String("Max") || name == QLatin1String("Value")) refresh();
  }

 private:
  QProgressBar* bar_ = nullptr;
};

// --- TabStrip -------------------------------------------------------------------------------------

class TabStripView : public ViewBase {
 public:
  TabStripView(FormWindow& w, ui::TabStrip& c) : ViewBase(w, c) {}
  ui::TabStrip& strip() const { return static_cast<ui::TabStrip&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    w_ = new QWidget(parent);
    tabs_ = new QTabBar(w_);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::NoFocus);
    body_ = new QFrame(w_);
    body_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    // The body frame lets mouse events through, and mouse routing goes to the model, so clicks
    // reach mousePress below.
    body_->setAttribute(Qt::WA_TransparentForMouseEvents);
    watch(tabs_);
    setMouseRouting(MouseRouting::Model);
    return w_;
  }
  QWidget* focusTarget() const override { return w_; }
  void refresh() override {
    ++syncing_;
    const ui::TabStrip& s = strip();
    const int count = s.Tabs().Count();
    while (tabs_->count() > count) tabs_->removeTab(tabs_->count() - 1);
    while (tabs_->count() < count) tabs_->addTab(QString());
    for (int i = 1; i <= count; ++i) {
      ui::TabRef t = s.Tabs().Item(i);
      tabs_->setTabText(i - 1, t->Caption());
      tabs_->setTabToolTip(i - 1, t->ToolTipText());
    }
    ui::TabRef sel = s.SelectedItem();
    // A selected tab of index n is shown at n-1, and no selection gives -1.
    tabs_->setCurrentIndex(sel ? sel->Index() - 1 : -1);
    const int h = tabs_->sizeHint().height();
    tabs_->setGeometry(0, 0, w_->width(), h);
    // The body starts one pixel above the tab bar's bottom and is lowered, so the tabs draw over
    // its top edge.
    body_->setGeometry(0, h - 1, w_->width(), std::max(0, w_->height() - h + 1));
    body_->lower();
    --syncing_;
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Tabs") || name == QLatin1String("SelectedItem") || name == QLatin1String("Width") ||
        name == QLatin1String("Height") || name == QLatin1String("Font"))
      refresh();
  }
  // Only a left press on a tab is handled here: pressFocus runs first, then userTabClick with the
  // 1-based index, checked again against the count because the input runs later. Every other press
  // goes to ViewBase.
  bool mousePress(QMouseEvent* e, const QPointF& pos) override {
    const QPoint p = tabs_->mapFrom(w_, pos.toPoint());
    const int index = tabs_->tabAt(p);
    if (e->button() == Qt::LeftButton && index >= 0) {
      ui::TabStrip* s = &strip();
      // Mouse events, focus, selection and Click: the model's tab click.
      input([this, s, index] {
        pressFocus(ui::vbLeftButton);
        if (alive() && index + 1 <= s->Tabs().Count()) s->userTabClick(index + 1);
      });
      // Marks the press so that the matching left release is swallowed instead of reaching
      // ViewBase.
      tabPress_ = true;
      return true;
    }
    tabPress_ = false;
    return ViewBase::mousePress(e, pos);
  }
  bool mouseRelease(QMouseEvent* e, const QPointF& pos) override {
    if (tabPress_ && e->button() == Qt::LeftButton) {
      tabPress_ = false;
      // pressedButton_ is reset here because ViewBase's release handling is skipped for a tab
      // press.
      pressedButton_ = 0;
      return true;
    }
    return ViewBase::mouseRelease(e, pos);
  }

 private:
  QWidget* w_ = nullptr;
  QTabBar* tabs_ = nullptr;
  QFrame* body_ = nullptr;
  int syncing_ = 0;
  bool tabPress_ = false;
};

}  // namespace

// Picks the view by dynamic type, trying the tree view first. Returns null for controls this
// factory does not draw.
ViewBase* createCommonControlView(FormWindow& window, ui::Control& c) {
  if (auto* x = dynamic_cast<ui::TreeView*>(&c)) return createTreeView(window, *x);
  if (auto* x = dynamic_cast<ui::ListView*>(&c)) return createListView(window, *x);
  if (auto* x = dynamic_cast<ui::Toolbar*>(&c)) return new ToolbarView(window, *x);
  if (auto* x = dynamic_cast<ui::StatusBar*>(&c)) return new StatusBarView(window, *x);
  if (auto* x = dynamic_cast<ui::ProgressBar*>(&c)) return new ProgressBarView(window, *x);
  if (auto* x = dynamic_cast<ui::TabStrip*>(&c)) return new TabStripView(window, *x);
  return nullptr;  // ImageList and other controls without a picture of their own
}

}  // namespace ui::qt
