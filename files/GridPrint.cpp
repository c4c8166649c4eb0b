// Printing the item grid as the screen shows it, with the group's name above every page and the
// page number below: the grid's own print layout, its print set-up dialog, then the print.
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorHandling.h"

namespace {

constexpr double Cm = 0.393700787401575;  // one centimetre in inches

}  // namespace

void Form1::PrintItems() {
  rt::Procedure proc("ItmWrite", "Sub PrintItems");
  // A print the user cancelled (or the printer refused) ends the command quietly.
  proc.onError(rt::leaveOn(ui::F1ErrorPrintCancelled));
  proc.run([&] {
    // 1. Header and footer 1 cm from the paper's edges; pages with margins of 2 cm, the right
    // one 1 cm (the top and bottom hold the header and footer); grid lines, column headings,
    // pages across before down, black and white.
    DadOdeGrid.setGridPrintHeaderFooterMargins(Cm, Cm);
    DadOdeGrid.setGridPrintMargins(2 * Cm, Cm, 2 * Cm, 2 * Cm);
    const bool options[7] = {true, false, false, false, true, true, true};
    for (int n = 1; n <= 7; ++n) DadOdeGrid.setGridPrintOption(n, options[n - 1]);

    // 2., 3. The group above every page, the page number below.
    DadOdeGrid.setGridPrintHeader(lang::LanguageResources::Text(106) + QLatin1Char(' ') +
                                  mainwindow::must(CurrentGroup).Name());
    DadOdeGrid.setGridPrintFooter(lang::LanguageResources::Text(108) + QStringLiteral(" &P / &N"));

    // 4. The print set-up, then the print.
    DadOdeGrid.GridPrintSetup();
    DadOdeGrid.GridPrint(true);

    // 5. From now on the grid shows Arial 10.
    DadOdeGrid.setDispProperty(1361, rt::Variant(QStringLiteral("Arial")));
    DadOdeGrid.setDispProperty(1362, rt::Variant(int32_t{10}));
    DadOdeGrid.setDispProperty(1436, rt::Variant(int32_t{0}));
  });
}
