// The views of the tree view and the list view. Both draw the model's rows themselves, row by row
// for the rows on screen only, in the row height and indentation that the model's hit test uses,
// so that tens of thousands of nodes or items cost nothing until they scroll into sight. The
// model's change notices only mark the view for one repaint on the next pass of the event loop.
#include "platform/ui/CommonControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/ViewBase.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui::qt {

namespace {

// A scroll area of rows of one height: the vertical scroll bar counts rows, the horizontal one
// pixels. The view paints the rows.
class RowArea : public QAbstractScrollArea {
 public:
  // Called by paintEvent for each row that meets the dirty rectangle. It gets the row's index and
  // a rectangle that starts at minus the horizontal scroll value, so the view paints in content
  // coordinates.
  std::function<void(QPainter&, int row, const QRect& rect)> paintRow;
  // The number of rows. While it is unset, updateRanges counts zero rows and paintEvent paints
  // nothing.
  std::function<int()> rowCount;
  // Called after every scroll of the contents by either bar. The views use it to carry the new top
  // row back into the model.
  std::function<void()> scrolled;
  // Pixels per row. The views set it from the font in metrics(); 17 holds only until then.
  int rowHeight = 17;
  // Only grows while painting: each row that reaches further right raises it, and paintEvent then
  // refreshes the horizontal range. The list view in report mode sets it to the sum of its columns
  // instead.
  int contentWidth = 0;  // widest row painted so far

  explicit RowArea(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // The vertical bar counts rows, so one arrow step moves one row. A horizontal step is 20
    // pixels.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
  }
  // Reserves h pixels above the viewport. The list view places its column header in that strip.
  void setTopMargin(int h) { setViewportMargins(0, h, 0, 0); }
  // Only whole rows count, and there is at least one. Example: a viewport 100 pixels high at 17
  // per row gives 5, and the partly shown sixth row is not counted.
  int pageRows() const { return std::max(1, viewport()->height() / std::max(1, rowHeight)); }
  int topRow() const { return verticalScrollBar()->value(); }
  // The vertical maximum stops where the last page is full. Example: 100 rows at 5 per page gives
  // a range of 0 to 95. The horizontal maximum is the content width beyond the viewport, in
  // pixels.
  void updateRanges() {
    const int count = rowCount ? rowCount() : 0;
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(pageRows());
    v->setRange(0, std::max(0, count - pageRows()));
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, contentWidth - viewport()->width()));
    // The bars show or hide now, not on the next pass of the loop.
    const auto vp = v->maximum() > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    // The policy is set only when it changes, so a call with unchanged ranges leaves the bars
    // alone.
    if (verticalScrollBarPolicy() != vp) setVerticalScrollBarPolicy(vp);
    const auto hp = h->maximum() > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (horizontalScrollBarPolicy() != hp) setHorizontalScrollBarPolicy(hp);
  }

 protected:
  // Only the rows inside the dirty rectangle are painted. Example: top row 10, height 17, and a
  // dirty rectangle from y 20 to 60 gives rows 11 to 13, capped at the last row.
  void paintEvent(QPaintEvent* e) override {
    QPainter p(viewport());
    if (!rowCount || !paintRow) return;
    const int count = rowCount();
    const int top = topRow();
    const int first = top + e->rect().top() / rowHeight;
    const int last = std::min(count - 1, top + e->rect().bottom() / rowHeight);
    const int dx = horizontalScrollBar()->value();
    const int before = contentWidth;
    for (int r = first; r <= last; ++r) {
      // The width is at least the viewport plus the scroll, so backgrounds and selections painted
      // across the row reach the visible right edge.
      QRect rect(-dx, (r - top) * rowHeight, std::max(viewport()->width() + dx, contentWidth), rowHeight);
      paintRow(p, r, rect);
    }
    // A row widened the content during this paint. The ranges are updated on the next pass of the
    // event loop, after painting has finished, rather than from inside the paint event.
    if (contentWidth != before) QTimer::singleShot(0, this, [this] { updateRanges(); });
  }
  void resizeEvent(QResizeEvent* e) override {
    QAbstractScrollArea::resizeEvent(e);
    updateRanges();
  }
  // Both bars repaint the whole viewport instead of shifting pixels, because the vertical value
  // counts rows, not pixels. The view is then told so it can follow.
  void scrollContentsBy(int, int) override {
    viewport()->update();
    if (scrolled) scrolled();
  }
  bool viewportEvent(QEvent* e) override {
    // The wheel scrolls; everything else is the view's (through its event filter).
    return QAbstractScrollArea::viewportEvent(e);
  }
};

