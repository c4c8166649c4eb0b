/*
 * Builds the trace-level window and its Help command. Each activation reads the level as a DWORD
 * from the local machine's registry into the text box and selects it. OK writes the box's text
 * back only when parseLevel accepts it, then closes the window. Cancel closes it without writing.
 */
#include "core/MyTraceLevel.h"

#include "core/RegistryHandler.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <limits>

ui::FormRef<MyTraceLevel> forms::MyTraceLevel{"MyTraceLevel"};

namespace {

QString traceKey() { return QString::fromLatin1(MyTraceLevel::TraceKey); }
QString traceValue() { return QString::fromLatin1(MyTraceLevel::TraceValue); }

// A whole decimal number within the 32-bit signed range (an optional sign, blanks around it).
bool parseLevel(const QString& text, int32_t& level) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  // Only digits pass, plus a sign in the first place: " 12" trims to "12" and passes, while "1.5",
  // "1e3" or "0x10" fail here before any conversion.
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
    if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9'))) return false;
  }
  bool ok = false;
  const qlonglong v = t.toLongLong(&ok);
  // Reading the value as 64-bit lets a number just outside 32 bits, such as 2147483648, be
  // rejected here instead of wrapping. ok is false only for values beyond 64 bits.
  if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  level = static_cast<int32_t>(v);
  return true;
}

}  // namespace

MyTraceLevel::MyTraceLevel() : Form(QStringLiteral("MyTraceLevel")) {
  setBorderStyle(ui::vbFixedDialog);
  setCaption(QStringLiteral("Trace Level"));
  setWidth(3630);
  setHeight(1845);

  TraceLevel.Move(240, 240, 3030, 330);
  OKButton.Move(240, 780, 1335, 375);
  OKButton.setCaption(QStringLiteral("OK"));
  OKButton.setDefault(true);
  CancelButton.Move(1935, 780, 1335, 375);
  CancelButton.setCaption(QStringLiteral("Cancel"));
  CancelButton.setCancel(true);

  Activate = [this] { Form_Activate(); };
  OKButton.Click = [this] { OKButton_Click(); };
  CancelButton.Click = [this] { CancelButton_Click(); };
}

void MyTraceLevel::Form_Activate() {
  TraceLevel.setText(QString());
  TraceLevel.setText(QString::number(RegistryHandler::GetRegDWord(reg::HKEY_LOCAL_MACHINE, traceKey(), traceValue())));
  TraceLevel.setSelStart(0);
  // All the text is selected, so typing replaces the shown level.
  TraceLevel.setSelLength(static_cast<int>(TraceLevel.Text().size()));
  TraceLevel.SetFocus();
}

void MyTraceLevel::OKButton_Click() {
  int32_t level = 0;
  if (!parseLevel(TraceLevel.Text(), level)) {
    // Nothing is written until the box holds a whole number the registry value can take.
    ui::MsgBox(QStringLiteral("The trace level must be a whole number from -2147483648 to 2147483647."),
               ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Trace Level"));
    // The rejected text is selected again for retyping, and the window stays open.
    TraceLevel.setSelStart(0);
    TraceLevel.setSelLength(static_cast<int>(TraceLevel.Text().size()));
    TraceLevel.SetFocus();
    return;
  }
  RegistryHandler::SetRegDWord(reg::HKEY_LOCAL_MACHINE, traceKey(), traceValue(), level);
  unload();
}

void MyTraceLevel::CancelButton_Click() { unload(); }

void HelpCommands::ChangeTraceLevel() {
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] { proc.step([&] { forms::MyTraceLevel->Show(ui::vbModal); }); });
}
