// Every window of the program as the Qt backend draws it, in German and in English, at the window's
// font. Every caption fits: the window's in its title bar, and the controls' in the controls:
// labels (word-wrapped ones in their height too), command buttons, check boxes, option buttons and
// frames; a failure names the window, the control, the language and the text, and says how many
// pixels the text needs and how many it has. Every control the user sees lies whole inside its
// container and covers none of its neighbours, and a status bar lies along the bottom edge; windows
// the user can size are checked again enlarged. The two item-definition dialogs, which open only
// from a vendor server's branch in the navigator, are opened as the user opens them and checked in
// every frame they show; the older one also takes an address typed into its window below a lower
// limit of 10, with the count's limits it then shows.
#include "core/Globals.h"
#include "definition/New20DefinitionForm.h"
#include "navigator/NewDefinitionForm.h"
#include "navigator/frmNavigator.h"
#include "platform/opc/World.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/QtBackend.h"
#include "tests/app/QtProgramFixture.h"
#include "tests/definition/FieldsFixture.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include <functional>
#include <set>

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

// Why a window's caption does not fit its title bar; empty when it fits. The window system draws
// the caption in a bold font beside the window's icon and three buttons, each about as wide as the
// bar is high.
QString titleMisfit(ui::qt::QtBackend& backend, ui::Form& form) {
  QWidget* window = backend.window(form);
  if (!window || form.BorderStyle() == ui::vbBSNone || form.Caption().isEmpty()) return {};
  QFont bold = QApplication::font();
  bold.setBold(true);
  const int need = QFontMetrics(bold).horizontalAdvance(form.Caption()) +
                   4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
  if (need <= window->width()) return {};
  return QStringLiteral("\"%1\" needs %2 px with the title bar's icon and buttons, has %3 px")
      .arg(form.Caption())
      .arg(need)
      .arg(window->width());
}

// Adds the misfits of a form's caption and controls as they are now to `misfits`; `shownOnly`:
// only the controls the user sees (not those of hidden frames); `context` tells how the form was
// opened.
void collectMisfits(ui::qt::QtBackend& backend, ui::Form& form, bool shownOnly, const QString& context,
                    QStringList& misfits) {
  if (const QString why = titleMisfit(backend, form); !why.isEmpty())
    misfits << QStringLiteral("%1.Caption (%2%3): %4")
                   .arg(form.Name(), QLatin1String(languageName(lang::LanguageResources::language())),
                        context.isEmpty() ? QString() : QStringLiteral(", ") + context, why);
  for (ui::Control* c : form.controls()) {
    QWidget* w = backend.widget(*c);
    if (!w || (shownOnly && !w->isVisible())) continue;
    const QString why = misfit(w);
    if (!why.isEmpty())
      misfits << QStringLiteral("%1.%2 (%3%4, %5 twips wide, font %6 %7 pt): %8")
                     .arg(form.Name(), c->qualifiedName(),
                          QLatin1String(languageName(lang::LanguageResources::language())))
                     .arg(context.isEmpty() ? QString() : QStringLiteral(", ") + context)
                     .arg(c->Width())
                     .arg(w->font().family())
                     .arg(w->font().pointSizeF())
                     .arg(why);
  }
}

