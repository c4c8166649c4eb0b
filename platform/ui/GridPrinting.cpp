// The grid's printing: the print settings, the pages of a print job and the printer.
#include "platform/ui/Grid.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/GridDetail.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using detail::invalidValue;

GridPrinter*& printerSlot() {
  static GridPrinter* printer = nullptr;
  return printer;
}

// An A4 page less one-inch margins, for laying out without a printer.
constexpr int kTwipsPerInch = 1440;

}  // namespace

// --- Printing ----------------------------------------------------------------------------------------

void Grid::setGridPrintMargins(double left, double right, double top, double bottom) {
  if (left < 0 || right < 0 || top < 0 || bottom < 0) invalidValue();
  print_.leftMargin = left;
  print_.rightMargin = right;
  print_.topMargin = top;
  print_.bottomMargin = bottom;
}

void Grid::setGridPrintHeaderFooterMargins(double header, double footer) {
  if (header < 0 || footer < 0) invalidValue();
  print_.headerMargin = header;
  print_.footerMargin = footer;
}

void Grid::setGridPrintOption(int n, bool on) {
  switch (n) {
    case 1:
      print_.gridLines = on;
      break;
    case 2:
      print_.rowHeadings = on;
      break;
    case 3:
      print_.hCenter = on;
      break;
    case 4:
      print_.vCenter = on;
      break;
    case 5:
      print_.colHeadings = on;
      break;
    case 6:
      print_.leftToRight = on;
      break;
    case 7:
      print_.blackAndWhite = on;
      break;
    default:
      invalidValue();
  }
}

GridPrinter* Grid::setPrinter(GridPrinter* printer) {
  GridPrinter* previous = printerSlot();
  printerSlot() = printer;
  return previous;
}

namespace {

QString pageText(const QString& format, int page, int pages) {
  QString out;
  out.reserve(format.size() + 8);
  for (int i = 0; i < format.size(); ++i) {
    QChar ch = format[i];
    if (ch == QLatin1Char('&') && i + 1 < format.size()) {
      QChar code = format[i + 1].toUpper();
      if (code == QLatin1Char('P')) {
        out += QString::number(page);
        ++i;
        continue;
      }
      if (code == QLatin1Char('N')) {
        out += QString::number(pages);
        ++i;
        continue;
      }
      if (code == QLatin1Char('&')) {
        out += QLatin1Char('&');
        ++i;
        continue;
      }
    }
    out += ch;
  }
  return out;
}

}  // namespace

std::vector<GridPrintPage> Grid::paginate(int pageWidthTwips, int pageHeightTwips) const {
  // The rows to print: up to the last row within the limit that holds text.
  int lastRow = 0;
  for (int r = std::min(model_.rowLimit(), model_.storedRows()); r >= 1; --r) {
    bool any = false;
    for (int c = 1; c <= std::min(model_.colLimit(), model_.storedCols(r)); ++c) {
      if (!model_.text(r, c).isEmpty()) {
        any = true;
        break;
      }
    }
    if (any) {
      lastRow = r;
      break;
    }
  }
  // Bands of rows (one page high each).
  int bodyHeight = std::max(1, pageHeightTwips - (print_.colHeadings ? headerRowHeight_ : 0));
  std::vector<std::pair<int, int>> rowBands;
  int r = 1;
  while (r <= lastRow) {
    int first = r;
    int used = 0;
    while (r <= lastRow) {
      int h = model_.rowHeight(r);
      if (used > 0 && used + h > bodyHeight) break;
      used += h;
      ++r;
    }
    rowBands.emplace_back(first, r - 1);
  }
  if (rowBands.empty()) rowBands.emplace_back(1, 0);
  // Bands of visible columns (one page wide each).
  int bodyWidth = std::max(1, pageWidthTwips - (print_.rowHeadings ? rowHeaderWidth_ : 0));
  std::vector<std::vector<int>> colBands;
  std::vector<int> band;
  int usedWidth = 0;
  for (int c = 1; c <= model_.colLimit(); ++c) {
    if (model_.colHidden(c)) continue;
    int w = model_.colWidth(c);
    if (!band.empty() && usedWidth + w > bodyWidth) {
      colBands.push_back(band);
      band.clear();
      usedWidth = 0;
    }
    band.push_back(c);
    usedWidth += w;
  }
  if (!band.empty() || colBands.empty()) colBands.push_back(band);

  std::vector<GridPrintPage> pages;
  auto addPage = [&](const std::pair<int, int>& rows, const std::vector<int>& cols) {
    GridPrintPage p;
    p.firstRow = rows.first;
    p.lastRow = rows.second;
    p.cols = cols;
    pages.push_back(std::move(p));
  };
  if (print_.leftToRight) {
    for (const auto& rows : rowBands) {
      for (const auto& cols : colBands) addPage(rows, cols);
    }
  } else {
    for (const auto& cols : colBands) {
      for (const auto& rows : rowBands) addPage(rows, cols);
    }
  }
  int n = static_cast<int>(pages.size());
  for (int i = 0; i < n; ++i) {
    pages[static_cast<size_t>(i)].header = pageText(print_.header, i + 1, n);
    pages[static_cast<size_t>(i)].footer = pageText(print_.footer, i + 1, n);
  }
  return pages;
}

void Grid::GridPrintSetup() {
  GridPrinter* printer = printerSlot();
  if (printer && !printer->printSetup(*this)) {
    rt::raise(F1ErrorPrintCancelled, {}, QStringLiteral("Printing was cancelled"));
  }
}

void Grid::GridPrint(bool showDialog) {
  // Without a printer the pages are laid out on A4 paper.
  double widthIn = 8.27 - print_.leftMargin - print_.rightMargin;
  double heightIn = 11.69 - print_.topMargin - print_.bottomMargin;
  lastPrintJob_ = paginate(static_cast<int>(widthIn * kTwipsPerInch), static_cast<int>(heightIn * kTwipsPerInch));
  GridPrinter* printer = printerSlot();
  if (printer && !printer->print(*this, showDialog)) {
    rt::raise(F1ErrorPrintCancelled, {}, QStringLiteral("Printing was cancelled"));
  }
}

}  // namespace ui