// Only the two system colours tested below take the view's palette role; every other colour,
// system or not, goes through toQColor with the same palette.
QColor nodeColor(int32_t color, const QPalette& pal, QPalette::ColorRole fallback) {
  if (isSystemColor(color)) {
    // The default colours of nodes and items follow the view's palette.
    if ((static_cast<uint32_t>(color) & 0xFF) == 0x08 || (static_cast<uint32_t>(color) & 0xFF) == 0x05)
      return pal.color(fallback);
  }
  return toQColor(color, pal);
}

// The common part of the tree's and the list's views: a RowArea whose rows the model counts and
// scrolls; the model's change notices schedule one repaint for the next pass of the event loop.
class RowView : public ViewBase {
 public:
  using ViewBase::ViewBase;

  // Clears the pending mark, makes the bars and the top row agree with the model, and repaints
  // every visible row. It does nothing once the control is gone or before the area is built.
  void flush() override {
    if (!alive() || !area_) return;
    pending_ = false;
    syncScroll();
    area_->viewport()->update();
  }

 protected:
  QPalette::ColorRole backRole() const override { return QPalette::Base; }
  QPalette::ColorRole foreRole() const override { return QPalette::Text; }

  // x is in content pixels (viewport offset removed, horizontal scroll added); y is relative to
  // the first shown row, not the top of all rows. Example at 15 twips per pixel: 10 pixels into
  // the viewport with a scroll of 20 gives x = 30 × 15 = 450 twips.
  QPointF twipsAt(const QPointF& pos) const override {
    const QPoint origin = area_->viewport()->mapTo(area_, QPoint(0, 0));
    const double x = pos.x() - origin.x() + area_->horizontalScrollBar()->value();
    const double y = pos.y() - origin.y();
    return QPointF(x * twipsPerPixel(), y * twipsPerPixel());
  }

  // The model's rows: how many, the first one shown, and the painting of one.
  virtual int modelRows() const = 0;
  virtual int modelTop() const = 0;
  virtual void setModelTop(int row) = 0;
  virtual void paintRow(QPainter& p, int row, const QRect& rect) = 0;
  // After the rows scrolled (by the user or to follow the model).
  virtual void afterScroll() {}

  // Builds the area on the model's rows.
  RowArea* buildArea(QWidget* parent) {
    // Each callback below holds a QPointer and checks alive(), so calls that come after the view
    // or its control is gone do nothing.
    area_ = new RowArea(parent);
    QPointer<RowView> self(this);
    area_->rowCount = [self]() -> int { return self && self->alive() ? self->modelRows() : 0; };
    area_->paintRow = [self](QPainter& p, int row, const QRect& r) {
      if (self && self->alive()) self->paintRow(p, row, r);
    };
    // While syncing_ is raised, the scroll came from the view following the model. Writing it back
    // then is skipped, which keeps the two from chasing each other.
    area_->scrolled = [self] {
      if (!self || !self->alive() || self->syncing_) return;
      self->setModelTop(self->area_->topRow());
      self->afterScroll();
    };
    return area_;
  }

  // Any number of notices in one pass of the loop lead to a single flush. The timer is bound to
  // area_, so it is dropped if the area is destroyed first.
  void schedule() {
    if (pending_) return;
    pending_ = true;
    QPointer<RowView> self(this);
    QTimer::singleShot(0, area_, [self] {
      if (self) self->flush();
    });
  }

  // The scroll bars and the first row shown follow the model.
  void syncScroll() {
    // A counter, not a flag, so nested raises from metrics(), scrollToRow or the header signals
    // unwind correctly.
    ++syncing_;
    area_->updateRanges();
    // The model's top row is clamped to the bar's range. Example: 100 rows, 5 per page, and a
    // model top of 98 gives 95.
    const int top = std::clamp(modelTop(), 0, std::max(0, modelRows() - area_->pageRows()));
    if (area_->verticalScrollBar()->value() != top) area_->verticalScrollBar()->setValue(top);
    // The clamped value goes back into the model, so both agree on the first row shown.
    if (modelTop() != area_->topRow()) setModelTop(area_->topRow());
    --syncing_;
    // Called outside the raised counter, so the list view can place its header at the current
    // horizontal offset.
    afterScroll();
  }

