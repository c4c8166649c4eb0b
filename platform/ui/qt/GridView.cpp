/*
 * Shows a ui::Grid in a Qt table view. GridTableModel hands the grid's cells, colours and headers
 * (1-based) to Qt (0-based), SelectionDelegate draws the grid's own selection because Qt's is
 * switched off, and GridTable reports every scroll, resize and relayout back to the view.
 * GridView::update sends cell changes to flush through a 15 ms single-shot timer. Changes to the
 * limits or the row height only set layoutPending_, which flush and every mouse handler apply
 * first. The applying_ counter marks changes the view makes itself, so header signals and
 * viewChanged do not write them back into the grid.
 */
#include "platform/ui/qt/GridView.h"

#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace ui::qt {

// --- The table model ------------------------------------------------------------------------------

class GridTableModel : public QAbstractTableModel {
 public:
  // The counts are copied once here. After that they change only through setLimits, which wraps
  // each change in Qt's insert or remove notifications so the table's rows and sections match the
  // counts it reads.
  GridTableModel(GridView& view, QObject* parent) : QAbstractTableModel(parent), view_(&view) {
    rows_ = view.grid().GridRowLimit();
    cols_ = view.grid().GridColumnLimit();
  }

  // view_ is a QPointer and becomes null when the GridView is destroyed. Every query checks it and
  // answers with an empty QVariant once the view is gone or no longer alive.
  bool ok() const { return view_ && view_->alive(); }

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : cols_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!ok() || !index.isValid()) return {};
    const ui::Grid& g = view_->grid();
    // Qt counts from 0 and the grid from 1: Qt cell (0, 2) is grid row 1, column 3.
    const int r = index.row() + 1, c = index.column() + 1;
    switch (role) {
      case Qt::DisplayRole: {
        const QString& t = g.model().text(r, c);
        // An empty cell gives an empty QVariant, not an empty string.
        if (t.isEmpty()) return {};
        return t;
      }
      case Qt::ForegroundRole: {
        int32_t color = g.cellColor(r, c);
        // kDefaultColor leaves the text colour to the style's palette; any other value is
        // converted by toQColor.
        if (color == ui::GridModel::kDefaultColor) return {};
        return toQColor(color);
      }
      case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (!ok()) return {};
    if (role == Qt::DisplayRole) {
      // Column headers show the grid's header text; row headers show the 1-based row number, so
      // section 0 reads "1".
      if (o == Qt::Horizontal) return view_->grid().displayHeader(section + 1);
      return QString::number(section + 1);
    }
    if (role == Qt::TextAlignmentRole && o == Qt::Horizontal)
      return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
  }

  // Cells are only enabled, never selectable or editable; the grid keeps the selection and
  // SelectionDelegate draws it.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

  // Follows the grid's row and column limits.
  void setLimits(int rows, int cols) {
    // Example: going from 10 rows to 4 removes Qt rows 4..9, and going from 4 to 10 inserts rows
    // 4..9. Equal counts send no notification.
    if (rows > rows_) {
      beginInsertRows({}, rows_, rows - 1);
      rows_ = rows;
      endInsertRows();
    } else if (rows < rows_) {
      beginRemoveRows({}, rows, rows_ - 1);
      rows_ = rows;
      endRemoveRows();
    }
    if (cols > cols_) {
      beginInsertColumns({}, cols_, cols - 1);
      cols_ = cols;
      endInsertColumns();
    } else if (cols < cols_) {
      beginRemoveColumns({}, cols, cols_ - 1);
      cols_ = cols;
      endRemoveColumns();
    }
  }
  void headersChanged() {
    // The guard avoids the section range 0..-1 when there are no columns.
    if (cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
  }
  void everythingChanged() {
    // With no rows or no columns there is no valid corner index, so nothing is sent.
    if (rows_ > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
  }

 private:
  QPointer<GridView> view_;
  int rows_ = 0, cols_ = 0;
};

// --- The table widget -----------------------------------------------------------------------------

namespace {

// Draws the grid model's selection: the selected cells shaded, the active cell framed.
class SelectionDelegate : public QStyledItemDelegate {
 public:
  SelectionDelegate(GridView& view, QObject* parent) : QStyledItemDelegate(parent), view_(&view) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    // Qt's selected and focus states are cleared so that only the grid's selection shows.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (!view_ || !view_->alive()) return QStyledItemDelegate::paint(p, o, index);
    const ui::Grid& g = view_->grid();
    const int r = index.row() + 1, c = index.column() + 1;
    // While the selection count is zero, no cell is shaded or framed, even if the active row and
    // column still match.
    const bool any = g.GridSelectionCount() > 0;
    const bool active = any && g.selection().activeRow() == r && g.selection().activeCol() == c;
    const bool selected = any && g.isSelected(r, c);
    QColor hl = o.palette.color(QPalette::Active, QPalette::Highlight);
    // Selected cells other than the active one get the highlight colour at alpha 60 beneath the
    // text. The active cell is painted plain, then framed with a 2-pixel pen inset by 1 pixel so
    // the frame stays inside the cell.
    if (selected && !active) {
      QColor shade = hl;
      shade.setAlpha(60);
      p->fillRect(o.rect, shade);
    }
    QStyledItemDelegate::paint(p, o, index);
    if (active) {
      p->save();
      QPen pen(hl, 2);
      pen.setJoinStyle(Qt::MiterJoin);
      p->setPen(pen);
      p->setBrush(Qt::NoBrush);
      p->drawRect(QRectF(o.rect).adjusted(1, 1, -1, -1));
      p->restore();
    }
  }

 private:
  QPointer<GridView> view_;
};

}  // namespace

