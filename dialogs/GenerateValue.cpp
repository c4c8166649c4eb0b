/*
 * Collects the value generator's parameters, checks them, and hands them to the main window, whose
 * timer does the counting and writing. Form_Load turns the language texts into the list of type
 * names. Each activation refills the type box from that list and resets the limits and the cycle.
 * Start refuses bad input with a message, locks the input controls and passes the chosen type's
 * step, turning and random choice, with the limits and interval, to startGeneratorCycle. Stop,
 * Cancel and unloading stop the timer, and GeneratorRunning reports the running state from the two
 * buttons' enabled states.
 */
#include "dialogs/GenerateValue.h"

#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <optional>

ui::FormRef<::GenerateValue> forms::GenerateValue{"GenerateValue"};

using lang::LanguageResources;

namespace {

// The message of the given number in the current language.
QString message(int32_t number) { return LanguageResources::MessageText(number); }

// The longest timer interval accepted, reached by a cycle of 655 (655 × 100 = 65500).
constexpr int32_t LongestInterval = 65500;

// The step, turning and random choice of each generation type, in the order of the type box.
struct GenerationType {
  int32_t nameText;
  int32_t diff;  // 0: the step stays as it was
  bool upDown;
  bool random;
};
// Indexed by the position of the chosen name in typeNames_, which Form_Load fills in this same
// order.
constexpr GenerationType Types[] = {
    {lang::TextNo(1321), 1, false, false},   {lang::TextNo(1358), 5, false, false},
    {lang::TextNo(1359), 100, false, false}, {lang::TextNo(1360), 5, true, false},
    {lang::TextNo(1361), 0, false, true},
};

// A whole number typed by the user: nothing after the message that refuses it.
std::optional<int32_t> wholeNumber(const QString& text) {
  try {
    // An Overflow error leads to message 1133 with the error's description; any other conversion
    // error leads to messages 1135 and 1136.
    return rt::Variant(text).toLong();
  } catch (const rt::RuntimeError& e) {
    if (e.Number == rt::err::Overflow)
      ui::MsgBox(message(1133), ui::vbOKOnly, e.Description);
    else
      ui::MsgBox(message(1135), ui::vbOKOnly, message(1136));
    return std::nullopt;
  }
}

}  // namespace

