// Printing the item grid as the screen shows it, with the group's name above every page and the
// page number below: the grid's own print layout, its print set-up dialog, then the print.
//
// While the pages are made the status bar tells how far the print is and that Escape cancels it;
// afterwards it tells the pages printed, or that the print was cancelled. A print that produced
// nothing (no file name, a file or printer that could not be written) is reported in a message.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;

constexpr double Cm = 0.393700787401575;  // one centimetre in inches

// The grid's print progress goes to the status bar for one print; `begun` tells whether pages were
// being made.
class ProgressInStatusBar {
 public:
  ProgressInStatusBar(Form1& form, bool& begun) : grid_(form.DadOdeGrid) {
    grid_.PrintProgress = [&form, &begun](int page, int pages) {
      begun = true;
      form.DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1565).arg(page).arg(pages));
    };
  }
  ~ProgressInStatusBar() { grid_.PrintProgress = nullptr; }
  ProgressInStatusBar(const ProgressInStatusBar&) = delete;
  ProgressInStatusBar& operator=(const ProgressInStatusBar&) = delete;

 private:
  ui::Grid& grid_;
};

}  // namespace

void Form1::PrintItems() {
  rt::Procedure proc("ItmWrite", "Sub PrintItems");
  auto status = [this](const QString& text) { DadOdeStatusBar.Panels().Item(1)->setText(text); };
  bool pagesBegun = false;
  // A print the user cancelled ends the command quietly; one that produced nothing is reported.
  proc.onError([&](const rt::RuntimeError& e) {
    if (e.Number == ui::F1ErrorPrintCancelled) {
      if (pagesBegun) status(LanguageResources::Text(1566));
      return rt::ErrorAction::Leave;
    }
    if (e.Number == ui::F1ErrorPrintFailed) {
      status(QString());
      ui::MsgBox(LanguageResources::MessageText(1205) + QStringLiteral("\r\n") + e.Description, ui::vbExclamation,
                 LanguageResources::Text(42));
      return rt::ErrorAction::Leave;
    }
    return rt::ErrorAction::Pass;
  });
  proc.run([&] {
    // 1. Header and footer 1 cm from the paper's edges; pages with margins of 2 cm, the right
    // one 1 cm (the top and bottom hold the header and footer); grid lines, column headings,
    // pages across before down, black and white.
    DadOdeGrid.setGridPrintHeaderFooterMargins(Cm, Cm);
    DadOdeGrid.setGridPrintMargins(2 * Cm, Cm, 2 * Cm, 2 * Cm);
    const bool options[7] = {true, false, false, false, true, true, true};
    for (int n = 1; n <= 7; ++n) DadOdeGrid.setGridPrintOption(n, options[n - 1]);

    // 2., 3. The group above every page, the page number below; the group names the print job.
    const QString group = mainwindow::must(CurrentGroup).Name();
    DadOdeGrid.setGridPrintHeader(LanguageResources::Text(106) + QLatin1Char(' ') + group);
    DadOdeGrid.setGridPrintFooter(LanguageResources::Text(108) + QStringLiteral(" &P / &N"));
    DadOdeGrid.setGridPrintJobName(group);

    // 4. The print set-up, then the print.
    DadOdeGrid.GridPrintSetup();
    {
      ProgressInStatusBar progress(*this, pagesBegun);
      DadOdeGrid.GridPrint(true);
    }
    status(LanguageResources::Text(1567).arg(DadOdeGrid.lastPrintJob().size()));

    // 5. From now on the grid shows Arial 10; headers that no longer fit widen their columns.
    DadOdeGrid.setDispProperty(1361, rt::Variant(QStringLiteral("Arial")));
    DadOdeGrid.setDispProperty(1362, rt::Variant(int32_t{10}));
    DadOdeGrid.setDispProperty(1436, rt::Variant(int32_t{0}));
    DadOdeGrid.fitHeaderWidths(1, DadOdeGrid.GridColumnLimit());
  });
}