class GridTable : public QTableView {
 public:
  GridTable(GridView& view, QWidget* parent) : QTableView(parent), view_(&view) {}
  void relayout() { updateGeometries(); }

 protected:
  // Each override calls viewChanged after Qt has laid out or scrolled, so it reads the new first
  // visible cell and header sizes.
  void updateGeometries() override {
    QTableView::updateGeometries();
    if (view_) view_->viewChanged();
  }
  void scrollContentsBy(int dx, int dy) override {
    QTableView::scrollContentsBy(dx, dy);
    if (view_) view_->viewChanged();
  }
  void resizeEvent(QResizeEvent* e) override {
    QTableView::resizeEvent(e);
    if (view_) view_->viewChanged();
  }

 private:
  QPointer<GridView> view_;
};

// --- The view -------------------------------------------------------------------------------------

GridView::GridView(FormWindow& window, ui::Grid& grid) : ViewBase(window, grid) {}

GridView::~GridView() = default;

QTableView* GridView::table() const { return table_; }
QAbstractItemModel* GridView::tableModel() const { return model_; }

ui::Grid& GridView::grid() const { return static_cast<ui::Grid&>(control()); }

// Qt's selection, editing, tab navigation and auto-scroll are switched off, so input reaches the
// grid only through the watched widgets. Scrolling per item makes the scroll bar values row and
// column indices, which syncOrigin relies on.
QWidget* GridView::build(QWidget* parent) {
  table_ = new GridTable(*this, parent);
  model_ = new GridTableModel(*this, table_);
  table_->setModel(model_);
  table_->setItemDelegate(new SelectionDelegate(*this, table_));
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setTabKeyNavigation(false);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideRight);
  table_->setCornerButtonEnabled(false);
  table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  table_->setAutoScroll(false);
  table_->setFrameShape(QFrame::StyledPanel);
  QHeaderView* vh = table_->verticalHeader();
  vh->setSectionResizeMode(QHeaderView::Fixed);
  vh->setDefaultAlignment(Qt::AlignCenter);
  vh->setHighlightSections(false);
  QHeaderView* hh = table_->horizontalHeader();
  hh->setSectionResizeMode(QHeaderView::Interactive);
  hh->setHighlightSections(false);
  hh->setSectionsClickable(false);
  hh->setStretchLastSection(false);
  hh->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  hh->setMinimumSectionSize(0);
  vh->setMinimumSectionSize(1);
  // The viewport and both headers with their viewports are watched, so mouse and key events on any
  // of them reach this view's handlers.
  watch(table_->viewport());
  watch(hh);
  watch(hh->viewport());
  watch(vh);
  watch(vh->viewport());
  // The user widens or narrows a column at the header's edge: the grid keeps the new width.
  QPointer<GridView> self(this);
  // Resizes made while applying_ is raised come from syncColumns and are ignored. Section 0 is
  // grid column 1, and the width is set only when it differs. applying_ is raised around the set
  // so that any resize or view change it causes is not taken as the user's.
  QObject::connect(hh, &QHeaderView::sectionResized, table_, [self](int logical, int, int size) {
    if (!self || !self->alive() || self->applying_ > 0) return;
    const int twips = toTwips(size);
    self->input([self, logical, twips] {
      if (!self) return;
      ui::Grid& g = self->grid();
      if (logical + 1 <= g.GridColumnLimit() && g.GridColumnWidth(logical + 1) != twips) {
        ++self->applying_;
        g.setGridColumnWidth(logical + 1, twips);
        --self->applying_;
      }
    });
  });
  // scheduleFlush starts this timer only when it is idle, so a burst of cell changes within 15 ms
  // produces a single flush.
  flushTimer_ = new QTimer(table_);
  flushTimer_->setSingleShot(true);
  flushTimer_->setInterval(15);
  QObject::connect(flushTimer_, &QTimer::timeout, table_, [self] {
    if (self) self->flush();
  });
  return table_;
}

