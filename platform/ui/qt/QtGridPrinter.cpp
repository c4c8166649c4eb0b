#include "platform/ui/qt/QtGridPrinter.h"

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Form.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QKeyEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ui::qt {

namespace {

QWidget* dialogParent() {
  if (QtBackend* b = QtBackend::current()) {
    if (ui::Form* f = ui::ActiveForm()) return b->windowWidget(*f);
  }
  return QApplication::activeWindow();
}

// How long the pages are made before the waiting input is handled.
constexpr qint64 kSliceMs = 30;
// The shaped texts kept at most; the texts that repeat come back at once after a clearing.
constexpr qsizetype kMaxShaped = 4096;

// While a print makes its pages: holds back the user's input to the program's windows, as a
// modal window would, and turns Escape into a cancel. A modal window opened meanwhile (a message
// of the program) gets its input as usual.
class InputHold : public QObject {
 public:
  InputHold() {
    QCoreApplication::instance()->installEventFilter(this);
    ++holding;
  }
  ~InputHold() override {
    QCoreApplication::instance()->removeEventFilter(this);
    --holding;
  }
  static inline int holding = 0;
  InputHold(const InputHold&) = delete;
  InputHold& operator=(const InputHold&) = delete;

  bool cancelled() const { return cancelled_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::Close:
        break;
      default:
        return false;
    }
    if (QApplication::activeModalWidget()) return false;
    if (event->type() == QEvent::Close) {
      if (!event->spontaneous()) return false;  // the program's own closing goes on
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancelled_ = true;
    return true;
  }

 private:
  bool cancelled_ = false;
};

// Handles the waiting input: the windows show the model's changes (the progress), the program's
// posted events and due timers run, then Qt's events.
void handleWaitingInput() {
  if (QtBackend* b = QtBackend::current()) b->flush();
  if (rt::EventLoop::installed()) rt::EventLoop::instance().doEvents();
  QCoreApplication::processEvents();
}

// A text shaped once into glyphs, ready to draw again.
struct Shaped {
  QList<QGlyphRun> runs;  // positioned from the text's top left
  qreal width = 0, height = 0;
};

// Shapes texts in one font for one printer and keeps them (see the header comment).
class TextShaper {
 public:
  TextShaper(const QFont& font, QPaintDevice* device) : font_(font), device_(device), metrics_(font, device) {}

  // The text as it fits `width`: whole, or cut with "..." when it is wider.
  const Shaped& fitted(const QString& text, qreal width) {
    const Shaped& whole = shaped(whole_, text);
    if (whole.width <= width) return whole;
    QStringList lines = withLineSeparators(text).split(QChar::LineSeparator);
    for (QString& line : lines) line = metrics_.elidedText(line, Qt::ElideRight, width);
    return shaped(cut_, lines.join(QChar::LineSeparator));
  }
  qreal lineHeight() const { return metrics_.height(); }

 private:
  static QString withLineSeparators(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
  }
  const Shaped& shaped(QHash<QString, Shaped>& cache, const QString& text) {
    auto it = cache.find(text);
    if (it != cache.end()) return *it;
    if (cache.size() >= kMaxShaped) cache.clear();
    return *cache.insert(text, shape(text));
  }
  Shaped shape(const QString& text) const {
    Shaped s;
    if (text.isEmpty()) return s;
    QTextLayout layout(withLineSeparators(text), font_, device_);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(1e6);
      line.setPosition(QPointF(0, s.height));
      s.height += line.height();
      s.width = std::max(s.width, line.naturalTextWidth());
    }
    layout.endLayout();
    s.runs = layout.glyphRuns();
    return s;
  }

  QFont font_;
  QPaintDevice* device_;
  QFontMetricsF metrics_;
  QHash<QString, Shaped> whole_;  // by the cell's text
  QHash<QString, Shaped> cut_;    // by the cut text
};

// Restores a printer that was pointed at a PDF file for one print.
class PdfOutputScope {
 public:
  PdfOutputScope(QPrinter& printer, const QString& path) : printer_(path.isEmpty() ? nullptr : &printer) {
    if (!printer_) return;
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(path);
  }
  ~PdfOutputScope() {
    if (!printer_) return;
    printer_->setOutputFileName(QString());
    printer_->setOutputFormat(QPrinter::NativeFormat);
  }
  PdfOutputScope(const PdfOutputScope&) = delete;
  PdfOutputScope& operator=(const PdfOutputScope&) = delete;

 private:
  QPrinter* printer_;
};

// Qt's PDF engine (also behind the system's printers) takes two buffers of 10 MiB for every page
// it writes. The C library's allocator maps such blocks from the system and unmaps them again, or,
// once it has raised its mapping threshold, gives them back to the system at the end of each page:
// either way every page costs fresh memory, more than the page itself. A freed block of 24 MiB
// raises the allocator's thresholds by its own rule, so that the page buffers stay in the heap and
// are reused from page to page.
void keepPageBuffersInTheHeap() {
  static void* volatile block = nullptr;  // volatile: the allocation is what counts
  block = std::malloc(std::size_t{24} << 20);
  std::free(block);
  block = nullptr;
}

// What a failed print names: the file, else the printer.
QString target(const QPrinter& printer) {
  if (!printer.outputFileName().isEmpty()) return printer.outputFileName();
  if (printer.outputFormat() == QPrinter::PdfFormat) return QStringLiteral("(no file name)");
  return printer.printerName();
}

[[noreturn]] void failed(const QPrinter& printer) { rt::raise(ui::F1ErrorPrintFailed, {}, target(printer)); }

}  // namespace

