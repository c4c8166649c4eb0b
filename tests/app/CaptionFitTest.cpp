// Every caption of every window of the program fits its control, in German and in English, at the
// window's font as the Qt backend draws it: labels (word-wrapped ones in their height too), command
// buttons, check boxes, option buttons and frames. A failure names the window, the control, the
// language and the text, and says how many pixels the text needs and how many it has.
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/QtBackend.h"
#include "tests/app/QtProgramFixture.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

namespace apptest {
namespace {

// The text as drawn: "&&" is an ampersand, a single "&" marks the access key and takes no room.
QString drawnText(QString text) {
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Why a control's caption does not fit its widget; empty when it fits.
QString misfit(QWidget* w) {
  const QFontMetrics fm(w->font());
  auto tooNarrow = [](const QString& text, int need, int have) {
    return QStringLiteral("\"%1\" needs %2 px, has %3 px").arg(text).arg(need).arg(have);
  };
  if (auto* label = qobject_cast<QLabel*>(w)) {
    const QString text = label->text();
    if (text.isEmpty()) return {};
    const QRect room = label->contentsRect();
    const QRect need = label->wordWrap() ? fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text)
                                         : fm.boundingRect(QRect(0, 0, 100000, 100000), 0, text);
    if (need.width() > room.width()) return tooNarrow(text, need.width(), room.width());
    if (need.height() > room.height())
      return QStringLiteral("\"%1\" needs %2 px of height, has %3 px").arg(text).arg(need.height()).arg(room.height());
    return {};
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    const QString text = drawnText(button->text());
    if (text.isEmpty()) return {};
    QStyleOptionButton o;
    o.initFrom(button);
    o.text = button->text();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &o, button);
    const int need = fm.horizontalAdvance(text) + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    return need > room.width() ? tooNarrow(text, need, room.width()) : QString();
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    auto* b = static_cast<QAbstractButton*>(w);
    const QString text = drawnText(b->text());
    if (text.isEmpty()) return {};
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
    const QRect room =
        b->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &o, b);
    const int need = fm.horizontalAdvance(text) + 2;  // the focus frame around the text
    if (need > room.width()) return tooNarrow(text, need, room.width());
    if (fm.height() > b->height())
      return QStringLiteral("\"%1\" needs %2 px of height, has %3 px").arg(text).arg(fm.height()).arg(b->height());
    return {};
  }
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    const QString text = drawnText(box->title());
    if (text.isEmpty()) return {};
    QStyleOptionGroupBox o;
    o.initFrom(box);
    o.text = box->title();
    o.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, box);
    const int need = label.left() + fm.horizontalAdvance(text);
    return need > box->width() ? tooNarrow(text, need, box->width()) : QString();
  }
  return {};
}

// Windows are loaded here without the server or selection their commands first ask for, so a
// load may meet an error or tell the user something: message boxes answer at once, and an error
// goes on with the next statement.
class QuietQtBackend : public ui::qt::QtBackend {
 public:
  int msgBox(const QString&, int, const QString&) override { return ui::vbOK; }
};

class CaptionFitTest : public QtProgramTest {
 protected:
  std::unique_ptr<ui::qt::QtBackend> makeBackend() override { return std::make_unique<QuietQtBackend>(); }
};

TEST_P(CaptionFitTest, EveryCaptionFitsItsControl) {
  QStringList misfits;
  int windows = 0;
  rt::kit::setAnswerer([](int32_t, const QString&, const QString&, const QString&) { return rt::kit::AnswerNext; });
  for (ui::FormRefBase* ref : ui::FormRefBase::all()) {
    ui::Form& form = ref->loadedForm();
    loop->drain();
    backend->flush();
    ++windows;
    // Shown, as the user sees it: activation fills in texts and lays the controls out.
    form.Show();
    loop->drain();
    backend->flush();
    for (ui::Control* c : form.controls()) {
      QWidget* w = backend->widget(*c);
      if (!w) continue;
      const QString why = misfit(w);
      if (!why.isEmpty())
        misfits << QStringLiteral("%1.%2 (%3, %4 twips wide, font %5 %6 pt): %7")
                       .arg(form.Name(), c->qualifiedName(), QLatin1String(languageName(GetParam())))
                       .arg(c->Width())
                       .arg(w->font().family())
                       .arg(w->font().pointSizeF())
                       .arg(why);
    }
  }
  EXPECT_GT(windows, 1);  // the program's windows were found
  EXPECT_TRUE(misfits.isEmpty()) << "Captions that do not fit their controls (shorten the text in "
                                    "resources/lang, or widen the control):\n  "
                                 << misfits.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionFitTest, ::testing::Values(lang::Language::German, lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
