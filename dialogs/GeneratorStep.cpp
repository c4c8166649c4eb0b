// The value generator's cycle and step, procedures of the main window: at every tick of Timer1
// the cycle collects the grid's selected item rows, and the step advances the value, writes it to
// all of them in one synchronous write and shows each item's result in the grid and the value
// and the result text in the generator dialog.
//
// Cost of one tick: one pass over the selected rows, one SyncWrite of all of them, and two cell
// writes per row.
#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "mainwindow/GeneratorServices.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"

#include <QScopeGuard>

#include <chrono>
#include <random>

using lang::LanguageResources;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The number of an error as the result text shows it: upper-case hexadecimal digits, a negative
// number as the eight digits of its two's complement.
QString errorHex(int32_t number) { return QString::number(static_cast<uint32_t>(number), 16).toUpper(); }

}  // namespace

void Form1::Timer1_Timer() {
  rt::Procedure proc("ItmWrite", "Sub Timer1_Timer");
  proc.run([&] {
    mainwindow::GeneratorServices* dialog = mainwindow::loadedGenerator();
    if (!dialog || !dialog->GeneratorRunning()) return;
    WorkOPCGroup = ReturnMyOPCGroup();
    // The step's reference to the group goes on every way out.
    const auto releaseGroup = qScopeGuard([this] { WorkOPCGroup.reset(); });
    if (DadOdeGrid.GridRowLimit() <= 1) return;

    std::vector<int32_t> rows, handles;
    std::vector<std::shared_ptr<CItem>> items;
    bool beyondItems = false;
    for (int range = 0; range < DadOdeGrid.GridSelectionCount() && !beyondItems; ++range) {
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      DadOdeGrid.GridGetSelection(range, r1, c1, r2, c2);
      for (int row = r1; row <= r2; ++row) {
        if (r1 >= DadOdeGrid.GridRowLimit() || row >= DadOdeGrid.GridRowLimit()) {
          beyondItems = true;
          break;
        }
        rows.push_back(row);
        handles.push_back(mainwindow::must(CurrentGroup).GetItemSrvHdl(row));
        items.push_back(CurrentGroup->m_Items.Item(row));
      }
    }

    // A selection that reaches the spare row writes nothing; neither does one without item rows.
    if (!beyondItems && !rows.empty()) {
      int32_t numItems = static_cast<int32_t>(rows.size());
      opc::Array<int32_t> rowItem(std::move(rows));
      opc::Array<int32_t> servHdl(std::move(handles));
      opc::Array<std::shared_ptr<CItem>> itItem(std::move(items));
      int32_t i = 0;
      bool all = true;
      int32_t iIndex = numItems + 1;
      const rt::LostServerWatch lostServer;
      const QString status = AdvancedSyncInt(WorkOPCGroup, numItems, rowItem, servHdl, i, all, iIndex, itItem);
      // A step that met the lost server says nothing, here or in the status bar: the recovery tells
      // of the loss and closes the generator.
      if (lostServer.met()) return;
      // The write waited for the server: the dialog is the one open now, if any.
      if (mainwindow::GeneratorServices* shown = mainwindow::loadedGenerator()) shown->ShowGeneratorStatus(status);
    }
    DadOdeStatusBar.Panels().Item(1)->setText(LanguageResources::Text(1385));
  });
}