QString pixels(const QRect& r) {
  return QStringLiteral("(%1, %2, %3 x %4 px)").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// Adds the layout faults of the controls the user sees in a shown form to `faults`: a control that
// does not lie wholly inside its container (the window's client area, a frame, a picture box), two
// controls of one container that overlap, and a status bar that does not lie along the bottom edge
// of the window.
void collectLayoutFaults(ui::qt::QtBackend& backend, ui::Form& form, const QString& context, QStringList& faults) {
  struct Shown {
    ui::Control* control;
    QWidget* widget;
  };
  std::vector<Shown> shown;
  for (ui::Control* c : form.controls()) {
    QWidget* w = backend.widget(*c);
    if (!w || !w->isVisible() || !w->parentWidget()) continue;
    // Wholly left of or above its container: put out of sight, as inactive tab pages are.
    const QRect at = w->geometry();
    if (at.right() < 0 || at.bottom() < 0) continue;
    shown.push_back({c, w});
  }
  // Graphical controls are drawn on the background, under the others: captions on a picture,
  // splitter bars over the edges of the lists they divide, a line drawn twice for its relief.
  auto background = [](const Shown& s) {
    return dynamic_cast<ui::Image*>(s.control) || dynamic_cast<ui::Line*>(s.control);
  };
  // The pages of a tab strip lie on it.
  auto onPage = [](const Shown& strip, const Shown& page) {
    return dynamic_cast<ui::TabStrip*>(strip.control) && strip.widget->geometry().contains(page.widget->geometry());
  };
  const QString where = QStringLiteral(" (%1%2)").arg(QLatin1String(languageName(lang::LanguageResources::language())),
                                                      context.isEmpty() ? QString() : QStringLiteral(", ") + context);
  auto name = [&](const Shown& s) { return form.Name() + QLatin1Char('.') + s.control->qualifiedName(); };
  for (size_t i = 0; i < shown.size(); ++i) {
    const Shown& a = shown[i];
    const QRect room = a.widget->parentWidget()->rect();
    const QRect at = a.widget->geometry();
    if (!room.contains(at))
      faults << QStringLiteral("%1%2: %3 lies outside its container of %4 x %5 px")
                    .arg(name(a), where, pixels(at))
                    .arg(room.width())
                    .arg(room.height());
    if (dynamic_cast<ui::StatusBar*>(a.control) && a.widget->parentWidget() == backend.window(form)->client() &&
        (at.bottom() != room.bottom() || at.left() != 0 || at.width() != room.width()))
      faults << QStringLiteral("%1%2: the status bar %3 does not lie along the bottom edge of the window (%4 x %5 px)")
                    .arg(name(a), where, pixels(at))
                    .arg(room.width())
                    .arg(room.height());
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Shown& b = shown[j];
      if (b.widget->parentWidget() != a.widget->parentWidget() || background(a) || background(b) || onPage(a, b) ||
          onPage(b, a))
        continue;
      const QRect both = at.intersected(b.widget->geometry());
      if (!both.isEmpty())
        faults << QStringLiteral("%1 and %2%3 overlap by %4 x %5 px: %6 and %7")
                      .arg(name(a), name(b), where)
                      .arg(both.width())
                      .arg(both.height())
                      .arg(pixels(at), pixels(b.widget->geometry()));
    }
  }
}

const char* const MisfitAdvice =
    "Captions that do not fit their controls (shorten the text in resources/lang, or widen the control):\n  ";
const char* const LayoutAdvice = "Controls cut off or overlapping (move or size them in the window's design):\n  ";

// Windows are loaded here without the server or selection their commands first ask for, so a
// load may meet an error or tell the user something: message boxes answer at once, and an error
// goes on with the next statement. A modal window is handed to the test's `inModal` while it is
// shown, which closes it.
class QuietQtBackend : public ui::qt::QtBackend {
 public:
  int msgBox(const QString&, int, const QString&) override { return ui::vbOK; }
  void runModalForm(ui::Form& form) override {
    if (inModal) inModal(form);
    QtBackend::runModalForm(form);
  }
  std::function<void(ui::Form&)> inModal;
};

class CaptionFitTest : public QtProgramTest {
 protected:
  std::unique_ptr<ui::qt::QtBackend> makeBackend() override { return std::make_unique<QuietQtBackend>(); }
  QuietQtBackend& quiet() { return static_cast<QuietQtBackend&>(*backend); }
};

TEST_P(CaptionFitTest, EveryCaptionFitsAndEveryControlLiesWhole) {
  QStringList misfits;
  QStringList faults;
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
    collectMisfits(*backend, form, false, QString(), misfits);
    collectLayoutFaults(*backend, form, QString(), faults);
    // A window the user can size is checked again larger: the controls follow its edges.
    const int border = form.BorderStyle();
    if (form.isLoaded() && form.Visible() && (border == ui::vbSizable || border == ui::vbSizableToolWindow)) {
      form.userResize(form.Width() + 2250, form.Height() + 1500);
      loop->drain();
      backend->flush();
      collectLayoutFaults(*backend, form, QStringLiteral("enlarged"), faults);
    }
  }
  EXPECT_GT(windows, 1);  // the program's windows were found
  EXPECT_TRUE(misfits.isEmpty()) << MisfitAdvice << misfits.join(QStringLiteral("\n  ")).toStdString();
  EXPECT_TRUE(faults.isEmpty()) << LayoutAdvice << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The item-definition dialogs, which open only from a branch of a vendor server that the navigator
// browses: the vendor servers of the built-in world are connected, and each dialog is opened by a
// click on a branch's new-definition node and checked as shown, then again after each data type of
// its list is chosen (the range and bit captions follow the type).
class DefinitionCaptionTest : public CaptionFitTest {
 protected:
  QByteArray world() override { return opc::World::builtInJson(); }

