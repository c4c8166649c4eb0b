// The views of the intrinsic controls: Label, Frame, PictureBox, Image, Line, CommandButton,
// CheckBox, OptionButton, TextBox (and the rich-text box), ComboBox and ListBox.
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/GridView.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "platform/ui/qt/ViewBase.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <functional>

namespace ui::qt {

namespace {

Qt::Alignment horizontalAlignment(int a) {
  switch (a) {
    case ui::vbRightJustify:
      return Qt::AlignRight;
    case ui::vbCenter:
      return Qt::AlignHCenter;
    default:
      return Qt::AlignLeft;
  }
}

// --- Label ------------------------------------------------------------------------------------

class LabelView : public ViewBase {
 public:
  LabelView(FormWindow& w, ui::Label& c) : ViewBase(w, c) {}
  ui::Label& label() const { return static_cast<ui::Label&>(control()); }

 protected:
  bool windowless() const override { return true; }
  // Returns true, telling ViewBase that the label is windowless; the Image and Line views below do
  // the same, and none of the three take focus.
  QWidget* build(QWidget* parent) override {
    // With plain text format, a caption is shown exactly as given and never read as rich-text
    // markup; NoFocus keeps the label out of the tab order.
    label_ = new QLabel(parent);
    label_->setTextFormat(Qt::PlainText);
    label_->setFocusPolicy(Qt::NoFocus);
    return label_;
  }
  void refresh() override {
    label_->setText(withLineFeeds(withoutMnemonics(label().Caption())));
    label_->setWordWrap(label().WordWrap());
    Qt::Alignment v = label().WordWrap() ? Qt::AlignTop : Qt::AlignTop;
    label_->setAlignment(horizontalAlignment(label().Alignment()) | v);
    // A BackStyle of 0 leaves the background unfilled, so whatever is behind the label shows
    // through; any other value fills it from the palette.
    label_->setAutoFillBackground(label().BackStyle() != 0);
    // Only BorderStyle 1 draws a sunken panel; every other value draws no frame.
    if (label().BorderStyle() == 1)
      label_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else
      label_->setFrameStyle(QFrame::NoFrame);
    // autoSize runs last because it measures the text, font and frame width that the lines above
    // have just set.
    autoSize();
  }
  void update(const QString& name) override {
    // Each of these property names leads to a full refresh; any other name leaves the widget as it
    // is.
    if (name == QLatin1String("Caption") || name == QLatin1String("Alignment") || name == QLatin1String("WordWrap") ||
        name == QLatin1String("BackStyle") || name == QLatin1String("BorderStyle") ||
        name == QLatin1String("AutoSize") || name == QLatin1String("Font"))
      refresh();
  }

 private:
  // An AutoSize label takes the size of its caption.
  void autoSize() {
    // If writing Width or Height below brings the view back into refresh, sizing_ makes the nested
    // autoSize return at once instead of measuring again.
    if (!label().AutoSize() || sizing_) return;
    sizing_ = true;
    QFontMetrics fm(label_->font());
    // The frame counts on both sides, so a frameWidth of 1 pixel adds 2 pixels to the width and 2
    // to the height.
    const int frame = label().BorderStyle() == 1 ? 2 * label_->frameWidth() : 0;
    QSize s;
    // A word-wrapped label keeps its current width and only its height follows the text; the
    // 100000-pixel height just leaves the wrapping rectangle unbounded.
    if (label().WordWrap()) {
      // max(1, ...) keeps the wrap width positive when the label is no wider than its frame.
      const int w = std::max(1, label_->width() - frame);
      QRect r = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, label_->text());
      s = QSize(label_->width(), r.height() + frame);
    } else {
      // Without wrapping, the text decides both sizes. For example, a 40x15-pixel caption with no
      // border gives 41x15; the max with fm.height() keeps an empty caption one line tall.
      QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, label_->text());
      s = QSize(r.width() + frame + 1, std::max(fm.height(), r.height()) + frame);
    }
    ui::Label& l = label();
    // The pixel size is converted to twips, and each side is written to the model only when it
    // differs, so a label that already fits sets nothing.
    const int w = toTwips(s.width()), h = toTwips(s.height());
    if (l.Width() != w) l.setWidth(w);
    if (l.Height() != h) l.setHeight(h);
    sizing_ = false;
  }
  QLabel* label_ = nullptr;
  bool sizing_ = false;
};

// --- Frame ------------------------------------------------------------------------------------

class FrameView : public ViewBase {
 public:
  FrameView(FormWindow& w, ui::Frame& c) : ViewBase(w, c) {}
  ui::Frame& frame() const { return static_cast<ui::Frame&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    box_ = new QGroupBox(parent);
    box_->setFocusPolicy(Qt::NoFocus);
    return box_;
  }
  void refresh() override {
    box_->setTitle(withoutMnemonics(frame().Caption()));
    box_->setFlat(frame().BorderStyle() == 0);
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Caption") || name == QLatin1String("BorderStyle")) refresh();
  }

 private:
  QGroupBox* box_ = nullptr;
};

// --- PictureBox and Image ---------------------------------------------------------------------

class PictureWidget : public QFrame {
 public:
  using QFrame::QFrame;
  QPixmap picture;
  bool stretch = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    // The frame is painted first and the picture after it, placed within contentsRect.
    QFrame::paintEvent(e);
    if (picture.isNull()) return;
    QPainter p(this);
    const QRect r = contentsRect();
    // With stretch, the pixmap is scaled to fill the contents rectangle; otherwise it is drawn at
    // its own size from the rectangle's top-left.
    if (stretch)
      p.drawPixmap(r, picture);
    else
      p.drawPixmap(r.topLeft(), picture);
  }
};

