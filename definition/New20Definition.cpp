// The definition dialog: the design of its nine frames, the shared helpers, loading and unloading,
// the activation, the data-type box, and the composing and creating of a definition.
#include "definition/New20Definition.h"

#include "navigator/frmnavigator.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/Dialogs.h"

#include <array>

ui::FormRef<::New20DefinitionForm> forms::New20DefinitionForm{"New20DefinitionForm"};

using definition::Decimal4;
using lang::LanguageResources;

namespace {

QString text(int32_t number) { return LanguageResources::Text(number); }

// One frame for each index of OBJECTTYPE and of the per-frame control arrays.
constexpr int FrameCount = 9;

// The columns a frame can have, in the order of the design's arrays.
enum Column { DataType, ByteOffset, Bit, Count, RefNo, Length, RecordIndex, EventNo, AdditionalNo };

struct ColumnAt {
  Column column;
  // In twips. The label and the range box share this left edge.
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

// Indexed by frame number and built once, at the first call. Frames 0 and 1 share one layout and
// differ only in alias width and texts.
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
       {{DataType, 315}, {ByteOffset, 1680}, {Bit, 3150}, {Count, 4305}, {EventNo, 5565}, {AdditionalNo, 6930}},
       7095,
       "mls_665",
       "DISPLAYTYPE_ZQ_SCAN"},
      {4320, 2430, {{DataType, 315}, {ByteOffset, 1680}, {Bit, 3045}}, 3000, "mls_648", "DISPLAYTYPE_ZQ_ALIASBRANCH"},
      {3375, 2430, {{ByteOffset, 210}}, 3000, "mls_650", "DISPLAYTYPE_ZQ_TC"},
      {8415,
       2775,
       {{RefNo, 360}, {Length, 1755}, {DataType, 3045}, {ByteOffset, 4305}, {Bit, 5670}, {Count, 6825}},
       7095,
       "mls_652",
       "DISPLAYTYPE_PNIO"},
      {9735,
       2415,
       {{RefNo, 360},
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

  // Tab indices run in creation order across all frames. Within a frame the order is the extended
  // box, then each column's label, input and range box, then the alias row. The three buttons come
  // last.
  int tab = 0;
  for (int f = 0; f < FrameCount; ++f) {
    const FrameDesign& d = frameDesigns()[static_cast<size_t>(f)];
    ui::Frame& frame = OBJECTTYPE[f];
    frame.Move(0, 0, d.width, d.height);
    frame.setCaption(QString::fromLatin1(d.caption));
    // Every frame starts hidden; SelectObjectTypeFrame shows only the chosen one.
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
    // Frame 8's range boxes are 690 twips high, the others' 795.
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
          // Frame 8's byte-offset label has its own caption.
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
          // Frames 2 and 3 give the reference-number label a caption of their own; frames 7 and 8
          // share the byte-offset caption.
          caption = f == 2 || f == 3 ? "mls_663" : "mls_654";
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
        // Each column stacks label, input and range box at 420, 735 and 1050 twips, all lowered by
        // shift in frame 7.
        label->Move(c.left, 420 + shift, inputWidth, 225);
        label->setCaption(QString::fromLatin1(caption));
        label->setTabIndex(tab++);
      }
      input->setContainer(&frame);
      input->Move(c.left, 735 + shift, inputWidth, 315);
      input->setTabIndex(tab++);
      if (range) {
        range->setContainer(&frame);
        // The box is read-only and multi-line, sized for the three lines of rangeBoxText.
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
      // The hidden box gets its own position, although frame 6's only column is at 210.
      hidden.Move(1680, 735, 1245, 315);
      hidden.setVisible(false);
      hidden.setTabIndex(tab++);
    }
    // This applies to every frame's data-type box, including the hidden one of frame 6.
    Datatype[f].setStyle(ui::vbComboDropDown);

    // The alias row.
    ui::Label& aliasLabel = ItemAliasLabel[f];
    ui::TextBox& alias = AliasName[f];
    aliasLabel.setContainer(&frame);
    alias.setContainer(&frame);
    aliasLabel.setCaption(QStringLiteral("mls_660"));
    if (f == 6) {
      aliasLabel.Move(1680, 1575, 735, 255);
      alias.Move(210, 1890, d.aliasWidth, 375);
    } else {
      const int labelLeft = f == 8 ? 375 : 315;
      const int boxLeft = f == 8 ? 1215 : 1155;
      // Frame 7's alias row is 360 twips lower: label 1995 + 360 = 2355, box 1890 + 360 = 2250.
      aliasLabel.Move(labelLeft, f == 7 ? 2355 : 1995, 735, 255);
      alias.Move(boxLeft, f == 7 ? 2250 : 1890, d.aliasWidth, 375);
    }
    // The alias box starts with its design text; showAlias and hideAlias both empty it.
    alias.setText(QString::fromLatin1(d.aliasText));
    aliasLabel.setTabIndex(tab++);
    alias.setTabIndex(tab++);
  }

  cmdOK.setCaption(QStringLiteral("mls_1500"));
  Cancel.setCaption(QStringLiteral("mls_1501"));
  Apply.setCaption(QStringLiteral("mls_1502"));
  Cancel.setCancel(true);
  // The buttons stay hidden at the origin until SelectObjectTypeFrame places them under the chosen
  // frame.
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
  // Each element of the Datatype array gets handlers that receive its own index.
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
  // The Tag holds the frame number. "3" gives 3, while "9", "-1", "" or any text that is no number
  // gives -1.
  const int f = Tag().toInt(&ok);
  return ok && f >= 0 && f < FrameCount ? f : -1;
}

QString New20DefinitionForm::branchKey() const {
  // This is the key of the parent of the node selected in the navigator's tree. It is empty when
  // nothing is selected or the selected node has no parent.
  frmNavigator& nav = forms::frmNavigator.get();
  const ui::NodeRef selected = nav.NavigatorTreeView.SelectedItem();
  const ui::NodeRef parent = selected ? selected->Parent() : nullptr;
  return parent ? parent->Key() : QString();
}

rt::Variant New20DefinitionForm::branchProperty(const char* number) const {
  // Returns what frmNavigator's SetGetAlias gives for the property number and the branch key, with
  // an empty third text.
  return forms::frmNavigator->SetGetAlias(QString::fromLatin1(number), branchKey(), QString());
}

std::optional<int> New20DefinitionForm::typeWidth(int k) const {
  if (k < 0 || k >= TypeBits.size()) return std::nullopt;
  bool ok = false;
  // The entry is read after trimming blanks: " 16 " gives 16, and "x" or an index outside TypeBits
  // gives nothing.
  const int w = TypeBits[k].trimmed().toInt(&ok);
  return ok ? std::optional<int>(w) : std::nullopt;
}

std::optional<int> New20DefinitionForm::elementSize(std::optional<int> width) {
  if (!width) return std::nullopt;
  // Bytes per element: 1 and 8 bits take one byte, 16 take 2, 32 take 4, 64 take 8 and 128 take
  // 16. Any other width, or none, gives nothing.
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
  // "string" and "String" match too.
  return name.compare(QLatin1String("STRING"), Qt::CaseInsensitive) == 0;
}

QString New20DefinitionForm::rangeText(Decimal4 minimum, Decimal4 maximum) {
  // This is the two-line form that readRange reads back. For example, 0 and 255 give "0\r\n255".
  return minimum.toText() + QStringLiteral("\r\n") + maximum.toText();
}

QString New20DefinitionForm::rangeBoxText(Decimal4 minimum, Decimal4 maximum, bool blanks) {
  // Text 1315 sits between the two numbers on a line of its own, padded with a space on each side
  // when blanks is set.
  const QString word = blanks ? u' ' + text(1315) + u' ' : text(1315);
  return minimum.toText() + QStringLiteral("\r\n") + word + QStringLiteral("\r\n") + maximum.toText();
}

std::optional<std::pair<Decimal4, Decimal4>> New20DefinitionForm::readRange(const QString& range) {
  // The text is split at the first line break. A range box's three-line text gives nothing,
  // because the part after the first break starts with the word and is no number.
  const qsizetype cut = range.indexOf(QStringLiteral("\r\n"));
  if (cut < 0) return std::nullopt;
  const auto minimum = Decimal4::fromText(QStringView(range).left(cut));
  const auto maximum = Decimal4::fromText(QStringView(range).mid(cut + 2));
  if (!minimum || !maximum) return std::nullopt;
  return std::pair{*minimum, *maximum};
}

void New20DefinitionForm::openField(ui::Control& field) {
  // Enables the field and gives it the window background, while closeField disables it and gives
  // it the button face.
  field.setEnabled(true);
  field.setBackColor(ui::vbWindowBackground);
}

void New20DefinitionForm::closeField(ui::Control& field) {
  field.setEnabled(false);
  field.setBackColor(ui::vbButtonFace);
}

void New20DefinitionForm::hideAlias() {
  const int f = frameIndex();
  // This also covers the frame index -1 of a branch without a frame.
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
  // Cancel is never disabled here.
  cmdOK.setEnabled(enabled);
  Apply.setEnabled(enabled);
}

// ---- Loading and unloading ------------------------------------------------------------------------

void New20DefinitionForm::Form_Load() {
  LanguageFormHandle = LanguageResources::Forms().Add(*this, -1);
  // The frame is chosen at load, before the first activation looks at the frame index.
  SelectObjectTypeFrame();
}

// The frame and caption of an object type (property 5105), in the order they are compared.
struct ObjectTypeFrame {
  int objectType;
  int frame;
  int32_t caption;
};

void New20DefinitionForm::SelectObjectTypeFrame() {
  // Rows are compared in order. Several object types share a frame: 8 to 11 use frame 1, 12 and 16
  // use frame 0, 20 and 21 use frame 7, and 22 and 23 use frame 8.
  static const ObjectTypeFrame table[] = {
      {1, 0, lang::TextNo(647)},   {2, 1, lang::TextNo(649)},   {3, 2, lang::TextNo(651)},
      {4, 3, lang::TextNo(652)},   {5, 4, lang::TextNo(665)},   {6, 5, lang::TextNo(1332)},
      {7, 6, lang::TextNo(650)},   {8, 1, lang::TextNo(1333)},  {9, 1, lang::TextNo(1334)},
      {10, 1, lang::TextNo(1335)}, {11, 1, lang::TextNo(1336)}, {12, 0, lang::TextNo(1337)},
      {16, 0, lang::TextNo(1337)}, {20, 7, lang::TextNo(1511)}, {21, 7, lang::TextNo(1511)},
      {22, 8, lang::TextNo(1512)}, {23, 8, lang::TextNo(1512)},
  };
  // Set first, so that each early return below leaves the frame index at -1.
  setTag(QStringLiteral("-1"));
  // An object type the dialog has no frame for (also a missing property, or one that is no
  // number) leaves the frame index at -1: the activation then refuses to open the dialog.
  std::optional<Decimal4> objectType;
  rt::Procedure proc;
  proc.run([&] {
    // An error while reading, such as a type mismatch or overflow raised by fromVariant, is passed
    // over and leaves objectType empty.
    proc.resumeNext();
    proc.step([&] {
      const rt::Variant value = branchProperty("5105");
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
  // The frame's design caption is replaced by the language text from its table row.
  f.setCaption(LanguageResources::Text(match->caption));

  // The layout: the frame at the top left, the dialog around it, the buttons below it on the right.
  f.setTop(0);
  f.setLeft(0);
  // For frame 0 (5685 × 2430), the dialog is 5735 wide and Apply sits at 5735 - 1065 - 200 = 4470,
  // top 2430 + 100 = 2530.
  setWidth(f.Width() + 50);
  Apply.setLeft(Width() - Apply.Width() - 200);
  Apply.setTop(f.Height() + f.Top() + 100);
  // Cancel and OK follow leftwards with 100-twip gaps: Cancel at 4470 - 1165 = 3305 and OK at
  // 2140.
  Cancel.setLeft(Apply.Left() - Cancel.Width() - 100);
  Cancel.setTop(Apply.Top());
  cmdOK.setLeft(Cancel.Left() - cmdOK.Width() - 100);
  cmdOK.setTop(Apply.Top());
  // For frame 0, this gives 435 + 2530 + 500 = 3465, the same size the constructor set.
  setHeight(Apply.Height() + Apply.Top() + 500);
  Apply.setVisible(true);
  Cancel.setVisible(true);
  cmdOK.setVisible(true);
  f.setVisible(true);
}

void New20DefinitionForm::Form_Unload(int& /*Cancel*/) {
  // Clears the navigator's MyValue, the type names and the server reference that the dialog held.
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

void New20DefinitionForm::Form_Activate() {
  // A branch whose object type has no frame: the dialog does not open.
  if (frameIndex() < 0) {
    // The dialog is unloaded as soon as it is activated.
    unload();
    return;
  }
}

// ---- Data type ------------------------------------------------------------------------------------

void New20DefinitionForm::Datatype_GotFocus(int /*Index*/) {}
void New20DefinitionForm::Datatype_DropDown(int /*Index*/) {}
void New20DefinitionForm::Datatype_Change(int /*Index*/) {}
void New20DefinitionForm::Datatype_Click(int /*Index*/) {}
void New20DefinitionForm::Datatype_LostFocus(int /*Index*/) {}

// ---- Composing and creating -----------------------------------------------------------------------

void New20DefinitionForm::cmdOK_Click() {
  bool close = true;
  // OK applies and then unloads; Apply applies and leaves the dialog open.
  ApplyDefinition(close);
  unload();
}

void New20DefinitionForm::Apply_Click() {
  bool close = false;
  ApplyDefinition(close);
}

void New20DefinitionForm::ApplyDefinition(bool& /*CloseDialog*/) {}

void New20DefinitionForm::AddDefinitionToNavigator(const QString& /*ItemNewDefinition*/, int32_t /*CountSuffix*/) {}
