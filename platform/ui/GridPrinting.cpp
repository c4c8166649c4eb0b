// The grid's printing: the print settings, the pages of a print job and the printer.
#include "platform/ui/Grid.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/GridDetail.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

using detail::invalidValue;
using detail::kCellPaddingX;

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

// Splits the columns into bands one page wide and gives each its printed width: a band takes
// columns while each can have at least kMinPrintColWidth (or its natural width when smaller);
// within a band the narrow columns keep their natural width and the wide ones share the rest
// equally. `widths` receives the widths band by band; returns the columns band by band.
std::vector<std::vector<int>> fitColumns(const std::vector<int>& cols, const std::vector<int>& natural, int pageWidth,
                                         std::vector<std::vector<int>>& widths) {
  std::vector<std::vector<int>> bands;
  widths.clear();
  size_t i = 0;
  while (i < cols.size() || bands.empty()) {
    size_t end = i;
    int least = 0;
    while (end < cols.size()) {
      const int need = std::min(natural[end], Grid::kMinPrintColWidth);
      if (end > i && least + need > pageWidth) break;
      least += need;
      ++end;
    }
    // Water-filling: the columns in order of their natural width; each takes its width while it
    // is below an equal share of what is left.
    std::vector<size_t> order;
    for (size_t k = i; k < end; ++k) order.push_back(k);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return natural[a] < natural[b]; });
    std::vector<int> band(end - i);
    int left = pageWidth;
    for (size_t n = 0; n < order.size(); ++n) {
      const int share = left / static_cast<int>(order.size() - n);
      const int w = std::min(natural[order[n]], share);
      band[order[n] - i] = w;
      left -= w;
    }
    bands.emplace_back(cols.begin() + static_cast<std::ptrdiff_t>(i), cols.begin() + static_cast<std::ptrdiff_t>(end));
    widths.push_back(std::move(band));
    if (end == i) break;  // no columns at all
    i = end;
  }
  return bands;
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
  // Bands of visible columns (one page wide each), with their printed widths.
  const int bodyWidth = std::max(1, pageWidthTwips - (print_.rowHeadings ? rowHeaderWidth_ : 0));
  std::vector<std::vector<int>> colBands;
  std::vector<std::vector<int>> widthBands;
  {
    std::vector<int> visible;
    std::vector<int> natural;
    Font bold = font();
    bold.Bold = true;
    for (int c = 1; c <= model_.colLimit(); ++c) {
      if (model_.colHidden(c)) continue;
      visible.push_back(c);
      natural.push_back(print_.colHeadings ? textWidth(displayHeader(c), bold) : 0);
    }
    for (int r = 1; r <= lastRow; ++r) {
      const int stored = model_.storedCols(r);
      for (size_t i = 0; i < visible.size() && visible[i] <= stored; ++i)
        natural[i] = std::max(natural[i], textWidth(model_.text(r, visible[i])));
    }
    for (int& w : natural) w = std::min(bodyWidth, w + w / 20 + kCellPaddingX);  // 5 %: the printer's own glyphs
    colBands = fitColumns(visible, natural, bodyWidth, widthBands);
  }
  std::vector<GridPrintPage> pages;
  auto addPage = [&](const std::pair<int, int>& rows, size_t band) {
    GridPrintPage p;
    p.firstRow = rows.first;
    p.lastRow = rows.second;
    p.cols = colBands[band];
    p.widths = widthBands[band];
    pages.push_back(std::move(p));
  };
  if (print_.leftToRight) {
    for (const auto& rows : rowBands) {
      for (size_t band = 0; band < colBands.size(); ++band) addPage(rows, band);
    }
  } else {
    for (size_t band = 0; band < colBands.size(); ++band) {
      for (const auto& rows : rowBands) addPage(rows, band);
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
  // The page set-up dialog runs the event loop for the user, as a modal window does.
  ModalGuard modal;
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
  // The print dialog and the making of the pages run the event loop for the user, as a modal
  // window does.
  ModalGuard modal;
  if (printer && !printer->print(*this, showDialog)) {
    rt::raise(F1ErrorPrintCancelled, {}, QStringLiteral("Printing was cancelled"));
  }
}

}  // namespace ui
