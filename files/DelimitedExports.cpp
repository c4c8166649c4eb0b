// The delimited-text exports for a spreadsheet: the item grid (its header and one line per item
// row, every column, each cell with "," made ";" and line breaks made "\") and a report of the
// connected server, its groups and their items (written as the values are, not escaped). The
// separator is "," for the first filter of the save dialog and a TAB for any other; every line
// ends with CR LF. The file is written whole beside the target and then put in its place, so a
// failed export leaves the old file as it was; the status text names the path either way.
#include "core/CItem.h"
#include "core/Globals.h"
#include "files/AtomicProfileFile.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>

#include <cmath>

namespace {

using lang::LanguageResources;
using mainwindow::must;

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

void status(Form1& form, const QString& t) { form.DadOdeStatusBar.Panels().Item(1)->setText(t); }

// One dialog state of the exports (the folder, file name, filter, filter index and default
// extension the user saw last).
struct PrintDialogState {
  QString& path;
  QString& file;
  QString& filter;
  int16_t& filterIndex;
  QString& defaultExt;
};

// The export's save dialog; returns the full path chosen. A cancel raises 32755.
QString showSaveDialog(Form1& form, int title, PrintDialogState s) {
  ui::CommonDialog& dialog = form.DadOdeCommonDialog;
  dialog.setDialogTitle(text(title));
  dialog.setFileName(s.file);
  dialog.setFilter(s.filter);
  dialog.setDefaultExt(s.defaultExt);
  dialog.setFilterIndex(s.filterIndex);
  dialog.setFlags(0x20B00E);
  dialog.setInitDir(s.path);
  dialog.setCancelError(true);
  dialog.ShowSave();
  const QString full = dialog.FileName();
  s.file = dialog.FileTitle();
  s.path = full.left(full.size() - s.file.size());
  s.filter = dialog.Filter();
  s.defaultExt = dialog.DefaultExt();
  s.filterIndex = static_cast<int16_t>(dialog.FilterIndex());
  return full;
}

QString separatorOf(int16_t filterIndex) { return filterIndex == 1 ? QStringLiteral(",") : QStringLiteral("\t"); }

// The text of an export, collected line by line and written whole by close(): into a new file
// beside the target, checked, synced and renamed over it. A failure raises the run-time's file
// error (76 for a missing folder, 70 for a target or folder that must not or cannot be written,
// 57 for a failed write, ERROR_FILENAME_EXCED_RANGE for a name or path longer than the file
// system takes) and leaves the target as it was.
class ExportFile {
 public:
  explicit ExportFile(QString path) : path_(std::move(path)) {}
  void line(const QString& text) { bytes_ += (text + QStringLiteral("\r\n")).toUtf8(); }
  void close() {
    switch (files::writeWhole(path_, bytes_)) {
      case files::WriteFailure::None:
        return;
      case files::WriteFailure::FolderMissing:
        rt::raise(rt::err::PathNotFound);
      case files::WriteFailure::Refused:
        rt::raise(rt::err::PermissionDenied);
      case files::WriteFailure::WriteError:
        rt::raise(rt::err::DeviceIOError);
      case files::WriteFailure::NameTooLong:
        rt::raise(rt::err::ERROR_FILENAME_EXCED_RANGE);
    }
  }

 private:
  QString path_;
  QByteArray bytes_;
};

QString dateText(double date) { return rt::Variant::fromDate(date).toString(); }

}  // namespace

// ---- The commands --------------------------------------------------------------------------------

void Form1::PrintItemsToFile() {
  rt::Procedure proc("ItmWrite", "Sub PrintItemsToFile");
  proc.onError(rt::leaveOn(rt::err::DialogCancelled));
  proc.run([&] {
    if (DadOdeGrid.GridRowLimit() - 1 < 1) {
      ui::MsgBox(message(1178), ui::vbOKOnly, message(1179));
      return;
    }
    CurrentItemPrintPathName = showSaveDialog(
        *this, 170, {PrintItemPath, PrintItemFile, PrintItemFilter, PrintItemFilterIndex, PrintItemDefaultExt});
    const QString separator = separatorOf(PrintItemFilterIndex);
    const QString chosen = CurrentItemPrintPathName;  // the writer forgets it when it fails
    if (FunctionSaveItemPrint(CurrentItemPrintPathName, separator))
      status(*this, mnuItem.plainCaption() + QLatin1Char(' ') + chosen + QLatin1Char(' ') + text(1429));
    else
      status(*this, text(1428) + QLatin1Char(' ') + chosen);
  });
}

void Form1::PrintProjectToFile() {
  rt::Procedure proc("ItmWrite", "Sub PrintProjectToFile");
  proc.onError(rt::leaveOn(rt::err::DialogCancelled));
  proc.run([&] {
    if (!GroupList || GroupList->Count() < 1) {
      ui::MsgBox(message(1180), ui::vbOKOnly, message(1181));
      return;
    }
    CurrentProjectPrintPathName = showSaveDialog(
        *this, 171,
        {PrintProjectPath, PrintProjectFile, PrintProjectFilter, PrintProjectFilterExt, PrintProjectDefaultExt});
    const QString separator = separatorOf(PrintProjectFilterExt);
    const QString chosen = CurrentProjectPrintPathName;  // the writer forgets it when it fails
    if (FunctionSaveProjectPrint(CurrentProjectPrintPathName, separator))
      status(*this, text(1422) + QLatin1Char(' ') + chosen + QLatin1Char(' ') + text(1430));
    else
      status(*this, text(1428) + QLatin1Char(' ') + chosen);
  });
}