class PictureBoxView : public ViewBase {
 public:
  PictureBoxView(FormWindow& w, ui::PictureBox& c) : ViewBase(w, c) {}
  ui::PictureBox& box() const { return static_cast<ui::PictureBox&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    pic_ = new PictureWidget(parent);
    // The PictureBox fills its own background; the Image view below leaves its background to
    // whatever lies behind it.
    pic_->setAutoFillBackground(true);
    return pic_;
  }
  void refresh() override {
    // The picture is loaded again on every refresh; a null pixmap leaves only the frame and the
    // background painted.
    pic_->picture = loadPicture(box().Picture());
    pic_->setFrameStyle(box().BorderStyle() == 1 ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    pic_->update();
  }
  void update(const QString& name) override {
    // Cls also leads to refresh, which reloads Picture and repaints the widget.
    if (name == QLatin1String("Picture") || name == QLatin1String("BorderStyle") || name == QLatin1String("Cls"))
      refresh();
  }

 private:
  PictureWidget* pic_ = nullptr;
};

class ImageView : public ViewBase {
 public:
  ImageView(FormWindow& w, ui::Image& c) : ViewBase(w, c) {}
  ui::Image& image() const { return static_cast<ui::Image&>(control()); }

 protected:
  bool windowless() const override { return true; }
  QWidget* build(QWidget* parent) override {
    pic_ = new PictureWidget(parent);
    pic_->setFrameStyle(QFrame::NoFrame);
    pic_->setFocusPolicy(Qt::NoFocus);
    return pic_;
  }
  void refresh() override {
    pic_->picture = loadPicture(image().Picture());
    pic_->stretch = image().Stretch();
    pic_->update();
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Picture") || name == QLatin1String("Stretch")) refresh();
  }

 private:
  PictureWidget* pic_ = nullptr;
};

// --- Line -------------------------------------------------------------------------------------

class LineWidget : public QWidget {
 public:
  using QWidget::QWidget;
  QPointF from, to;
  QColor color;
  int width = 1;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Antialiasing is on only for diagonal lines, so horizontal and vertical lines stay sharp on
    // the pixel grid; FlatCap ends the stroke exactly at the end points.
    p.setRenderHint(QPainter::Antialiasing, from.x() != to.x() && from.y() != to.y());
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(from, to);
  }
};

class LineView : public ViewBase {
 public:
  LineView(FormWindow& w, ui::Line& c) : ViewBase(w, c) {}
  ui::Line& line() const { return static_cast<ui::Line&>(control()); }

 protected:
  bool windowless() const override { return true; }
  QWidget* build(QWidget* parent) override {
    w_ = new LineWidget(parent);
    // The line's widget lets mouse events pass through it to whatever lies below.
    w_->setAttribute(Qt::WA_TransparentForMouseEvents);
    w_->setFocusPolicy(Qt::NoFocus);
    return w_;
  }
  // The widget covers the line's bounding box in pixels, widened on each side by the border width
  // (at least 1). Example: X from 10 to 50 px, Y at 20, BorderWidth 3 gives corners (7,17) and
  // (53,23).
  QRect geometryPx() const override {
    const ui::Line& l = line();
    const int pad = std::max(1, l.BorderWidth());
    const int x1 = toPixels(l.X1()), y1 = toPixels(l.Y1()), x2 = toPixels(l.X2()), y2 = toPixels(l.Y2());
    return QRect(QPoint(std::min(x1, x2) - pad, std::min(y1, y2) - pad),
                 QPoint(std::max(x1, x2) + pad, std::max(y1, y2) + pad));
  }
  void refresh() override {
    const ui::Line& l = line();
    const QRect r = geometryPx();
    // The geometry is set only when it differs, so an unchanged line is not moved or resized on
    // each refresh.
    if (w_->geometry() != r) w_->setGeometry(r);
    // End points are made relative to the widget, and 0.5 puts them on pixel centres so a 1-pixel
    // pen covers one pixel row. Example: X1 at 10 px with r.left() 7 gives from.x 3.5.
    w_->from = QPointF(toPixels(l.X1()) - r.left() + 0.5, toPixels(l.Y1()) - r.top() + 0.5);
    w_->to = QPointF(toPixels(l.X2()) - r.left() + 0.5, toPixels(l.Y2()) - r.top() + 0.5);
    w_->color = toQColor(l.BorderColor(), w_->palette());
    // The pen width matches the padding used in geometryPx, so a wide stroke fits inside the
    // widget.
    w_->width = std::max(1, l.BorderWidth());
    w_->update();
  }
  void update(const QString& name) override {
    if (name == QLatin1String("X1") || name == QLatin1String("Y1") || name == QLatin1String("X2") ||
        name == QLatin1String("Y2") || name == QLatin1String("BorderColor") || name == QLatin1String("BorderWidth"))
      refresh();
  }

 private:
  LineWidget* w_ = nullptr;
};

// --- Buttons ----------------------------------------------------------------------------------

