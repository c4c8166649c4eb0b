// The definition dialog: the design of its nine frames, the shared helpers, loading and unloading,
// the activation, the data-type box, and the composing and creating of a definition.
#include "definition/New20DefinitionForm.h"

#include "core/Global.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/Windows.h"
#include "navigator/BrowseState.h"
#include "navigator/NavigatorTags.h"
#include "navigator/frmNavigator.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <array>

ui::FormRef<::New20DefinitionForm> forms::New20DefinitionForm{"New20DefinitionForm"};

using definition::Decimal4;
using lang::LanguageResources;

namespace {

QString text(int32_t number) { return LanguageResources::Text(number); }

constexpr int FrameCount = 9;

// The columns a frame can have, in the order of the design's arrays.
enum Column { DataType, ByteOffset, Bit, Count, RefNo, Length, RecordIndex, EventNo, AdditionalNo };

struct ColumnAt {
  Column column;
  int left;  // of the input box, in the frame
};

// One frame of the design: size, inputs in column order, and the alias row.
struct FrameDesign {
  int width;
  int height;
  std::vector<ColumnAt> columns;
  int aliasWidth;
  const char* caption;    // the design caption
  const char* aliasText;  // the design text of the alias box
};

const std::array<FrameDesign, FrameCount>& frameDesigns() {
  static const std::array<FrameDesign, FrameCount> designs{{
      {5685,
       2430,
       {{DataType, 315}, {ByteOffset, 1680}, {Bit, 3045}, {Count, 4200}},
       3000,
       "mls_647",
       "DISPLAYTYPE_DP"},
      {5685,
       2430,
       {{DataType, 315}, {ByteOffset, 1680}, {Bit, 3045}, {Count, 4200}},
       4365,
       "mls_649",
       "DISPLAYTYPE_ZQ"},
      {7050,
       2430,
       {{RefNo, 315}, {DataType, 1680}, {ByteOffset, 2940}, {Bit, 4305}, {Count, 5460}},
       5730,
       "mls_651",
       "DISPLAYTYPE_ZQ_BRCV"},
      {8415,
       2430,
       {{Length, 315}, {RefNo, 1680}, {DataType, 3045}, {ByteOffset, 4305}, {Bit, 5670}, {Count, 6825}},
       7095,
       "mls_652",
       "DISPLAYTYPE_ZQ_BSEND"},
      {8415,
       2430,
       {{DataType, 315}, {ByteOffset, 1680}, {Bit, 3045}, {Count, 4200}, {EventNo, 5565}, {AdditionalNo, 6930}},
       7095,
       "mls_665",
       "DISPLAYTYPE_ZQ_SCAN"},
      {4320, 2430, {{DataType, 315}, {ByteOffset, 1680}, {Bit, 3045}}, 3000, "mls_648", "DISPLAYTYPE_ZQ_ALIASBRANCH"},
      // As wide as the alias-branch frame: the buttons and the dialog's caption need the room.
      {4320, 2430, {{ByteOffset, 210}}, 3000, "mls_650", "DISPLAYTYPE_ZQ_TC"},
      {8415,
       2775,
       {{RefNo, 315}, {Length, 1680}, {DataType, 3045}, {ByteOffset, 4305}, {Bit, 5670}, {Count, 6825}},
       7095,
       "mls_652",
       "DISPLAYTYPE_PNIO"},
      {9735,
       2415,
       {{RefNo, 270},
        {RecordIndex, 1665},
        {Length, 3015},
        {DataType, 4425},
        {ByteOffset, 5685},
        {Bit, 7050},
        {Count, 8205}},
       8280,
       "mls_652",
       "DISPLAYTYPE_PNIO_DS"},
  }};
  return designs;
}

constexpr int ButtonWidth = 1065;
constexpr int ButtonHeight = 435;

}  // namespace

