#include "navigator/NewDefinitionForm.h"

#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "navigator/BrowseState.h"
#include "navigator/NavigatorTags.h"
#include "navigator/frmNavigator.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/Variant.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <limits>

ui::FormRef<::NewDefinitionForm> forms::NewDefinitionForm{"NewDefinitionForm"};

using lang::LanguageResources;
using namespace navigator;

namespace {

const QString CRLF = QStringLiteral("\r\n");
constexpr int vbKeyBack = 8;
constexpr int NarrowWidth = 4095;
constexpr int WideWidth = 5595;
constexpr int Byte = 0;
constexpr int Bit = 1;
constexpr int Count = 2;

// A text as a whole number, as the fields hold them; nothing when it is none or too large.
std::optional<int32_t> wholeNumber(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  for (QChar c : t)
    if (!c.isDigit() || c.unicode() > 127) return std::nullopt;
  bool ok = false;
  const qlonglong value = t.toLongLong(&ok);
  if (!ok || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

// The limits held in a field's Tag.
std::pair<int32_t, int32_t> limitsIn(const QString& tag) {
  const qsizetype at = tag.indexOf(CRLF);
  const QString lower = at < 0 ? tag : tag.left(at);
  const QString upper = at < 0 ? QString() : tag.mid(at + 2);
  auto number = [](const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    return ok && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()
               ? static_cast<int32_t>(v)
               : 0;
  };
  return {number(lower), number(upper)};
}

// Whether digits typed after `value` can still bring it into the limits: a number above the upper
// limit never can; one below the lower limit can when some run of further digits lands inside them
// (0 always can: the digits after a leading zero form any number).
bool canStillReach(int64_t value, int64_t lower, int64_t upper) {
  if (value > upper) return false;
  if (value >= lower || value == 0) return true;
  for (int64_t low = value, high = value; low <= upper;) {
    low *= 10;
    high = high * 10 + 9;
    if (high >= lower && low <= upper) return true;
  }
  return false;
}

}  // namespace

// ---- Pure parts ---------------------------------------------------------------------------------------

QStringList newdefinition::splitScope(const QString& scope) {
  QStringList fields{QString()};
  for (qsizetype i = 0; i < scope.size(); ++i) {
    const QChar c = scope[i];
    if (c.unicode() > 31) {
      fields.last() += c;
    } else if (i + 1 < scope.size() && scope[i + 1].unicode() > 31) {
      fields << QString();
    }
  }
  for (int i = 0; i < 10; ++i) fields << QString();
  return fields;
}

std::optional<int32_t> newdefinition::limitOf(const QString& field) {
  const qsizetype point = field.indexOf(u'.');
  const QString number = (point >= 0 ? field.left(point) : field).trimmed();
  bool ok = false;
  const double value = number.toDouble(&ok);
  if (!ok || number.isEmpty()) return std::nullopt;
  const double whole = std::trunc(value);
  if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(whole);
}

QString newdefinition::byteText(const QString& byte) {
  if (byte.compare(QStringLiteral("K"), Qt::CaseInsensitive) == 0) return byte;
  switch (byte.size()) {
    case 1:
      return QStringLiteral("00") + byte;
    case 2:
      return QStringLiteral("0") + byte;
    default:
      return byte.right(3);
  }
}

// Compared as a number: "05" is 5.
int32_t newdefinition::countOf(const QString& count) {
  const std::optional<int32_t> n = wholeNumber(count);
  return n && *n > 1 ? *n : 1;
}

// ---- Design -------------------------------------------------------------------------------------------

NewDefinitionForm::NewDefinitionForm() : Form(QStringLiteral("NewDefinitionForm")) {
  setCaption(QStringLiteral("mls_710"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(NarrowWidth);
  setHeight(2475);

  Label1.Move(105, 105, 1215, 255);
  Label1.setCaption(QStringLiteral("mls_671"));
  Datatype[0].Move(120, 360, 1245, 315);
  Datatype[0].setStyle(ui::vbComboDropDown);
  Label2.Move(1485, 105, 1215, 255);
  Label2.setCaption(QStringLiteral("mls_672"));
  Label3.Move(2865, 105, 1095, 255);
  Label3.setCaption(QStringLiteral("mls_673"));
  Label4.Move(4080, 105, 1335, 255);
  Label4.setCaption(QStringLiteral("mls_674"));
  const int fieldLeft[3] = {1440, 2880, 4080};
  const int fieldWidth[3] = {1335, 1095, 1335};
  for (int i = 0; i < 3; ++i) {
    RangeSelect[i].Move(fieldLeft[i], 360, fieldWidth[i], 315);
    Range[i].Move(fieldLeft[i], 720, fieldWidth[i], 735);
  }
  for (ui::CommandButton* b : {&cmdOK, &Cancel, &Apply}) {
    b->setTop(1575);
    b->setWidth(1065);
    b->setHeight(375);
  }
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Cancel.setCancel(true);
  Apply.setCaption(QStringLiteral("mls_1502"));
  Datatype[0].setTabIndex(0);
  for (int i = 0; i < 3; ++i) RangeSelect[i].setTabIndex(1 + i);
  cmdOK.setTabIndex(4);
  Cancel.setTabIndex(5);
  Apply.setTabIndex(6);

  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int& c) { Form_Unload(c); };
  Datatype.wire([this](ui::ComboBox& c, int Index) {
    c.Click = [this, Index] { Datatype_Click(Index); };
    c.Change = [this, Index] { Datatype_Change(Index); };
    c.DropDown = [this, Index] { Datatype_DropDown(Index); };
    c.GotFocus = [this, Index] { Datatype_GotFocus(Index); };
    c.LostFocus = [this, Index] { Datatype_LostFocus(Index); };
  });
  RangeSelect.wire([this](ui::TextBox& c, int Index) {
    c.GotFocus = [this, Index] { RangeSelect_GotFocus(Index); };
    c.KeyPress = [this, Index](int& KeyAscii) { RangeSelect_KeyPress(Index, KeyAscii); };
    c.LostFocus = [this, Index] { RangeSelect_LostFocus(Index); };
  });
  cmdOK.Click = [this] { cmdOK_Click(); };
  Apply.Click = [this] { Apply_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
}

// ---- Helpers ------------------------------------------------------------------------------------------

void NewDefinitionForm::enableButtons(bool enabled) {
  cmdOK.setEnabled(enabled);
  Apply.setEnabled(enabled);
}

void NewDefinitionForm::resetField(int Index) {
  RangeSelect[Index].setText(QString());
  RangeSelect[Index].setEnabled(false);
  RangeSelect[Index].setBackColor(ui::vbButtonFace);
  Range[Index].setCaption(QString());
}

void NewDefinitionForm::openField(int Index, int32_t lower, int32_t upper, const QString& shown) {
  RangeSelect[Index].setText(QString());
  RangeSelect[Index].setEnabled(true);
  RangeSelect[Index].setBackColor(ui::vbWindowBackground);
  RangeSelect[Index].setTag(QString::number(lower) + CRLF + QString::number(upper));
  Range[Index].setCaption(shown);
}

QString NewDefinitionForm::scopeField(int k) const {
  if (k < 1 || k > ScopeFields.size()) rt::raise(rt::err::SubscriptOutOfRange);
  return ScopeFields[k - 1];
}

bool NewDefinitionForm::dpParent() const {
  const ui::NodeRef node = forms::frmNavigator->NavigatorTreeView.SelectedItem();
  const ui::NodeRef parent = node ? node->Parent() : nullptr;
  return parent && parent->Key().startsWith(QStringLiteral("[DP:"));
}

bool NewDefinitionForm::isBitType() const {
  return Datatype[0].Text().compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0;
}

// ---- Lifecycle ----------------------------------------------------------------------------------------

void NewDefinitionForm::Form_Load() { LanguageFormHandle = LanguageResources::Forms().Add(*this, -1); }

void NewDefinitionForm::Form_Activate() {
  rt::Procedure proc("NewDefinition", "Sub Form_Activate");
  proc.run([&] {
    // The server and the navigator node the definition is for.
    setMousePointer(ui::vbHourglass);
    DefinitionServer = forms::Form1->ReturnMyOPCServer();
    frmNavigator& navigator = *forms::frmNavigator;
    const ui::NodeRef node = navigator.NavigatorTreeView.SelectedItem();
    if (!node) {
      setMousePointer(ui::vbDefault);
      ui::MsgBox(LanguageResources::MessageText(1235), ui::vbOKOnly);
      unload();
      return;
    }
    ZQPosition = static_cast<int32_t>(node->FullPath().indexOf(QStringLiteral("[ZQ"), 0, Qt::CaseInsensitive) + 1);

    // The count column shows on ZQ branches only; the buttons stand at the right edge. The
    // narrow window leaves the column just outside its edge, where a sliver of it would show.
    setWidth(ZQPosition != 0 ? WideWidth : NarrowWidth);
    for (ui::Control* c : std::initializer_list<ui::Control*>{&Label4, &RangeSelect[Count], &Range[Count]})
      c->setVisible(ZQPosition != 0);
    Apply.setLeft(Width() - Apply.Width() - 200);
    Cancel.setLeft(Apply.Left() - 100 - Cancel.Width());
    cmdOK.setLeft(Cancel.Left() - 100 - cmdOK.Width());

    // Empty fields and the node's data types.
    enableButtons(false);
    Datatype[0].Clear();
    Datatype[0].setLocked(false);
    Datatype[0].setEnabled(true);
    for (int i = 0; i < 3; ++i) {
      RangeSelect[i].setText(QString());
      Range[i].setCaption(QString());
      RangeSelect[i].setLocked(false);
      RangeSelect[i].setEnabled(false);
      RangeSelect[i].setBackColor(ui::vbButtonFace);
    }
    FieldValid = {};
    navigator.ErrorString = MissingDefinition;
    navigator.MyValue = navigator.ErrorString;

    // The data types, in the server's order.
    ScopeText = node->Tag();
    ScopeFields = newdefinition::splitScope(ScopeText);
    const int32_t types = rt::Variant(scopeField(1)).toLong();
    for (int k = 1; k <= types; ++k) Datatype[0].AddItem(scopeField(3 * k - 1));

    // Ready for input.
    setMousePointer(ui::vbDefault);
  });
}

void NewDefinitionForm::Form_Unload(int& /*Cancel*/) {
  if (forms::frmNavigator.isLoaded()) forms::frmNavigator->MyValue.clear();
  ScopeFields.clear();
  DefinitionServer.reset();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

// ---- The data type ------------------------------------------------------------------------------------

void NewDefinitionForm::Datatype_Click(int Index) {
  if (Index != 0) return;
  rt::Procedure proc("NewDefinition", "Sub Datatype_Click", rt::argText({{"index", Index}}));
  proc.run([&] {
    ui::ComboBox& combo = Datatype[0];
    int position = -1;
    for (int i = 0; i < combo.ListCount(); ++i) {
      if (combo.List(i) == combo.Text()) {
        position = i;
        break;
      }
    }
    combo.setEnabled(true);
    for (int i = 0; i < 3; ++i) RangeSelect[i].setEnabled(false);
    enableButtons(false);
    if (position < 0) return;

    // Data type k = position + 1 has its limits in the elements 3k and 3k + 1.
    const int k = position + 1;
    const QString lowerField = scopeField(3 * k);
    const QString upperField = scopeField(3 * k + 1);
    const std::optional<int32_t> lower = newdefinition::limitOf(lowerField);
    const std::optional<int32_t> upper = newdefinition::limitOf(upperField);
    // A lower limit that is no number is a type mismatch unless both fields hold a point.
    if (!lower && (!lowerField.contains(u'.') || !upperField.contains(u'.'))) rt::raise(rt::err::TypeMismatch);
    const int32_t low = lower.value_or(0);
    const int32_t high = upper.value_or(0);
    const QString shown = QString::number(low) + CRLF + LanguageResources::Text(1315) + CRLF + QString::number(high);
    Range[Byte].setCaption(shown);
    RangeSelect[Byte].setTag(QString::number(low) + CRLF + QString::number(high));
    RangeSelect[Byte].setEnabled(true);
    RangeSelect[Byte].setBackColor(ui::vbWindowBackground);
  });
}

// Only entries of the list can be chosen: typing locks the box after the first character.
void NewDefinitionForm::Datatype_Change(int Index) { Datatype[Index].setLocked(true); }

void NewDefinitionForm::Datatype_DropDown(int Index) { Datatype[Index].setLocked(false); }

void NewDefinitionForm::Datatype_GotFocus(int /*Index*/) {
  enableButtons(false);
  for (int i = 0; i < 3; ++i) resetField(i);
}

void NewDefinitionForm::Datatype_LostFocus(int Index) {
  ui::ComboBox& combo = Datatype[Index];
  combo.setLocked(true);
  const QString text = combo.Text();
  if (text.isEmpty()) return;
  for (int i = 0; i < combo.ListCount(); ++i)
    if (combo.List(i) == text) return;
  combo.setText(QString());
  combo.SetFocus();
  Datatype_GotFocus(Index);
}

// ---- The range fields ---------------------------------------------------------------------------------

void NewDefinitionForm::RangeSelect_GotFocus(int Index) {
  enableButtons(false);
  if (Index != Byte) return;
  resetField(Bit);
  resetField(Count);
}

// Byte: digits and "K"; bit: 0 to 7; count: digits; Backspace everywhere. Pasted text comes
// through here character by character, as typed keys do.
void NewDefinitionForm::RangeSelect_KeyPress(int Index, int& KeyAscii) {
  static const QString allowed[3] = {QStringLiteral("0123456789K"), QStringLiteral("01234567"),
                                     QStringLiteral("0123456789")};
  const bool character = KeyAscii > 0 && KeyAscii < 0x10000;
  const bool passes =
      KeyAscii == vbKeyBack ||
      (character && allowed[Index].contains(QChar(static_cast<char16_t>(KeyAscii)), Qt::CaseInsensitive));
  if (!passes) {
    KeyAscii = 0;
    return;
  }
  KeyAscii = ValidateRangeInput(Index, KeyAscii, 0);
}

int16_t NewDefinitionForm::ValidateRangeInput(int Index, int KeyAscii, int /*unused*/) {
  ui::TextBox& field = RangeSelect[Index];
  const QString text = field.Text();
  const auto [lower, upper] = limitsIn(field.Tag());
  int16_t passed = static_cast<int16_t>(KeyAscii);
  int32_t candidate = 0;
  bool valid = false;
  // A refused key leaves the text as it is, and the dialog as that text leaves it.
  auto judgeUnchanged = [&] {
    if (!isBitType() && text.compare(QStringLiteral("K"), Qt::CaseInsensitive) == 0 && dpParent()) {
      valid = true;
      return;
    }
    const std::optional<int32_t> kept = wholeNumber(text);
    candidate = kept.value_or(0);
    valid = kept && *kept >= lower && *kept <= upper;
  };

  if (KeyAscii != vbKeyBack) {
    const QChar key(static_cast<char16_t>(KeyAscii));
    if (!isBitType() && key.toUpper() == u'K' && dpParent()) {
      // A PROFIBUS DP address may name the whole module.
      passed = 'K';
      valid = true;
    } else {
      const bool replaces = text.isEmpty() || field.SelLength() == text.size();
      std::optional<int32_t> formed;
      if (replaces) {
        formed = wholeNumber(QString(key));
      } else if (const std::optional<int32_t> current = wholeNumber(text)) {
        formed = wholeNumber(QString::number(*current) + key);
      }
      // A number below the lower limit passes while more digits can still reach the limits; the
      // field is not valid until they do.
      if (formed && canStillReach(*formed, lower, upper)) {
        candidate = *formed;
        valid = *formed >= lower;
      } else {
        passed = 0;
        judgeUnchanged();
      }
    }
  } else if (text.size() >= 2) {
    // Backspace passes; what stays is valid when it is not below the lower limit.
    const std::optional<int32_t> rest = wholeNumber(text.left(text.size() - 1));
    candidate = rest.value_or(0);
    valid = rest && *rest >= lower;
  }
  FieldValid[static_cast<size_t>(Index)] = valid;

  switch (Index) {
    case Byte:
      if (!valid) {
        resetField(Bit);
        // A count belongs to a valid byte address.
        if (ZQPosition != 0) resetField(Count);
        enableButtons(false);
      } else if (isBitType()) {
        openField(Bit, 0, 7,
                  QStringLiteral("0") + CRLF + QStringLiteral(" ") + LanguageResources::Text(1315) +
                      QStringLiteral(" ") + CRLF + QStringLiteral("7"));
        enableButtons(false);
      } else {
        resetField(Bit);
        if (ZQPosition != 0) {
          enableButtons(false);
          // From one element up to those that fit between the address and the upper limit,
          // counted in 64 bits and capped at the largest count a field holds.
          const int32_t countLower = 1;
          const int32_t countUpper = static_cast<int32_t>(
              std::min<int64_t>(int64_t{upper} - candidate + 1, std::numeric_limits<int32_t>::max()));
          openField(
              Count, countLower, countUpper,
              QString::number(countLower) + CRLF + LanguageResources::Text(1315) + CRLF + QString::number(countUpper));
        } else {
          resetField(Count);
          enableButtons(true);
        }
      }
      break;
    case Bit:
    case Count:
      enableButtons(valid);
      break;
    default:
      break;
  }
  return passed;
}

void NewDefinitionForm::RangeSelect_LostFocus(int Index) {
  ui::TextBox& field = RangeSelect[Index];
  switch (Index) {
    case Byte: {
      const QString text = field.Text();
      if (!isBitType() && text.compare(QStringLiteral("K"), Qt::CaseInsensitive) == 0 && dpParent()) {
        field.setText(QStringLiteral("K"));
        field.setSelStart(1);
      } else if (!text.isEmpty() && !wholeNumber(text)) {
        field.setText(text.left(text.size() - 1));
        field.setSelStart(static_cast<int>(field.Text().size()));
      }
      break;
    }
    case Bit:
      field.setEnabled(true);
      field.setBackColor(ui::vbButtonFace);
      break;
    case Count:
      // An empty count means one element; a count below its lower limit is not complete.
      enableButtons(field.Text().isEmpty() || FieldValid[Count]);
      break;
    default:
      break;
  }
}

// ---- Composing and adding the item --------------------------------------------------------------------

void NewDefinitionForm::cmdOK_Click() {
  bool closing = true;
  ApplyDefinition(closing);
  Hide();
}

void NewDefinitionForm::Apply_Click() {
  bool closing = false;
  ApplyDefinition(closing);
}

void NewDefinitionForm::Cancel_Click() { unload(); }

void NewDefinitionForm::ApplyDefinition(bool& closing) {
  frmNavigator& navigator = *forms::frmNavigator;
  // The definition from the fields: type, byte offset and, for a bit, the bit number.
  navigator.MyValue = navigator.ErrorString;
  const QString type = Datatype[0].Text();
  const QString byte = RangeSelect[Byte].Text();
  const QString bit = RangeSelect[Bit].Text();
  const QString count = RangeSelect[Count].Text();
  QString definition = navigator.ErrorString;
  if (!byte.isEmpty()) {
    definition = type + newdefinition::byteText(byte);
    if (type.compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0) definition += QStringLiteral(".") + bit;
  }
  // Handed to the navigator with the count, and added there.
  navigator.MyValue = definition;
  navigator.MyNumber = newdefinition::countOf(count);
  QString value = navigator.MyValue;
  int32_t number = navigator.MyNumber;
  AddDefinedItem(value, number);
  // A closing dialog forgets the node's fields.
  if (closing) ScopeFields.clear();
}

void NewDefinitionForm::AddDefinedItem(QString& Definition, int32_t& /*Count*/) {
  frmNavigator& navigator = *forms::frmNavigator;
  // A fresh browser of the definition's server.
  CurrentOPCBrowser.reset();
  try {
    CurrentOPCBrowser = mainwindow::must(DefinitionServer).CreateBrowser();
  } catch (const rt::RuntimeError&) {
  }
  if (Definition.isEmpty()) return;
  if (Definition == MissingDefinition) {
    ui::MsgBox(LanguageResources::MessageText(1236), ui::vbOKOnly);
    return;
  }

  // The object command of the branch; the server answers with the object's name.
  QString myNewStrDevice;
  QString strDevice;
  const QString command = navigator.SetGetScope(CommandSetObject, myNewStrDevice, strDevice);
  const rt::LostServerWatch lostServer;
  const QString answer = navigator.AddItemNewDefinition(command, QString(), QString(), QString());
  if (answer.isEmpty()) {
    // A lost server ends the command quietly; the recovery brings the work back.
    if (!lostServer.met()) ui::MsgBox(LanguageResources::MessageText(1237), ui::vbOKOnly);
    return;
  }

  // The object name: after the "&", or after the branch text (and its comma in a data
  // block), up to the first "|".
  const bool dataBlock = answer.contains(QStringLiteral("DB"), Qt::CaseInsensitive);
  const qsizetype start = answer.contains(u'&') ? 1 : myNewStrDevice.size() + (dataBlock ? 1 : 0);
  const qsizetype bar = answer.indexOf(u'|', start);
  const QString objectName = answer.mid(start, bar < 0 ? -1 : bar - start);
  ++BrowseCounter;

  // The new leaf in the navigator: a failing step is passed over and told once at the end.
  rt::Procedure proc;
  bool failed = false;
  proc.run([&] {
    proc.resumeNext();
    auto step = [&](auto&& statement) {
      if (!proc.step(statement)) failed = true;
    };
    ui::NodeRef parent;
    QString parentPath;
    step([&] {
      parent = mainwindow::must(navigator.NavigatorTreeView.SelectedItem()).Parent();
      parentPath = mainwindow::must(parent).FullPath();
    });
    const QString newId = dataBlock ? strDevice + myNewStrDevice + QStringLiteral(",") + objectName
                                    : strDevice + myNewStrDevice + objectName;
    QString itemId;
    step([&] { itemId = mainwindow::must(CurrentOPCBrowser).GetItemID(newId); });
    // A lost server leaves nothing to list; the recovery tells of the loss.
    if (proc.metLostServer()) return;
    const QString name = dataBlock ? myNewStrDevice + QStringLiteral(",") + objectName : objectName;
    step([&] {
      ui::Node& branch = mainwindow::must(parent);
      branch.setImage(ImageBranch);
      branch.setSelectedImage(ImageBranchOpen);
      branch.setExpandedImage(ImageBranchOpen);
    });
    // A leaf that is cached already (the same definition applied again) is not added twice.
    step([&] {
      const LeafList* cached = navigator.CollectionLeafArray.find(parentPath);
      if (!cached) rt::raise(rt::err::ElementNotFound);
      for (const LeafEntry& leaf : *cached)
        if (leaf.itemId == itemId) return;
      navigator.CollectionLeafArray.Append(parentPath, LeafEntry{name, itemId, {}, {}});
    });
    // The same for its row in the leaf list (keyed as the leaf list keys its rows): it is selected
    // again.
    step([&] {
      ui::ListItemCollection& rows = navigator.NavigatorListView.ListItems();
      ui::ListItemRef row = rows.find(LeafKeyPrefix + itemId);
      if (!row) {
        row = rows.Add(0, LeafKeyPrefix + itemId, name, ImageLeaf, ImageLeaf);
        row->setTag(TagLeaf);
        row->setSubItems(1, itemId);
      }
      row->setSelected(true);
    });
  });
  if (failed && !proc.metLostServer()) ui::MsgBox(LanguageResources::MessageText(1238), ui::vbOKOnly);
  // The browser is let go.
  CurrentOPCBrowser.reset();
}