// Does all the syncs that a pending layout would, so the flag is cleared. The dirty rows are taken
// and dropped because the whole viewport is repainted. syncOrigin runs last, after the sizes are
// in place.
void GridView::refresh() {
  layoutPending_ = false;
  syncLimits();
  syncColumns();
  syncRows();
  model_->headersChanged();
  grid().takeDirtyRows();
  table_->viewport()->update();
  syncOrigin();
}

// Cell and layout changes wait for flush; headers, column widths, selection and font apply at
// once. A ViewOrigin change is ignored while applying_ is raised, because then viewChanged set it
// from the table itself.
void GridView::update(const QString& name) {
  if (name == QLatin1String("Cells")) {
    scheduleFlush();
  } else if (name == QLatin1String("GridRowLimit") || name == QLatin1String("GridColumnLimit") ||
             name == QLatin1String("GridRowHeight")) {
    layoutPending_ = true;
    scheduleFlush();
  } else if (name == QLatin1String("GridHeaderText")) {
    model_->headersChanged();
  } else if (name == QLatin1String("GridColumnWidth") || name == QLatin1String("GridColumnHidden")) {
    syncColumns();
  } else if (name == QLatin1String("Selection")) {
    table_->viewport()->update();
  } else if (name == QLatin1String("ViewOrigin")) {
    if (applying_ == 0) syncOrigin();
  } else if (name == QLatin1String("Font")) {
    table_->horizontalHeader()->setFont(table_->font());
    table_->verticalHeader()->setFont(table_->font());
  }
}

void GridView::scheduleFlush() {
  if (flushTimer_ && !flushTimer_->isActive()) flushTimer_->start();
}

// The timer is stopped because flush may also be called directly. The pending layout goes first so
// that row positions are current when dirty rows are located.
void GridView::flush() {
  if (!alive() || !table_) return;
  if (flushTimer_) flushTimer_->stop();
  applyPendingLayout();
  const std::vector<int> rows = grid().takeDirtyRows();
  if (rows.empty()) return;
  QWidget* vp = table_->viewport();
  // rowAt gives -1 when no row lies at that pixel. With no top row nothing is drawn. With no
  // bottom row the rows end above the viewport's bottom, so every row down to the last is taken.
  // Example: with top 5 and bottom 20, grid row 8 (Qt row 7) is repainted and grid row 30 is not.
  const int top = table_->rowAt(0);
  int bottom = table_->rowAt(vp->height() - 1);
  if (top < 0) return;
  if (bottom < 0) bottom = model_->rowCount({}) - 1;
  // Only the rows on screen are drawn again; the others read the model when they scroll in.
  for (int r : rows) {
    int row = r - 1;
    if (row < top || row > bottom) continue;
    vp->update(QRect(0, table_->rowViewportPosition(row), vp->width(), table_->rowHeight(row)));
  }
}

// The syncs run once per pending change; later calls return at once until update sets the flag
// again.
void GridView::applyPendingLayout() {
  if (!layoutPending_) return;
  layoutPending_ = false;
  syncLimits();
  syncColumns();
  syncRows();
}

void GridView::syncLimits() {
  ++applying_;
  // Inserting or removing sections emits header signals, which applying_ marks as the view's own.
  model_->setLimits(grid().GridRowLimit(), grid().GridColumnLimit());
  --applying_;
}

void GridView::syncColumns() {
  ++applying_;
  const ui::Grid& g = grid();
  const int cols = g.GridColumnLimit();
  QHeaderView* hh = table_->horizontalHeader();
  // Sizes are at least 1 pixel. Hidden columns keep their section size, and only sections that
  // differ are resized, so no needless sectionResized is emitted.
  hh->setDefaultSectionSize(std::max(1, toPixels(g.model().defaultColWidth())));
  for (int c = 1; c <= cols; ++c) {
    const bool hidden = g.model().colHidden(c);
    if (table_->isColumnHidden(c - 1) != hidden) table_->setColumnHidden(c - 1, hidden);
    const int px = toPixels(g.model().colWidth(c));
    if (!hidden && hh->sectionSize(c - 1) != px) hh->resizeSection(c - 1, px);
  }
  --applying_;
  table_->viewport()->update();
}

