// The write dialog's write command: the box's text becomes one value per selected item row, all
// written in one SyncWrite or AsyncWrite on the main window's group. After a synchronous write the
// main window shows each written row as it is now; after an asynchronous one it shows the server's
// answers to the request in the result columns, and the write completion
// (grid/WriteCompletion.cpp) delivers the results. The status text then says "Value written." when
// the server took every row, else for how many rows it refused the write.
//
// The value of a row, by the first rule that applies:
//   - the box's text is exactly "empty": the 16-bit integer 0;
//   - the row's item is Boolean: the text in lower case as a Boolean ("true", "false", a number);
//   - decimal notation: the text unchanged, as a string (the server converts it);
//   - hexadecimal or binary notation: the decimal text of the notation, read in the row's own type
//     when that type has a notation, else in the type of the dialog's item.
// A selection that reaches the spare row below the items writes its item rows.
#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "dialogs/WriteValue.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

#include <QHash>

#include <cmath>

using lang::LanguageResources;
using namespace grid;

namespace {

QString message(int32_t number) { return LanguageResources::MessageText(number); }

// The types whose values have a controller notation.
bool hasNotation(int32_t vt) {
  switch (vt) {
    case rt::VT_I1:
    case rt::VT_UI1:
    case rt::VT_I2:
    case rt::VT_UI2:
    case rt::VT_I4:
    case rt::VT_UI4:
      return true;
    default:
      return false;
  }
}

// The box's text as a Boolean: "true", "false" or a finite number (0 False); else error 13.
rt::Variant booleanOf(const QString& text) {
  const QString lower = text.toLower();
  if (lower == QStringLiteral("true")) return rt::Variant(true);
  if (lower == QStringLiteral("false")) return rt::Variant(false);
  bool number = false;
  const double value = lower.trimmed().toDouble(&number);
  // "nan", "inf" and "infinity" name no number.
  if (!number || !std::isfinite(value)) rt::raise(rt::err::TypeMismatch);
  return rt::Variant(value != 0);
}

// The first item of the group whose OPC item has each server handle, as a walk of the list in
// order finds it.
QHash<int32_t, CItem*> itemsByServerHandle(const CGroup& group) {
  QHash<int32_t, CItem*> items;
  items.reserve(group.m_Items.Count());
  for (const std::shared_ptr<CItem>& item : group.m_Items) {
    if (!item || !item->m_Disp) continue;
    const int32_t handle = item->m_Disp->ServerHandle();
    if (!items.contains(handle)) items.insert(handle, item.get());
  }
  return items;
}

}  // namespace

