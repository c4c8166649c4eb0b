#include "platform/ui/qt/QtGridPrinter.h"

#include "platform/ui/Form.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"

#include <QApplication>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ui::qt {

namespace {

QWidget* dialogParent() {
  if (QtBackend* b = QtBackend::current()) {
    if (ui::Form* f = ui::ActiveForm()) return b->windowWidget(*f);
  }
  return QApplication::activeWindow();
}

}  // namespace

QtGridPrinter::QtGridPrinter() = default;
QtGridPrinter::~QtGridPrinter() = default;

bool QtGridPrinter::printSetup(ui::Grid&) {
  if (!pdfOutput_.isEmpty()) return true;
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPageSetupDialog dlg(printer_.get(), dialogParent());
  return dlg.exec() == QDialog::Accepted;
}

bool QtGridPrinter::print(ui::Grid& grid, bool showDialog) {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrinter& printer = *printer_;
  if (!pdfOutput_.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfOutput_);
  } else {
    // Without a printer on the system the print dialog still offers printing to a PDF file.
    const bool noPrinter = printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty() &&
                           QPrinterInfo::availablePrinterNames().isEmpty();
    if (showDialog || noPrinter) {
      QPrintDialog dlg(&printer, dialogParent());
      dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
      if (dlg.exec() != QDialog::Accepted) return false;
    }
  }
  printer.setFullPage(true);
  printer.setDocName(QStringLiteral("Items"));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  lastPages_ = render(grid, printer, painter);
  const bool ok = painter.end();
  if (!pdfOutput_.isEmpty()) {
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::NativeFormat);
  }
  return ok;
}

int QtGridPrinter::render(const ui::Grid& grid, QPrinter& printer, QPainter& p) {
  const ui::GridPrintSettings& s = grid.printSettings();
  const double dpi = printer.resolution();
  const QRectF paper = printer.pageLayout().fullRectPixels(static_cast<int>(dpi));
  auto inch = [dpi](double v) { return v * dpi; };
  auto twips = [dpi](double t) { return t * dpi / 1440.0; };
  const QRectF body(inch(s.leftMargin), inch(s.topMargin), paper.width() - inch(s.leftMargin + s.rightMargin),
                    paper.height() - inch(s.topMargin + s.bottomMargin));
  const int bodyWidthTwips = static_cast<int>(body.width() * 1440.0 / dpi);
  const int bodyHeightTwips = static_cast<int>(body.height() * 1440.0 / dpi);
  const std::vector<ui::GridPrintPage> pages = grid.paginate(bodyWidthTwips, bodyHeightTwips);

  QFont font = toQFont(grid.font());
  p.setFont(font);
  const QFontMetricsF fm(font, &printer);
  const QColor black(Qt::black);
  const QColor lines(s.blackAndWhite ? QColor(Qt::black) : QColor(160, 160, 160));
  const double headerRow = twips(grid.headerRowHeight());
  const double rowHeader = twips(grid.rowHeaderWidth());

  for (size_t n = 0; n < pages.size(); ++n) {
    if (n > 0) printer.newPage();
    const ui::GridPrintPage& page = pages[n];
    // Header and footer, centred, at their distances from the paper's edges.
    p.setPen(black);
    if (!page.header.isEmpty())
      p.drawText(QRectF(body.left(), inch(s.headerMargin), body.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                 page.header);
    if (!page.footer.isEmpty())
      p.drawText(QRectF(body.left(), paper.height() - inch(s.footerMargin) - fm.height(), body.width(), fm.height()),
                 Qt::AlignHCenter | Qt::AlignBottom, page.footer);

    // The block of cells, centred when asked.
    double blockWidth = s.rowHeadings ? rowHeader : 0;
    for (int c : page.cols) blockWidth += twips(grid.model().colWidth(c));
    double blockHeight = s.colHeadings ? headerRow : 0;
    for (int r = page.firstRow; r <= page.lastRow; ++r) blockHeight += twips(grid.model().rowHeight(r));
    double x0 = body.left(), y0 = body.top();
    if (s.hCenter) x0 += std::max(0.0, (body.width() - blockWidth) / 2);
    if (s.vCenter) y0 += std::max(0.0, (body.height() - blockHeight) / 2);

    const double pad = fm.averageCharWidth() / 2;
    auto cellText = [&](const QRectF& r, const QString& text, const QColor& color, Qt::Alignment align) {
      p.setPen(color);
      p.drawText(r.adjusted(pad, 0, -pad, 0), static_cast<int>(align | Qt::AlignVCenter),
                 fm.elidedText(text, Qt::ElideRight, std::max(0.0, r.width() - 2 * pad)));
    };
    double y = y0;
    if (s.colHeadings) {
      double x = x0 + (s.rowHeadings ? rowHeader : 0);
      for (int c : page.cols) {
        const double w = twips(grid.model().colWidth(c));
        QRectF r(x, y, w, headerRow);
        if (!s.blackAndWhite) p.fillRect(r, QColor(235, 235, 235));
        p.setPen(lines);
        p.drawRect(r);
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        cellText(r, grid.displayHeader(c), black, Qt::AlignLeft);
        p.setFont(font);
        x += w;
      }
      y += headerRow;
    }
    for (int r = page.firstRow; r <= page.lastRow; ++r) {
      const double h = twips(grid.model().rowHeight(r));
      double x = x0;
      if (s.rowHeadings) {
        QRectF rr(x, y, rowHeader, h);
        if (!s.blackAndWhite) p.fillRect(rr, QColor(235, 235, 235));
        p.setPen(lines);
        p.drawRect(rr);
        cellText(rr, QString::number(r), black, Qt::AlignHCenter);
        x += rowHeader;
      }
      for (int c : page.cols) {
        const double w = twips(grid.model().colWidth(c));
        QRectF cell(x, y, w, h);
        if (s.gridLines) {
          p.setPen(lines);
          p.drawRect(cell);
        }
        const int32_t color = grid.cellColor(r, c);
        const QColor fg = (s.blackAndWhite || color == ui::GridModel::kDefaultColor) ? black : toQColor(color);
        cellText(cell, grid.model().text(r, c), fg, Qt::AlignLeft);
        x += w;
      }
      y += h;
    }
  }
  return static_cast<int>(pages.size());
}

}  // namespace ui::qt