void GridView::syncRows() {
  ++applying_;
  const ui::Grid& g = grid();
  QHeaderView* vh = table_->verticalHeader();
  const int def = std::max(1, toPixels(g.GridDefaultRowHeight()));
  if (vh->defaultSectionSize() != def) vh->setDefaultSectionSize(def);
  // Only stored rows can have their own height, and never beyond the row limit.
  const int rows = std::min(g.GridRowLimit(), g.model().storedRows());
  std::set<int> sized;
  // Many rows at once: the header is told quietly and the table lays out once at the end.
  const bool quiet = vh->blockSignals(true);
  bool changedAny = false;
  for (int r = 1; r <= rows; ++r) {
    if (!g.model().hasOwnHeight(r)) continue;
    const int px = std::max(1, toPixels(g.model().rowHeight(r)));
    // sizedRows_ holds the rows whose own height differs from the default. On the next pass, any
    // such row still within the limit that lost its own height goes back to the default. Example:
    // row 3 was 600 twips, loses its height, and is reset to def.
    if (px != def) sized.insert(r);
    if (vh->sectionSize(r - 1) != px) {
      vh->resizeSection(r - 1, px);
      changedAny = true;
    }
  }
  for (int r : sizedRows_) {
    if (sized.count(r) || r > g.GridRowLimit()) continue;
    if (r <= rows && g.model().hasOwnHeight(r)) continue;
    if (vh->sectionSize(r - 1) != def) {
      vh->resizeSection(r - 1, def);
      changedAny = true;
    }
  }
  vh->blockSignals(quiet);
  sizedRows_ = std::move(sized);
  // Because the header's signals were blocked, the table lays out once through relayout, which
  // also calls viewChanged.
  if (changedAny) {
    table_->relayout();
    table_->viewport()->update();
    vh->viewport()->update();
  }
  --applying_;
}

void GridView::syncOrigin() {
  const ui::Grid& g = grid();
  ++applying_;
  // A top row of 0 gives 1, and one past the limit gives the limit; a limit of 0 still gives 1.
  // The scroll value is row - 1 because scrolling is per item.
  const int row = std::clamp(g.viewTopRow(), 1, std::max(1, g.GridRowLimit()));
  table_->verticalScrollBar()->setValue(row - 1);
  // Horizontally the scroll bar counts the visible columns.
  int visibleBefore = 0;
  for (int c = 1; c < g.viewLeftCol() && c <= g.GridColumnLimit(); ++c)
    if (!g.model().colHidden(c)) ++visibleBefore;
  table_->horizontalScrollBar()->setValue(visibleBefore);
  --applying_;
  // Called after applying_ drops, so if the table could not scroll as far as asked, the origin it
  // actually shows is written back to the grid.
  viewChanged();
}

void GridView::viewChanged() {
  if (!alive() || !table_ || !model_) return;
  ui::Grid& g = grid();
  // Header sizes are reported even while the view is applying its own changes, before the early
  // return.
  g.setHeaderSizes(toTwips(table_->verticalHeader()->width()), toTwips(table_->horizontalHeader()->height()));
  if (applying_ > 0) return;
  int top = table_->rowAt(0);
  int left = table_->columnAt(0);
  // When the viewport shows no cell, there is no origin to report.
  if (top < 0 || left < 0) return;
  if (top + 1 != g.viewTopRow() || left + 1 != g.viewLeftCol()) {
    ++applying_;
    g.setViewOrigin(top + 1, left + 1);
    --applying_;
  }
}

void GridView::ensureActiveVisible() {
  applyPendingLayout();
  const ui::Grid& g = grid();
  int r = g.selection().activeRow() - 1, c = g.selection().activeCol() - 1;
  // An active cell outside the table, such as 0 when none is active, scrolls nothing.
  if (r < 0 || c < 0 || r >= model_->rowCount({}) || c >= model_->columnCount({})) return;
  table_->scrollTo(model_->index(r, c), QAbstractItemView::EnsureVisible);
}

// --- Mouse ----------------------------------------------------------------------------------------

