// The write dialog's window: showing the first selected item's value, the notation switch, the
// validation, the write mode and the buttons. The write itself is WriteSub.cpp.
#include "dialogs/WriteValue.h"

#include "core/CGroup.h"
#include "core/Global.h"
#include "core/Globals.h"
#include "grid/CellTexts.h"
#include "mainwindow/ItmWrite.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

// The form reference through which the rest of the program reaches the one write dialog; the
// buttons and Form_Activate close it with unload().
ui::FormRef<::WriteValue> forms::WriteValue{"WriteValue"};

using lang::LanguageResources;

namespace {

// A text at least this long is not offered for writing.
constexpr qsizetype LongestWritableText = 262138;

constexpr int vbKeyReturn = 13;

// The notation options.
constexpr int Decimal = 0;
constexpr int Hexadecimal = 1;
constexpr int Binary = 2;

// The display formats of an item for which the dialog offers the hexadecimal and binary options.
bool offersNotations(int32_t formatType) {
  // Any other display format leaves the hexadecimal and binary options disabled; Form_Activate
  // asks this of the first selected item's m_FormatType.
  switch (formatType) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case Global::FormatHex:
    case Global::FormatBinary:
      return true;
    default:
      return false;
  }
}

// The notation of a type for the validation's example texts: its prefix and its bytes.
struct ExampleNotation {
  const char* prefix;
  int bytes;
};

// A type without a case gives no prefix and zero bytes, so hexExample yields just "#16#" and
// binaryExample "#2#0000.0000".
ExampleNotation exampleNotation(int32_t canonType) {
  switch (canonType) {
    case 16:
    case 17:
      return {"B", 1};
    case 2:
    case 18:
      return {"W", 2};
    case 3:
    case 19:
      return {"DW", 4};
    default:
      return {"", 0};
  }
}

// Two zero digits per byte: type 3 (prefix "DW", 4 bytes) gives "DW#16#00000000".
QString hexExample(int32_t canonType) {
  const ExampleNotation n = exampleNotation(canonType);
  return QLatin1String(n.prefix) + QStringLiteral("#16#") + QStringLiteral("00").repeated(n.bytes);
}

// One dot-separated pair of four-digit groups per byte: type 2 (2 bytes) runs the loop once and
// gives "W#2#0000.0000.0000.0000".
QString binaryExample(int32_t canonType) {
  const ExampleNotation n = exampleNotation(canonType);
  QString text = QLatin1String(n.prefix) + QStringLiteral("#2#0000.0000");
  for (int i = 1; i < n.bytes; ++i) text += QStringLiteral(".0000.0000");
  return text;
}

}  // namespace

