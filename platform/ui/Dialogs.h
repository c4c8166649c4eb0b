// Message box and input box. Both are modal: events, timers and posted events keep running while
// they are open. The backend shows them (headless: answered from the test's script).
#pragma once

#include <QString>

namespace ui {

// Buttons.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
// Icons.
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
// Default button.
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;
// Modality and placement.
constexpr int vbApplicationModal = 0;
constexpr int vbSystemModal = 4096;
constexpr int vbMsgBoxSetForeground = 65536;
// Results.
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// Shows a message box and returns the button pressed. A null title takes App().Title.
// Raises 5 for a buttons value outside 0..5 or an icon value other than 0, 16, 32, 48, 64.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString());
// Shows an input box; returns the text entered, or the empty text when cancelled.
QString InputBox(const QString& prompt, const QString& title = QString(), const QString& defaultText = QString());

// The results that a buttons value allows, in button order ("OK", "Cancel"...), and names.
QString msgBoxButtonName(int result);
bool msgBoxAllows(int buttons, int result);

}  // namespace ui
