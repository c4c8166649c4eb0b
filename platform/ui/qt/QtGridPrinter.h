// Printing of the spreadsheet grid with Qt's printing: the page set-up dialog, the print dialog,
// and the pages drawn with header and footer ("&P" page, "&N" pages) inside the grid's margins,
// to a printer or to a PDF file.
//
// The pages are made in slices: after each slice of about 30 ms the grid's PrintProgress is told
// how far the print is, and the input that waits is handled, so the windows repaint and answer
// the window manager while a long print runs. Meanwhile the user's input to the program's windows
// is held back (as a modal window would), except Escape, which cancels the print: a print to a
// file then leaves no file behind; a system printer still gets the pages made so far (Qt's print
// engines cannot abort a job they have begun).
//
// Costs per page: one path for all grid lines, one pen change per change of text colour, and the
// texts drawn from their shaped glyphs, which are kept for the texts that repeat (formats, data
// types, qualities); a text is shaped once per print while it stays among the recently drawn.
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
  // Draws the grid's pages on an open printer (the printer's page and resolution), in slices with
  // the waiting input handled between them. Returns the number of pages, or -1 when the user
  // cancelled with Escape.
  static int render(const ui::Grid& grid, QPrinter& printer, QPainter& painter);
  // Whether a print is making its pages now (Escape cancels it).
  static bool printing();
  // The number of pages the last print produced.
  int lastPageCount() const { return lastPages_; }
  // The file that a print to a file proposes for a job: the job's name (characters that cannot be
  // in a file name replaced by "_") with ".pdf", in the user's home folder.
  static QString proposedFile(const QString& jobName);

 private:
  std::unique_ptr<QPrinter> printer_;
  QString pdfOutput_;
  int lastPages_ = 0;
};

}  // namespace ui::qt
