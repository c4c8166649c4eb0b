// The main window's registry settings: one table of every setting (its key, name, default and the
// variable or property it fills), read by one loop when the window loads and written by one loop
// when it unloads. The table's groups are read and written at different moments: the file
// dialogs' state and the grid's column layout. The window's place and size and the splitter are
// its WindowPlacement under the same key.
#include "core/RegistryHandler.h"
#include "core/WindowPlacement.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/registry/ProgramKey.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"

#include <QDir>

#include <functional>
#include <limits>
#include <vector>

namespace {

// A number read from its text: the leading number, as a 16-bit integer (6 beyond its range).
int16_t readInteger(const QString& text) { return rt::Variant(rt::Val(text)).toInteger(); }
// The window's own key: its place and size, the splitter and the grid's column layout.
constexpr const char* SettingsKey = "Settings";
WindowPlacement placement() { return WindowPlacement(QString::fromLatin1(SettingsKey)); }
// A grid column's stored width, and the widest it is kept (in 16 bits).
const QString ColumnWidthDefault = QStringLiteral("1000");
constexpr int32_t GridColumnWidthMost = std::numeric_limits<int16_t>::max();

enum class Group {
  OpenAndSave,   // the item-list and project dialogs
  Print,         // the item and project export dialogs
  ColumnWidths,  // the grid's column widths
  ColumnHidden,  // which grid columns are hidden
};

// One setting: where it lives, its default, and how its text meets the program's state.
struct Setting {
  Group group;
  const char* subkey;
  QString name;
  std::function<QString()> defaultText;
  std::function<void(Form1&, const QString&)> apply;  // the text read into the state
  std::function<QString(Form1&)> text;                // the state as the text written
};

QString fixed(const char* text) { return QString::fromLatin1(text); }
QString currentFolder() { return QDir::toNativeSeparators(QDir::currentPath()); }

Setting textSetting(Group group, const char* subkey, const char* name, std::function<QString()> def, QString* var) {
  return {group,
          subkey,
          QString::fromLatin1(name),
          std::move(def),
          [var](Form1&, const QString& t) { *var = t; },
          [var](Form1&) { return *var; }};
}

Setting integerSetting(Group group, const char* subkey, const char* name, int16_t* var) {
  return {group,
          subkey,
          QString::fromLatin1(name),
          [] { return QStringLiteral("1"); },
          [var](Form1&, const QString& t) { *var = readInteger(t); },
          [var](Form1&) { return QString::number(*var); }};
}

// The ten values of one file-dialog key, in their order.
void addDialogSettings(std::vector<Setting>& table, Group group, const char* subkey, QString* itemPath,
                       QString* itemFile, QString* itemFilter, int16_t* itemFilterIndex, QString* itemDefaultExt,
                       QString* projectPath, QString* projectFile, QString* projectFilter, int16_t* projectFilterExt,
                       QString* projectDefaultExt, const char* itemFilterDefault, const char* itemExtDefault,
                       const char* projectFilterDefault, const char* projectExtDefault) {
  auto title = [] { return ui::App().Title; };
  auto def = [](const char* text) { return [text] { return fixed(text); }; };
  table.push_back(textSetting(group, subkey, "CurrentItemPath", currentFolder, itemPath));
  table.push_back(textSetting(group, subkey, "CurrentItemFile", title, itemFile));
  table.push_back(textSetting(group, subkey, "CurrentItemFilter", def(itemFilterDefault), itemFilter));
  table.push_back(integerSetting(group, subkey, "CurrentItemFilterIndex", itemFilterIndex));
  table.push_back(textSetting(group, subkey, "CurrentItemDefaultExt", def(itemExtDefault), itemDefaultExt));
  table.push_back(textSetting(group, subkey, "CurrentProjectPath", currentFolder, projectPath));
  table.push_back(textSetting(group, subkey, "CurrentProjectFile", title, projectFile));
  table.push_back(textSetting(group, subkey, "CurrentProjectFilter", def(projectFilterDefault), projectFilter));
  table.push_back(integerSetting(group, subkey, "CurrentProjectFilterExt", projectFilterExt));
  table.push_back(textSetting(group, subkey, "CurrentProjectDefaultExt", def(projectExtDefault), projectDefaultExt));
}

// Every setting of the main window, each group in the order of its reads and writes.
const std::vector<Setting>& settings() {
  static const std::vector<Setting> table = [] {
    std::vector<Setting> t;
    addDialogSettings(t, Group::OpenAndSave, "OPENandSAVE", &CurrentItemPath, &CurrentItemFile, &CurrentItemFilter,
                      &CurrentItemFilterIndex, &CurrentItemDefaultExt, &CurrentProjectPath, &CurrentProjectFile,
                      &CurrentProjectFilter, &CurrentProjectFilterExt, &CurrentProjectDefaultExt,
                      "Itemfile (*.opi)|*.opi", "opi", "Projectfile (*.opp)|*.opp", "opp");
    addDialogSettings(t, Group::Print, "Print", &PrintItemPath, &PrintItemFile, &PrintItemFilter, &PrintItemFilterIndex,
                      &PrintItemDefaultExt, &PrintProjectPath, &PrintProjectFile, &PrintProjectFilter,
                      &PrintProjectFilterExt, &PrintProjectDefaultExt, "ItemPrintfile (*.csv)|*.csv", "csv",
                      "ProjectPrintfile (*.csv)|*.csv", "csv");

    for (int n = 1; n <= 12; ++n)
      t.push_back(
          {Group::ColumnWidths, SettingsKey, HeaderWidthSetting(n), [] { return ColumnWidthDefault; },
           [n](Form1& f, const QString& text) {
             f.DadOdeGrid.setGridColumnWidth(
                 n, WindowPlacement::columnWidthFromText(text, ColumnWidthDefault, GridColumnWidthMost));
           },
           [n](Form1& f) { return QString::number(rt::Variant(f.DadOdeGrid.GridColumnWidth(n)).toInteger()); }});
    for (int n = 1; n <= 12; ++n)
      t.push_back(
          {Group::ColumnHidden, SettingsKey, HeaderHideSetting(n),
           [n] { return n <= 7 ? QStringLiteral("False") : QStringLiteral("True"); },
           [n](Form1& f, const QString& text) { f.DadOdeGrid.setGridColumnHidden(n, rt::Variant(text).toBool()); },
           [n](Form1& f) {
             return f.DadOdeGrid.GridColumnHidden(n) ? QStringLiteral("True") : QStringLiteral("False");
           }});
    return t;
  }();
  return table;
}

// Reads the settings of one group, each in a step of its own (a failing one is skipped).
void readGroup(Form1& form, rt::Procedure& proc, Group group) {
  for (const Setting& s : settings()) {
    if (s.group != group) continue;
    proc.step([&] {
      s.apply(form, RegistryHandler::GetRegStringDefault(
                        reg::HKEY_CURRENT_USER, reg::programKey(QLatin1String(s.subkey)), s.name, s.defaultText()));
    });
  }
}

// Writes the settings of one group, with the hourglass set again before each when `hourglass`
// says so; the first failure ends the writing.
void writeGroup(Form1& form, Group group, bool hourglass = false) {
  for (const Setting& s : settings()) {
    if (s.group != group) continue;
    if (hourglass) form.MousePointerHourglass();
    RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, reg::programKey(QLatin1String(s.subkey)), s.name,
                                  s.text(form));
  }
}

}  // namespace