New20DefinitionForm::New20DefinitionForm() : Form(QStringLiteral("New20DefinitionForm")) {
  setBorderStyle(ui::vbFixedDialog);
  setCaption(QStringLiteral("mls_646"));
  setWidth(5735);
  setHeight(3465);

  int tab = 0;
  for (int f = 0; f < FrameCount; ++f) {
    const FrameDesign& d = frameDesigns()[static_cast<size_t>(f)];
    ui::Frame& frame = OBJECTTYPE[f];
    frame.Move(0, 0, d.width, d.height);
    frame.setCaption(QString::fromLatin1(d.caption));
    frame.setVisible(false);
    // Frame 7 has the extended-addressing box above its rows, which lie 360 twips lower.
    const int shift = f == 7 ? 360 : 0;
    if (f == 7) {
      ui::CheckBox& box = chkExtended[7];
      box.setContainer(&frame);
      box.Move(360, 360, 5415, 255);
      box.setCaption(QStringLiteral("mls_1516"));
      box.setTabIndex(tab++);
    }
    const int rangeHeight = f == 8 ? 690 : 795;
    for (const ColumnAt& c : d.columns) {
      ui::Label* label = nullptr;
      ui::Control* input = nullptr;
      ui::TextBox* range = nullptr;
      int inputWidth = 1335;
      int rangeWidth = 1260;
      const char* caption = nullptr;
      switch (c.column) {
        case DataType:
          input = &Datatype[f];
          inputWidth = 1245;
          if (f != 6) {
            label = &DataTypeLabel[f];
            caption = "mls_653";
          }
          break;
        case ByteOffset:
          label = &RangeByteLabel[f];
          input = &RangeSelectByte[f];
          range = &RangeByte[f];
          inputWidth = 1290;
          caption = f == 8 ? "mls_1514" : "mls_654";
          break;
        case Bit:
          label = &RangeBitLabel[f];
          input = &RangeSelectBit[f];
          range = &RangeBit[f];
          inputWidth = 1095;
          rangeWidth = 1050;
          caption = "mls_655";
          break;
        case Count:
          label = &NoValuesLabel[f];
          input = &RangeSelectValues[f];
          range = &RangeNoValues[f];
          caption = "mls_656";
          break;
        case RefNo:
          label = &RefNoLabel[f];
          input = &RangeSelectRefNo[f];
          range = &RangeRefNo[f];
          caption = "mls_663";
          break;
        case Length:
          label = &LengthLabel[f];
          input = &RangeSelectLength[f];
          range = &RangeLength[f];
          caption = "mls_662";
          break;
        case RecordIndex:
          label = &RangeIndexLabel[f];
          input = &RangeSelectIndex[f];
          range = &RangeIndex[f];
          caption = "mls_1513";
          break;
        case EventNo:
          label = &EventNoLabel[f];
          input = &RangeSelectEventNo[f];
          range = &RangeEventNo[f];
          caption = "mls_666";
          break;
        case AdditionalNo:
          label = &AdditionalNoLabel[f];
          input = &RangeSelectAdditionalNo[f];
          range = &RangeAdditionalNo[f];
          caption = "mls_667";
          break;
      }
      if (label) {
        label->setContainer(&frame);
        label->Move(c.left, 420 + shift, inputWidth, 225);
        label->setCaption(QString::fromLatin1(caption));
        label->setTabIndex(tab++);
      }
      input->setContainer(&frame);
      input->Move(c.left, 735 + shift, inputWidth, 315);
      input->setTabIndex(tab++);
      if (range) {
        range->setContainer(&frame);
        range->Move(c.left, 1050 + shift, rangeWidth, rangeHeight);
        range->setMultiLine(true);
        range->setLocked(true);
        range->setAlignment(ui::vbCenter);
        range->setBackColor(ui::vbButtonFace);
        range->setTabStop(false);
        range->setTabIndex(tab++);
      }
    }
    // The data-type box of frame 6 exists but is never shown.
    if (f == 6) {
      ui::ComboBox& hidden = Datatype[6];
      hidden.setContainer(&frame);
      hidden.Move(1680, 735, 1245, 315);
      hidden.setVisible(false);
      hidden.setTabIndex(tab++);
    }
    Datatype[f].setStyle(ui::vbComboDropDown);

    // The alias row.
    ui::Label& aliasLabel = ItemAliasLabel[f];
    ui::TextBox& alias = AliasName[f];
    aliasLabel.setContainer(&frame);
    alias.setContainer(&frame);
    aliasLabel.setCaption(QStringLiteral("mls_660"));
    if (f == 6) {
      // The one column of this frame starts further left, and the row with it.
      aliasLabel.Move(210, 1995, 735, 255);
      alias.Move(1050, 1890, d.aliasWidth, 375);
    } else {
      const int labelLeft = f == 8 ? 375 : 315;
      const int boxLeft = f == 8 ? 1215 : 1155;
      aliasLabel.Move(labelLeft, f == 7 ? 2355 : 1995, 735, 255);
      alias.Move(boxLeft, f == 7 ? 2250 : 1890, d.aliasWidth, 375);
    }
    alias.setText(QString::fromLatin1(d.aliasText));
    aliasLabel.setTabIndex(tab++);
    alias.setTabIndex(tab++);
  }

  cmdOK.setCaption(QStringLiteral("mls_1500"));
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Apply.setCaption(QStringLiteral("mls_1502"));
  Cancel.setCancel(true);
  cmdOK.setDefault(true);
  for (ui::CommandButton* b : {&cmdOK, &Cancel, &Apply}) {
    b->Move(0, 0, ButtonWidth, ButtonHeight);
    b->setVisible(false);
    b->setTabIndex(tab++);
  }

  // ---- Events -----------------------------------------------------------------------------------
  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this](int& c) { Form_Unload(c); };
  cmdOK.Click = [this] { cmdOK_Click(); };
  Cancel.Click = [this] { Cancel_Click(); };
  Apply.Click = [this] { Apply_Click(); };
  Datatype.wire([this](ui::ComboBox& c, int Index) {
    c.GotFocus = [this, Index] { Datatype_GotFocus(Index); };
    c.DropDown = [this, Index] { Datatype_DropDown(Index); };
    c.Change = [this, Index] { Datatype_Change(Index); };
    c.Click = [this, Index] { Datatype_Click(Index); };
    c.LostFocus = [this, Index] { Datatype_LostFocus(Index); };
  });
  connectNumericFields();
}

New20DefinitionForm::~New20DefinitionForm() = default;

// ---- Shared helpers -------------------------------------------------------------------------------

int New20DefinitionForm::frameIndex() const {
  bool ok = false;
  const int f = Tag().toInt(&ok);
  return ok && f >= 0 && f < FrameCount ? f : -1;
}

QString New20DefinitionForm::branchKey() const {
  frmNavigator& nav = forms::frmNavigator.get();
  const ui::NodeRef selected = nav.NavigatorTreeView.SelectedItem();
  const ui::NodeRef parent = selected ? selected->Parent() : nullptr;
  return parent ? parent->Key() : QString();
}

rt::Variant New20DefinitionForm::branchProperty(int32_t number) const {
  return forms::frmNavigator->SetGetAlias(QString::number(number), branchKey(), QString());
}

std::optional<int> New20DefinitionForm::typeWidth(int k) const {
  if (k < 0 || k >= TypeBits.size()) return std::nullopt;
  bool ok = false;
  const int w = TypeBits[k].trimmed().toInt(&ok);
  return ok ? std::optional<int>(w) : std::nullopt;
}

std::optional<int> New20DefinitionForm::elementSize(std::optional<int> width) {
  if (!width) return std::nullopt;
  switch (*width) {
    case 1:
    case 8:
      return 1;
    case 16:
      return 2;
    case 32:
      return 4;
    case 64:
      return 8;
    case 128:
      return 16;
    default:
      return std::nullopt;
  }
}

bool New20DefinitionForm::isStringType(const QString& name) {
  return name.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0;
}

QString New20DefinitionForm::rangeText(Decimal4 minimum, Decimal4 maximum) {
  return minimum.toText() + QStringLiteral("\r\n") + maximum.toText();
}

QString New20DefinitionForm::rangeBoxText(Decimal4 minimum, Decimal4 maximum, bool blanks) {
  const QString word = blanks ? u' ' + text(1315) + u' ' : text(1315);
  return minimum.toText() + QStringLiteral("\r\n") + word + QStringLiteral("\r\n") + maximum.toText();
}