  // Scrolls the model so that the row comes into sight.
  void scrollToRow(int row) {
    // Only the model's top row changes here; the bar follows at the next flush, which the callers
    // schedule. Example: top 10, 5 per page, row 17 gives a new top of 13, so row 17 becomes the
    // last one shown.
    const int top = modelTop();
    const int page = area_->pageRows();
    ++syncing_;
    if (row < top) setModelTop(row);
    if (row >= top + page) setModelTop(row - page + 1);
    --syncing_;
  }

  // The picture of a dragged row: its icon and its text.
  QPixmap rowDragImage(const QIcon& icon, const QString& text) const {
    const QFontMetrics fm(area_->font());
    const int iconSize = 16;
    // Width is a 16-pixel icon, a 4-pixel gap, the text and a 4-pixel margin. Height is the taller
    // of icon and font plus 2. The rest stays transparent.
    QPixmap pm(iconSize + 4 + fm.horizontalAdvance(text) + 4, std::max(iconSize, fm.height()) + 2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    if (!icon.isNull()) icon.paint(&p, QRect(0, (pm.height() - iconSize) / 2, iconSize, iconSize));
    p.setPen(area_->palette().color(QPalette::Text));
    p.drawText(QRect(iconSize + 4, 0, pm.width(), pm.height()), Qt::AlignVCenter, text);
    return pm;
  }

  // The selected look under a row's text (active while the view has the focus).
  void paintSelection(QPainter& p, const QRect& rect, bool focused) const {
    // The style's item-view panel draws the selection. Clearing State_Active makes the style use
    // its inactive selection look when the view lacks the focus.
    QStyleOptionViewItem o;
    o.initFrom(area_);
    o.rect = rect;
    o.state |= QStyle::State_Selected | QStyle::State_Enabled;
    if (focused)
      o.state |= QStyle::State_Active;
    else
      o.state &= ~QStyle::State_Active;
    o.showDecorationSelected = true;
    area_->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, &p, area_);
  }

  RowArea* area_ = nullptr;
  int syncing_ = 0;
  bool pending_ = false;
};

}  // namespace

// --- TreeView -----------------------------------------------------------------------------------

class TreeViewView : public RowView {
 public:
  TreeViewView(FormWindow& w, ui::TreeView& c) : RowView(w, c) {}
  ui::TreeView& tree() const { return static_cast<ui::TreeView&>(control()); }

  // The selected node's plain icon, even though it is the selected node.
  QPixmap dragImage() const override {
    ui::NodeRef n = tree().SelectedItem();
    if (!n) return {};
    return rowDragImage(iconFor(*n, false), n->Text());
  }

 protected:
  QWidget* build(QWidget* parent) override {
    buildArea(parent);
    // The viewport's mouse events go to the view's handlers through ViewBase's filter.
    watch(area_->viewport());
    return area_;
  }

  // Rows are the nodes that can be seen, the ones whose ancestors are all expanded, not every
  // node.
  int modelRows() const override { return static_cast<int>(tree().visibleNodes().size()); }
  int modelTop() const override { return tree().topRow(); }
  void setModelTop(int row) override { tree().setTopRow(row); }

  // Unlike the change notices, this applies the new metrics and repaints at once, not on the next
  // pass.
  void refresh() override {
    metrics();
    flush();
  }

  // Content changes only schedule a repaint. The four look properties change row height or
  // indentation and refresh at once. A new size changes pageRows, so the ranges are redone at the
  // flush.
  void update(const QString& name) override {
    if (name == QLatin1String("Nodes")) {
      schedule();
    } else if (name == QLatin1String("SelectedItem")) {
      // The selected node comes into sight (the model scrolls up to it; down is the view's).
      ensureSelectedVisible();
      schedule();
    } else if (name == QLatin1String("ImageList") || name == QLatin1String("Style") ||
               name == QLatin1String("Indentation") || name == QLatin1String("Font")) {
      refresh();
    } else if (name == QLatin1String("Width") || name == QLatin1String("Height")) {
      schedule();
    }
  }

