// The spreadsheet grid's view: a table view over a table model that reads the grid model's cells
// where they are drawn. Changed rows are collected from the grid model's dirty list and only those
// on screen are repainted; the selection is the grid model's, drawn by the view.
#pragma once

#include "platform/ui/qt/ViewBase.h"

#include <set>

class QAbstractItemModel;
class QTableView;
class QTimer;

namespace ui {
class Grid;
}

namespace ui::qt {

class GridTable;
class GridTableModel;

class GridView : public ViewBase {
 public:
  GridView(FormWindow& window, ui::Grid& grid);
  ~GridView() override;

  ui::Grid& grid() const;
  void flush() override;
  // The table widget and its model (for tests).
  QTableView* table() const;
  QAbstractItemModel* tableModel() const;
  // Called by the table when its geometry or scrolling changed.
  void viewChanged();

 protected:
  QWidget* build(QWidget* parent) override;
  void refresh() override;
  void update(const QString& name) override;
  QPalette::ColorRole backRole() const override { return QPalette::Base; }
  QPalette::ColorRole foreRole() const override { return QPalette::Text; }
  QPointF twipsAt(const QPointF& widgetPos) const override;
  bool mousePress(QMouseEvent* e, const QPointF& pos) override;
  bool mouseRelease(QMouseEvent* e, const QPointF& pos) override;
  bool mouseMove(QMouseEvent* e, const QPointF& pos) override;
  bool mouseDoubleClick(QMouseEvent* e, const QPointF& pos) override;
  bool keyPress(QKeyEvent* e) override;

 private:
  void scheduleFlush();
  void applyPendingLayout();
  void syncLimits();
  void syncColumns();
  void syncRows();
  void syncOrigin();
  void ensureActiveVisible();
  bool onHeaderHandle(const QPointF& pos) const;

  GridTable* table_ = nullptr;
  GridTableModel* model_ = nullptr;
  QTimer* flushTimer_ = nullptr;
  std::set<int> sizedRows_;  // rows whose section the view gave a height of their own
  // The row and column limits or row heights changed: the table's layout follows at the next flush,
  // once for a whole run of changes (filling the grid adds its rows one by one).
  bool layoutPending_ = false;
  int applying_ = 0;
  bool headerDrag_ = false;
};

}  // namespace ui::qt