  void SetUp() override {
    CaptionFitTest::SetUp();
    // The user's way to the dialogs meets no run-time error.
    rt::kit::setAnswerer([](int32_t number, const QString& description, const QString&, const QString& procedure) {
      ADD_FAILURE() << "run-time error " << number << " in " << procedure.toStdString() << ": "
                    << description.toStdString();
      return rt::kit::AnswerLeave;
    });
    // The new-group dialog that follows a connect creates the group whose command items the
    // navigator's vendor commands use.
    quiet().inModal = [this](ui::Form& f) {
      if (f.Name() != QLatin1String("AddNewGroup")) return;
      driver.type(QStringLiteral("AddNewGroup.GroupName"), Group);
      driver.click(QStringLiteral("AddNewGroup.cmdDone"));
    };
  }
  void TearDown() override {
    quiet().inModal = nullptr;
    CaptionFitTest::TearDown();
  }

  frmNavigator& nav() { return *forms::frmNavigator; }

  // Connects the server and has the navigator browse it, as the navigator's commands open it.
  void browse(const QString& progId) {
    connectServer(progId);
    ASSERT_TRUE(forms::Form1->ReturnMyOPCServer()) << progId.toStdString();
    CurrentGroupName = Group;
    nav().Show();
    nav().SetServer(forms::Form1->ReturnMyOPCServer());
    loop->drain();
  }
  // Opens the nodes down to the branch with their plus buttons and clicks the branch's
  // new-definition node; `check` runs while the dialog is shown, which is cancelled afterwards.
  // False when no dialog opened.
  bool openDefinition(const QStringList& path, const std::function<void(ui::Form&)>& check) {
    for (const QString& key : path) {
      const ui::NodeRef node = nav().NavigatorTreeView.Nodes().find(key);
      if (!node) return false;
      if (!node->Expanded()) userOn(QStringLiteral("expand"), key);
    }
    userOn(QStringLiteral("click"), path.back());
    const QString nodeKey = deftest::newDefinitionNode(nav(), path.back());
    if (nodeKey.isEmpty()) return false;
    bool opened = false;
    quiet().inModal = [&](ui::Form& f) {
      if (f.Name() != QLatin1String("NewDefinitionForm") && f.Name() != QLatin1String("New20DefinitionForm")) return;
      opened = true;
      loop->drain();
      backend->flush();
      check(f);
      if (f.isLoaded() && f.Visible()) driver.click(f.Name() + QStringLiteral(".Cancel"));
    };
    userOn(QStringLiteral("click"), nodeKey);
    loop->drain();
    quiet().inModal = nullptr;
    return opened;
  }
  // The user's action on a node of the navigator's tree.
  void userOn(const QString& action, const QString& key) {
    try {
      driver.item(Tree, action, key);
    } catch (const ui::ScriptFailure& f) {
      ADD_FAILURE() << f.message.toStdString();
    }
    loop->drain();
  }
  // The form's captions as shown now, then after each entry of the data-type box is chosen.
  void checkEachType(ui::Form& f, ui::ComboBox& types, const QString& typesPath, const QString& context,
                     QStringList& misfits, QStringList& faults) {
    collectMisfits(*backend, f, true, context, misfits);
    collectLayoutFaults(*backend, f, context, faults);
    if (!types.Visible() || !types.Enabled()) return;  // some frames open another field first
    QStringList names;
    for (int i = 0; i < types.ListCount(); ++i) names << types.List(i);
    for (const QString& name : names) {
      try {
        driver.select(typesPath, name);
      } catch (const ui::ScriptFailure& e) {
        ADD_FAILURE() << e.message.toStdString();
      }
      loop->drain();
      backend->flush();
      collectMisfits(*backend, f, true, context + QStringLiteral(", type ") + name, misfits);
      collectLayoutFaults(*backend, f, context + QStringLiteral(", type ") + name, faults);
    }
  }

  const QString Tree = QStringLiteral("frmNavigator.NavigatorTreeView");
  const QString Group = QStringLiteral("G1");
};