// The settings the main window reads while it loads: the file dialogs, the window's place and
// size, the splitter, and the grid with its column layout. Every failing step is skipped.
void Form1::readSettings() {
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    readGroup(*this, proc, Group::OpenAndSave);
    readGroup(*this, proc, Group::Print);
    placement().restore(
        *this, {QStringLiteral("1000"), QStringLiteral("1000"), QStringLiteral("12400"), QStringLiteral("7170")});
    proc.step([&] {
      imgSplitter.setLeft(placement().splitterPosition(WindowPlacement::SliderPosition, QStringLiteral("1750"), *this));
    });

    proc.step([&] { DadOdeGrid.invokeDispMethod(177); });
    proc.step([&] { ui::RevokeDragDrop(DadOdeGrid.hWnd()); });
    proc.step([&] { DadOdeGridInit(); });
    proc.step([&] { DadOdeGrid.GridColumnWidthAuto(-1, 1, -1, 12, true); });
    readGroup(*this, proc, Group::ColumnWidths);
    readGroup(*this, proc, Group::ColumnHidden);
    proc.step([&] { DadOdeGrid.setGridColumnHidden(1, false); });
    proc.step([&] { DadOdeGrid.setGridColumnHidden(2, false); });
  });
}

// Position, size, splitter and the grid's column layout (only in the normal window state).
void Form1::writeWindowSettings() {
  placement().store(*this);
  placement().setLength(WindowPlacement::SliderPosition, imgSplitter.Left());
  writeGroup(*this, Group::ColumnHidden, true);
  writeGroup(*this, Group::ColumnWidths, true);
}

// Which columns are hidden, then their widths; a width beyond 16 bits ends the writing with the
// overflow error, for the caller.
void Form1::writeColumnSettings() {
  writeGroup(*this, Group::ColumnHidden);
  writeGroup(*this, Group::ColumnWidths);
}

void Form1::writeFileDialogSettings() {
  writeGroup(*this, Group::OpenAndSave);
  writeGroup(*this, Group::Print);
}
