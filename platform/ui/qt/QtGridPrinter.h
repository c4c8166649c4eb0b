// Printing of the spreadsheet grid with Qt's printing: the page set-up dialog, the print dialog,
// and the pages drawn with header and footer ("&P" page, "&N" pages) inside the grid's margins,
// to a printer or to a PDF file.
#pragma once

#include "platform/ui/Grid.h"

#include <QString>

#include <memory>

class QPrinter;
class QPainter;

namespace ui::qt {

class QtGridPrinter : public ui::GridPrinter {
 public:
  QtGridPrinter();
  ~QtGridPrinter() override;

  bool printSetup(ui::Grid& grid) override;
  bool print(ui::Grid& grid, bool showDialog) override;

  // Prints to this PDF file instead of a printer, without dialogs (empty: the printer again).
  void setPdfOutput(const QString& path) { pdfOutput_ = path; }
  QString pdfOutput() const { return pdfOutput_; }
  // Draws the grid's pages on an open printer (the printer's page and resolution).
  // Returns the number of pages.
  static int render(const ui::Grid& grid, QPrinter& printer, QPainter& painter);
  // The number of pages the last print produced.
  int lastPageCount() const { return lastPages_; }

 private:
  std::unique_ptr<QPrinter> printer_;
  QString pdfOutput_;
  int lastPages_ = 0;
};

}  // namespace ui::qt