// The click of a button widget goes to the model's click (focus, mouse events, Click).
template <class Button>
void connectClick(ViewBase* view, Button* button, std::function<void()> afterwards) {
  // The QPointer turns null when the view is destroyed. Every step after a call into the model
  // checks it again, together with alive(), because that call may remove the view.
  QPointer<ViewBase> self(view);
  QObject::connect(button, &QAbstractButton::clicked, button, [self, button, afterwards] {
    if (!self || !self->alive()) return;
    // The clicked signal carries no position, so the cursor's current global position is mapped
    // into the button and converted to twips; the shift state comes from the modifiers held at
    // that moment.
    const QPoint local = button->mapFromGlobal(QCursor::pos());
    const float x = toTwipsF(local.x()), y = toTwipsF(local.y());
    const int shift = toShift(QGuiApplication::keyboardModifiers());
    ui::Control* c = &self->control();
    // The model's userClick runs through runInput with the left button; the lambda checks self
    // again before it touches the control.
    self->backend().runInput([self, c, shift, x, y] {
      if (self && self->alive()) c->userClick(ui::vbLeftButton, shift, x, y);
    });
    // The widget shows the model's state, whatever the click did to it.
    if (self && self->alive()) afterwards();
  });
}

class CommandButtonView : public ViewBase {
 public:
  CommandButtonView(FormWindow& w, ui::CommandButton& c) : ViewBase(w, c) {}
  ui::CommandButton& button() const { return static_cast<ui::CommandButton&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    b_ = new QPushButton(parent);
    // With autoDefault off, the button becomes the default one only through the model's Default
    // property, which refresh applies.
    b_->setAutoDefault(false);
    setMouseRouting(MouseRouting::Button);
    // A command button has no check state of its own to restore after the click, so its afterwards
    // step does nothing.
    connectClick(this, b_, [] {});
    return b_;
  }
  QPalette::ColorRole backRole() const override { return QPalette::Button; }
  QPalette::ColorRole foreRole() const override { return QPalette::ButtonText; }
  void refresh() override {
    b_->setText(button().Caption());
    b_->setDefault(button().Default());
    QPixmap pic = loadPicture(button().Picture());
    b_->setIcon(pic.isNull() ? QIcon() : QIcon(pic));
    // The icon is capped at 48x48 pixels; a smaller picture keeps its size. Example: a 64x32
    // picture gives a 48x32 icon size.
    if (!pic.isNull()) b_->setIconSize(pic.size().boundedTo(QSize(48, 48)));
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Caption") || name == QLatin1String("Default") || name == QLatin1String("Picture"))
      refresh();
  }

 private:
  QPushButton* b_ = nullptr;
};

class CheckBoxView : public ViewBase {
 public:
  CheckBoxView(FormWindow& w, ui::CheckBox& c) : ViewBase(w, c) {}
  ui::CheckBox& box() const { return static_cast<ui::CheckBox&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    b_ = new QCheckBox(parent);
    setMouseRouting(MouseRouting::Button);
    QPointer<CheckBoxView> self(this);
    // After the click, refresh overwrites whatever check state QCheckBox toggled itself to with
    // the model's Value.
    connectClick(this, b_, [self] {
      if (self) self->refresh();
    });
    return b_;
  }
  void refresh() override {
    b_->setText(box().Caption());
    const int v = box().Value();
    // Tristate is on only while Value is vbGrayed; vbChecked shows as checked, and every other
    // value shows as unchecked.
    b_->setTristate(v == ui::vbGrayed);
    b_->setCheckState(v == ui::vbChecked ? Qt::Checked : v == ui::vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    // A right-justified check box is shown by mirroring its layout, which puts the box to the
    // right of the caption.
    b_->setLayoutDirection(box().Alignment() == ui::vbRightJustify ? Qt::RightToLeft : Qt::LeftToRight);
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Caption") || name == QLatin1String("Value") || name == QLatin1String("Alignment"))
      refresh();
  }

 private:
  QCheckBox* b_ = nullptr;
};

class OptionButtonView : public ViewBase {
 public:
  OptionButtonView(FormWindow& w, ui::OptionButton& c) : ViewBase(w, c) {}
  ui::OptionButton& option() const { return static_cast<ui::OptionButton&>(control()); }

 protected:
  QWidget* build(QWidget* parent) override {
    b_ = new QRadioButton(parent);
    // Auto-exclusion is off, so Qt does not uncheck sibling radio buttons by itself; each button
    // shows only its own model's Value, through refresh.
    b_->setAutoExclusive(false);
    setMouseRouting(MouseRouting::Button);
    QPointer<OptionButtonView> self(this);
    connectClick(this, b_, [self] {
      if (self) self->refresh();
    });
    return b_;
  }
  void refresh() override {
    b_->setText(option().Caption());
    b_->setChecked(option().Value());
    b_->setLayoutDirection(option().Alignment() == ui::vbRightJustify ? Qt::RightToLeft : Qt::LeftToRight);
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Caption") || name == QLatin1String("Value") || name == QLatin1String("Alignment"))
      refresh();
  }