std::optional<std::pair<Decimal4, Decimal4>> New20DefinitionForm::readRange(const QString& range) {
  const qsizetype cut = range.indexOf(QStringLiteral("\r\n"));
  if (cut < 0) return std::nullopt;
  const auto minimum = Decimal4::fromText(QStringView(range).left(cut));
  const auto maximum = Decimal4::fromText(QStringView(range).mid(cut + 2));
  if (!minimum || !maximum) return std::nullopt;
  return std::pair{*minimum, *maximum};
}

void New20DefinitionForm::openField(ui::Control& field) {
  field.setEnabled(true);
  field.setBackColor(ui::vbWindowBackground);
}

void New20DefinitionForm::closeField(ui::Control& field) {
  field.setEnabled(false);
  field.setBackColor(ui::vbButtonFace);
}

void New20DefinitionForm::hideAlias() {
  const int f = frameIndex();
  if (!AliasName.exists(f)) return;
  AliasName[f].setText(QString());
  AliasName[f].setVisible(false);
}

void New20DefinitionForm::showAlias() {
  const int f = frameIndex();
  if (!AliasName.exists(f)) return;
  AliasName[f].setText(QString());
  AliasName[f].setVisible(true);
}

void New20DefinitionForm::enableButtons(bool enabled) {
  cmdOK.setEnabled(enabled);
  Apply.setEnabled(enabled);
}

// ---- Loading and unloading ------------------------------------------------------------------------

void New20DefinitionForm::Form_Load() {
  LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
  SelectObjectTypeFrame();
}

// The frame and caption of an object type (property 5105), in the order they are compared.
struct ObjectTypeFrame {
  int objectType;
  int frame;
  int32_t caption;
};

void New20DefinitionForm::SelectObjectTypeFrame() {
  static const ObjectTypeFrame table[] = {
      {1, 0, lang::TextNo(647)},   {2, 1, lang::TextNo(649)},   {3, 2, lang::TextNo(651)},
      {4, 3, lang::TextNo(652)},   {5, 4, lang::TextNo(665)},   {6, 5, lang::TextNo(1332)},
      {7, 6, lang::TextNo(650)},   {8, 1, lang::TextNo(1333)},  {9, 1, lang::TextNo(1334)},
      {10, 1, lang::TextNo(1335)}, {11, 1, lang::TextNo(1336)}, {12, 0, lang::TextNo(1337)},
      {16, 0, lang::TextNo(1337)}, {20, 7, lang::TextNo(1511)}, {21, 7, lang::TextNo(1511)},
      {22, 8, lang::TextNo(1512)}, {23, 8, lang::TextNo(1512)},
  };
  setTag(QStringLiteral("-1"));
  // An object type the dialog has no frame for (also a missing property, or one that is no
  // number) leaves the frame index at -1: the activation then refuses to open the dialog.
  std::optional<Decimal4> objectType;
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    proc.step([&] {
      const rt::Variant value = branchProperty(opc::prop::ObjectType);
      if (!value.isEmpty()) objectType = Decimal4::fromVariant(value);
    });
  });
  if (!objectType) return;
  const ObjectTypeFrame* match = nullptr;
  for (const ObjectTypeFrame& row : table)
    if (Decimal4::whole(row.objectType) == *objectType) {
      match = &row;
      break;
    }
  if (!match) return;
  setTag(QString::number(match->frame));
  ui::Frame& f = OBJECTTYPE[match->frame];
  f.setCaption(LanguageResources::Text(match->caption));

  // The layout: the frame at the top left, the dialog around it, the buttons below it on the right.
  f.setTop(0);
  f.setLeft(0);
  setWidth(f.Width() + 50);
  Apply.setLeft(Width() - Apply.Width() - 200);
  Apply.setTop(f.Height() + f.Top() + 100);
  Cancel.setLeft(Apply.Left() - Cancel.Width() - 100);
  Cancel.setTop(Apply.Top());
  cmdOK.setLeft(Cancel.Left() - cmdOK.Width() - 100);
  cmdOK.setTop(Apply.Top());
  setHeight(Apply.Height() + Apply.Top() + 500);
  Apply.setVisible(true);
  Cancel.setVisible(true);
  cmdOK.setVisible(true);
  f.setVisible(true);
}

void New20DefinitionForm::Form_Unload(int& /*Cancel*/) {
  forms::frmNavigator->MyValue.clear();
  TypeNames.clear();
  DefinitionServer.reset();
  if (LanguageFormHandle) {
    LanguageResources::Forms().Remove(LanguageFormHandle->Key());
    LanguageFormHandle.reset();
  }
}

void New20DefinitionForm::Cancel_Click() { unload(); }

// ---- Activation -----------------------------------------------------------------------------------

// Each activation starts the frame afresh: the data types of the branch, every input reset, the
// sentinel in the navigator's result, and the first ranges.
void New20DefinitionForm::Form_Activate() {
  // A branch whose object type has no frame: the dialog does not open.
  const int f = frameIndex();
  if (f < 0) {
    unload();
    return;
  }
  frmNavigator& nav = forms::frmNavigator.get();
  rt::Procedure proc("New20Definition", "Sub Form_Activate");
  proc.run([&] {
    setMousePointer(ui::vbHourglass);
    DefinitionServer = forms::Form1->ReturnMyOPCServer();
    const ui::NodeRef selected = nav.NavigatorTreeView.SelectedItem();
    if (!selected) {
      setMousePointer(ui::vbDefault);
      ui::MsgBox(LanguageResources::MessageText(1235), ui::vbOKOnly);
      unload();
      proc.leave();
    }
    readTypeProperty(*selected);
    enableButtons(false);

    // The reset, the data-type list and the first upper limit go on past a failing statement.
    proc.resumeNext();
    resetFrame(f);
    proc.step([&] {
      if (chkExtended.exists(f)) {
        chkExtended[f].setEnabled(true);
        chkExtended[f].setValue(ui::vbUnchecked);
      }
    });
    proc.step([&] { chkExtended_Click(f); });
    nav.ErrorString = navigator::MissingDefinition;
    nav.MyValue = nav.ErrorString;
    proc.step([&] { fillTypeList(f); });
    if (Datatype[f].Text().toUpper() != QLatin1String("X") && RangeSelectBit.exists(f))
      RangeSelectBit[f].setEnabled(false);
    if ((!TypeNames.isEmpty() && !TypeNames.first().isEmpty()) || f == 6 || f == 8) {
      Decimal4 upper;
      proc.step([&] { upper = upperLimit(f); });
      proc.toKit();
      proc.step([&] { firstRanges(f, upper); });
    }
    proc.toKit();
    setMousePointer(ui::vbDefault);
  });
}

