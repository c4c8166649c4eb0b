// Printing the item grid to a PDF file with the Qt Widgets backend offscreen: File > Print items
// (Form1::PrintItems) on a group of N items shown in the grid, the Qt printer writing to a file
// (no dialogs), beside a bare baseline that prints the same texts with QPdfWriter and QPainter
// alone: the same page, margins and font, the header and footer of each page, the column
// headings, one drawText per cell and the grid lines, with the grid's column widths.
//
// The print hands the waiting input to the event loop between its slices, as in the program; the
// offscreen platform has little to hand.
#include "bench/GridQtProgram.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtGridPrinter.h"
#include "platform/ui/qt/QtSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <memory>
#include <vector>

namespace {

using gridbench::Program;
using gridbench::qtProgram;

constexpr double Cm = 1 / 2.54;

// The grid of n items, printed once already (the print turns the grid's font to Arial 10), with the
// printer writing to `pdf`.
ui::Grid& printedGrid(int n, const QString& pdf) {
  qtProgram().show(n);
  qtProgram().settle();
  ui::qt::QtBackend::current()->gridPrinter().setPdfOutput(pdf);
  forms::Form1->PrintItems();
  return forms::Form1->DadOdeGrid;
}

void BM_PrintItems(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString pdf = qtProgram().filePath(QStringLiteral("items.pdf"));
  ui::Grid& grid = printedGrid(n, pdf);
  for (auto _ : state) forms::Form1->PrintItems();
  state.counters["pages"] = static_cast<double>(grid.lastPrintJob().size());
  state.counters["file_kib"] = static_cast<double>(QFileInfo(pdf).size()) / 1024.0;
  ui::qt::QtBackend::current()->gridPrinter().setPdfOutput(QString());
}
BENCHMARK(BM_PrintItems)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_PrintItems_Baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const QString pdf = qtProgram().filePath(QStringLiteral("bare.pdf"));
  ui::Grid& grid = printedGrid(n, qtProgram().filePath(QStringLiteral("items.pdf")));
  ui::qt::QtBackend::current()->gridPrinter().setPdfOutput(QString());
  // The same texts and column widths as the grid's.
  std::vector<int> cols;
  for (int c = 1; c <= grid.GridColumnLimit(); ++c)
    if (!grid.GridColumnHidden(c)) cols.push_back(c);
  std::vector<QString> headers;
  for (int c : cols) headers.push_back(grid.GridHeaderText(c));
  std::vector<std::vector<QString>> rows(static_cast<size_t>(n));
  for (int r = 1; r <= n; ++r)
    for (int c : cols) rows[static_cast<size_t>(r - 1)].push_back(grid.GridCellText(r, c));
  const QFont font = ui::qt::toQFont(grid.font());
  int pages = 0;
  for (auto _ : state) {
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    p.setFont(font);
    const double dpi = writer.resolution();
    const QRectF paper(0, 0, writer.width(), writer.height());
    const QRectF body(2 * Cm * dpi, 2 * Cm * dpi, paper.width() - 3 * Cm * dpi, paper.height() - 4 * Cm * dpi);
    const double rowHeight = grid.GridRowHeight(1) * dpi / 1440.0;
    std::vector<double> widths;
    for (int c : cols) widths.push_back(grid.GridColumnWidth(c) * dpi / 1440.0);
    const int perPage = static_cast<int>(body.height() / rowHeight) - 1;
    pages = 0;
    for (int first = 0; first < n; first += perPage) {
      if (pages++ > 0) writer.newPage();
      p.drawText(QRectF(body.left(), Cm * dpi, body.width(), rowHeight), Qt::AlignHCenter, QStringLiteral("Group"));
      p.drawText(QRectF(body.left(), paper.height() - 2 * Cm * dpi, body.width(), rowHeight), Qt::AlignHCenter,
                 QString::number(pages));
      const int last = std::min(n, first + perPage);
      double y = body.top();
      for (int r = first - 1; r < last; ++r) {
        double x = body.left();
        for (size_t i = 0; i < cols.size(); ++i) {
          const QString& text = r < first ? headers[i] : rows[static_cast<size_t>(r)][i];
          p.drawText(QRectF(x, y, widths[i], rowHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
          p.drawLine(QPointF(x, y), QPointF(x, y + rowHeight));
          x += widths[i];
        }
        p.drawLine(QPointF(body.left(), y), QPointF(x, y));
        y += rowHeight;
      }
    }
    p.end();
  }
  state.counters["pages"] = pages;
  state.counters["file_kib"] = static_cast<double>(QFileInfo(pdf).size()) / 1024.0;
}
BENCHMARK(BM_PrintItems_Baseline)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return gridbench::runOffscreen(argc, argv); }