 private:
  QRadioButton* b_ = nullptr;
};

// --- TextBox ----------------------------------------------------------------------------------

// Positions in the model's text (lines end in CR LF) and in the editor's (lines end in LF).
int toEditorPos(const QString& model, int pos) {
  // Each CR LF pair before pos counts as one character in the editor, so the position drops by one
  // per pair. Example: in "ab\r\ncd", pos 5 ('d') becomes 4, which is 'd' in "ab\ncd".
  int out = pos;
  for (int i = 0; i < pos && i < model.size(); ++i)
    if (model[i] == QLatin1Char('\r') && i + 1 < model.size() && model[i + 1] == QLatin1Char('\n')) --out;
  return out;
}

// Walks both texts together, stepping over a whole CR LF pair for one editor character, and stops
// at the model's end. Example: editorPos 4 in "ab\r\ncd" gives 5; a position past the end gives
// model.size().
int toModelPos(const QString& model, int editorPos) {
  int e = 0;
  int i = 0;
  while (i < model.size() && e < editorPos) {
    if (model[i] == QLatin1Char('\r') && i + 1 < model.size() && model[i + 1] == QLatin1Char('\n')) ++i;
    ++i;
    ++e;
  }
  return i;
}

QString toEditorText(const QString& model) {
  // Only CR LF pairs become LF and a lone CR stays, which matches how toEditorPos and toModelPos
  // count, so positions in the two texts line up.
  QString t = model;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t;
}

class TextBoxView : public ViewBase {
 public:
  TextBoxView(FormWindow& w, ui::TextBox& c) : ViewBase(w, c) {}
  ui::TextBox& box() const { return static_cast<ui::TextBox&>(control()); }

 protected:
  QPalette::ColorRole backRole() const override { return QPalette::Base; }
  QPalette::ColorRole foreRole() const override { return QPalette::Text; }

  QWidget* build(QWidget* parent) override {
    setMouseRouting(MouseRouting::Shared);
    QPointer<TextBoxView> self(this);
    // MultiLine at build time chooses the widget; multi_ remembers that choice so update can
    // rebuild when the property changes.
    multi_ = box().MultiLine();
    if (!multi_) {
      line_ = new QLineEdit(parent);
      plain_ = nullptr;
      // Dragging and dropping text are turned off in the single-line editor.
      line_->setDragEnabled(false);
      line_->setAcceptDrops(false);
      QObject::connect(line_, &QLineEdit::selectionChanged, line_, [self] {
        if (self) self->selectionFromEditor();
      });
      QObject::connect(line_, &QLineEdit::cursorPositionChanged, line_, [self] {
        if (self) self->selectionFromEditor();
      });
      return line_;
    }
    plain_ = new QPlainTextEdit(parent);
    line_ = nullptr;
    plain_->setAcceptDrops(false);
    plain_->viewport()->setAcceptDrops(false);
    // Tab moves the focus instead of inserting a tab character; the editor's undo is off.
    plain_->setTabChangesFocus(true);
    plain_->setUndoRedoEnabled(false);
    // A QPlainTextEdit receives its mouse events on its viewport, so the viewport is watched as
    // well.
    watch(plain_->viewport());
    QObject::connect(plain_, &QPlainTextEdit::selectionChanged, plain_, [self] {
      if (self) self->selectionFromEditor();
    });
    QObject::connect(plain_, &QPlainTextEdit::cursorPositionChanged, plain_, [self] {
      if (self) self->selectionFromEditor();
    });
    return plain_;
  }