QString Form1::AdvancedSyncInt(std::shared_ptr<opc::OPCGroup>& MySyncOPCGroup, int32_t& NumItems,
                               opc::Array<int32_t>& RowItem, opc::Array<int32_t>& ServHdl, int32_t& i, bool& All,
                               int32_t& iIndex, opc::Array<std::shared_ptr<CItem>>& itItem) {
  QString result;
  rt::Procedure proc("ItmWrite", "Sub AdvancedSyncInt",
                     rt::argText({{"MySyncOPCGroup", QStringLiteral("<OPCGroup>")},
                                  {"NumItems", NumItems},
                                  {"RowItem()", QStringLiteral("<Array>")},
                                  {"ServHdl()", QStringLiteral("<Array>")},
                                  {"i", i},
                                  {"All", All},
                                  {"iIndex", iIndex},
                                  {"itItem()", QStringLiteral("<Array>")}}));
  opc::Array<rt::Variant> values(NumItems);
  opc::Array<int32_t> errors(NumItems);
  proc.run([&] {
    proc.resumeNext();
    proc.clearErr();
    int32_t lastError = 0;
    const std::shared_ptr<opc::OPCServer> server = ReturnMyOPCServer();
    if (GeneratorWriteHold) return;

    mainwindow::GeneratorServices* dialog = mainwindow::loadedGenerator();
    if (All) {
      if (Random) {
        std::mt19937 generator(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
        std::uniform_int_distribution<int64_t> draw(std::min(fromValue, toValue), std::max(fromValue, toValue));
        currValue = static_cast<int32_t>(draw(generator));
      } else if (increase) {
        // The step is taken in 64 bits, so that it may pass the limits of a 32-bit value: beyond
        // the upper limit the generator turns there or starts again at the lower one.
        const int64_t next = int64_t{currValue} + diffValue;
        if (next <= toValue) {
          currValue = static_cast<int32_t>(next);
        } else if (upDown) {
          increase = false;
          currValue = toValue;
        } else {
          currValue = fromValue;
        }
      } else {
        const int64_t next = int64_t{currValue} - diffValue;
        if (next >= fromValue) {
          currValue = static_cast<int32_t>(next);
        } else {
          increase = true;
          currValue = fromValue;
        }
      }
      if (dialog) dialog->ShowGeneratedValue(QString::number(currValue));
    }

    for (int32_t k = 1; k <= NumItems; ++k) values(k) = rt::Variant(currValue);
    bool written = false;
    GeneratorWriteHold = true;
    proc.step([&] {
      mainwindow::must(MySyncOPCGroup).SyncWrite(NumItems, ServHdl, values, errors);
      written = true;
    });
    if (!written) lastError = proc.err().Number;
    GeneratorWriteHold = false;

    if (lastError != 0) {
      result = LanguageResources::Text(213) + QStringLiteral(" '") + errorHex(lastError) + QStringLiteral("' ") +
               LanguageResources::Text(1298);
      // Counting starts again at the lower limit.
      currValue = fromValue;
    }
    if (!written) return;

    for (int32_t k = 1; k <= NumItems; ++k) {
      const int32_t row = RowItem(k);
      CItem& item = *itItem(k);
      CurrentOPCItem = item.m_Disp;
      if (errors(k) == 0) {
        proc.step([&] { DadOdeGrid.setGridCellText(row, grid::GridColResult, Global::GetOPCErrorText(server, 0)); });
        proc.step([&] {
          const rt::Variant read = grid::valueAsRead(values(k), item.m_CanonType, item.m_ReqDataType);
          grid::RowCells(DadOdeGrid, row).value(read.toString(), item.m_FormatType, item.m_CanonType);
        });
      } else {
        proc.step(
            [&] { DadOdeGrid.setGridCellText(row, grid::GridColResult, Global::GetOPCErrorText(server, errors(k))); });
        proc.step([&] {
          result = DadOdeGrid.GridCellText(row, grid::GridColItemID) + CRLF + CRLF +
                   mainwindow::must(server).GetErrorString(errors(k));
        });
      }
    }
  });
  CurrentOPCItem.reset();
  proc.setArgs(rt::argText({{"SyncObj", QStringLiteral("<IOPCSyncIODisp>")},
                            {"NumItems", NumItems},
                            {"RowItem()", QStringLiteral("<Array>")},
                            {"ServHdl()", QStringLiteral("<Array>")},
                            {"i", i},
                            {"All", All},
                            {"iIndex", iIndex}}));
  return result;
}

// ---- The cycle's timer -------------------------------------------------------------------------

void Form1::startGeneratorCycle(const GeneratorRun& run, int32_t interval) {
  increase = true;
  fromValue = run.from;
  toValue = run.to;
  currValue = fromValue;
  if (run.step != 0) diffValue = run.step;
  upDown = run.upDown;
  Random = run.random;
  Timer1.setInterval(interval);
  Timer1.setEnabled(true);
}

void Form1::stopGeneratorCycle() {
  Timer1.setInterval(0);
  Timer1.setEnabled(false);
}