void WriteValue::WriteSub() {
  // The working lists of this write: one entry per selected item row.
  opc::Array<int32_t> serverHandles;
  opc::Array<rt::Variant> values;
  opc::Array<int32_t> errors;
  std::vector<int32_t> rows;

  rt::Procedure proc("WriteValue", "Sub WriteSub");
  proc.onError([](const rt::RuntimeError& e) {
    if (e.Number == rt::err::TypeMismatch) {
      ui::MsgBox(message(1138) + QStringLiteral(" \n ") + message(1139) + QStringLiteral("\n\n") + message(1140),
                 ui::vbOKOnly, message(1141));
      return rt::ErrorAction::Leave;
    }
    if (e.Number == rt::err::PermissionDenied) {
      ui::MsgBox(e.Description + QStringLiteral("\n\n") + message(1142), ui::vbOKOnly,
                 message(1108) + QStringLiteral(" '") + NewGroupNodeText + QStringLiteral("'"));
      return rt::ErrorAction::Leave;
    }
    return rt::ErrorAction::Pass;
  });
  proc.run([&] {
    setMousePointer(ui::vbHourglass);
    setEnabled(false);
    Form1& main = *forms::Form1;
    MyOPCServer = main.ReturnMyOPCServer();
    MyOPCGroup = main.ReturnMyOPCGroup();
    const ui::Grid& grid = main.DadOdeGrid;
    const int rowLimit = grid.GridRowLimit();
    if (rowLimit <= 1) return;
    if (!CurrentGroup) rt::raise(rt::err::ObjectNotSet);
    const CGroup& group = *CurrentGroup;

    // ---- The entries, range by range, each range top to bottom ----
    const QString text = WriteVal.Text();
    const int notation = selectedFormat();
    const int32_t dialogType = MyItem ? MyItem->m_CanonType : 0;
    auto valueFor = [&](int row) -> rt::Variant {
      if (text == QStringLiteral("empty")) return rt::Variant(int16_t{0});
      const int32_t rowType = group.GetItemCanonType(row);
      if (rowType == rt::VT_BOOL) return booleanOf(text);
      if (notation == 0) return rt::Variant(text);
      QString decimal;
      try {
        const int32_t vt = hasNotation(rowType) ? rowType : dialogType;
        decimal = notation == 1 ? Global::Hex2Dez(text, vt) : Global::Bin2Dez(text, vt);
      } catch (const rt::RuntimeError&) {
        ui::MsgBox(QStringLiteral("Invalid value"), ui::vbOKOnly | ui::vbExclamation,
                   QStringLiteral("Conversion Error"));
        proc.leave();
      }
      if (decimal.isEmpty()) proc.leave();
      return rt::Variant(decimal);
    };
    for (int i = 0; i < grid.GridSelectionCount(); ++i) {
      int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
      grid.GridGetSelection(i, r1, c1, r2, c2);
      // Rows at or below the spare row hold no item.
      for (int r = r1; r <= r2 && r < rowLimit; ++r) {
        const int32_t handle = group.GetItemSrvHdl(r);
        rt::Variant value = valueFor(r);
        serverHandles.push_back(handle);
        values.push_back(std::move(value));
        rows.push_back(r);
      }
    }
    const int32_t n = serverHandles.size();
    if (n == 0) return;

    // ---- The write ----
    proc.resumeNext();
    try {
      if (!MyOPCGroup) rt::raise(rt::err::ObjectNotSet);
      if (WriteSyncMode) {
        MyOPCGroup->SyncWrite(n, serverHandles, values, errors);
      } else {
        const int32_t transactionId = MyOPCGroup->ServerHandle();
        int32_t cancelId = 0;
        MyOPCGroup->AsyncWrite(n, serverHandles, values, errors, transactionId, cancelId);
      }
    } catch (const rt::RuntimeError& e) {
      if (rt::noticeIfLostServer(e)) throw;  // nothing to tell: the loss's own message follows
      // The call itself failed: the server's text for it, and no row is touched. A run-time error
      // of the call (462 from a remote computer that is gone) has no text at the server: its own
      // description names it.
      QString reason;
      if (e.Number > 0 && e.Number <= 0xFFFF) {
        reason = e.Description;
      } else {
        try {
          if (!MyOPCServer) rt::raise(rt::err::ObjectNotSet);
          reason = MyOPCServer->GetErrorString(e.Number);
        } catch (const rt::RuntimeError& lookup) {
          reason = lookup.Description;
        }
      }
      ui::MsgBox(message(1137) + QStringLiteral("\n") + reason, ui::vbOKOnly);
      return;
    }

    const std::shared_ptr<opc::OPCServer> server = main.ReturnMyOPCServer();
    const QHash<int32_t, CItem*> written = itemsByServerHandle(group);
    // The texts repeat across the entries: each is made once per result code or time stamp.
    ServerErrorTexts errorTexts(server);
    QHash<int32_t, QString> resultTexts;
    auto resultText = [&](const std::shared_ptr<opc::OPCServer>& from, int32_t code) {
      auto it = resultTexts.constFind(code);
      if (it != resultTexts.cend()) return it.value();
      return resultTexts.insert(code, Global::GetOPCErrorText(from, code)).value();
    };
    double lastStamp = 0;
    QString lastStampText;
    bool haveStamp = false;
    auto stampText = [&](double stamp) {
      if (!haveStamp || !(stamp == lastStamp)) {
        lastStampText = Global::FormatTimeStamp(stamp);
        lastStamp = stamp;
        haveStamp = true;
      }
      return lastStampText;
    };

    if (WriteSyncMode) {
      const ItemTexts texts;
      for (int32_t j = 1; j <= n; ++j) {
        CItem* item = written.value(serverHandles(j));
        if (!item) continue;
        CurrentOPCItem = item->m_Disp;
        const opc::OPCItem& opcItem = *CurrentOPCItem;
        const int32_t code = errors(j);
        item->m_dblTimeStamp = opcItem.TimeStamp();
        proc.step([&] { item->m_Quality = Global::QualityToString(opcItem.Quality() & 0xFFFF); });
        const int r = item->m_Index;
        if (r < 1) continue;  // no grid row yet
        WriteAnswer answer;
        proc.step([&] { answer.timeStamp = stampText(item->m_dblTimeStamp); });
        proc.step([&] { answer.errorText = errorTexts.text(code); });
        proc.step([&] { answer.result = resultText(MyOPCServer, code); });
        if (code == 0) answer.written = &values(j);
        answer.opcItem = &opcItem;
        answer.texts = &texts;
        main.showWriteAnswer(*item, answer);
        if (code != 0) {
          // One message per failed entry, titled with the result just written.
          proc.step([&] {
            ui::MsgBox(grid.GridCellText(r, GridColItemID) + QStringLiteral("\n\n") + MyOPCServer->GetErrorString(code),
                       ui::vbOKOnly, grid.GridCellText(rows[static_cast<size_t>(j - 1)], GridColResult));
          });
        }
      }
    } else {
      // The server's answers to the request; the write's own results come with its completion.
      for (int32_t j = 1; j <= n; ++j) {
        CItem* item = written.value(serverHandles(j));
        if (!item || item->m_Index < 1) continue;
        WriteAnswer answer;
        proc.step([&] { answer.errorText = errorTexts.text(errors(j)); });
        proc.step([&] { answer.result = resultText(server, errors(j)); });
        main.showWriteAnswer(*item, answer);
      }
    }
    int32_t refused = 0;
    for (int32_t j = 1; j <= n; ++j)
      if (errors(j) < 0) ++refused;  // a failure code; a success code with a note is written
    proc.step([&] { main.showWriteStatus(refused, n, !WriteSyncMode); });
  });

  // Every way out: the references released, the dialog usable again, and the keys and clicks made
  // meanwhile dropped.
  CurrentOPCItem.reset();
  setMousePointer(ui::vbDefault);
  setEnabled(true);
  ui::KillKey(hWnd());
  ui::KillMouse(hWnd());
}