  void refresh() override {
    // syncing_ is raised while the widget settings change, so the selection and cursor signals
    // these setters fire are not passed to the model as the user's selection.
    ++syncing_;
    if (line_) {
      // Any non-empty PasswordChar switches to Qt's password echo mode; the character itself is
      // not used for display.
      line_->setEchoMode(box().PasswordChar().isEmpty() ? QLineEdit::Normal : QLineEdit::Password);
      line_->setAlignment(horizontalAlignment(box().Alignment()) | Qt::AlignVCenter);
    }
    if (plain_) {
      const int sb = box().ScrollBars();
      plain_->setVerticalScrollBarPolicy((sb & ui::vbVertical) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      plain_->setHorizontalScrollBarPolicy((sb & ui::vbHorizontal) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
      // A horizontal scroll bar turns wrapping off; without one, lines wrap at the widget's width.
      // Example: ScrollBars with only vbVertical gives a vertical bar that is always on, no
      // horizontal bar, and wrapped lines.
      plain_->setLineWrapMode((sb & ui::vbHorizontal) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }
    --syncing_;
    // textFromModel runs after syncing_ is lowered again; it raises syncing_ itself for its own
    // changes.
    textFromModel();
  }

  void update(const QString& name) override {
    if (name == QLatin1String("MultiLine")) {
      // A change of MultiLine needs the other kind of widget, so rebuild runs only when the value
      // differs from the one built.
      if (box().MultiLine() != multi_) rebuild();
      return;
    }
    if (name == QLatin1String("Text") || name == QLatin1String("SelStart") || name == QLatin1String("SelLength")) {
      textFromModel();
    } else if (name == QLatin1String("PasswordChar") || name == QLatin1String("Alignment") ||
               name == QLatin1String("ScrollBars")) {
      refresh();
    }
  }

  bool keyPress(QKeyEvent* e) override {
    // The base handling runs first and may run the model's input, which is why alive() is checked
    // before the editor is touched.
    ViewBase::keyPress(e);
    // The model moves the caret along the line; up and down between lines follow the editor's
    // layout, as the mouse does.
    if (plain_ && alive() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      QTextCursor::MoveOperation op = QTextCursor::NoMove;
      switch (e->key()) {
        case Qt::Key_Up:
          op = QTextCursor::Up;
          break;
        case Qt::Key_Down:
          op = QTextCursor::Down;
          break;
        default:
          break;
      }
      if (op != QTextCursor::NoMove) {
        QTextCursor c = plain_->textCursor();
        // Moving the editor's cursor fires cursorPositionChanged, so selectionFromEditor carries
        // the new caret or selection into the model; Shift keeps the anchor and extends the
        // selection.
        c.movePosition(op, (e->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        plain_->setTextCursor(c);
      } else if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
        QTextCursor c = plain_->textCursor();
        // A page is the viewport height divided by the line spacing, and at least 1 line. Example:
        // a 200-pixel viewport with 16-pixel spacing moves 12 lines.
        const int lines = std::max(1, plain_->viewport()->height() / std::max(1, plain_->fontMetrics().lineSpacing()));
        c.movePosition(e->key() == Qt::Key_PageUp ? QTextCursor::Up : QTextCursor::Down,
                       (e->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor, lines);
        plain_->setTextCursor(c);
      }
    }
    return true;
  }

  bool mouseRelease(QMouseEvent* e, const QPointF& pos) override { return ViewBase::mouseRelease(e, pos); }

 private:
  // The model's text and selection into the editor.
  void textFromModel() {
    // syncing_ keeps the signals fired by setText, setSelection and setTextCursor below from being
    // passed back to the model.
    ++syncing_;
    const ui::TextBox& b = box();
    const QString& text = b.Text();
    if (line_) {
      if (line_->text() != text) line_->setText(text);
      // SelStart and SelLength are clamped to the text. Example: with 5 characters, SelStart 3 and
      // SelLength 10 become start 3 and length 2.
      const int start = std::clamp(b.SelStart(), 0, static_cast<int>(text.size()));
      const int len = std::clamp(b.SelLength(), 0, static_cast<int>(text.size()) - start);
      // The selection is set only when the editor differs, so a matching editor is left untouched.
      const bool same = len > 0 ? (line_->selectionStart() == start && line_->selectedText().size() == len)
                                : (!line_->hasSelectedText() && line_->cursorPosition() == start);
      if (!same) {
        if (len > 0)
          line_->setSelection(start, len);
        else
          line_->setCursorPosition(start);
      }
    } else if (plain_) {
      const QString shown = toEditorText(text);
      // shown_ is the last LF text put into the editor; comparing with it avoids reading the
      // document back on every update.
      if (shown != shown_) {
        replaceChanged(shown);
        shown_ = shown;
      }
      // The plain editor's start and end are mapped from CR LF positions to LF positions before
      // they are compared with the cursor.
      const int start = toEditorPos(text, b.SelStart());
      const int end = toEditorPos(text, b.SelStart() + b.SelLength());
      QTextCursor c = plain_->textCursor();
      if (!(c.selectionStart() == start && c.selectionEnd() == end)) {
        c.setPosition(start);
        // The anchor goes at the start and the position at the end, so the caret sits at the
        // selection's end.
        if (end != start) c.setPosition(end, QTextCursor::KeepAnchor);
        plain_->setTextCursor(c);
      }
    }
    --syncing_;
  }

  // Replaces only the part of the editor's text that differs (long texts stay fast).
  void replaceChanged(const QString& shown) {
    const QString old = plain_->document()->toPlainText();
    // When either text is empty there is nothing to keep, so the whole text is set at once.
    if (old.isEmpty() || shown.isEmpty()) {
      plain_->setPlainText(shown);
      return;
    }
    int prefix = 0;
    const int maxPrefix = static_cast<int>(std::min(old.size(), shown.size()));
    while (prefix < maxPrefix && old[prefix] == shown[prefix]) ++prefix;
    int suffix = 0;
    // The suffix is limited to what the prefix left of the shorter text, so the two never overlap.
    // Example: "abcXdef" to "abcYZdef" gives prefix 3 and suffix 3, and replaces "X" with "YZ".
    const int maxSuffix = maxPrefix - prefix;
    while (suffix < maxSuffix && old[old.size() - 1 - suffix] == shown[shown.size() - 1 - suffix]) ++suffix;
    // This cursor works on the document directly, not on the editor's own cursor; textFromModel
    // sets the editor's selection afterwards.
    QTextCursor c(plain_->document());
    c.setPosition(prefix);
    c.setPosition(static_cast<int>(old.size()) - suffix, QTextCursor::KeepAnchor);
    c.insertText(shown.mid(prefix, shown.size() - prefix - suffix));
  }

  // The user moved the caret or the selection in the editor (mouse, or the keys the editor
  // keeps): the model takes it over without events.
  void selectionFromEditor() {
    // Changes made while this view is syncing are its own, so they are ignored.
    if (syncing_ > 0 || !alive()) return;
    int start = 0, len = 0;
    // The model's text is needed to map the plain editor's LF positions back to CR LF positions;
    // the single-line editor's positions are used as they are.
    const QString text = box().Text();
    if (line_) {
      if (line_->hasSelectedText()) {
        start = line_->selectionStart();
        len = static_cast<int>(line_->selectedText().size());
      } else {
        start = line_->cursorPosition();
      }
    } else if (plain_) {
      QTextCursor c = plain_->textCursor();
      start = toModelPos(text, c.selectionStart());
      len = toModelPos(text, c.selectionEnd()) - start;
    }
    // An unchanged selection sends nothing to the model.
    if (start == box().SelStart() && len == box().SelLength()) return;
    // If userSelect changes the editor's cursor, the signals that follow find syncing_ raised and
    // are not passed back.
    ++syncing_;
    ui::TextBox* b = &box();
    backend().runInput([b, start, len] { b->userSelect(start, len); });
    --syncing_;
  }

  QLineEdit* line_ = nullptr;
  QPlainTextEdit* plain_ = nullptr;
  QString shown_;
  bool multi_ = false;
  int syncing_ = 0;
};

// --- List models --------------------------------------------------------------------------------

// A list model that reads a list control's items where they are drawn.
class ListControlModel : public QAbstractListModel {
 public:
  ListControlModel(ViewBase& view, QObject* parent) : QAbstractListModel(parent), view_(&view) {}
  ui::ListControl& list() const { return static_cast<ui::ListControl&>(view_->control()); }
  bool ok() const { return view_ && view_->alive(); }
  // The row count is count_, taken at the last reload, not the live ListCount, so views see new
  // rows only after reload resets the model; a valid parent has no children.
  int rowCount(const QModelIndex& p) const override { return p.isValid() || !ok() ? 0 : count_; }
  QVariant data(const QModelIndex& index, int role) const override {
    // data checks the row against the live list, so a row beyond a shortened list reads as empty
    // until the next reload; only the display role has a value.
    if (!ok() || role != Qt::DisplayRole || index.row() >= list().ListCount()) return {};
    return list().List(index.row());
  }
  // Items are enabled but not selectable; selection and the current item are drawn by the delegate
  // from the model.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }
  void reload() {
    beginResetModel();
    count_ = ok() ? list().ListCount() : 0;
    endResetModel();
  }

 private:
  // When the view is destroyed this pointer turns null, ok() becomes false and the model reports
  // no rows.
  QPointer<ViewBase> view_;
  int count_ = 0;
};

// Draws the model's selection and current item.
class ListSelectionDelegate : public QStyledItemDelegate {
 public:
  ListSelectionDelegate(std::function<bool(int)> selected, std::function<bool(int)> current, QObject* parent)
      : QStyledItemDelegate(parent), selected_(std::move(selected)), current_(std::move(current)) {}

 protected:
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(o, index);
    // Qt's own selected and focus states are cleared first, so only the callbacks decide what is
    // drawn as selected and as current.
    o->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (selected_(index.row())) o->state |= QStyle::State_Selected;
    if (current_(index.row())) o->state |= QStyle::State_HasFocus;
  }

 private:
  std::function<bool(int)> selected_;
  std::function<bool(int)> current_;
};

// --- ListBox ------------------------------------------------------------------------------------

class ListBoxView : public ViewBase {
 public:
  ListBoxView(FormWindow& w, ui::ListBox& c) : ViewBase(w, c) {}
  ui::ListBox& list() const { return static_cast<ui::ListBox&>(control()); }

 protected:
  QPalette::ColorRole backRole() const override { return QPalette::Base; }
  QPalette::ColorRole foreRole() const override { return QPalette::Text; }
  QWidget* build(QWidget* parent) override {
    view_ = new QListView(parent);
    model_ = new ListControlModel(*this, view_);
    view_->setModel(model_);
    // The QListView keeps no selection of its own; the delegate's first callback reads the
    // ListBox's Selected, and the second reads ListIndex.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setUniformItemSizes(true);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPointer<ListBoxView> self(this);
    view_->setItemDelegate(new ListSelectionDelegate(
        [self](int row) {
          if (!self || !self->alive()) return false;
          const ui::ListBox& l = self->list();
          return row < l.ListCount() && l.Selected(row);
        },
        [self](int row) {
          // The current item is marked only while the list has focus and MultiSelect is not
          // vbMultiSelectNone.
          return self && self->alive() && self->view_->hasFocus() && self->list().ListIndex() == row &&
                 self->list().MultiSelect() != ui::vbMultiSelectNone;
        },
        view_));
    watch(view_->viewport());
    // When the user scrolls, the item at the viewport's top-left corner becomes TopIndex; syncing_
    // stops this when the scroll comes from update or showCurrent.
    QObject::connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, view_, [self](int) {
      if (!self || !self->alive() || self->syncing_) return;
      const int top = self->view_->indexAt(QPoint(1, 1)).row();
      // indexAt gives row -1 when no item is there, as in an empty list, and then TopIndex is left
      // alone.
      if (top >= 0 && top != self->list().TopIndex()) {
        ++self->syncing_;
        self->list().setTopIndex(top);
        --self->syncing_;
      }
    });
    return view_;
  }
  void refresh() override {
    // reload runs first, so showCurrent checks ListIndex against the new row count.
    model_->reload();
    showCurrent();
  }
  void update(const QString& name) override {
    if (name == QLatin1String("List")) {
      refresh();
    } else if (name == QLatin1String("ListIndex") || name == QLatin1String("Selected") ||
               name == QLatin1String("MultiSelect")) {
      showCurrent();
    } else if (name == QLatin1String("TopIndex") && !syncing_) {
      ++syncing_;
      // A TopIndex at or beyond the row count is ignored; a valid one is scrolled to the top of
      // the view.
      if (list().TopIndex() < model_->rowCount({}))
        view_->scrollTo(model_->index(list().TopIndex()), QAbstractItemView::PositionAtTop);
      --syncing_;
    }
  }
  bool mousePress(QMouseEvent* e, const QPointF& pos) override {
    // A left press on an item clicks it in the model at once through userClickItem; itemPress_
    // remembers this for the matching release. Any other press goes to ViewBase.
    const int b = toButton(e->button());
    const int row = rowAt(pos);
    if (b == ui::vbLeftButton && row >= 0) {
      pressedButton_ = b;
      doubleClicked_ = false;
      const int shift = toShift(e->modifiers());
      ui::ListBox* l = &list();
      input([l, row, shift] { l->userClickItem(row, shift); });
      itemPress_ = true;
      return true;
    }
    itemPress_ = false;
    return ViewBase::mousePress(e, pos);
  }
  bool mouseRelease(QMouseEvent* e, const QPointF& pos) override {
    const int b = toButton(e->button());
    // A left release after an item press raises nothing more, because the click ran at the press;
    // a release over empty space raises userRelease at the position in twips.
    if (b == ui::vbLeftButton && (itemPress_ || rowAt(pos) < 0)) {
      // The item's click ran at the press; a press on empty space clicks nothing.
      const bool raiseUp = !itemPress_;
      itemPress_ = false;
      pressedButton_ = 0;
      doubleClicked_ = false;
      if (raiseUp) {
        const QPointF t = twipsAt(pos);
        const int shift = toShift(e->modifiers());
        input([this, shift, t] {
          control().userRelease(ui::vbLeftButton, shift, static_cast<float>(t.x()), static_cast<float>(t.y()), false);
        });
      }
      return true;
    }
    return ViewBase::mouseRelease(e, pos);
  }
  bool mouseDoubleClick(QMouseEvent* e, const QPointF& pos) override {
    // A left double-click on empty space is swallowed; any other double-click clears itemPress_
    // and goes to ViewBase.
    if (toButton(e->button()) == ui::vbLeftButton && rowAt(pos) < 0) return true;
    itemPress_ = false;
    return ViewBase::mouseDoubleClick(e, pos);
  }

 private:
  int rowAt(const QPointF& widgetPos) const {
    // Positions are in view_'s coordinates and are mapped into the viewport. Points outside it,
    // such as the frame or a scroll bar, give -1, and so does empty space below the last item.
    const QPoint p = view_->viewport()->mapFrom(view_, widgetPos.toPoint());
    if (!view_->viewport()->rect().contains(p)) return -1;
    return view_->indexAt(p).row();
  }
  void showCurrent() {
    // The view scrolls only for a valid ListIndex, but the viewport is always repainted so the
    // delegate draws the new selection and current marks.
    const int i = list().ListIndex();
    if (i >= 0 && i < model_->rowCount({})) {
      // syncing_ keeps this scroll from being written back to TopIndex.
      ++syncing_;
      view_->scrollTo(model_->index(i), QAbstractItemView::EnsureVisible);
      --syncing_;
    }
    view_->viewport()->update();
  }
  QListView* view_ = nullptr;
  ListControlModel* model_ = nullptr;
  int syncing_ = 0;
  bool itemPress_ = false;
};

// --- ComboBox -----------------------------------------------------------------------------------

class ComboWidget : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> beforePopup;  // DropDown, before the list shows

  void showPopup() override {
    // beforePopup runs first, so the model can raise DropDown and the view can refresh its items.
    // The list then opens only if the widget is still visible and enabled.
    if (beforePopup) beforePopup();
    if (isVisible() && isEnabled()) QComboBox::showPopup();
  }
};

class ComboBoxView : public ViewBase {
 public:
  ComboBoxView(FormWindow& w, ui::ComboBox& c) : ViewBase(w, c) {}
  ui::ComboBox& combo() const { return static_cast<ui::ComboBox&>(control()); }

 protected:
  QPalette::ColorRole backRole() const override { return QPalette::Base; }
  QPalette::ColorRole foreRole() const override { return QPalette::Text; }
  QWidget* build(QWidget* parent) override {
    setMouseRouting(MouseRouting::Shared);
    combo_ = new ComboWidget(parent);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMaxVisibleItems(12);
    style_ = combo().Style();
    // Only styles other than vbComboDropDownList get an editable line; style_ records the built
    // style so update can tell when a rebuild is needed.
    if (style_ != ui::vbComboDropDownList) {
      combo_->setEditable(true);
      // Removing the completer stops typed text from being completed from the items.
      combo_->setCompleter(nullptr);
      combo_->lineEdit()->setDragEnabled(false);
      combo_->lineEdit()->setAcceptDrops(false);
      watch(combo_->lineEdit());
      QPointer<ComboBoxView> self(this);
      QObject::connect(combo_->lineEdit(), &QLineEdit::selectionChanged, combo_, [self] {
        if (self) self->selectionFromEditor();
      });
      QObject::connect(combo_->lineEdit(), &QLineEdit::cursorPositionChanged, combo_, [self] {
        if (self) self->selectionFromEditor();
      });
    }
    QPointer<ComboBoxView> self(this);
    combo_->beforePopup = [self] {
      if (!self || !self->alive()) return;
      ui::ComboBox* c = &self->combo();
      self->backend().runInput([c] { c->userDropDown(); });
      if (self && self->alive()) self->refresh();
    };
    // activated comes from the user's choice in the list. The model takes the index only if the
    // control accepts input, is not Locked and the index is in range; a new index sets ListIndex
    // and the same index raises Click.
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), combo_, [self](int index) {
      if (!self || !self->alive()) return;
      ui::ComboBox* c = &self->combo();
      // The list's choice: the model's item becomes current (Click), as a pick with the mouse.
      self->backend().runInput([c, index] {
        if (!c->acceptsInput() || c->Locked() || index < 0 || index >= c->ListCount()) return;
        if (index != c->ListIndex())
          c->setListIndex(index);
        else
          c->raise(c->Click);
      });
      // refresh puts the widget back to the model's state, so a choice the model refused does not
      // stay shown.
      if (self && self->alive()) self->refresh();
    });
    return combo_;
  }
  void refresh() override {
    ++syncing_;
    const ui::ComboBox& c = combo();
    QStringList items;
    for (int i = 0; i < c.ListCount(); ++i) items << c.List(i);
    // The items are replaced only when the count or any text differs. Example: an unchanged list
    // of 3 items keeps the widget's items as they are.
    bool same = combo_->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i) same = combo_->itemText(i) == items[i];
    if (!same) {
      combo_->clear();
      combo_->addItems(items);
    }
    // A ListIndex of -1 sets the current index to -1, which shows no item.
    if (combo_->currentIndex() != c.ListIndex()) combo_->setCurrentIndex(c.ListIndex());
    if (combo_->isEditable()) {
      QLineEdit* e = combo_->lineEdit();
      if (e->text() != c.Text()) e->setText(c.Text());
      const int start = std::clamp(c.SelStart(), 0, static_cast<int>(c.Text().size()));
      const int len = std::clamp(c.SelLength(), 0, static_cast<int>(c.Text().size()) - start);
      // The editable line's selection is set on every refresh from the clamped SelStart and
      // SelLength.
      if (len > 0)
        e->setSelection(start, len);
      else
        e->setCursorPosition(start);
    }
    --syncing_;
  }
  void update(const QString& name) override {
    if (name == QLatin1String("Style")) {
      // A change of Style needs another kind of widget only when it differs from the built one.
      if (combo().Style() != style_) rebuild();
      return;
    }
    if (name == QLatin1String("List") || name == QLatin1String("ListIndex") || name == QLatin1String("Text") ||
        name == QLatin1String("SelStart") || name == QLatin1String("SelLength"))
      refresh();
  }
  bool keyPress(QKeyEvent* e) override {
    ViewBase::keyPress(e);
    // Alt+Down opens the list, as the platform's combo boxes do (F4 may be a menu's shortcut).
    const bool alt = (e->modifiers() & Qt::AltModifier) != 0;
    // Alt+Up opens the list too, but only while the model's combo accepts input.
    if (alive() && alt && (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && combo().acceptsInput())
      combo_->showPopup();
    return true;
  }
  bool mouseRelease(QMouseEvent* e, const QPointF& pos) override {
    // A combo box's Click belongs to choosing an item, not to the mouse.
    const int b = toButton(e->button());
    // A button value of 0 is swallowed. Any other release clears pressedButton_ and goes to the
    // model's userRelease in twips with the last argument false; the release itself never raises a
    // Click here.
    if (b == 0) return true;
    const QPointF t = twipsAt(pos);
    const int shift = toShift(e->modifiers());
    pressedButton_ = 0;
    input([this, b, shift, t] {
      control().userRelease(b, shift, static_cast<float>(t.x()), static_cast<float>(t.y()), false);
    });
    return false;
  }
  bool mouseDoubleClick(QMouseEvent* e, const QPointF& pos) override {
    ViewBase::mouseDoubleClick(e, pos);
    return false;
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Wheel) return true;  // the wheel does not change the item
    return ViewBase::eventFilter(watched, e);
  }