// Lays out the controls and wires each control event to its handler; the captions are language
// keys, and the form registers with the language resources in Form_Load.
WriteValue::WriteValue() : Form(QStringLiteral("WriteValue")) {
  setCaption(QStringLiteral("mls_686"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(6300);
  setHeight(4560);

  Label6.Move(120, 120, 5940, 255);
  Label6.setCaption(QStringLiteral("mls_748"));
  WriteVal.Move(120, 420, 5940, 1335);
  WriteVal.setMultiLine(true);

  Formatconversion.Move(120, 1860, 2895, 1335);
  Formatconversion.setCaption(QStringLiteral("mls_690"));
  static constexpr const char* NotationCaptions[] = {"mls_691", "mls_692", "mls_693"};
  for (int i = 0; i < 3; ++i) {
    Format[i].setContainer(&Formatconversion);
    Format[i].Move(120, 270 + i * 330, 2655, 255);
    Format[i].setCaption(QLatin1String(NotationCaptions[i]));
  }
  // Decimal is set from the start, so selectedFormat answers 0 before any activation.
  Format[Decimal].setValue(true);

  WriteSyncAsync[0].Move(3180, 1950, 2880, 255);
  WriteSyncAsync[0].setCaption(QStringLiteral("mls_687"));
  // Form_Activate later selects the option that matches WriteSyncMode.
  WriteSyncAsync[0].setValue(true);
  WriteSyncAsync[1].Move(3180, 2280, 2880, 255);
  WriteSyncAsync[1].setCaption(QStringLiteral("mls_688"));
  ServerAsyncEventBlockadeCheckbox.Move(3420, 2610, 2640, 495);
  ServerAsyncEventBlockadeCheckbox.setCaption(QStringLiteral("mls_689"));

  WriteOnce.Move(120, 3420, 1815, 375);
  WriteOnce.setCaption(QStringLiteral("mls_1500"));
  WriteMultible.Move(2182, 3420, 1815, 375);
  WriteMultible.setCaption(QStringLiteral("mls_1502"));
  Cancel.Move(4245, 3420, 1815, 375);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Deactivate = [this] { Form_Deactivate(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  // Each option gets a Click handler that carries its own index, so one handler serves all three
  // notations.
  Format.wire([this](ui::OptionButton& option, int Index) { option.Click = [this, Index] { Format_Click(Index); }; });
  WriteSyncAsync.wire(
      [this](ui::OptionButton& option, int Index) { option.Click = [this, Index] { WriteSyncAsync_Click(Index); }; });
  ServerAsyncEventBlockadeCheckbox.Click = [this] { ServerAsyncEventBlockadeCheckbox_Click(); };
  WriteOnce.Click = [this] { WriteOnce_Click(); };
  WriteMultible.Click = [this] { WriteMultible_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
  // Return in the value box acts as Write once (see WriteVal_KeyDown).
  WriteVal.KeyDown = [this](int& KeyCode, int Shift) { WriteVal_KeyDown(KeyCode, Shift); };
}

WriteValue::~WriteValue() = default;

// ---- Window events ------------------------------------------------------------------------------

void WriteValue::Form_Load() {
  // The handle lets Form_Unload remove the registration again; FormatRestore starts cleared so a
  // user's notation click converts.
  LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
  FormatRestore = false;
}

// Runs at every activation, so each showing reloads the value of the first selected row's item and
// resets the notation, the lock and the buttons.
void WriteValue::Form_Activate() {
  rt::Procedure proc("WriteValue", "Sub Form_Activate");
  proc.run([&] {
    ServerAsyncEventBlockadeCheckbox.setValue(ServerAsyncEventBlockade ? ui::vbChecked : ui::vbUnchecked);
    // The checkbox only concerns asynchronous writes, so it is disabled while synchronous mode is
    // on.
    ServerAsyncEventBlockadeCheckbox.setEnabled(!WriteSyncMode);

    Form1& main = *forms::Form1;
    MyOPCGroup = main.ReturnMyOPCGroup();
    WriteVal.setVisible(true);
    WriteVal.setLocked(false);
    WriteOnce.setEnabled(true);
    WriteMultible.setEnabled(true);

    // Without item rows there is nothing to write.
    if (main.DadOdeGrid.GridRowLimit() <= 1) {
      // The dialog closes from inside its own activation; the return skips the rest.
      forms::WriteValue.unload();
      return;
    }

    // The item of the first selected row.
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // Only the top row of the first selection range counts, and that row number is used as the
    // index into the group's item list.
    main.DadOdeGrid.GridGetSelection(0, r1, c1, r2, c2);
    if (!CurrentGroup) rt::raise(rt::err::ObjectNotSet);
    MyItem = CurrentGroup->m_Items.Item(r1);
    CurrentOPCItem = MyItem->m_Disp;
    if (!CurrentOPCItem) rt::raise(rt::err::ObjectNotSet);

    // Its value as the component holds it; an empty one as the grid shows it.
    const rt::Variant value = CurrentOPCItem->Value();
    // An empty scalar text falls back to the grid's value cell in the item's row m_Index; arrays
    // always keep the component's text.
    QString text = grid::valueAsText(value, LanguageResources::Text(1372));
    if (!value.isArray() && text.isEmpty()) text = main.DadOdeGrid.GridCellText(MyItem->m_Index, grid::GridColValue);

    // The option of the text's notation; selecting it converts nothing.
    FormatRestore = true;
    Format[Decimal].setValue(true);
    if (text.contains(QStringLiteral("#16#"))) Format[Hexadecimal].setValue(true);
    if (text.contains(QStringLiteral("#2#"))) Format[Binary].setValue(true);
    FormatRestore = false;

    // Decimal always stays enabled; only the two other notations depend on the display format.
    const bool notations = offersNotations(MyItem->m_FormatType);
    Format[Hexadecimal].setEnabled(notations);
    Format[Binary].setEnabled(notations);

    // A text of LongestWritableText characters or more is replaced by a fixed notice, and the box
    // is locked and both write buttons disabled, so no write starts from it.
    if (text.size() < LongestWritableText) {
      WriteVal.setText(text);
      WriteVal.setSelStart(0);
      WriteVal.setSelLength(static_cast<int>(text.size()));
      WriteVal.SetFocus();
    } else {
      WriteVal.setText(QStringLiteral("Item kann nicht beschrieben werden - zu lang"));
      WriteVal.setLocked(true);
      WriteOnce.setEnabled(false);
      WriteMultible.setEnabled(false);
    }

    // Index 0 is synchronous, as WriteSyncAsync_Click reads it.
    WriteSyncAsync[WriteSyncMode ? 0 : 1].setValue(true);
    // Records the starting text and notation, so a failed first switch returns to what activation
    // showed.
    LastFormat = static_cast<int16_t>(selectedFormat());
    LastText = WriteVal.Text();
  });
}

// Only the references are dropped; Form_Activate and WriteSub fetch them again from the main
// window.
void WriteValue::Form_Deactivate() {
  MyOPCGroup.reset();
  MyOPCServer.reset();
}

// Removes the language registration once and resets the handle, so a repeated unload skips it.
void WriteValue::Form_Unload(int& /*Cancel*/) {
  MyOPCGroup.reset();
  MyOPCServer.reset();
  MyItem.reset();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

// ---- Notation switch and validation ---------------------------------------------------------------

int WriteValue::selectedFormat() const {
  // The first option set, from Decimal to Binary; with none set, Decimal.
  for (int i = Decimal; i <= Binary; ++i)
    if (Format[i].Value()) return i;
  return Decimal;
}

void WriteValue::Format_Click(int Index) {
  rt::Procedure proc("WriteValue", "Sub Format_Click", QStringLiteral("(Index=%1)").arg(Index));
  proc.run([&] {
    // Selections made by activation or by the restore below land here and convert nothing.
    if (FormatRestore) return;
    if (!MyItem) rt::raise(rt::err::ObjectNotSet);
    const int32_t vt = MyItem->m_CanonType;
    const QString hexMark = QStringLiteral("#16#");
    const QString binaryMark = QStringLiteral("#2#");
    try {
      QString text = WriteVal.Text();
      if (Index == Decimal) {
        // A text with neither mark stays as typed.
        if (text.contains(hexMark)) text = Global::Hex2Dez(text, vt);
        if (text.contains(binaryMark)) text = Global::Bin2Dez(text, vt);
      } else if (Index == Hexadecimal) {
        // A text without the binary mark is read as decimal, e.g. "10" goes through Dez2Hex.
        text = text.contains(binaryMark) ? Global::Bin2Hex(text, vt) : Global::Dez2Hex(text, vt);
      } else {
        // A text without the hexadecimal mark is read as decimal.
        text = text.contains(hexMark) ? Global::Hex2Bin(text, vt) : Global::Dez2Bin(text, vt);
      }
      WriteVal.setText(text);
      LastText = WriteVal.Text();
      // The accepted pair is what a later failed switch returns to.
      LastFormat = static_cast<int16_t>(Index);
    } catch (const rt::RuntimeError&) {
      // Back to the last accepted text and notation.
      ui::Beep();
      // Reselecting the last notation under FormatRestore undoes the clicked option without
      // another conversion.
      FormatRestore = true;
      Format[LastFormat].setValue(true);
      FormatRestore = false;
      WriteVal.setText(LastText);
    }
  });
}

// Arrays are checked only for braces; scalars by converting the text in the selected notation,
// with any result discarded.
bool WriteValue::ValidateValue(const QString& item, int32_t CanonType, int32_t& ErrNum) {
  bool result = true;
  QString example;
  // After trimming, " {1,2} " passes and "1,2" fails with message 1817; the elements are not
  // checked.
  if (CanonType & rt::VT_ARRAY) {
    const QString trimmed = item.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}'))) {
      ErrNum = lang::MessageNo(1817);
      result = false;
    }
  } else {
    try {
      switch (selectedFormat()) {
        case Decimal:
          try {
            // Any conversion error of the decimal text to CanonType gives message 1817 and no
            // example.
            rt::VariantChangeType(rt::Variant(item), static_cast<rt::VarType>(CanonType));
          } catch (const rt::RuntimeError&) {
            ErrNum = lang::MessageNo(1817);
            result = false;
          }
          break;
        case Hexadecimal:
          // The example is set before converting, so when Hex2Dez fails the outer catch gives 1818
          // and the message ends with it, e.g. "W#16#0000" for type 2.
          example = hexExample(CanonType);
          Global::Hex2Dez(item, CanonType);
          break;
        default:
          example = binaryExample(CanonType);
          Global::Bin2Dez(item, CanonType);
          break;
      }
      // A successful check leaves no example behind.
      if (result) example.clear();
    } catch (const rt::RuntimeError&) {
      ErrNum = lang::MessageNo(1818);
      result = false;
    }
  }
  // Calls with a type other than the dialog item's get only the result and ErrNum, no message.
  if (!result && MyItem && CanonType == MyItem->m_CanonType)
    ui::MsgBox(LanguageResources::MessageText(ErrNum) + example, ui::vbOKOnly | ui::vbExclamation,
               LanguageResources::MessageText(1816));
  return result;
}

// ---- Mode, buttons and keys -----------------------------------------------------------------------

void WriteValue::WriteSyncAsync_Click(int Index) {
  WriteSyncMode = Index == 0;
  ServerAsyncEventBlockadeCheckbox.setEnabled(!WriteSyncMode);
}

void WriteValue::ServerAsyncEventBlockadeCheckbox_Click() {
  // Any state other than unchecked counts as set.
  ServerAsyncEventBlockade = ServerAsyncEventBlockadeCheckbox.Value() != ui::vbUnchecked;
}

void WriteValue::WriteOnce_Click() {
  int32_t errNum = -1;
  // Without an item nothing happens; a refused text keeps the dialog open after ValidateValue's
  // message.
  if (!MyItem || !ValidateValue(WriteVal.Text(), MyItem->m_CanonType, errNum)) return;
  WriteSub();
  // Closes after the write whatever its outcome.
  forms::WriteValue.unload();
}

void WriteValue::WriteMultible_Click() {
  int32_t errNum = -1;
  // Same check and write as WriteOnce_Click, but the dialog stays open for another write.
  if (!MyItem || !ValidateValue(WriteVal.Text(), MyItem->m_CanonType, errNum)) return;
  WriteSub();
}

void WriteValue::Cancel_Click() { forms::WriteValue.unload(); }

void WriteValue::WriteVal_KeyDown(int& KeyCode, int Shift) {
  // Only plain Return acts; with Shift, Ctrl or Alt the key reaches the box unchanged.
  if (KeyCode != vbKeyReturn || Shift != 0) return;
  // Zeroing the code keeps the box from receiving the Return.
  KeyCode = 0;
  WriteOnce_Click();
}
