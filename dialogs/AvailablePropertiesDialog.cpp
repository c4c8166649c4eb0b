/*
 * Lists the properties of one OPC item, whose ID is handed over in
 * AvailablePropertiesDialogVariable. listProperties first queries the server for the property IDs,
 * descriptions and types, which fill the first three columns. It then fetches their values and
 * per-property results into the last two columns. Window placement and column widths are restored
 * on load and stored on unload. Resizing keeps a minimum size and lays out the list, the OK button
 * and the status bar.
 */
#include "dialogs/AvailablePropertiesDialog.h"

#include "core/Global.h"
#include "core/NodeTags.h"
#include "core/WindowPlacement.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"

#include <vector>

ui::FormRef<::AvailablePropertiesDialog> forms::AvailablePropertiesDialog{"AvailablePropertiesDialog"};

using lang::LanguageResources;

namespace {

constexpr int ColumnCount = 5;
// The column headers: id, description, data type, value, result.
constexpr int32_t HeaderTexts[ColumnCount] = {lang::TextNo(3100), lang::TextNo(3101), lang::TextNo(3102),
                                              lang::TextNo(3103), lang::TextNo(3104)};
constexpr int MinimumWidth = 7500;
constexpr int MinimumHeight = 3500;

// The window's placement and its column widths.
WindowPlacement placement() { return WindowPlacement(u"AvailableProperty"); }

// Formats the bits as unsigned, so negative values show as two's complement. For example, -1 gives
// FFFFFFFF.
QString hex(int32_t value) { return QString::number(static_cast<uint32_t>(value), 16).toUpper(); }

// Column 4: the value as text, by property id.
QString valueText(int32_t id, const rt::Variant& v) {
  // IDs 1, 3 and 5 show a text form plus the raw number. ID 2 flattens arrays. ID 4 is shown as a
  // time stamp. Any other ID falls back to plain text.
  switch (id) {
    case 1:
      return Global::VarTypeToString(v.toLong()) + QStringLiteral(" (0x") + hex(v.toLong()) + QLatin1Char(')');
    case 2:
      return v.isArray() ? AvailablePropertiesDialog::ConvertArrayToString(v, QString()) : v.toString();
    case 3:
      return Global::QualityToString(v.toLong()) + QStringLiteral(" (0x") + hex(v.toLong()) + QLatin1Char(')');
    case 4:
      return Global::FormatTimeStamp(v.toDate());
    case 5:
      return Global::AccessRightsToString(v.toLong()) + QStringLiteral(" (") + QString::number(v.toLong()) +
             QLatin1Char(')');
    default:
      return v.toString();
  }
}

}  // namespace

AvailablePropertiesDialog::AvailablePropertiesDialog() : Form(QStringLiteral("AvailablePropertiesDialog")) {
  setCaption(QStringLiteral("mls_744"));
  setBorderStyle(ui::vbSizable);
  setWidth(10000);
  setHeight(3500);
  PropertyListView.setView(ui::lvwReport);
  PropertyListView.setFullRowSelect(true);
  PropertyListView.setGridLines(true);
  for (int n = 1; n <= ColumnCount; ++n)
    PropertyListView.ColumnHeaders().Add(0, QString(), QStringLiteral("mls_%1").arg(HeaderTexts[n - 1]), 1000);
  OKButton.setCaption(QStringLiteral("mls_1500"));
  OKButton.setCancel(true);  // it closes the window: Escape presses it
  OKButton.Move(8600, 2000, 1215, 375);
  MyStatusBar.Move(0, 3000, 10000, 300);

  Load = [this] { Form_Load(); };
  Resize = [this] { Form_Resize(); };
  Unload = [this](int& c) { Form_Unload(c); };
  OKButton.Click = [this] { OKButton_Click(); };
}

AvailablePropertiesDialog::~AvailablePropertiesDialog() = default;

QString AvailablePropertiesDialog::ConvertArrayToString(const rt::Variant& value, const QString& start) {
  QString text = start;
  // Every value ends with a tab. Nested arrays are flattened depth first, so [1,[2,3]] becomes
  // "1\t2\t3\t" after `start`.
  if (!value.isArray()) return text + value.toString() + QLatin1Char('\t');
  for (const rt::Variant& element : value.array().elements()) {
    if (element.isArray())
      text = ConvertArrayToString(element, text);
    else
      text += element.toString() + QLatin1Char('\t');
  }
  return text;
}

void AvailablePropertiesDialog::Form_Load() {
  LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
  placement().restore(
      *this, {QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("3500")});
  for (int n = 1; n <= ColumnCount; ++n) {
    const ui::ColumnHeaderRef column = PropertyListView.ColumnHeaders().Item(n);
    // Each column's stored width is read, with 1000 used when none was stored.
    column->setWidth(placement().columnWidth(HeaderWidthSetting(n), QStringLiteral("1000")));
    column->setText(LanguageResources::Text(HeaderTexts[n - 1]));
  }
  listProperties();
}