  // Pressing a plus or minus sign toggles the node in deferred input. pressFocus runs first and
  // may change the tree, so the node pointer is used only if the view is alive and the node is
  // still among the visible nodes. A node with a key goes through the model's userToggle. A node
  // without one is toggled directly, only when the control accepts input and the node has
  // children.
  bool mousePress(QMouseEvent* e, const QPointF& pos) override {
    if (e->button() == Qt::LeftButton) {
      if (ui::Node* n = expanderAt(pos)) {
        // The plus or minus opens or closes the node; it is no click on the node.
        const QString key = n->Key();
        ui::TreeView* t = &tree();
        ui::Node* node = n;
        input([this, t, node, key] {
          pressFocus(ui::vbLeftButton);
          if (!alive()) return;
          const auto& v = t->visibleNodes();
          if (std::find(v.begin(), v.end(), node) == v.end()) return;
          if (!key.isEmpty()) {
            t->userToggle(key);
          } else if (t->acceptsInput() && node->Children() > 0) {
            node->setExpanded(!node->Expanded());
          }
        });
        // Marks this press so the matching release is swallowed instead of reaching the base class
        // as the end of a click.
        expanderPress_ = true;
        return true;
      }
    }
    expanderPress_ = false;
    return ViewBase::mousePress(e, pos);
  }
  bool mouseRelease(QMouseEvent* e, const QPointF& pos) override {
    if (expanderPress_ && e->button() == Qt::LeftButton) {
      expanderPress_ = false;
      // Clears the base class's pressed button along with the flag, since the base never saw this
      // press.
      pressedButton_ = 0;
      return true;
    }
    return ViewBase::mouseRelease(e, pos);
  }
  bool mouseDoubleClick(QMouseEvent* e, const QPointF& pos) override {
    // A double click on a plus or minus sign counts as one more press, so each click of the pair
    // toggles the node once.
    if (e->button() == Qt::LeftButton && expanderAt(pos)) {
      expanderPress_ = true;
      return mousePress(e, pos);
    }
    return ViewBase::mouseDoubleClick(e, pos);
  }

 private:
  // Row height is the larger of font height + 3 and icon size + 2. Example: a 15-pixel font with
  // 16-pixel icons gives 18; an image list of 32-pixel images gives 34. Indentation is at least 8
  // pixels. The height goes to the model in twips, so its hit test uses the same rows.
  void metrics() {
    const QFontMetrics fm(area_->font());
    iconSize_ = 16;
    if (ui::ImageList* il = tree().imageList()) iconSize_ = std::clamp(il->ImageHeight(), 8, 48);
    const int h = std::max(fm.height() + 3, iconSize_ + 2);
    area_->rowHeight = h;
    indent_ = std::max(8, toPixels(tree().Indentation()));
    ++syncing_;
    tree().setItemHeight(h * twipsPerPixel());
    --syncing_;
  }

  // A node inside a collapsed branch has no visible row (-1) and does not scroll the view.
  void ensureSelectedVisible() {
    ui::NodeRef n = tree().SelectedItem();
    if (!n) return;
    const int row = tree().visibleRow(n.get());
    if (row >= 0) scrollToRow(row);
  }

  // The selected image wins over the expanded image, which wins over the plain one. Zero or less
  // in those two means none.
  QIcon iconFor(const ui::Node& n, bool selected) const {
    ui::ImageList* il = tree().imageList();
    if (!il) return {};
    int image = n.Image();
    if (n.Expanded() && n.ExpandedImage() > 0) image = n.ExpandedImage();
    if (selected && n.SelectedImage() > 0) image = n.SelectedImage();
    return programIcon(il->ListImages().iconName(image));
  }

  // The node whose plus or minus is under the point, nullptr for none.
  ui::Node* expanderAt(const QPointF& pos) const {
    const QPoint origin = area_->viewport()->mapTo(area_, QPoint(0, 0));
    const int x = static_cast<int>(pos.x()) - origin.x() + area_->horizontalScrollBar()->value();
    const int y = static_cast<int>(pos.y()) - origin.y();
    if (y < 0) return nullptr;
    const auto& v = tree().visibleNodes();
    const int row = area_->topRow() + y / area_->rowHeight;
    if (row < 0 || row >= static_cast<int>(v.size())) return nullptr;
    ui::Node* n = v[static_cast<size_t>(row)];
    const int left = n->level() * indent_;
    if (n->Children() > 0 && x >= left && x < left + indent_) return n;
    return nullptr;
  }