// Reads the branch's data types (property 5104) and whether they offer the bit type "X".
void New20DefinitionForm::readTypeProperty(ui::Node& selected) {
  TypeListValue = branchProperty(opc::prop::DataTypes);
  const rt::Variant& v = TypeListValue;
  // The node keeps the value for the navigator's new-definition node (which it tells by its text).
  if (isTextTable(v)) {
    QStringList names;
    for (int32_t r = v.array().lbound(1); r <= v.array().ubound(1); ++r) names << v.array().at({r, 0}).toString();
    selected.setTag(names.join(u' '));
  } else {
    selected.setTag(v.isArray() ? QString() : v.toString());
  }
  if (v.isArray()) {
    const rt::SafeArray& a = v.array();
    if (a.elementType() != rt::VT_BSTR) rt::raise(rt::err::TypeMismatch);
    if (a.dims() != 2) rt::raise(rt::err::SubscriptOutOfRange);
    for (int32_t r = a.lbound(1); r <= a.ubound(1); ++r) {
      if (a.at({r, 0}).toString().toUpper() == QLatin1String("X")) {
        BitTypeOffered = 1;
        break;
      }
      BitTypeOffered = 0;
    }
    return;
  }
  const QString upper = v.toString().toUpper();
  BitTypeOffered = static_cast<int32_t>(upper.indexOf(QLatin1String(" X")) + 1);
  if (BitTypeOffered == 0) BitTypeOffered = static_cast<int32_t>(upper.indexOf(QLatin1String("X ")) + 1);
  const int f = frameIndex();
  if (f == 7 || f == 8) BitTypeOffered = 1;
}

bool New20DefinitionForm::isTextTable(const rt::Variant& v) {
  return v.isArray() && v.array().elementType() == rt::VT_BSTR && v.array().dims() == 2;
}

// The data-type table from the property value (or the built-in PROFINET tables), and the box's
// list from the table.
void New20DefinitionForm::fillTypeList(int f) {
  static const QStringList ioNames = {"B", "W", "DWORD", "CHAR", "INT", "DINT", "X", "REAL", "LREAL", "STRING"};
  static const QStringList ioBits = {"8", "16", "32", "8", "16", "32", "1", "32", "64", "8"};
  const rt::Variant& v = TypeListValue;
  if (isTextTable(v)) {
    // Position r of the first dimension is element r: a dimension counted from 1 leaves the
    // first element of both lists empty.
    const rt::SafeArray& a = v.array();
    TypeNames = QStringList{QString()};
    TypeBits = QStringList{QString()};
    for (int32_t r = a.lbound(1); r <= a.ubound(1); ++r) {
      while (TypeNames.size() < r + 1) TypeNames << QString();
      while (TypeBits.size() < r + 1) TypeBits << QString();
      TypeNames[r] = a.at({r, 0}).toString();
      TypeBits[r] = a.at({r, 1}).toString();
    }
  } else if (f == 7) {
    TypeNames = ioNames;
    TypeBits = ioBits;
  } else if (f == 8) {
    TypeNames = QStringList{QString()} + ioNames;
    TypeBits = QStringList{QStringLiteral("0")} + ioBits;
  } else {
    // Names separated by any character up to the blank; each such character starts a new entry.
    QString value;
    rt::Procedure quiet;
    quiet.run([&] {
      quiet.resumeNext();
      quiet.step([&] { value = v.toString(); });
    });
    TypeTextLength = static_cast<int32_t>(value.size());
    TypeNames = QStringList{QString()};
    for (QChar c : value) {
      if (c.unicode() > 0x20)
        TypeNames.last() += c;
      else
        TypeNames << QString();
    }
  }
  for (const QString& name : TypeNames) Datatype[f].AddItem(name);
}

// The reset of every input of the frame to its starting state.
void New20DefinitionForm::resetFrame(int f) {
  const bool typeFirst = f == 0 || f == 4 || f == 5 || f == 6;
  ui::ComboBox& type = Datatype[f];
  type.Clear();
  type.setEnabled(typeFirst);
  type.setLocked(!typeFirst);
  type.setBackColor(typeFirst ? ui::vbWindowBackground : ui::vbButtonFace);

  // Text, range box, not locked, enabled, background.
  auto reset = [&](ui::ControlArray<ui::TextBox>& box, ui::ControlArray<ui::TextBox>& range, bool enabled,
                   bool window) {
    if (!box.exists(f)) return;
    box[f].setText(QString());
    range[f].setText(QString());
    box[f].setLocked(false);
    box[f].setEnabled(enabled);
    box[f].setBackColor(window ? ui::vbWindowBackground : ui::vbButtonFace);
  };
  reset(RangeSelectByte, RangeByte, f == 5 || f == 6, f == 5 || f == 6);
  reset(RangeSelectBit, RangeBit, false, false);
  reset(RangeSelectValues, RangeNoValues, false, false);
  reset(RangeSelectRefNo, RangeRefNo, true, f == 7);
  reset(RangeSelectLength, RangeLength, f == 3, f == 3);
  reset(RangeSelectEventNo, RangeEventNo, false, false);
  reset(RangeSelectAdditionalNo, RangeAdditionalNo, false, false);
  AliasName[f].setText(QString());
  AliasName[f].setLocked(false);
  AliasName[f].setVisible(false);
  reset(RangeSelectIndex, RangeIndex, false, false);
}