void AvailablePropertiesDialog::listProperties() {
  // Every failing step is passed over; the two calls are tested for themselves.
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    proc.step([&] { MyOpcServer = forms::Form1->ReturnMyOPCServer(); });
    if (!MyOpcServer) return;
    // The variable is cleared once it is read, so each opening lists one item. An empty ID or the
    // navigator root lists nothing.
    const QString itemId = AvailablePropertiesDialogVariable;
    if (itemId.isEmpty() || itemId == NodeTags::NavigatorRoot) {
      MyOpcServer.reset();
      return;
    }
    AvailablePropertiesDialogVariable.clear();

    int32_t count = 0;
    opc::Array<int32_t> ids;
    opc::Array<QString> descriptions;
    opc::Array<int16_t> types;
    proc.clearErr();
    proc.step([&] { MyOpcServer->QueryAvailableProperties(itemId, count, ids, descriptions, types); });
    // With resumeNext a failed query does not stop run(). The error number is tested instead, and
    // the list stays empty.
    if (proc.err().Number != 0) {
      proc.clearErr();
      MyOpcServer.reset();
      return;
    }

    // One row per property, keyed by its id; a repeated id gets a row of its own without a key.
    std::vector<ui::ListItemRef> rows(static_cast<size_t>(count) + 1);
    for (int32_t i = 1; i <= count; ++i) {
      const QString key = QStringLiteral("ID") + QString::number(ids(i));
      proc.step([&] {
        const bool taken = PropertyListView.ListItems().find(key) != nullptr;
        rows[static_cast<size_t>(i)] =
            PropertyListView.ListItems().Add(0, taken ? QString() : key, QString::number(ids(i)));
      });
      if (const ui::ListItemRef& row = rows[static_cast<size_t>(i)]) {
        proc.step([&] { row->setSubItems(1, descriptions(i)); });
        proc.step([&] { row->setSubItems(2, Global::VarTypeToString(types(i))); });
      }
    }

    opc::Array<rt::Variant> values;
    opc::Array<int32_t> errors;
    proc.clearErr();
    // With no properties the second query is skipped, and the list keeps only its empty state.
    if (count > 0) proc.step([&] { MyOpcServer->GetItemProperties(itemId, count, ids, values, errors); });
    if (proc.err().Number != 0 || count == 0) {
      proc.clearErr();
      MyOpcServer.reset();
      return;
    }
    for (int32_t i = 1; i <= count; ++i) {
      const ui::ListItemRef& row = rows[static_cast<size_t>(i)];
      if (!row) continue;
      // The ID is read back from the row's text, which holds ids(i) as a number.
      proc.step([&] { row->setSubItems(3, valueText(row->Text().toInt(), values(i))); });
      proc.step([&] { row->setSubItems(4, Global::GetOPCErrorText(MyOpcServer, errors(i))); });
    }
  });
}

void AvailablePropertiesDialog::Form_Resize() {
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    if (WindowState() == ui::vbMinimized) return;
    if (Width() < MinimumWidth) proc.step([&] { setWidth(MinimumWidth); });
    if (Height() < MinimumHeight) proc.step([&] { setHeight(MinimumHeight); });
    SizeControls();
  });
}

void AvailablePropertiesDialog::SizeControls() {
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    proc.step([&] {
      PropertyListView.setLeft(25);
      PropertyListView.setWidth(Width() - 150);
      PropertyListView.setTop(25);
    });
    proc.step([&] { OKButton.setTop(Height() - OKButton.Height() - MyStatusBar.Height() - 450); });
    proc.step([&] { OKButton.setLeft(Width() - OKButton.Width() - 150); });
    // The list ends 50 above the button. A button pushed above that point gives the list height 0,
    // not a negative height.
    proc.step([&] { PropertyListView.setHeight(std::max(0, OKButton.Top() - 50)); });
    // The status bar keeps to the bottom edge (the window layer docks no controls).
    proc.step([&] { MyStatusBar.Move(0, ScaleHeight() - MyStatusBar.Height(), ScaleWidth()); });
  });
}

void AvailablePropertiesDialog::OKButton_Click() { unload(); }

void AvailablePropertiesDialog::Form_Unload(int& /*Cancel*/) {
  // Placement and column widths are written before the server reference and language registration
  // are released.
  placement().store(*this);
  for (int n = 1; n <= ColumnCount; ++n)
    placement().setLength(HeaderWidthSetting(n), PropertyListView.ColumnHeaders().Item(n)->Width());
  MyOpcServer.reset();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}