 private:
  void selectionFromEditor() {
    // A drop-down-list combo has no editable line, so there is no selection to pass on.
    if (syncing_ > 0 || !alive() || !combo_->isEditable()) return;
    QLineEdit* e = combo_->lineEdit();
    int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    int len = e->hasSelectedText() ? static_cast<int>(e->selectedText().size()) : 0;
    ui::ComboBox& c = combo();
    if (start == c.SelStart() && len == c.SelLength()) return;
    ++syncing_;
    ui::ComboBox* cp = &c;
    backend().runInput([cp, start, len] {
      cp->setSelStart(start);
      cp->setSelLength(len);
    });
    --syncing_;
  }
  ComboWidget* combo_ = nullptr;
  int style_ = 0;
  int syncing_ = 0;
};

}  // namespace

// --- The factory ----------------------------------------------------------------------------------

ViewBase* createView(FormWindow& window, ui::Control& c) {
  // Menus, timers and common dialogs get no view, and the caller receives nullptr.
  if (dynamic_cast<ui::Menu*>(&c) || dynamic_cast<ui::TimerControl*>(&c) || dynamic_cast<ui::CommonDialog*>(&c))
    return nullptr;
  // The first matching dynamic_cast wins, so a RichTextBox is served by the TextBox view; any
  // control not listed goes to createCommonControlView.
  if (auto* x = dynamic_cast<ui::Grid*>(&c)) return new GridView(window, *x);
  if (auto* x = dynamic_cast<ui::TextBox*>(&c)) return new TextBoxView(window, *x);  // and RichTextBox
  if (auto* x = dynamic_cast<ui::ComboBox*>(&c)) return new ComboBoxView(window, *x);
  if (auto* x = dynamic_cast<ui::ListBox*>(&c)) return new ListBoxView(window, *x);
  if (auto* x = dynamic_cast<ui::CommandButton*>(&c)) return new CommandButtonView(window, *x);
  if (auto* x = dynamic_cast<ui::CheckBox*>(&c)) return new CheckBoxView(window, *x);
  if (auto* x = dynamic_cast<ui::OptionButton*>(&c)) return new OptionButtonView(window, *x);
  if (auto* x = dynamic_cast<ui::Label*>(&c)) return new LabelView(window, *x);
  if (auto* x = dynamic_cast<ui::Frame*>(&c)) return new FrameView(window, *x);
  if (auto* x = dynamic_cast<ui::PictureBox*>(&c)) return new PictureBoxView(window, *x);
  if (auto* x = dynamic_cast<ui::Image*>(&c)) return new ImageView(window, *x);
  if (auto* x = dynamic_cast<ui::Line*>(&c)) return new LineView(window, *x);
  return createCommonControlView(window, c);
}

}  // namespace ui::qt