GenerateValue::GenerateValue() : Form(QStringLiteral("GenerateValue")) {
  setCaption(QStringLiteral("mls_1100"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(4800);
  setHeight(3900);

  Label2.Move(120, 180, 1320, 255);
  Label2.setCaption(QStringLiteral("mls_1101"));
  generationType.Move(1500, 120, 3060, 315);
  generationType.setStyle(ui::vbComboDropDown);
  Label3[0].Move(120, 660, 1320, 255);
  Label3[0].setCaption(QStringLiteral("mls_1102"));
  fromText.Move(1500, 600, 1380, 315);
  Label3[1].Move(2940, 660, 120, 255);
  Label3[1].setCaption(QStringLiteral("-"));
  toText.Move(3180, 600, 1380, 315);
  Label1.Move(120, 1080, 1320, 255);
  Label1.setCaption(QStringLiteral("mls_1103"));
  cycleText.Move(3180, 1020, 1380, 315);
  Label6.Move(120, 1500, 1320, 255);
  Label6.setCaption(QStringLiteral("mls_1104"));
  current.Move(1500, 1440, 3060, 315);
  current.setEnabled(false);
  for (ui::TextBox* box : {&fromText, &toText, &cycleText}) box->setMaxLength(10);

  startBtn.Move(120, 2040, 1380, 375);
  startBtn.setCaption(QStringLiteral("mls_1505"));
  startBtn.setDefault(true);
  stopBtn.Move(1650, 2040, 1380, 375);
  stopBtn.setCaption(QStringLiteral("mls_1506"));
  Cancel.Move(3180, 2040, 1380, 375);
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);
  StatusText.Move(120, 2580, 4440, 780);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int& c) { Form_Unload(c); };
  startBtn.Click = [this] { startBtn_Click(); };
  stopBtn.Click = [this] { stopBtn_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
  cycleText.KeyPress = [this](int& KeyAscii) { cycleText_KeyPress(KeyAscii); };
  fromText.KeyPress = [this](int& KeyAscii) { limitText_KeyPress(KeyAscii); };
  toText.KeyPress = [this](int& KeyAscii) { limitText_KeyPress(KeyAscii); };
}

GenerateValue::~GenerateValue() = default;

// Start sets this pair of states, and Stop restores the opposite pair.
bool GenerateValue::GeneratorRunning() const { return !startBtn.Enabled() && stopBtn.Enabled(); }

void GenerateValue::ShowGeneratedValue(const QString& value) { current.setText(value); }

void GenerateValue::ShowGeneratorStatus(const QString& status) { StatusText.setCaption(status); }

void GenerateValue::Form_Load() {
  rt::Procedure proc("GenerateValue.frm", "Sub Form_Load");
  proc.run([&] {
    LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
    cycleText.setText(QStringLiteral("10"));
    fromText.setText(QStringLiteral("0"));
    toText.setText(QStringLiteral("255"));
    unsetLowerLimit_ = LanguageResources::Text(3105);
    generationType.Clear();
    typeNames_.clear();
    // The names are kept apart from the box, which each activation clears and refills from this
    // list.
    for (const GenerationType& type : Types) typeNames_.append(LanguageResources::Text(type.nameText));
  });
}

void GenerateValue::Form_Activate() {
  rt::Procedure proc("GenerateValue.frm", "Sub Form_Activate");
  proc.run([&] {
    cycleText.setText(QStringLiteral("10"));
    fromText.setText(QStringLiteral("0"));
    toText.setText(QStringLiteral("255"));
    unsetLowerLimit_ = LanguageResources::Text(3105);
    generationType.Clear();
    for (const QString& name : typeNames_) generationType.AddItem(name);
    // Selects the first type; value(0) gives an empty text when the list is empty.
    generationType.setText(typeNames_.value(0));
  });
}

void GenerateValue::Form_Unload(int& /*Cancel*/) {
  // Closing the dialog stops the generator as Stop would.
  stopTimer();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

void GenerateValue::stopTimer() {
  // With no loaded main window there is no timer left to stop.
  if (forms::Form1.isLoaded()) forms::Form1->stopGeneratorCycle();
}

void GenerateValue::startBtn_Click() {
  rt::Procedure proc("GenerateValue.frm", "Sub startBtn_Click");
  proc.run([&] {
    // The parameters are checked first: refused input leaves the dialog idle.
    int32_t from = 0;
    // An empty lower limit, or one still showing language text 3105, counts as 0.
    const bool fromUnset = fromText.Text() == unsetLowerLimit_ || fromText.Text().isEmpty();
    if (!fromUnset) {
      const std::optional<int32_t> n = wholeNumber(fromText.Text());
      if (!n) return;
      from = *n;
    }
    // An empty upper limit counts as the largest 32-bit value.
    int32_t to = 2147483647;
    const bool toUnset = toText.Text().isEmpty();
    if (!toUnset) {
      const std::optional<int32_t> n = wholeNumber(toText.Text());
      if (!n) return;
      to = *n;
    }
    // Limits the wrong way round would never let the value change.
    if (from > to) {
      ui::MsgBox(message(1117), ui::vbOKOnly, message(1136));
      return;
    }
    std::optional<double> cycle;
    try {
      cycle = rt::Variant(cycleText.Text()).toDouble();
    } catch (const rt::RuntimeError&) {
      ui::MsgBox(message(1135), ui::vbOKOnly, message(1136));
      return;
    }
    int32_t interval = 0;
    try {
      // The cycle counts in steps of 100 ms: a cycle of 10 gives an interval of 1000; a product
      // beyond 32 bits raises the overflow message.
      interval = rt::Variant(*cycle * 100).toLong();
    } catch (const rt::RuntimeError& e) {
      ui::MsgBox(message(1133), ui::vbOKOnly, e.Description);
      return;
    }
    if (interval <= 0) {
      // A timer of interval 0 never fires: the generator would seem to run and write nothing.
      ui::MsgBox(message(1134), ui::vbOKOnly, message(1136));
      return;
    }
    // A cycle of 700, for example, gives 70000, which is shown as a message and then cut to 65500
    // with the cycle text set to 655.
    if (interval > LongestInterval) {
      ui::MsgBox(message(1131), ui::vbOKOnly, message(1132));
      interval = LongestInterval;
      cycleText.setText(QStringLiteral("655"));
    }

    // The parameters cannot be edited while the generator runs.
    for (ui::Control* c : std::initializer_list<ui::Control*>{&generationType, &fromText, &toText, &cycleText})
      c->setEnabled(false);
    startBtn.setDefault(false);
    startBtn.setEnabled(false);
    stopBtn.setEnabled(true);
    stopBtn.setDefault(true);
    // Clears the hold so the step's write is not skipped: the step returns at once while the hold
    // is set.
    GeneratorWriteHold = false;

    // Unset limits now show the values in use, 0 and 2147483647.
    if (fromUnset) fromText.setText(QStringLiteral("0"));
    if (toUnset) toText.setText(QString::number(to));
    // The box accepts typed text; a text that is no type name gives -1, which falls back to the
    // first type and shows its name.
    const int chosen = static_cast<int>(typeNames_.indexOf(generationType.Text()));
    const GenerationType& type = Types[chosen < 0 ? 0 : chosen];
    if (chosen < 0) generationType.setText(typeNames_.value(0));

    // The random type's step of 0 leaves the main window's previous step in place.
    forms::Form1->startGeneratorCycle({from, to, type.diff, type.upDown, type.random}, interval);
  });
}

void GenerateValue::stopBtn_Click() {
  rt::Procedure proc("GenerateValue.frm", "Sub stopBtn_Click");
  proc.run([&] {
    stopTimer();
    generationType.setEnabled(true);
    // Clears the last write result.
    StatusText.setCaption(QString());
    fromText.setEnabled(true);
    toText.setEnabled(true);
    cycleText.setEnabled(true);
    stopBtn.setDefault(false);
    stopBtn.setEnabled(false);
    startBtn.setEnabled(true);
    startBtn.setDefault(true);
  });
}

// Unloading runs Form_Unload, which stops the timer.
void GenerateValue::Cancel_Click() { unload(); }

void GenerateValue::cycleText_KeyPress(int& KeyAscii) {
  // Backspace (8) passes; setting KeyAscii to 0 discards any other key that is not a digit.
  if (KeyAscii == 8) return;
  if (KeyAscii < '0' || KeyAscii > '9') KeyAscii = 0;
}

void GenerateValue::limitText_KeyPress(int& KeyAscii) {
  // The minus sign is also let through so a negative limit can be typed; whether the text is a
  // whole number is checked only when Start is pressed.
  if (KeyAscii == 8 || KeyAscii == '-') return;
  if (KeyAscii < '0' || KeyAscii > '9') KeyAscii = 0;
}