// The upper limit S of the block-send length and the timer/counter byte offset: the object size in
// elements of the first data type, less one.
New20DefinitionForm::Decimal4 New20DefinitionForm::upperLimit(int f) {
  Decimal4 S;
  rt::Procedure quiet;
  quiet.run([&] {
    quiet.resumeNext();
    quiet.step([&] { S = Decimal4::fromVariant(branchProperty(opc::prop::ObjectSize)); });
    if (S > Decimal4()) {
      const std::optional<int> w = typeWidth(0);
      if (w && *w == 0) {
        S = Decimal4::whole(1);
      } else if (const std::optional<int> e = elementSize(w)) {
        S = Decimal4::whole(S.scaled() / (*e * Decimal4::Scale) - 1);  // S > 0: division is floor
      }
    }
  });
  if (S <= Decimal4()) S = Decimal4::whole(f == 1 || f == 3 ? 65534 : 65535);
  return S;
}

// The ranges and states that the frame starts with.
void New20DefinitionForm::firstRanges(int f, Decimal4 S) {
  const Decimal4 zero;
  const Decimal4 most = Decimal4::whole(4294967295LL);
  auto freeRange = [&](ui::TextBox& box, ui::TextBox& range) {
    range.setText(rangeBoxText(zero, most));
    box.setTag(rangeText(zero, most));
  };
  auto open = [](ui::Control& field) {
    openField(field);
    if (auto* box = dynamic_cast<ui::TextBox*>(&field)) box->setLocked(false);
    if (auto* box = dynamic_cast<ui::ComboBox*>(&field)) box->setLocked(false);
  };
  auto closeType = [&] {
    closeField(Datatype[f]);
    Datatype[f].setLocked(true);
  };
  auto referenceNumber = [&] {
    const rt::Variant value = branchProperty(opc::prop::ReferenceNumber);
    const Decimal4 F = value.isEmpty() ? Decimal4::whole(-1) : Decimal4::fromVariant(value);
    if (F >= zero) {
      RangeRefNo[f].setText(rangeBoxText(F, F));
      RangeSelectRefNo[f].setTag(rangeText(F, F));
      RangeSelectRefNo[f].setEnabled(true);
      RangeSelectRefNo[f].setLocked(true);
      RangeSelectRefNo[f].setText(F.toText());
      RangeSelectRefNo[f].setBackColor(ui::vbButtonFace);
    } else {
      freeRange(RangeSelectRefNo[f], RangeRefNo[f]);
      open(RangeSelectRefNo[f]);
    }
  };
  switch (f) {
    case 2:
      freeRange(RangeSelectRefNo[f], RangeRefNo[f]);
      open(RangeSelectRefNo[f]);
      closeType();
      break;
    case 3:
      RangeLength[f].setText(rangeBoxText(Decimal4::whole(1), S));
      RangeSelectLength[f].setTag(rangeText(Decimal4::whole(1), S));
      freeRange(RangeSelectRefNo[f], RangeRefNo[f]);
      open(RangeSelectLength[f]);
      closeType();
      break;
    case 6:
      RangeByte[f].setText(rangeBoxText(zero, S));
      RangeSelectByte[f].setTag(rangeText(zero, S));
      open(RangeSelectByte[f]);
      break;
    case 7:
      if (chkExtended[f].Value() != ui::vbUnchecked) {
        referenceNumber();
        closeType();
      } else {
        open(Datatype[f]);
      }
      break;
    case 8:
      referenceNumber();
      freeRange(RangeSelectIndex[f], RangeIndex[f]);
      open(RangeSelectIndex[f]);
      closeType();
      break;
    default:
      open(Datatype[f]);
      break;
  }
}

// ---- Data type ------------------------------------------------------------------------------------

// The list position of the box's text: an exact match with an entry, the first one; -1 for none
// and for an empty text.
int New20DefinitionForm::chosenType(int f) const {
  const ui::ComboBox& box = Datatype[f];
  const QString chosen = box.Text();
  if (chosen.isEmpty()) return -1;
  for (int k = 0; k < box.ListCount(); ++k)
    if (box.List(k) == chosen) return k;
  return -1;
}

// The highest byte offset above the lowest one for the type at list position k; nothing when the
// type does not fit (or its frame's length is no number: no range then).
std::optional<New20DefinitionForm::Decimal4> New20DefinitionForm::highestOffset(int f, int k, Decimal4 S) {
  const bool extended = f == 7 && chkExtended[7].Value() == ui::vbChecked;
  const bool positive = S > Decimal4();
  Decimal4 B;
  if (f == 8 || extended || (f == 3 && !positive)) {
    const std::optional<Decimal4> length = Decimal4::fromText(RangeSelectLength[f].Text());
    if (!length) return std::nullopt;
    B = *length;
  } else if (f == 7) {
    B = positive ? S / Decimal4::whole(8) : Decimal4::whole(4294967296LL);
  } else if (f == 2) {
    B = positive ? S : Decimal4::whole(65536);
  } else {
    if (!positive && f != 3) return Decimal4::whole(65535);
    B = S;
  }
  const std::optional<int> width = typeWidth(k);
  if (const std::optional<int> e = elementSize(width)) return B - Decimal4::whole(*e);
  if (width && *width == 0) return f <= 6 && positive ? Decimal4::whole(2) : B + Decimal4::whole(1);
  return B;
}