QtGridPrinter::QtGridPrinter() = default;
QtGridPrinter::~QtGridPrinter() = default;

bool QtGridPrinter::printing() { return InputHold::holding > 0; }

QString QtGridPrinter::proposedFile(const QString& jobName) {
  QString name = jobName.trimmed();
  for (QChar& ch : name) {
    if (ch.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(ch)) ch = QLatin1Char('_');
  }
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) name = QStringLiteral("Items");
  return QDir(QDir::homePath()).filePath(name + QStringLiteral(".pdf"));
}

bool QtGridPrinter::printSetup(ui::Grid&) {
  if (!pdfOutput_.isEmpty()) return true;
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  // The page set-up dialog works only with the system's printers; a print to a file (also what
  // Qt offers when there is no printer) sets its page in the print dialog.
  if (printer_->outputFormat() != QPrinter::NativeFormat) return true;
  QPageSetupDialog dlg(printer_.get(), dialogParent());
  return dlg.exec() == QDialog::Accepted;
}

bool QtGridPrinter::print(ui::Grid& grid, bool showDialog) {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  QPrinter& printer = *printer_;
  const QString job = grid.printSettings().jobName.isEmpty() ? QStringLiteral("Items") : grid.printSettings().jobName;
  printer.setDocName(job);
  PdfOutputScope pdf(printer, pdfOutput_);
  if (pdfOutput_.isEmpty()) {
    // A print to a file proposes the job's name, not only a folder.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    if (toFile && (printer.outputFileName().isEmpty() || QFileInfo(printer.outputFileName()).isDir()))
      printer.setOutputFileName(proposedFile(job));
    // Without a printer on the system the print dialog still offers printing to a PDF file.
    const bool noPrinter = printer.outputFormat() == QPrinter::NativeFormat && printer.printerName().isEmpty() &&
                           QPrinterInfo::availablePrinterNames().isEmpty();
    if (showDialog || noPrinter) {
      QPrintDialog dlg(&printer, dialogParent());
      dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
      if (dlg.exec() != QDialog::Accepted) return false;
    }
  }
  const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
  const QString file = toFile ? printer.outputFileName() : QString();
  if (toFile && (file.isEmpty() || QFileInfo(file).isDir())) failed(printer);

  printer.setFullPage(true);
  keepPageBuffersInTheHeap();
  QPainter painter;
  if (!painter.begin(&printer)) failed(printer);
  int pages = -1;
  try {
    pages = render(grid, printer, painter);
  } catch (...) {
    painter.end();
    if (toFile) QFile::remove(file);
    throw;
  }
  if (pages < 0) {
    // Cancelled: what was made so far is dropped.
    printer.abort();
    painter.end();
    if (toFile) QFile::remove(file);
    return false;
  }
  lastPages_ = pages;
  if (!painter.end() || (toFile && QFileInfo(file).size() == 0)) failed(printer);
  return true;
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
  const int total = static_cast<int>(pages.size());

  QFont font = toQFont(grid.font());
  QFont bold = font;
  bold.setBold(true);
  p.setFont(font);
  const QFontMetricsF fm(font, &printer);
  TextShaper cells(font, &printer);
  TextShaper headings(bold, &printer);
  const QColor black(Qt::black);
  const QColor lines(s.blackAndWhite ? QColor(Qt::black) : QColor(160, 160, 160));
  const QColor shade(235, 235, 235);
  const double headerRow = twips(grid.headerRowHeight());
  const double rowHeader = twips(grid.rowHeaderWidth());
  const double pad = twips(60);  // half the padding the printed widths hold

  InputHold hold;
  QElapsedTimer slice;
  auto progress = [&](int done) {
    if (grid.PrintProgress) grid.PrintProgress(done, total);
    handleWaitingInput();
    slice.restart();
    return !hold.cancelled();
  };
  if (!progress(0)) return -1;

  QColor pen;
  auto setPen = [&](const QColor& color) {
    if (color == pen) return;
    pen = color;
    p.setPen(color);
  };
  // A text in a cell, cut to its width, centred vertically.
  auto cellText = [&](TextShaper& shaper, const QRectF& r, const QString& text, Qt::Alignment align) {
    if (text.isEmpty()) return;
    const Shaped& t = shaper.fitted(text, std::max(0.0, r.width() - 2 * pad));
    const double x = align & Qt::AlignHCenter ? r.left() + (r.width() - t.width) / 2 : r.left() + pad;
    const QPointF at(x, r.top() + (r.height() - t.height) / 2);
    for (const QGlyphRun& run : t.runs) p.drawGlyphRun(at, run);
  };

  for (int n = 0; n < total; ++n) {
    if (n > 0) {
      if (slice.elapsed() >= kSliceMs && !progress(n)) return -1;
      printer.newPage();
    }
    const ui::GridPrintPage& page = pages[static_cast<size_t>(n)];
    // Header and footer, centred, at their distances from the paper's edges.
    setPen(black);
    if (!page.header.isEmpty())
      p.drawText(QRectF(body.left(), inch(s.headerMargin), body.width(), fm.height()), Qt::AlignHCenter | Qt::AlignTop,
                 page.header);
    if (!page.footer.isEmpty())
      p.drawText(QRectF(body.left(), paper.height() - inch(s.footerMargin) - fm.height(), body.width(), fm.height()),
                 Qt::AlignHCenter | Qt::AlignBottom, page.footer);

    // The block of cells, centred when asked.
    std::vector<double> widths;
    for (int w : page.widths) widths.push_back(twips(w));
    double colsWidth = 0;
    for (double w : widths) colsWidth += w;
    const double blockWidth = (s.rowHeadings ? rowHeader : 0) + colsWidth;
    double bodyRows = 0;
    for (int r = page.firstRow; r <= page.lastRow; ++r) bodyRows += twips(grid.model().rowHeight(r));
    const double blockHeight = (s.colHeadings ? headerRow : 0) + bodyRows;
    double x0 = body.left(), y0 = body.top();
    if (s.hCenter) x0 += std::max(0.0, (body.width() - blockWidth) / 2);
    if (s.vCenter) y0 += std::max(0.0, (body.height() - blockHeight) / 2);
    const double xCols = x0 + (s.rowHeadings ? rowHeader : 0);
    const double xEnd = xCols + colsWidth;
    const double yRows = y0 + (s.colHeadings ? headerRow : 0);
    const double yEnd = yRows + bodyRows;

    // Shading of the headings, then every line of the page as one path.
    if (!s.blackAndWhite) {
      if (s.colHeadings) p.fillRect(QRectF(xCols, y0, colsWidth, headerRow), shade);
      if (s.rowHeadings) p.fillRect(QRectF(x0, yRows, rowHeader, bodyRows), shade);
    }
    QPainterPath path;
    auto line = [&path](double xa, double ya, double xb, double yb) {
      path.moveTo(xa, ya);
      path.lineTo(xb, yb);
    };
    std::vector<double> colEdges{xCols};
    for (double w : widths) colEdges.push_back(colEdges.back() + w);
    std::vector<double> rowEdges{yRows};
    for (int r = page.firstRow; r <= page.lastRow; ++r)
      rowEdges.push_back(rowEdges.back() + twips(grid.model().rowHeight(r)));
    if (s.colHeadings) {
      line(xCols, y0, xEnd, y0);
      line(xCols, yRows, xEnd, yRows);
      for (double x : colEdges) line(x, y0, x, s.gridLines ? yEnd : yRows);
    } else if (s.gridLines) {
      for (double x : colEdges) line(x, yRows, x, yEnd);
    }
    if (s.gridLines) {
      for (size_t i = s.colHeadings ? 1 : 0; i < rowEdges.size(); ++i) line(xCols, rowEdges[i], xEnd, rowEdges[i]);
    }
    if (s.rowHeadings) {
      line(x0, yRows, x0, yEnd);
      line(xCols, yRows, xCols, yEnd);
      for (double y : rowEdges) line(x0, y, xCols, y);
    }
    setPen(lines);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);

    // The texts.
    setPen(black);
    if (s.colHeadings) {
      for (size_t i = 0; i < page.cols.size(); ++i)
        cellText(headings, QRectF(colEdges[i], y0, widths[i], headerRow), grid.displayHeader(page.cols[i]),
                 Qt::AlignLeft);
    }
    for (int r = page.firstRow; r <= page.lastRow; ++r) {
      const size_t k = static_cast<size_t>(r - page.firstRow);
      const double y = rowEdges[k], h = rowEdges[k + 1] - y;
      if (s.rowHeadings) {
        setPen(black);
        cellText(cells, QRectF(x0, y, rowHeader, h), QString::number(r), Qt::AlignHCenter);
      }
      for (size_t i = 0; i < page.cols.size(); ++i) {
        const int c = page.cols[i];
        const int32_t color = grid.cellColor(r, c);
        setPen((s.blackAndWhite || color == ui::GridModel::kDefaultColor) ? black : toQColor(color));
        cellText(cells, QRectF(colEdges[i], y, widths[i], h), grid.model().text(r, c), Qt::AlignLeft);
      }
    }
  }
  if (grid.PrintProgress) grid.PrintProgress(total, total);
  return total;
}

}  // namespace ui::qt
