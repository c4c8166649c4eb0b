/*
 * Checks message box arguments and shows modal message and input boxes through the backend,
 * falling back to the application title. The two helpers let a caller check a scripted answer
 * against the buttons shown and name it.
 */
#include "platform/ui/Dialogs.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Control.h"

namespace ui {

bool msgBoxAllows(int buttons, int result) {
  // The low three bits choose the button set; 6 and 7 allow no result.
  switch (buttons & 7) {
    case vbOKOnly:
      return result == vbOK;
    case vbOKCancel:
      return result == vbOK || result == vbCancel;
    case vbAbortRetryIgnore:
      return result == vbAbort || result == vbRetry || result == vbIgnore;
    case vbYesNoCancel:
      return result == vbYes || result == vbNo || result == vbCancel;
    case vbYesNo:
      return result == vbYes || result == vbNo;
    case vbRetryCancel:
      return result == vbRetry || result == vbCancel;
    default:
      return false;
  }
}

QString msgBoxButtonName(int result) {
  switch (result) {
    case vbOK:
      return QStringLiteral("OK");
    case vbCancel:
      return QStringLiteral("Cancel");
    case vbAbort:
      return QStringLiteral("Abort");
    case vbRetry:
      return QStringLiteral("Retry");
    case vbIgnore:
      return QStringLiteral("Ignore");
    case vbYes:
      return QStringLiteral("Yes");
    case vbNo:
      return QStringLiteral("No");
    default:
      return QString();
  }
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
  // The low four bits pick the buttons and bits 0x70 the icon. For 36 the set is 4 and the icon
  // 32, which passes. For 80 the icon bits are 80, which is no listed icon, so it raises.
  const int set = buttons & 0xF;
  const int icon = buttons & 0x70;
  if (set > vbRetryCancel ||
      (icon != 0 && icon != vbCritical && icon != vbQuestion && icon != vbExclamation && icon != vbInformation))
    rt::raise(rt::err::InvalidProcedureCall);
  Control::DispatchGuard guard;
  Control::ModalGuard modal;
  // Only a null title falls back; an empty, non-null title is passed on as it is.
  return Backend::instance().msgBox(prompt, buttons, title.isNull() ? App().Title : title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) {
  Control::DispatchGuard guard;
  Control::ModalGuard modal;
  QString result;
  // On cancel the result is a default QString, not whatever the backend wrote into `result`.
  if (!Backend::instance().inputBox(prompt, title.isNull() ? App().Title : title, defaultText, result)) return {};
  return result;
}

}  // namespace ui