// Choosing a type sets the byte offset's range: from the lowest offset (property 5107) to what is
// left of the object (property 5103) for one element of the type.
void New20DefinitionForm::Datatype_Click(int Index) {
  const int f = frameIndex();
  rt::Procedure proc("New20Definition", "Sub Datatype_Click",
                     QStringLiteral("(index=") + QString::number(Index) + QStringLiteral(")"));
  proc.run([&] {
    const int k = chosenType(f);
    Datatype[f].setEnabled(true);
    hideAlias();
    enableButtons(false);
    RangeSelectByte[f].setEnabled(false);
    if (RangeSelectBit.exists(f)) RangeSelectBit[f].setEnabled(false);
    const bool hasCount = f <= 3 || f == 7 || f == 8;
    if (hasCount) RangeSelectValues[f].setEnabled(false);
    if (k < 0) {
      // Frame 8's empty entry: a data record without a type is complete as it stands.
      if (f == 8 && Datatype[f].Text().isEmpty()) {
        Datatype[f].setEnabled(true);
        showAlias();
        enableButtons(true);
        closeField(RangeSelectByte[f]);
        RangeByte[f].setText(QString());
      }
      return;
    }
    const Decimal4 S = Decimal4::fromVariant(branchProperty(opc::prop::ObjectSize));
    const std::optional<Decimal4> H = highestOffset(f, k, S);
    if (H && *H > Decimal4::whole(-1)) {
      ui::TextBox& byte = RangeSelectByte[f];
      auto lowest = [&] {
        const Decimal4 P = Decimal4::fromVariant(branchProperty(opc::prop::ReferenceNumber));
        return P < Decimal4() ? Decimal4() : P;
      };
      Decimal4 P;
      if (f == 7 && chkExtended[7].Value() == ui::vbChecked) {
        RangeByte[f].setText(rangeBoxText(P, P + *H));
        byte.setTag(rangeText(P, P + *H));
        byte.setLocked(false);
      } else if (f == 7) {
        P = lowest();
        RangeByte[f].setText(rangeBoxText(P, P));
        byte.setTag(rangeText(P, P + *H));
        byte.setText(P.toText());
        byte.setLocked(true);
      } else {
        P = lowest();
        RangeByte[f].setText(rangeBoxText(P, P + *H));
        byte.setTag(rangeText(P, P + *H));
      }
      if (f == 7) CheckByteInput(f, 0);
      openField(byte);
      if (*H == Decimal4()) {
        byte.setText(P.toText());
        CheckByteInput(f, 0);
      }
    }
    if (RangeBitLabel.exists(f))
      RangeBitLabel[f].setCaption(LanguageResources::Text(isStringType(Datatype[f].Text()) ? 1515 : 655));
  });
}

// Entering the box empties everything that depends on the type.
void New20DefinitionForm::Datatype_GotFocus(int /*Index*/) {
  const int f = frameIndex();
  enableButtons(false);
  auto empty = [&](ui::ControlArray<ui::TextBox>& box, ui::ControlArray<ui::TextBox>& range) {
    if (!box.exists(f)) return;
    box[f].setText(QString());
    closeField(box[f]);
    range[f].setText(QString());
  };
  empty(RangeSelectByte, RangeByte);
  empty(RangeSelectBit, RangeBit);
  hideAlias();
  if (f == 5 || f == 6) return;
  empty(RangeSelectValues, RangeNoValues);
  if (f == 8 && Datatype[f].Text().isEmpty()) enableButtons(true);
  if (f == 4) {
    for (auto* pair : {&RangeSelectEventNo, &RangeSelectAdditionalNo}) {
      empty(*pair, pair == &RangeSelectEventNo ? RangeEventNo : RangeAdditionalNo);
      (*pair)[f].setTag(QString());
    }
  }
}

// The box takes no typed text: opening its list unlocks it, any change locks it again.
void New20DefinitionForm::Datatype_DropDown(int /*Index*/) { Datatype[frameIndex()].setLocked(false); }

void New20DefinitionForm::Datatype_Change(int /*Index*/) { Datatype[frameIndex()].setLocked(true); }

// Leaving the box with a text that is no entry throws it away with everything that depends on it.
void New20DefinitionForm::Datatype_LostFocus(int /*Index*/) {
  const int f = frameIndex();
  Datatype[f].setLocked(true);
  if (chosenType(f) >= 0) return;
  Datatype[f].setText(QString());
  auto empty = [&](ui::ControlArray<ui::TextBox>& box, ui::ControlArray<ui::TextBox>& range) {
    if (!box.exists(f)) return;
    box[f].setText(QString());
    closeField(box[f]);
    range[f].setText(QString());
  };
  empty(RangeSelectByte, RangeByte);
  empty(RangeSelectBit, RangeBit);
  hideAlias();
  if (f <= 3 || f == 7 || f == 8) empty(RangeSelectValues, RangeNoValues);
}

// ---- Composing and creating -----------------------------------------------------------------------

void New20DefinitionForm::cmdOK_Click() {
  bool close = true;
  ApplyDefinition(close);
  unload();
}

void New20DefinitionForm::Apply_Click() {
  bool close = false;
  ApplyDefinition(close);
}

// Whether a field the item ID needs holds a value inside its range: not empty, a number (or the
// letter "K" where the byte offset allows it), and within the range text when the field has one.
bool New20DefinitionForm::fieldValid(const ui::TextBox& field, bool letterK) const {
  const QString value = field.Text();
  if (value.isEmpty()) return false;
  if (letterK && value == QLatin1String("K")) return true;
  const std::optional<Decimal4> number = Decimal4::fromText(value);
  if (!number) return false;
  if (field.Tag().isEmpty()) return true;
  const auto range = readRange(field.Tag());
  return range && *number >= range->first && *number <= range->second;
}

// Whether every field that the frame's item ID is made of holds a value inside its range.
bool New20DefinitionForm::definitionComplete(int f) const {
  const QString DT = Datatype[f].Text();
  const QString type = DT.toUpper();
  const bool bitPart = type == QLatin1String("X") || (f != 0 && f != 4 && f != 5 && isStringType(DT));
  auto valid = [&](const ui::ControlArray<ui::TextBox>& box) { return box.exists(f) && fieldValid(box[f]); };
  auto optional = [&](const ui::ControlArray<ui::TextBox>& box) {
    return !box.exists(f) || box[f].Text().isEmpty() || fieldValid(box[f]);
  };
  // A DP branch may have the letter "K" as its byte offset.
  const QString key = branchKey();
  const bool dp = key.startsWith(QLatin1String("\\DP")) || key.startsWith(QLatin1String("[DP"));
  auto byteAndBit = [&] {
    return fieldValid(RangeSelectByte[f], dp) && (!bitPart || valid(RangeSelectBit)) && optional(RangeSelectValues);
  };
  switch (f) {
    case 0:
    case 1:
    case 5:
      return !DT.isEmpty() && byteAndBit();
    case 2:
      return valid(RangeSelectRefNo) && (DT.isEmpty() || byteAndBit());
    case 3:
      return valid(RangeSelectLength) && valid(RangeSelectRefNo) && (DT.isEmpty() || byteAndBit());
    case 4:
      return !DT.isEmpty() && byteAndBit() && valid(RangeSelectEventNo) && valid(RangeSelectAdditionalNo);
    case 6:
      return fieldValid(RangeSelectByte[f]);
    case 7: {
      const bool extended = chkExtended[7].Value() == ui::vbChecked;
      return !DT.isEmpty() && byteAndBit() && (!extended || (valid(RangeSelectRefNo) && valid(RangeSelectLength)));
    }
    case 8:
      return valid(RangeSelectRefNo) && valid(RangeSelectIndex) && valid(RangeSelectLength) &&
             (DT.isEmpty() || byteAndBit());
    default:
      return false;
  }
}