  // Columns 0 to level each get a branch primitive. Column l < level draws the continuing line of
  // chain[level-1-l]: with three ancestors, column 0 takes the outermost and column 2 the parent.
  // The indexing needs level() to equal the number of ancestors.
  void paintRow(QPainter& p, int row, const QRect& r) override {
    const auto& v = tree().visibleNodes();
    if (row < 0 || row >= static_cast<int>(v.size())) return;
    ui::Node* n = v[static_cast<size_t>(row)];
    const int level = n->level();
    const QPalette pal = area_->palette();
    QStyle* st = area_->style();
    // The branch column of each level: lines to the siblings below, the node's own plus/minus.
    std::vector<ui::Node*> chain;
    for (ui::NodeRef a = n->Parent(); a; a = a->Parent()) chain.push_back(a.get());
    for (int l = 0; l <= level; ++l) {
      QStyleOption o;
      o.initFrom(area_);
      o.rect = QRect(r.left() + l * indent_, r.top(), indent_, r.height());
      o.state = QStyle::State_None;
      if (l == level) {
        o.state |= QStyle::State_Item;
        if (n->Next()) o.state |= QStyle::State_Sibling;
        if (n->Children() > 0) o.state |= QStyle::State_Children;
        if (n->Expanded()) o.state |= QStyle::State_Open;
      } else {
        // The ancestor at level l + 1 continues below when it has a next sibling.
        ui::Node* a = chain[static_cast<size_t>(level - 1 - l)];
        if (a->Next()) o.state |= QStyle::State_Sibling;
      }
      st->drawPrimitive(QStyle::PE_IndicatorBranch, &o, &p, area_);
    }
    const bool selected = tree().SelectedItem().get() == n;
    const bool focused = area_->hasFocus();
    // The text starts after the node's own expander column, level + 1 indents in from the row's
    // left edge.
    int x = r.left() + (level + 1) * indent_;
    QIcon icon = iconFor(*n, selected);
    if (!icon.isNull()) {
      icon.paint(&p, QRect(x, r.top() + (r.height() - iconSize_) / 2, iconSize_, iconSize_));
      x += iconSize_ + 3;
    }
    QFont f = area_->font();
    if (n->Bold()) f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const QString text = n->Text();
    // Six pixels of padding; the text itself is drawn 3 pixels in from each side.
    const int textWidth = fm.horizontalAdvance(text) + 6;
    QRect textRect(x, r.top() + 1, textWidth, r.height() - 2);
    // The selection shows while the view has the focus, or at any time when HideSelection is off.
    const bool highlight = selected && (focused || !tree().HideSelection());
    if (highlight) {
      paintSelection(p, textRect, focused);
    } else if (n->BackColor() != ui::vbWindowBackground) {
      p.fillRect(textRect, nodeColor(n->BackColor(), pal, QPalette::Base));
    }
    QColor fg = highlight ? pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText)
                          : nodeColor(n->ForeColor(), pal, QPalette::Text);
    // A disabled view greys every text, including selected text.
    if (!area_->isEnabled()) fg = pal.color(QPalette::Disabled, QPalette::Text);
    p.setPen(fg);
    p.drawText(textRect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    if (selected && focused) {
      QStyleOptionFocusRect fo;
      fo.initFrom(area_);
      fo.rect = textRect;
      fo.backgroundColor = pal.color(QPalette::Highlight);
      st->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, &p, area_);
    }
    // r.left() is minus the horizontal scroll, so this is the right edge in content pixels plus 4.
    // It is only ever raised.
    const int right = textRect.right() + 4 - r.left();
    if (right > area_->contentWidth) area_->contentWidth = right;
  }

  // Pixel values that metrics() replaces from the model.
  int indent_ = 19;
  int iconSize_ = 16;
  bool expanderPress_ = false;
};

// --- ListView -----------------------------------------------------------------------------------

class ListViewView : public RowView {
 public:
  ListViewView(FormWindow& w, ui::ListView& c) : RowView(w, c) {}
  ui::ListView& list() const { return static_cast<ui::ListView&>(control()); }

  QPixmap dragImage() const override {
    ui::ListItemRef item = list().SelectedItem();
    if (!item) return {};
    return rowDragImage(iconFor(*item), item->Text());
  }