// The older dialog on the DA 1.0 vendor server: wide with the count column on a ZQ connection,
// narrow without it elsewhere, and wide again on a ZQ connection after a narrow opening.
TEST_P(DefinitionCaptionTest, TheOlderDefinitionDialogsCaptionsAndControlsFit) {
  browse(QStringLiteral("Velmora.OPCServer.DA1.1"));
  ASSERT_EQ(ServerOPCVersion, 1);
  QStringList misfits;
  QStringList faults;
  const QStringList paths[] = {
      {QStringLiteral("[ZQ:PLC_2]"), QStringLiteral("[ZQ:PLC_2].DB"), QStringLiteral("[ZQ:PLC_2].DB.DB1")},
      {QStringLiteral("[DP:Slave_3]"), QStringLiteral("[DP:Slave_3].I")},
      {QStringLiteral("[ZQ:PLC_2]"), QStringLiteral("[ZQ:PLC_2].DB"), QStringLiteral("[ZQ:PLC_2].DB.DB1")},
  };
  for (const QStringList& path : paths) {
    const bool opened = openDefinition(path, [&](ui::Form& f) {
      auto& d = dynamic_cast<NewDefinitionForm&>(f);
      checkEachType(d, d.Datatype[0], QStringLiteral("NewDefinitionForm.Datatype(0)"), path.back(), misfits, faults);
    });
    EXPECT_TRUE(opened) << path.back().toStdString();
  }
  EXPECT_TRUE(misfits.isEmpty()) << MisfitAdvice << misfits.join(QStringLiteral("\n  ")).toStdString();
  EXPECT_TRUE(faults.isEmpty()) << LayoutAdvice << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The DA 2.0 dialog on a branch of each object type of the vendor server: every frame it shows,
// with every caption a frame can have.
TEST_P(DefinitionCaptionTest, TheDefinitionDialogsCaptionsAndControlsFitInEveryFrame) {
  browse(QStringLiteral("Korvane.OPCServer.DA.1"));
  ASSERT_EQ(ServerOPCVersion, 2);
  struct Case {
    const char* connection;
    const char* branch;  // of the object type in the comment
  };
  const Case cases[] = {
      {"DP_Master", "DP:[Master]Slave_3"},       // 1: DP
      {"PLC_1", "ZQ:[PLC_1]DB5"},                // 2: ZQ data
      {"PLC_1", "ZQ:[PLC_1]BRCV_5"},             // 3: block receive
      {"PLC_1", "ZQ:[PLC_1]BSEND_7"},            // 4: block send
      {"PLC_1", "ZQ:[PLC_1]Scan"},               // 5: scan
      {"PLC_1", "ZQ:[PLC_1]Aliases"},            // 6: alias branch
      {"PLC_1", "ZQ:[PLC_1]Timers"},             // 7: timers and counters
      {"PLC_1", "ZQ:[PLC_1]Inputs"},             // 8: ZQ data, inputs
      {"PLC_1", "ZQ:[PLC_1]Outputs"},            // 9: ZQ data, outputs
      {"PLC_1", "ZQ:[PLC_1]Markers"},            // 10: ZQ data, flags
      {"PLC_1", "ZQ:[PLC_1]DB6"},                // 11: ZQ data blocks
      {"DP_Master", "DP:[Master]Slave_4"},       // 12: DP
      {"DP_Master", "DP:[Master]Slave_5"},       // 16: DP
      {"PROFINET", "PN:[Controller]Device_1"},   // 20: PROFINET IO
      {"PROFINET", "PN:[Controller]Device_2"},   // 21: PROFINET IO
      {"PROFINET", "PN:[Controller]Records_1"},  // 22: data record
      {"PROFINET", "PN:[Controller]Records_2"},  // 23: data record
  };
  QStringList misfits;
  QStringList faults;
  std::set<int> frames;
  for (const Case& c : cases) {
    const QString branch = QString::fromLatin1(c.branch);
    const bool opened = openDefinition({QString::fromLatin1(c.connection), branch}, [&](ui::Form& f) {
      auto& d = dynamic_cast<New20DefinitionForm&>(f);
      const int frame = d.frameIndex();
      ASSERT_GE(frame, 0) << c.branch;
      frames.insert(frame);
      checkEachType(d, d.Datatype[frame], QStringLiteral("New20DefinitionForm.Datatype(%1)").arg(frame), branch,
                    misfits, faults);
      // Extended addressing shows the PROFINET IO frame's reference number and length.
      if (frame == 7) {
        try {
          driver.click(QStringLiteral("New20DefinitionForm.chkExtended(7)"));
        } catch (const ui::ScriptFailure& e) {
          ADD_FAILURE() << e.message.toStdString();
        }
        loop->drain();
        backend->flush();
        EXPECT_TRUE(d.RangeSelectRefNo[7].Visible());
        collectMisfits(*backend, d, true, branch + QStringLiteral(", extended"), misfits);
        collectLayoutFaults(*backend, d, branch + QStringLiteral(", extended"), faults);
      }
      // The alias row, as a complete definition shows it.
      d.AliasName[frame].setVisible(true);
      loop->drain();
      backend->flush();
      collectLayoutFaults(*backend, d, branch + QStringLiteral(", alias row"), faults);
    });
    EXPECT_TRUE(opened) << c.branch;
  }
  EXPECT_EQ(frames.size(), 9u);  // every frame was shown
  EXPECT_TRUE(misfits.isEmpty()) << MisfitAdvice << misfits.join(QStringLiteral("\n  ")).toStdString();
  EXPECT_TRUE(faults.isEmpty()) << LayoutAdvice << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The older dialog as the user types into its window, on a DA 1.0 vendor server whose data block
// has a word type with a lower limit of 10 and a byte type up to the largest 32-bit number: an
// address below the lower limit is typed digit by digit, the count then runs from 1, and at the
// largest upper limit the count's limits are counted without overflow and fit their label.
class OlderDefinitionInputTest : public DefinitionCaptionTest {
 protected:
  QByteArray world() override {
    return QByteArrayLiteral(R"({"local": {"servers": [
      {"progId": "Korvane.Test.DA1", "da": 1, "minUpdateRate": 100, "space": {"branches": [
        {"name": "[ZQ:PLC_2]", "branches": [
          {"name": "DB", "objectKey": "DB", "branches": [
            {"name": "DB1", "objectKey": "DB1", "scope": [["W", "10", "100"], ["B", "0", "2147483647"]]}]}]}]}}]}})");
  }
  // Digits typed into a text box's widget, key by key.
  void typeDigits(ui::TextBox& box, const QString& digits) {
    QWidget* edit = backend->widget(box);
    ASSERT_NE(edit, nullptr);
    for (QChar c : digits) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &release);
    }
    loop->drain();
    backend->flush();
  }
  QString shown(ui::Control& c) {
    if (auto* edit = qobject_cast<QLineEdit*>(backend->widget(c))) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(backend->widget(c))) return label->text();
    return QStringLiteral("<no text widget>");
  }
};