QPointF GridView::twipsAt(const QPointF& pos) const {
  // The point goes to the model in the model's own layout of the cell under it, so that the
  // model's hit test finds the cell that the user sees there.
  const ui::Grid& g = grid();
  // A point over the cells becomes the model's origin of that column (or row) plus the offset
  // inside the cell, clamped to the cell's size minus 1, so pixel rounding cannot move it into a
  // neighbour. A point over a header keeps plain twips, capped below the header's size. Example:
  // at 15 twips per pixel, 10 pixels into column 3 gives column 3's model x plus 150.
  const int tpp = twipsPerPixel();
  const int vw = table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0;
  const int hh = table_->horizontalHeader()->isVisible() ? table_->horizontalHeader()->height() : 0;
  const QPoint origin = table_->viewport()->mapTo(table_, QPoint(0, 0));
  double x = pos.x() * tpp, y = pos.y() * tpp;
  if (pos.x() >= vw) {
    const int vx = static_cast<int>(pos.x()) - origin.x();
    const int col = table_->columnAt(vx);
    if (col >= 0) {
      int mx = 0, my = 0;
      g.cellOrigin(1, col + 1, mx, my);
      const double inside = (vx - table_->columnViewportPosition(col)) * tpp;
      x = mx + std::clamp(inside, 0.0, std::max(0.0, g.model().colWidth(col + 1) - 1.0));
    }
  } else {
    x = std::min(x, g.rowHeaderWidth() - 1.0);
  }
  if (pos.y() >= hh) {
    const int vy = static_cast<int>(pos.y()) - origin.y();
    const int row = table_->rowAt(vy);
    if (row >= 0) {
      int mx = 0, my = 0;
      g.cellOrigin(row + 1, 1, mx, my);
      const double inside = (vy - table_->rowViewportPosition(row)) * tpp;
      y = my + std::clamp(inside, 0.0, std::max(0.0, g.model().rowHeight(row + 1) - 1.0));
    }
  } else {
    y = std::min(y, g.headerRowHeight() - 1.0);
  }
  return QPointF(std::max(0.0, x), std::max(0.0, y));
}

// True only for events on the column header, within the grip margin (at least 3 pixels) of the
// right edge of the section under the point, or of the nearest visible section to its left.
bool GridView::onHeaderHandle(const QPointF& pos) const {
  QHeaderView* hh = table_->horizontalHeader();
  if (watched() != hh->viewport() && watched() != hh) return false;
  const QPoint p = hh->viewport()->mapFrom(table_, pos.toPoint());
  const int logical = hh->logicalIndexAt(p.x());
  const int grip = std::max(3, hh->style()->pixelMetric(QStyle::PM_HeaderGripMargin));
  auto nearEdge = [&](int section) {
    if (section < 0) return false;
    const int end = hh->sectionViewportPosition(section) + hh->sectionSize(section);
    return std::abs(p.x() - end) <= grip;
  };
  if (nearEdge(logical)) return true;
  // The edge of the section on the left.
  const int visual = hh->visualIndex(logical);
  // Hidden sections are skipped; the first visible one decides.
  for (int v = visual - 1; v >= 0; --v) {
    const int l = hh->logicalIndex(v);
    if (hh->isSectionHidden(l)) continue;
    return nearEdge(l);
  }
  return false;
}

bool GridView::mousePress(QMouseEvent* e, const QPointF& pos) {
  applyPendingLayout();  // the point is read in the layout the user sees
  if (e->button() == Qt::LeftButton && onHeaderHandle(pos)) {
    // The press is not handled here, and moves and the release pass the same way until the drag
    // ends, so the header can resize the column.
    headerDrag_ = true;  // the header resizes the column
    return false;
  }
  return ViewBase::mousePress(e, pos);
}

bool GridView::mouseRelease(QMouseEvent* e, const QPointF& pos) {
  applyPendingLayout();  // the point is read in the layout the user sees
  if (headerDrag_) {
    headerDrag_ = false;
    return false;
  }
  return ViewBase::mouseRelease(e, pos);
}

bool GridView::mouseMove(QMouseEvent* e, const QPointF& pos) {
  applyPendingLayout();  // the point is read in the layout the user sees
  if (headerDrag_) return false;
  ViewBase::mouseMove(e, pos);
  // The header shows its sizing pointer at the column edges.
  QHeaderView* hh = table_->horizontalHeader();
  // Moves over the column header go to the model but are not consumed, so the header still gets
  // them.
  return !(watched() == hh->viewport() || watched() == hh);
}

bool GridView::keyPress(QKeyEvent* e) {
  ViewBase::keyPress(e);
  // Keys move the active cell: the view follows it.
  if (alive() && table_) ensureActiveVisible();
  // Key presses are always consumed.
  return true;
}

bool GridView::mouseDoubleClick(QMouseEvent* e, const QPointF& pos) {
  applyPendingLayout();  // the point is read in the layout the user sees
  // A double-click on a column edge is consumed without reaching the model.
  if (e->button() == Qt::LeftButton && onHeaderHandle(pos)) return true;
  return ViewBase::mouseDoubleClick(e, pos);
}

}  // namespace ui::qt