 protected:
  QWidget* build(QWidget* parent) override {
    buildArea(parent);
    // The header is a child of the area, and placeHeader puts it in the top margin above the
    // viewport.
    header_ = new QHeaderView(Qt::Horizontal, area_);
    headerModel_ = new QStandardItemModel(header_);
    header_->setModel(headerModel_);
    header_->setSectionsClickable(true);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setStretchLastSection(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header never takes the focus, so the keyboard stays on the rows.
    header_->setFocusPolicy(Qt::NoFocus);
    QPointer<ListViewView> self(this);
    // Header sections count from 0 and the model's columns from 1. The bound is checked inside the
    // deferred input, since the columns may have changed by then.
    QObject::connect(header_, &QHeaderView::sectionClicked, header_, [self](int logical) {
      if (!self || !self->alive()) return;
      ui::ListView* l = &self->list();
      self->backend().runInput([l, logical] {
        if (logical + 1 <= l->ColumnHeaders().Count()) l->userColumnClick(logical + 1);
      });
    });
    // Ignored while syncColumns resizes sections to the model's widths. For the user's drags,
    // syncing_ stays raised while the model takes the width, and the view is checked again
    // afterwards because running input can destroy it.
    QObject::connect(header_, &QHeaderView::sectionResized, header_, [self](int logical, int, int size) {
      if (!self || !self->alive() || self->syncing_) return;
      ui::ListView* l = &self->list();
      const int twips = toTwips(size);
      ++self->syncing_;
      self->backend().runInput([l, logical, twips] {
        if (logical + 1 <= l->ColumnHeaders().Count()) l->ColumnHeaders().Item(logical + 1)->setWidth(twips);
      });
      if (self) {
        --self->syncing_;
        self->area_->viewport()->update();
      }
    });
    watch(area_->viewport());
    return area_;
  }

  void refresh() override {
    metrics();
    syncColumns();
    flush();
  }

  void update(const QString& name) override {
    if (name == QLatin1String("ListItems")) {
      schedule();
    } else if (name == QLatin1String("SelectedItem")) {
      ensureSelectedVisible();
      schedule();
    } else if (name == QLatin1String("ColumnHeaders") || name == QLatin1String("View") ||
               name == QLatin1String("HideColumnHeaders") || name == QLatin1String("Icons") ||
               name == QLatin1String("SmallIcons") || name == QLatin1String("Font") ||
               name == QLatin1String("GridLines") || name == QLatin1String("FullRowSelect")) {
      refresh();
    } else if (name == QLatin1String("Width") || name == QLatin1String("Height")) {
      placeHeader();
      schedule();
    }
  }

  // The model counts the header strip as part of the control; the viewport begins below it.
  QPointF twipsAt(const QPointF& pos) const override {
    // The model counts the header strip in; the viewport begins below it.
    const QPointF t = RowView::twipsAt(pos);
    return QPointF(t.x(), list().headerHeight() + t.y());
  }

  // A cell of the report whose text is cut off shows its whole text as its tool tip.
  QString toolTipAt(const QPointF& pos) const override {
    if (!report()) return {};
    const QPoint origin = area_->viewport()->mapTo(area_, QPoint(0, 0));
    const int y = static_cast<int>(pos.y()) - origin.y();
    if (y < 0) return {};
    const auto& items = list().items();
    const int row = area_->topRow() + y / std::max(1, area_->rowHeight);
    if (row < 0 || row >= static_cast<int>(items.size())) return {};
    const ui::ListItem& item = *items[static_cast<size_t>(row)];
    const int x = static_cast<int>(pos.x()) - origin.x() + area_->horizontalScrollBar()->value();
    const int columns = list().ColumnHeaders().Count();
    int left = 0;
    // Sections are summed from the left. Example: widths 100 and 80, x = 130 falls in column 1.
    // With no columns, section 0 is still tested.
    for (int i = 0; i < std::max(1, columns); ++i) {
      const int w = header_->sectionSize(i);
      if (x >= left && x < left + w) {
        QFont f = area_->font();
        if (item.Bold()) f.setBold(true);
        const QString text = i == 0 ? item.Text() : item.SubItems(i);
        return QFontMetrics(f).horizontalAdvance(text) > textRoom(item, i) ? text : QString();
      }
      left += w;
    }
    return {};
  }

  int modelRows() const override { return static_cast<int>(list().items().size()); }
  int modelTop() const override { return list().topIndex(); }
  void setModelTop(int row) override { list().setTopIndex(row); }
  // The header's offset follows the horizontal scroll, so its sections stay over their cells.
  void afterScroll() override { placeHeader(); }

 private:
  bool report() const { return list().View() == ui::lvwReport; }
  bool headerShown() const { return report() && !list().HideColumnHeaders(); }

  // Row height is the font height + 4, but at least 18 pixels. The header takes the same height.
  void metrics() {
    const QFontMetrics fm(area_->font());
    const int h = std::max(fm.height() + 4, 18);
    area_->rowHeight = h;
    ++syncing_;
    list().setItemHeight(h * twipsPerPixel());
    --syncing_;
    placeHeader();
  }

  // The header is one row high, just above the viewport, in the margin reserved for it. Hiding it
  // sets the margin to zero.
  void placeHeader() {
    const bool shown = headerShown();
    const int h = shown ? area_->rowHeight : 0;
    area_->setTopMargin(h);
    header_->setVisible(shown);
    if (shown) {
      const QRect vr = area_->viewport()->geometry();
      header_->setGeometry(vr.left(), vr.top() - h, vr.width(), h);
      header_->setOffset(area_->horizontalScrollBar()->value());
    }
  }

  // Labels, widths (negative twips become 0 pixels) and alignments are copied from the model.
  // syncing_ is raised so the resulting sectionResized signals are not sent back as user resizes.
  // In report mode the content width becomes the sum of the columns.
  void syncColumns() {
    ++syncing_;
    const auto& cols = list().ColumnHeaders();
    QStringList labels;
    for (int i = 1; i <= cols.Count(); ++i) labels << cols.Item(i)->Text();
    if (headerModel_->columnCount() != labels.size()) headerModel_->setColumnCount(static_cast<int>(labels.size()));
    headerModel_->setHorizontalHeaderLabels(labels);
    int total = 0;
    for (int i = 1; i <= cols.Count(); ++i) {
      const int px = std::max(0, toPixels(cols.Item(i)->Width()));
      if (header_->sectionSize(i - 1) != px) header_->resizeSection(i - 1, px);
      const int a = cols.Item(i)->Alignment();
      headerModel_->setHeaderData(i - 1, Qt::Horizontal,
                                  QVariant::fromValue(Qt::Alignment((a == ui::lvwColumnRight    ? Qt::AlignRight
                                                                     : a == ui::lvwColumnCenter ? Qt::AlignHCenter
                                                                                                : Qt::AlignLeft) |
                                                                    Qt::AlignVCenter)),
                                  Qt::TextAlignmentRole);
      total += px;
    }
    if (report()) area_->contentWidth = total;
    --syncing_;
    placeHeader();
    area_->updateRanges();
  }

  void ensureSelectedVisible() {
    ui::ListItemRef item = list().SelectedItem();
    // Item indices count from 1 and rows from 0.
    if (item) scrollToRow(item->Index() - 1);
  }

  // The pixels that a report cell's text has, as paintRow lays it out: the first column less the
  // icon and the margins, a sub-item's column less its margins.
  int textRoom(const ui::ListItem& item, int column) const {
    const int w = header_->sectionSize(column);
    if (column > 0) return w - 12;
    return w - 2 - (iconFor(item).isNull() ? 0 : 16 + 3) - 6;
  }

  // The icon view prefers Icons and the others SmallIcons, each falling back to the other list.
  // Outside the icon view, SmallIcon is used when above zero, else Icon.
  QIcon iconFor(const ui::ListItem& item) const {
    const bool large = list().View() == ui::lvwIcon;
    ui::ImageList* il = large ? list().Icons() : list().SmallIcons();
    if (!il) il = large ? list().SmallIcons() : list().Icons();
    if (!il) return {};
    const int image = large ? item.Icon() : (item.SmallIcon() > 0 ? item.SmallIcon() : item.Icon());
    return programIcon(il->ListImages().iconName(image));
  }

  void paintRow(QPainter& p, int row, const QRect& r) override {
    const auto& items = list().items();
    if (row < 0 || row >= static_cast<int>(items.size())) return;
    const ui::ListItem& item = *items[static_cast<size_t>(row)];
    const QPalette pal = area_->palette();
    QStyle* st = area_->style();
    const bool focused = area_->hasFocus();
    const bool selected = item.Selected();
    const bool highlight = selected && (focused || !list().HideSelection());
    QFont f = area_->font();
    if (item.Bold()) f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    QColor fg = nodeColor(item.ForeColor(), pal, QPalette::Text);
    if (item.Ghosted() || !area_->isEnabled()) fg = pal.color(QPalette::Disabled, QPalette::Text);
    const QColor hfg = pal.color(focused ? QPalette::Active : QPalette::Inactive, QPalette::HighlightedText);

    // The first column: icon and text.
    const auto& cols = list().ColumnHeaders();
    const bool rep = report() && cols.Count() > 0;
    // In report mode the first column is the header's first section. Otherwise it spans the whole
    // row.
    const int firstWidth = rep ? header_->sectionSize(0) : std::max(r.width(), area_->viewport()->width());
    int x = r.left() + 2;
    QIcon icon = iconFor(item);
    if (!icon.isNull()) {
      icon.paint(&p, QRect(x, r.top() + (r.height() - 16) / 2, 16, 16), Qt::AlignCenter,
                 item.Ghosted() ? QIcon::Disabled : QIcon::Normal);
      x += 16 + 3;
    }
    const QString text = item.Text();
    // The text is cut only where the column has no room for it (the space it has, not the
    // rounded width of the text itself).
    const int room = rep ? textRoom(item, 0) : std::numeric_limits<int>::max() / 4;
    int textWidth = fm.horizontalAdvance(text) + 6;
    // In a report the text rectangle is clipped at the first column's right edge.
    if (rep) textWidth = std::min(textWidth, r.left() + firstWidth - x);
    QRect textRect(x, r.top() + 1, std::max(0, textWidth), r.height() - 2);
    QRect selRect = textRect;
    // With full-row selection the highlight spans the sum of all sections instead of the first
    // cell's text.
    if (rep && list().FullRowSelect()) {
      int total = 0;
      for (int i = 0; i < cols.Count(); ++i) total += header_->sectionSize(i);
      selRect = QRect(r.left(), r.top(), total, r.height());
    }
    if (highlight) paintSelection(p, selRect, focused);
    p.setPen(highlight ? hfg : fg);
    p.drawText(QRect(x + 3, textRect.top(), std::max(0, room), textRect.height()), Qt::AlignVCenter | Qt::AlignLeft,
               fm.elidedText(text, Qt::ElideRight, std::max(0, room)));
    // Outside a report the content width grows to the widest text plus 30 pixels, so the
    // horizontal bar can reach it.
    if (!rep && r.left() + fm.horizontalAdvance(text) + 30 > area_->contentWidth)
      area_->contentWidth = fm.horizontalAdvance(text) + 30;

    // The sub-items in their columns.
    if (rep) {
      // Sub-item i sits in section i, but its header is Item(i + 1), because the model's columns
      // count from 1.
      int left = r.left() + header_->sectionSize(0);
      for (int i = 1; i < cols.Count(); ++i) {
        const int w = header_->sectionSize(i);
        const QString sub = item.SubItems(i);
        const int a = cols.Item(i + 1)->Alignment();
        Qt::Alignment align = a == ui::lvwColumnRight    ? Qt::AlignRight
                              : a == ui::lvwColumnCenter ? Qt::AlignHCenter
                                                         : Qt::AlignLeft;
        p.setPen(highlight && list().FullRowSelect() ? hfg : fg);
        // The cell starts 6 pixels into its column, and textRoom leaves 12 pixels, so there is a
        // 6-pixel margin on each side.
        QRect cell(left + 6, r.top(), std::max(0, textRoom(item, i)), r.height());
        p.drawText(cell, static_cast<int>(align | Qt::AlignVCenter), fm.elidedText(sub, Qt::ElideRight, cell.width()));
        left += w;
      }
      // A vertical line ends each column one pixel inside its right edge, and a line under the row
      // runs to the last column's end.
      if (list().GridLines()) {
        p.setPen(pal.color(QPalette::Midlight));
        int gx = r.left();
        for (int i = 0; i < cols.Count(); ++i) {
          gx += header_->sectionSize(i);
          p.drawLine(gx - 1, r.top(), gx - 1, r.bottom());
        }
        p.drawLine(r.left(), r.bottom(), gx - 1, r.bottom());
      }
    }
    // Several items may be selected, but the focus rectangle goes only on the model's
    // SelectedItem, and only while the view has the focus.
    if (selected && focused && list().SelectedItem().get() == &item) {
      QStyleOptionFocusRect fo;
      fo.initFrom(area_);
      fo.rect = selRect;
      st->drawPrimitive(QStyle::PE_FrameFocusRect, &fo, &p, area_);
    }
  }

  QHeaderView* header_ = nullptr;
  QStandardItemModel* headerModel_ = nullptr;
};

ViewBase* createTreeView(FormWindow& window, ui::TreeView& tree) { return new TreeViewView(window, tree); }
ViewBase* createListView(FormWindow& window, ui::ListView& list) { return new ListViewView(window, list); }

}  // namespace ui::qt