TEST_P(OlderDefinitionInputTest, AnAddressBelowALowerLimitOf10CanBeTyped) {
  browse(QStringLiteral("Korvane.Test.DA1"));
  QStringList misfits;
  const QString to = QLatin1Char('\n') + lang::LanguageResources::Text(1315) + QLatin1Char('\n');
  const bool opened = openDefinition(
      {QStringLiteral("[ZQ:PLC_2]"), QStringLiteral("[ZQ:PLC_2].DB"), QStringLiteral("[ZQ:PLC_2].DB.DB1")},
      [&](ui::Form& f) {
        auto& d = dynamic_cast<NewDefinitionForm&>(f);
        driver.select(QStringLiteral("NewDefinitionForm.Datatype(0)"), QStringLiteral("W"));
        backend->flush();
        EXPECT_EQ(shown(d.Range[0]), QStringLiteral("10") + to + QStringLiteral("100"));
        typeDigits(d.RangeSelect[0], QStringLiteral("9"));
        EXPECT_EQ(shown(d.RangeSelect[0]), QStringLiteral("9"));
        EXPECT_FALSE(backend->widget(d.RangeSelect[2])->isEnabled());
        EXPECT_FALSE(backend->widget(d.cmdOK)->isEnabled());
        typeDigits(d.RangeSelect[0], QStringLiteral("5"));
        EXPECT_EQ(shown(d.RangeSelect[0]), QStringLiteral("95"));
        EXPECT_TRUE(backend->widget(d.RangeSelect[2])->isEnabled());
        EXPECT_EQ(shown(d.Range[2]), QStringLiteral("1") + to + QStringLiteral("6"));

        driver.select(QStringLiteral("NewDefinitionForm.Datatype(0)"), QStringLiteral("B"));
        d.RangeSelect[0].setText(QString());
        typeDigits(d.RangeSelect[0], QStringLiteral("0"));
        EXPECT_EQ(shown(d.Range[2]), QStringLiteral("1") + to + QStringLiteral("2147483647"));
        collectMisfits(*backend, d, true, QStringLiteral("the largest count"), misfits);
      });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(misfits.isEmpty()) << MisfitAdvice << misfits.join(QStringLiteral("\n  ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, CaptionFitTest, ::testing::Values(lang::Language::German, lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Languages, DefinitionCaptionTest,
                         ::testing::Values(lang::Language::German, lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

INSTANTIATE_TEST_SUITE_P(Languages, OlderDefinitionInputTest,
                         ::testing::Values(lang::Language::German, lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