// Composes the frame's item ID in the vendor's syntax (or the sentinel when the definition is not
// complete), works out the count suffix and has the definition created.
void New20DefinitionForm::ApplyDefinition(bool& CloseDialog) {
  frmNavigator& nav = forms::frmNavigator.get();
  const int f = frameIndex();
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    nav.MyValue = nav.ErrorString;
    auto textOf = [&](const ui::ControlArray<ui::TextBox>& box) { return box.exists(f) ? box[f].Text() : QString(); };
    const QString DT = f >= 0 ? Datatype[f].Text() : QString();
    const QString B = textOf(RangeSelectByte);
    const QString Bt = textOf(RangeSelectBit);
    const QString N = textOf(RangeSelectValues);
    const QString R = textOf(RangeSelectRefNo);
    const QString L = textOf(RangeSelectLength);
    const QString E = textOf(RangeSelectEventNo);
    const QString A = textOf(RangeSelectAdditionalNo);
    const QString I = textOf(RangeSelectIndex);
    const QString type = DT.toUpper();
    const bool isX = type == QLatin1String("X");
    const bool isTZ = type == QLatin1String("T") || type == QLatin1String("Z");
    const bool bitPart = isX || isStringType(DT);
    auto prefix = [&] {
      QString P;
      proc.step([&] { P = branchProperty(opc::prop::Prefix).toString().toUpper(); });
      return P;
    };
    auto countPart = [&](QString& id) {
      bool ok = false;
      if ((QStringLiteral("0") + N).toLongLong(&ok) > 1 && ok) id += u',' + N;
    };

    QString ID = nav.ErrorString;
    QString P;
    if (f < 0 || !definitionComplete(f)) {
      // A field the item ID needs is empty or outside its range: no item ID is composed.
    } else {
      P = prefix();
      if (isX)
        ID = P + DT + B + u'.' + Bt;
      else if (isTZ)
        ID = P + B;
      else
        ID = P + DT + B;
      switch (f) {
        case 1:
          if (isTZ) {
            ID = P + B;
            nav.MyNumber = 0;
          } else {
            ID = P + DT + B;
            if (bitPart) ID += u'.' + Bt;
            countPart(ID);
            nav.MyNumber = -1;
          }
          break;
        case 2:
        case 3: {
          const QString head = f == 2 ? P + u',' + R : P + L + u',' + R;
          ID = DT.isEmpty() ? head : head + u',' + DT + B;
          if (!DT.isEmpty() && bitPart) ID += u'.' + Bt;
          countPart(ID);
          nav.MyNumber = -1;
          break;
        }
        case 4:
          ID = P + u',' + E + QStringLiteral(",DATA") + A + u',' + DT + B;
          if (isX) ID += u'.' + Bt;
          break;
        case 6:
          ID = P + B;
          nav.MyNumber = 0;
          break;
        case 7:
          ID = P;
          if (chkExtended[7].Value() == ui::vbChecked) ID += u'B' + R + u',' + L + u',';
          ID += DT + B;
          if (bitPart) ID += u'.' + Bt;
          countPart(ID);
          nav.MyNumber = -1;
          break;
        case 8:
          ID = P + R + QStringLiteral(",DATA") + I + u',' + L;
          if (!DT.isEmpty()) {
            ID += u',' + DT + B;
            if (bitPart) ID += u'.' + Bt;
          }
          countPart(ID);
          nav.MyNumber = -1;
          break;
        default:  // frames 0 and 5: as composed above
          break;
      }
    }
    // The count suffix.
    if (nav.MyNumber == -1) {
      nav.MyNumber = 0;
    } else if (!DT.isEmpty() && (isX || N.isEmpty() || N <= QLatin1String("1"))) {
      nav.MyNumber = 1;
    } else {
      bool ok = false;
      const int32_t count = N.toInt(&ok);
      if (ok) nav.MyNumber = count;
    }
    nav.MyValue = ID;
    AddDefinitionToNavigator(nav.MyValue, nav.MyNumber);
    if (CloseDialog) TypeNames.clear();
  });
}