// ---- The writers ---------------------------------------------------------------------------------

bool Form1::FunctionSaveItemPrint(QString& FileName, const QString& Auswahl) {
  bool result = false;
  rt::Procedure proc("ItmWrite", "Function FunctionSaveItemPrint",
                     rt::argText({{"FileName", FileName}, {"Auswahl", Auswahl}}));
  std::unique_ptr<ExportFile> file;
  const QString path = FileName;
  proc.onError([&](const rt::RuntimeError& e) {
    file.reset();
    result = false;
    FileName.clear();
    if (e.Number == rt::err::ERROR_FILENAME_EXCED_RANGE) {
      ui::MsgBox(files::unwritableMessage(path, files::WriteFailure::NameTooLong), ui::vbOKOnly, message(1130));
      return rt::ErrorAction::Leave;
    }
    ui::MsgBox(message(1129), ui::vbOKOnly, message(1130));
    return rt::ErrorAction::Pass;
  });
  proc.run([&] {
    file = std::make_unique<ExportFile>(FileName);
    const int columns = DadOdeGrid.GridColumnLimit();
    QStringList fields;
    for (int c = 1; c <= columns; ++c) fields << StringCompare(DadOdeGrid.GridHeaderText(c));
    file->line(fields.join(Auswahl));
    for (int r = 1; r <= DadOdeGrid.GridRowLimit() - 1; ++r) {
      fields.clear();
      for (int c = 1; c <= columns; ++c) fields << StringCompare(DadOdeGrid.GridCellText(r, c));
      file->line(fields.join(Auswahl));
    }
    file->close();
    result = true;
  });
  return result;
}

bool Form1::FunctionSaveProjectPrint(QString& FileName, const QString& Auswahl) {
  bool result = false;
  rt::Procedure proc("ItmWrite", "Function FunctionSaveProjectPrint",
                     rt::argText({{"FileName", FileName}, {"Auswahl", Auswahl}}));
  std::unique_ptr<ExportFile> file;
  const QString path = FileName;
  proc.onError([&](const rt::RuntimeError& e) {
    file.reset();
    result = false;
    FileName.clear();
    if (e.Number == rt::err::ERROR_FILENAME_EXCED_RANGE) {
      ui::MsgBox(files::unwritableMessage(path, files::WriteFailure::NameTooLong), ui::vbOKOnly, message(1185));
      return rt::ErrorAction::Leave;
    }
    if (e.Number != rt::err::PermissionDenied) return rt::ErrorAction::Pass;
    const QString twoBreaks = QStringLiteral("\r\n\r\n");
    ui::MsgBox(message(1182) + twoBreaks + message(1183) + twoBreaks + message(1184), ui::vbOKOnly, message(1185));
    return rt::ErrorAction::Leave;
  });
  proc.run([&] {
    file = std::make_unique<ExportFile>(FileName);
    auto fields = [&](const QStringList& list) { file->line(list.join(Auswahl)); };
    opc::OPCServer& server = must(MyOpcServer);

    const double now = rt::Now();
    file->line(text(1462));
    fields({QString(), text(1462), dateText(std::floor(now))});
    fields({QString(), text(1464), dateText(now - std::floor(now))});
    file->line(QString());
    file->line(text(1465));
    fields({QString(), text(1466), server.VendorInfo()});
    fields({QString(), text(1467),
            QString::number(server.MajorVersion()) + QLatin1Char('.') + QString::number(server.MinorVersion())});
    fields({QString(), text(1468), dateText(server.StartTime())});
    file->line(QString());
    file->line(text(1469));
    file->line(QString());
    const int32_t count = GroupList ? GroupList->Count() : 0;
    fields({QString(), text(1470) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + text(1471)});
    file->line(QString());

    for (int32_t g = 1; g <= count; ++g) {
      const CGroup& group = *GroupList->Item(g);
      file->line(QString());
      QStringList heads = {QString(), text(106)};
      for (int n = 1472; n <= 1478; ++n) heads << text(n);
      fields(heads << QString());
      fields({QString(), group.Name(), QString::number(group.MemoryGroupStatus()),
              QString::number(group.RequestedUpdateRate()), QString::number(group.RevisedUpdateRate()),
              rt::singleToString(group.PercentDeadband()), QString::number(group.LCID()),
              QString::number(group.SrvHdl()), QString::number(group.ClientHdl()), QString()});
      file->line(QString());
      QStringList itemHeads = {QString(), QString()};
      for (int n = 1479; n <= 1484; ++n) itemHeads << text(n);
      fields(itemHeads);
      for (const std::shared_ptr<CItem>& item : group.m_Items)
        fields({QString(), QString(), item->m_Name, rt::Variant(item->m_MemoryStatus).toString(),
                QString::number(item->m_ReqDataType), QString::number(item->m_CanonType),
                QString::number(item->m_SrvHdl), QString::number(item->m_ClientHdl)});
    }
    file->close();
    result = true;
  });
  return result;
}

QString Form1::StringCompare(const QString& StringToCompare) {
  QString out;
  out.reserve(StringToCompare.size());
  for (const QChar ch : StringToCompare) {
    if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
      out += QLatin1Char('\\');
    else if (ch == QLatin1Char(','))
      out += QLatin1Char(';');
    else
      out += ch;
  }
  return out;
}
