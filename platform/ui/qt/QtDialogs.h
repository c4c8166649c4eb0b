// The modal boxes of the Qt backend: message box, input box, the common file dialog and the
// error-reporting kit's error window.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

namespace ui {
class CommonDialog;
}

namespace ui::qt {

// A message box with the platform's style bits (buttons 0..5, icon 16/32/48/64, default button
// 0/256/512); returns vbOK .. vbNo.
int showMessageBox(QWidget* parent, const QString& prompt, int style, const QString& title);
// An input box; false when cancelled.
bool showInputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText,
                  QString& result);
// The open or save dialog for a CommonDialog; on a choice sets its FileName and FilterIndex.
bool showFileDialog(QWidget* parent, ui::CommonDialog& dialog, bool save);
// The Qt name filters for a filter text "description|pattern;pattern|...".
QStringList nameFilters(const ui::CommonDialog& dialog);
// The error window of the error-reporting kit: returns 1 retry, 2 next statement, 3 leave the
// procedure or 5 end the program.
int showKitError(QWidget* parent, int32_t number, const QString& description, const QString& sourceFile,
                 const QString& procedure);

}  // namespace ui::qt