// Creates the definition on the server with the command "&aliascreate" (and its alias, when the
// alias box holds one), lists it in the navigator's leaf list and leaf cache, and marks the alias
// branch for browsing anew.
void New20DefinitionForm::AddDefinitionToNavigator(const QString& ItemNewDefinition, int32_t CountSuffix) {
  if (ItemNewDefinition.isEmpty()) return;
  if (ItemNewDefinition == navigator::MissingDefinition) {
    ui::MsgBox(LanguageResources::MessageText(1236), ui::vbOKOnly);
    return;
  }
  frmNavigator& nav = forms::frmNavigator.get();
  ui::TreeView& tree = nav.NavigatorTreeView;
  ui::ListView& list = nav.NavigatorListView;
  const int f = frameIndex();
  const QString alias = AliasName.exists(f) ? AliasName[f].Text() : QString();
  const ui::NodeRef selected = tree.SelectedItem();
  const ui::NodeRef branch = selected ? selected->Parent() : nullptr;
  const QString branchId = branch ? branch->Key() : QString();
  const QString savedSeparator = tree.PathSeparator();
  tree.setPathSeparator(navigator::SplitSeparator);

  const rt::LostServerWatch lostServer;
  rt::Procedure proc;
  proc.run([&] {
    proc.resumeNext();
    proc.step([&] { CurrentOPCBrowser = mainwindow::must(DefinitionServer).CreateBrowser(); });
    Cancel.setEnabled(false);
    cmdOK.setEnabled(false);
    setMousePointer(ui::vbHourglass);
    setEnabled(false);

    QString base;
    proc.step([&] { base = nav.SetGetAlias(QString::number(opc::prop::Base), branchId, QString()).toString(); });
    // The browser goes to the branch; when it cannot, nothing is created there.
    QString position;
    proc.step([&] {
      mainwindow::must(CurrentOPCBrowser)
          .MoveTo(Global::SplitNodePath(mainwindow::must(branch).FullPath(), rt::Variant(navigator::SplitSeparator)));
    });
    proc.step([&] { position = mainwindow::must(CurrentOPCBrowser).CurrentPosition(); });
    if (position != branchId) {
      // A lost server has nothing to tell: the loss's own message follows.
      if (!lostServer.met()) ui::MsgBox(LanguageResources::MessageText(1269) + branchId, ui::vbOKOnly);
      return;
    }

    QString commandId = ItemNewDefinition;
    if (CountSuffix != 0)
      commandId += (ItemNewDefinition.contains(QLatin1String("STRING")) ? u'.' : u',') + QString::number(CountSuffix);
    QString created;
    proc.step([&] { created = nav.AddItemNewDefinition(commandId, base, commandId, navigator::CommandAliasCreate); });
    if (created.isEmpty()) return;

    // Lists one created leaf in the cache and the leaf list; false when either failed. A leaf that
    // is listed already (the server had the item before, or the same definition was applied
    // again) keeps its one entry and its row.
    auto listLeaf = [&](const QString& name, LeafEntry& entry, ui::ListItemRef& row) {
      QString itemId = name;
      proc.step([&] { itemId = mainwindow::must(CurrentOPCBrowser).GetItemID(name); });
      entry = nav.leafWithAlias(proc, name, itemId, base);
      tree.setPathSeparator(savedSeparator);
      bool ok = proc.step([&] { appendToCache(nav, mainwindow::must(branch).FullPath(), entry); });
      ok = proc.step([&] {
        const QString key = navigator::LeafKeyPrefix + entry.itemId;
        row = list.ListItems().find(key);
        if (!row) row = list.ListItems().Add(0, key, name, navigator::ImageLeaf, navigator::ImageLeaf);
      }) && ok;
      return ok;
    };
    auto markRow = [&](const ui::ListItemRef& row, const LeafEntry& entry) {
      if (!row) return;
      row->setTag(navigator::TagLeaf);
      row->setSubItems(1, entry.itemId);
      row->setSubItems(2, entry.base);
      row->setSubItems(3, entry.aliasOf);
      row->setSelected(true);
    };

    LeafEntry entry;
    ui::ListItemRef row;
    if (!listLeaf(created, entry, row) && alias.isEmpty()) {
      ui::MsgBox(LanguageResources::MessageText(1238), ui::vbOKOnly);
      return;
    }
    // The branch now has leaves.
    const LeafList* cached = nav.CollectionLeafArray.find(branch->FullPath());
    if (!cached || !cached->empty()) {
      branch->setExpandedImage(navigator::ImageBranchOpen);
      branch->setImage(navigator::ImageBranch);
    } else {
      branch->setExpandedImage(navigator::ImageEmpty);
      branch->setSelectedImage(navigator::ImageEmpty);
      branch->setImage(navigator::ImageEmpty);
    }
    list.setMultiSelect(false);
    markRow(row, entry);
    list.setMultiSelect(true);

    if (!alias.isEmpty()) {
      // An alias whose command was not run is neither listed nor cached.
      QString made;
      proc.step([&] { made = nav.AddItemNewDefinition(alias, base, created, navigator::CommandAliasCreate); });
      if (!made.isEmpty()) {
        LeafEntry aliasEntry;
        ui::ListItemRef aliasRow;
        if (!listLeaf(alias, aliasEntry, aliasRow)) {
          // Not listed whole: the row is made once more.
          const QString key = navigator::LeafKeyPrefix + aliasEntry.itemId;
          proc.step([&] { list.ListItems().Remove(key); });
          if (!proc.step([&] {
                aliasRow = list.ListItems().Add(0, key, alias, navigator::ImageLeaf, navigator::ImageLeaf);
              })) {
            ui::MsgBox(LanguageResources::MessageText(1270), ui::vbOKOnly);
            return;
          }
        }
        markRow(aliasRow, aliasEntry);
      }
    }

    // The alias branch lists the server's aliases again when it is next opened.
    if (!AliasBranchItemID.isEmpty()) {
      const ui::NodeRef aliases = tree.Nodes().find(AliasBranchItemID);
      if (aliases) {
        nav.CollectionLeafArray.Remove(aliases->FullPath());
        aliases->setImage(navigator::ImageUnbrowsed);
        aliases->setSelectedImage(navigator::ImageUnbrowsed);
        ++DummyNodeCounter;
        proc.step([&] {
          LastAddedNode = tree.Nodes().Add(
              aliases, ui::tvwChild, navigator::TagDummy + QString::number(DummyNodeCounter), navigator::TagDummy);
          LastAddedNode->setBackColor(navigator::DummyColor);
          LastAddedNode->setForeColor(navigator::DummyColor);
          LastAddedNode->setTag(navigator::TagDummy);
          LastAddedNode->setExpanded(false);
        });
      }
      AliasBranchItemID.clear();
    }
  });
  // The end of every way after the first checks.
  CurrentOPCBrowser.reset();
  tree.setPathSeparator(savedSeparator);
  Apply.setEnabled(true);
  Cancel.setEnabled(true);
  cmdOK.setEnabled(true);
  setEnabled(true);
  setMousePointer(ui::vbDefault);
}

// Appends a leaf to the cached leaves of a node; raises 5 when the node has none cached. A leaf
// cached already stays as it is, so that the node lists it once.
void New20DefinitionForm::appendToCache(frmNavigator& nav, const QString& key, const LeafEntry& entry) {
  const LeafList* old = nav.CollectionLeafArray.find(key);
  if (!old) rt::raise(rt::err::InvalidProcedureCall);
  for (const LeafEntry& e : *old)
    if (e.itemId == entry.itemId) return;
  LeafList leaves = *old;
  leaves.push_back(entry);
  nav.CollectionLeafArray.Remove(key);
  nav.CollectionLeafArray.Add(key, std::move(leaves));
}
