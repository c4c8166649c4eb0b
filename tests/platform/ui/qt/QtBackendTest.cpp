// The Qt Widgets backend, offscreen: a picture of a sample window, and the paths by which Qt's
// input reaches the model and the model's state reaches the widgets.
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataObject.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/qt/FormWindow.h"
#include "platform/ui/qt/GridView.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtGridPrinter.h"
#include "platform/ui/qt/QtSupport.h"
#include "tests/support/FileDialogUser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStyleOption>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "test_ui_qt";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// A window with one control of most kinds, laid out as a small desktop dialog.
class SampleForm : public ui::Form {
 public:
  SampleForm() : Form(QStringLiteral("frmSample")) {
    setCaption(QStringLiteral("Sample"));
    Move(0, 0, 9000, 6600);
    mnuFile.setCaption(QStringLiteral("&File"));
    mnuFileOpen.setCaption(QStringLiteral("&Open..."));
    mnuFileOpen.setShortcut(ui::vbKeyF3);
    mnuFileExit.setCaption(QStringLiteral("E&xit"));
    mnuHelp.setCaption(QStringLiteral("&Help"));
    mnuHelpAbout.setCaption(QStringLiteral("&About"));

    toolbar.Move(0, 0, 9000, 420);
    images.addIcons({QStringLiteral("connect"), QStringLiteral("disconnect"), QStringLiteral("server"),
                     QStringLiteral("group-active")});
    toolbar.setImageList(&images);
    toolbar.Buttons().Add(0, QStringLiteral("Connect"), QString(), ui::tbrDefault, 1);
    toolbar.Buttons().Add(0, QStringLiteral("Disconnect"), QString(), ui::tbrDefault, 2);

    tree.Move(60, 480, 2700, 3000);
    tree.setImageList(&images);
    auto root = tree.Nodes().Add({}, ui::tvwLast, QStringLiteral("root"), QStringLiteral("Local servers"), 3);
    for (int i = 1; i <= 3; ++i)
      tree.Nodes().Add(root, ui::tvwChild, QStringLiteral("s%1").arg(i), QStringLiteral("Server %1").arg(i), 3);
    tree.Nodes().Add(QStringLiteral("s1"), ui::tvwChild, QStringLiteral("g1"), QStringLiteral("Group 1"), 4);
    root->setExpanded(true);

    grid.Move(2820, 480, 6120, 3000);
    grid.setGridColumnLimit(3);
    grid.setGridRowLimit(20);
    grid.setGridHeaderText(1, QStringLiteral("Item"));
    grid.setGridHeaderText(2, QStringLiteral("Value"));
    grid.setGridHeaderText(3, QStringLiteral("Quality"));
    grid.setGridColumnWidth(1, 2400);
    for (int r = 1; r <= 8; ++r) {
      grid.setGridCellText(r, 1, QStringLiteral("Random.Int%1").arg(r));
      grid.setGridCellText(r, 2, QString::number(r * 17));
      grid.setGridCellText(r, 3, QStringLiteral("Good"));
    }
    grid.GridSetSelection(2, 1, 3, 3);

    lblName.Move(60, 3600, 1200, 255);
    lblName.setCaption(QStringLiteral("&Name:"));
    txtName.Move(1320, 3570, 2400, 315);
    txtName.setText(QStringLiteral("Group 1"));
    chkActive.Move(3900, 3570, 1500, 315);
    chkActive.setCaption(QStringLiteral("&Active"));
    chkActive.setValue(ui::vbChecked);
    fraRate.Move(60, 4020, 3600, 900);
    fraRate.setCaption(QStringLiteral("Update rate"));
    optFast.setContainer(&fraRate);
    optFast.Move(120, 300, 1500, 315);
    optFast.setCaption(QStringLiteral("Fast"));
    optFast.setValue(true);
    optSlow.setContainer(&fraRate);
    optSlow.Move(1800, 300, 1500, 315);
    optSlow.setCaption(QStringLiteral("Slow"));
    cboLocale.Move(3900, 4080, 2400, 315);
    cboLocale.setStyle(ui::vbComboDropDownList);
    cboLocale.AddItem(QStringLiteral("English"));
    cboLocale.AddItem(QStringLiteral("German"));
    cboLocale.setListIndex(0);
    lstItems.Move(6420, 3600, 2520, 1320);
    lstItems.AddItem(QStringLiteral("Bucket Brigade"));
    lstItems.AddItem(QStringLiteral("Random"));
    lstItems.AddItem(QStringLiteral("Saw-toothed Waves"));
    lstItems.setListIndex(1);
    progress.Move(60, 5040, 3600, 240);
    progress.setValue(40);
    cmdOK.Move(6420, 5040, 1200, 375);
    cmdOK.setCaption(QStringLiteral("OK"));
    cmdOK.setDefault(true);
    cmdCancel.Move(7740, 5040, 1200, 375);
    cmdCancel.setCaption(QStringLiteral("Cancel"));
    cmdCancel.setCancel(true);
    status.Move(0, 5520, 9000, 300);
    status.Panels().Item(1)->setText(QStringLiteral("Connected"));
    status.Panels().Add(0, QStringLiteral("time"), QStringLiteral("12:00:00"));
  }

  ui::Menu mnuFile{this, QStringLiteral("mnuFile")};
  ui::Menu mnuFileOpen{this, QStringLiteral("mnuFileOpen"), &mnuFile};
  ui::Menu mnuFileExit{this, QStringLiteral("mnuFileExit"), &mnuFile};
  ui::Menu mnuHelp{this, QStringLiteral("mnuHelp")};
  ui::Menu mnuHelpAbout{this, QStringLiteral("mnuHelpAbout"), &mnuHelp};
  ui::ImageList images{this, QStringLiteral("images")};
  ui::Toolbar toolbar{this, QStringLiteral("toolbar")};
  ui::TreeView tree{this, QStringLiteral("tree")};
  ui::Grid grid{this, QStringLiteral("grid")};
  ui::Label lblName{this, QStringLiteral("lblName")};
  ui::TextBox txtName{this, QStringLiteral("txtName")};
  ui::CheckBox chkActive{this, QStringLiteral("chkActive")};
  ui::Frame fraRate{this, QStringLiteral("fraRate")};
  ui::OptionButton optFast{this, QStringLiteral("optFast")};
  ui::OptionButton optSlow{this, QStringLiteral("optSlow")};
  ui::ComboBox cboLocale{this, QStringLiteral("cboLocale")};
  ui::ListBox lstItems{this, QStringLiteral("lstItems")};
  ui::ProgressBar progress{this, QStringLiteral("progress")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};
  ui::CommandButton cmdCancel{this, QStringLiteral("cmdCancel")};
  ui::StatusBar status{this, QStringLiteral("status")};
};

class QtBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
    backend_ = &ui::qt::QtBackend::install();
  }
  void TearDown() override {
    for (auto& f : forms_) f->unload();
    forms_.clear();
    ui::Backend::install(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    rt::EventLoop::install(std::move(previousLoop_));
  }
  template <class T>
  T& make() {
    auto f = std::make_unique<T>();
    T& ref = *f;
    forms_.push_back(std::move(f));
    return ref;
  }
  QWidget* widget(const ui::Control& c) { return backend_->widget(c); }
  // The grid printed to the PDF file `pdf` and read back as text with its layout (pdftotext, package
  // poppler-utils); empty when pdftotext did not run.
  QString printedText(ui::Grid& grid, const QString& pdf) {
    backend_->gridPrinter().setPdfOutput(pdf);
    grid.GridPrint(false);
    backend_->gridPrinter().setPdfOutput(QString());
    QProcess toText;
    toText.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!toText.waitForFinished() || toText.exitCode() != 0) return QString();
    return QString::fromUtf8(toText.readAllStandardOutput());
  }
  // What the user met in a file dialog (useFileDialog).
  struct DialogUse {
    bool cancelled = false;  // Show raised 32755
    QStringList boxes;       // the texts of the dialog's warnings and questions, in order
    QStringList titles;      // the titles of the dialog and of its boxes, each once
  };
  // Shows `dlg` (with CancelError) as a save or an open dialog and uses it as the user does: types
  // the names one after another, each once the dialog is ready for it again, closes each warning
  // and answers each question No, and cancels the dialog when no name is left. A dialog that never
  // gets ready for a name is cancelled after a while.
  static DialogUse useFileDialog(ui::CommonDialog& dlg, bool save, const QStringList& names) {
    DialogUse use;
    qsizetype typed = 0;
    int waited = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        use.titles << box->windowTitle();
        use.boxes << box->text();
        if (QAbstractButton* no = box->button(QMessageBox::No))
          no->click();
        else
          box->accept();
      } else if (auto* d = qobject_cast<QFileDialog*>(modal)) {
        use.titles << d->windowTitle();
        if (typed == names.size() || ++waited > 100)
          d->reject();
        else if (testsupport::typeFileName(*d, names[typed]))
          ++typed;
      }
    });
    user.start(20);
    try {
      save ? dlg.ShowSave() : dlg.ShowOpen();
    } catch (const rt::RuntimeError& e) {
      use.cancelled = e.Number == rt::err::DialogCancelled;
      if (!use.cancelled) throw;
    }
    use.titles.removeDuplicates();
    return use;
  }
  static void send(QObject* to, QEvent&& e) { QApplication::sendEvent(to, &e); }
  static void clickWidget(QWidget* w, QPoint at = {}) {
    if (at.isNull()) at = w->rect().center();
    const QPointF global = w->mapToGlobal(at);
    send(w, QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    send(w, QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  }

  ui::qt::QtBackend* backend_ = nullptr;
  std::unique_ptr<rt::EventLoop> previousLoop_;
  std::vector<std::unique_ptr<ui::Form>> forms_;
};

TEST_F(QtBackendTest, SampleWindowPicture) {
  SampleForm& f = make<SampleForm>();
  f.Show();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("sample.png"));
  ASSERT_TRUE(ui::qt::grabForm(f, path));
  ASSERT_TRUE(QFile::exists(path));
  QImage image(path);
  ASSERT_FALSE(image.isNull());
  // The picture is the window; offscreen there is no frame, so it has the form's twips size.
  EXPECT_EQ(image.size(), backend_->windowWidget(f)->size());
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    const int tpp = ui::qt::twipsPerPixel();
    EXPECT_EQ(image.size(), QSize(9000 / tpp, 6600 / tpp));
  }
  QSet<QRgb> colors;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colors.insert(image.pixel(x, y));
  EXPECT_GT(colors.size(), 20);
  if (qEnvironmentVariableIsSet("VINDLE_KEEP_PICTURE")) image.save(qEnvironmentVariable("VINDLE_KEEP_PICTURE"));
}

TEST_F(QtBackendTest, KeysGoThroughKeyPress) {
  SampleForm& f = make<SampleForm>();
  f.txtName.setText(QString());
  f.txtName.KeyPress = [](int& KeyAscii) {
    if (KeyAscii >= '0' && KeyAscii <= '9') KeyAscii = 0;  // digits are refused
    if (KeyAscii == 'x') KeyAscii = 'X';
  };
  f.Show();
  auto* edit = qobject_cast<QLineEdit*>(widget(f.txtName));
  ASSERT_NE(edit, nullptr);
  for (QChar c : QStringLiteral("a1b2x")) {
    const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.unicode() - 'a');
    send(edit, QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
    send(edit, QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
  }
  EXPECT_EQ(f.txtName.Text(), QStringLiteral("abX"));
  EXPECT_EQ(edit->text(), QStringLiteral("abX"));
  EXPECT_EQ(edit->cursorPosition(), 3);
  // Backspace is the model's too.
  send(edit, QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")));
  EXPECT_EQ(f.txtName.Text(), QStringLiteral("ab"));
  EXPECT_EQ(edit->text(), QStringLiteral("ab"));
  // Tab moves the model's focus; Qt's focus follows it.
  send(edit, QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
  EXPECT_EQ(f.ActiveControl(), &f.chkActive);
  EXPECT_EQ(backend_->windowWidget(f)->focusWidget(), widget(f.chkActive));
}

// Ctrl+V in a multi-line box: the pasted lines reach the editor in one edit of its document
// (not one per character), with the caret after them.
TEST_F(QtBackendTest, PasteIsOneEditOfTheEditorsDocument) {
  SampleForm& f = make<SampleForm>();
  f.txtName.setMultiLine(true);
  f.txtName.setText(QStringLiteral("head\r\n"));
  f.Show();
  f.txtName.setSelStart(6);
  auto* edit = qobject_cast<QPlainTextEdit*>(widget(f.txtName));
  ASSERT_NE(edit, nullptr);
  int edits = 0;
  QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [&edits] { ++edits; });
  QString ids;
  for (int i = 1; i <= 500; ++i) ids += QStringLiteral("Big.Tag%1\r\n").arg(i, 5, 10, QLatin1Char('0'));
  ui::Clipboard::SetText(ids);
  send(edit, QKeyEvent(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(22))));
  EXPECT_EQ(f.txtName.Text(), QStringLiteral("head\r\n") + ids);
  QString shown = f.txtName.Text();
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  EXPECT_EQ(edit->toPlainText(), shown);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(edit->textCursor().position(), shown.size());
}

TEST_F(QtBackendTest, ButtonAndCheckBoxClicksRunTheModel) {
  SampleForm& f = make<SampleForm>();
  int clicks = 0;
  f.cmdOK.Click = [&] { ++clicks; };
  QStringList checks;
  f.chkActive.Click = [&] { checks << QString::number(f.chkActive.Value()); };
  f.Show();
  clickWidget(widget(f.cmdOK));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(f.ActiveControl(), &f.cmdOK);
  auto* check = qobject_cast<QCheckBox*>(widget(f.chkActive));
  ASSERT_NE(check, nullptr);
  clickWidget(check);
  EXPECT_EQ(f.chkActive.Value(), ui::vbUnchecked);
  EXPECT_EQ(check->checkState(), Qt::Unchecked);
  // A value set by code shows, and raises Click as the platform does.
  f.chkActive.setValue(ui::vbGrayed);
  EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(checks, QStringList({QStringLiteral("0"), QStringLiteral("2")}));
}

TEST_F(QtBackendTest, GridShowsTheModelsCells) {
  SampleForm& f = make<SampleForm>();
  f.Show();
  auto* view = dynamic_cast<ui::qt::GridView*>(backend_->window(f)->viewOf(&f.grid));
  ASSERT_NE(view, nullptr);
  QAbstractItemModel* m = view->tableModel();
  EXPECT_EQ(m->rowCount(), 20);
  EXPECT_EQ(m->columnCount(), 3);
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
  EXPECT_EQ(m->data(m->index(2, 1)).toString(), QStringLiteral("51"));
  f.grid.setGridRowLimit(20000);
  for (int r = 1; r <= 20000; ++r) f.grid.setGridCellText(r, 2, QString::number(r * 3));
  backend_->flush();
  EXPECT_EQ(m->rowCount(), 20000);
  EXPECT_EQ(m->data(m->index(2, 1)).toString(), QStringLiteral("9"));
  EXPECT_EQ(m->data(m->index(19999, 1)).toString(), QStringLiteral("60000"));
  EXPECT_FALSE(f.grid.model().hasDirtyRows());
  f.grid.setGridColumnHidden(3, true);
  EXPECT_TRUE(view->table()->isColumnHidden(2));
}

TEST_F(QtBackendTest, GridClickSelectsTheCellUnderThePointer) {
  SampleForm& f = make<SampleForm>();
  QString clicked;
  f.grid.Click = [&](int r, int c) { clicked = QStringLiteral("%1,%2").arg(r).arg(c); };
  f.Show();
  auto* view = dynamic_cast<ui::qt::GridView*>(backend_->window(f)->viewOf(&f.grid));
  ASSERT_NE(view, nullptr);
  QAbstractItemView* table = view->table();
  QAbstractItemModel* m = view->tableModel();
  const QRect cell = table->visualRect(m->index(4, 1));  // row 5, column 2
  clickWidget(table->viewport(), cell.center());
  EXPECT_EQ(clicked, QStringLiteral("5,2"));
  EXPECT_EQ(f.grid.GridSelectionCount(), 1);
  EXPECT_EQ(f.grid.GridGetSelection(0), (ui::GridRange{5, 2, 5, 2}));
}

TEST_F(QtBackendTest, TreeClickAndExpanderGoToTheModel) {
  SampleForm& f = make<SampleForm>();
  QString clicked;
  f.tree.NodeClick = [&](ui::NodeRef n) { clicked = n->Key(); };
  for (int i = 0; i < 5000; ++i)
    f.tree.Nodes().Add(QStringLiteral("s2"), ui::tvwChild, QStringLiteral("x%1").arg(i),
                       QStringLiteral("Item %1").arg(i));
  f.Show();
  backend_->flush();
  auto* area = qobject_cast<QAbstractScrollArea*>(widget(f.tree));
  ASSERT_NE(area, nullptr);
  const int rowPx = f.tree.itemHeight() / ui::qt::twipsPerPixel();
  // Rows: root, s1, s2, s3. A click on the text of row 3 (s2) selects it.
  const int indent = f.tree.Indentation() / ui::qt::twipsPerPixel();
  clickWidget(area->viewport(), QPoint(2 * indent + 30, 2 * rowPx + rowPx / 2));
  EXPECT_EQ(clicked, QStringLiteral("s2"));
  EXPECT_EQ(f.tree.SelectedItem()->Key(), QStringLiteral("s2"));
  // Its plus opens it without a NodeClick.
  clicked.clear();
  clickWidget(area->viewport(), QPoint(indent + indent / 2, 2 * rowPx + rowPx / 2));
  EXPECT_TRUE(f.tree.Nodes().Item(QStringLiteral("s2"))->Expanded());
  EXPECT_TRUE(clicked.isEmpty());
  EXPECT_EQ(f.tree.visibleNodes().size(), 5004u);
}

TEST_F(QtBackendTest, DragAndDropCarriesTheModelsData) {
  SampleForm& f = make<SampleForm>();
  const int format = ui::RegisterClipboardFormatA(QStringLiteral("MyTestFormat"));
  f.lblName.OLEStartDrag = [&](ui::DataObject& data, int& allowed) {
    data.SetData(rt::Variant(QStringLiteral("Random.Int4")), format);
    allowed = ui::vbDropEffectCopy;
  };
  int completed = -1;
  f.lblName.OLECompleteDrag = [&](int& effect) { completed = effect; };
  f.lstItems.setOLEDropMode(ui::vbOLEDropManual);
  QStringList states;
  f.lstItems.OLEDragOver = [&](ui::DataObject& data, int& effect, int, int, float, float, int state) {
    states << QString::number(state);
    effect = data.GetFormat(format) ? ui::vbDropEffectCopy : ui::vbDropEffectNone;
  };
  QString dropped;
  f.lstItems.OLEDragDrop = [&](ui::DataObject& data, int&, int, int, float, float) {
    dropped = data.GetData(format).toString();
  };
  f.Show();
  QWidget* target = widget(f.lstItems);
  ASSERT_NE(target, nullptr);
  // The pointer enters the list, moves and drops there.
  backend_->setDragRunner([&](QDrag& drag) {
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(target)->viewport();
    const QPoint at(20, 10);
    send(viewport, QDragEnterEvent(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier));
    send(viewport, QDragMoveEvent(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier));
    send(viewport, QDropEvent(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier));
  });
  f.lblName.OLEDrag();
  EXPECT_EQ(states, QStringList({QString::number(ui::vbEnter), QString::number(ui::vbOver)}));
  EXPECT_EQ(dropped, QStringLiteral("Random.Int4"));
  EXPECT_EQ(completed, ui::vbDropEffectCopy);
}

TEST_F(QtBackendTest, ModalFormAndMessageBoxKeepTimersRunning) {
  SampleForm& owner = make<SampleForm>();
  owner.Show();
  SampleForm& dialog = make<SampleForm>();
  int ticks = 0;
  ui::Timer timer{&owner, QStringLiteral("tmr")};
  timer.setInterval(5);
  timer.Timer = [&] {
    if (++ticks == 3) dialog.Hide();
  };
  timer.formLoaded();
  dialog.Show(ui::vbModal, &owner);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_GE(ticks, 3);
  // A message box: answered by a timer that presses its second button.
  QTimer::singleShot(20, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
      box->button(QMessageBox::No)->click();
  });
  const int answer = ui::MsgBox(QStringLiteral("Save the project?"), ui::vbYesNoCancel | ui::vbQuestion);
  EXPECT_EQ(answer, ui::vbNo);
  timer.formUnloaded();
}

// Qt's own texts follow the program's language: the buttons of a message box in German.
TEST_F(QtBackendTest, MessageBoxButtonsSpeakTheProgramsLanguage) {
  struct Case {
    lang::Language language;
    QString yes, no, cancel;
  };
  const Case cases[] = {
      {lang::Language::German, QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Abbrechen")},
      {lang::Language::English, QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")}};
  for (const Case& c : cases) {
    lang::LanguageResources::setLanguage(c.language);
    QStringList shown;
    QTimer::singleShot(20, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) shown << box->button(b)->text();
        box->button(QMessageBox::Cancel)->click();
      }
    });
    EXPECT_EQ(ui::MsgBox(QStringLiteral("?"), ui::vbYesNoCancel), ui::vbCancel);
    EXPECT_EQ(shown, QStringList({c.yes, c.no, c.cancel}));
  }
  lang::LanguageResources::reset();
}

TEST_F(QtBackendTest, GridPrintsToPdfWithHeaderAndFooter) {
  SampleForm& f = make<SampleForm>();
  f.grid.setGridRowLimit(400);
  for (int r = 1; r <= 400; ++r) f.grid.setGridCellText(r, 1, QStringLiteral("Row %1").arg(r));
  f.grid.setGridPrintHeader(QStringLiteral("Items"));
  f.grid.setGridPrintFooter(QStringLiteral("Page &P of &N"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("items.pdf"));
  backend_->gridPrinter().setPdfOutput(pdf);
  f.grid.GridPrint(false);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF"));
  EXPECT_GT(f.grid.lastPrintJob().size(), 1u);
  EXPECT_EQ(backend_->gridPrinter().lastPageCount(), static_cast<int>(f.grid.lastPrintJob().size()));
  EXPECT_EQ(f.grid.lastPrintJob().back().footer, QStringLiteral("Page %1 of %1").arg(f.grid.lastPrintJob().size()));
}

// The PDF of a small grid read back as text (pdftotext, package poppler-utils): every page has the
// header and its own page number in the footer, the column headings, and its band of rows; each
// row is printed once, in order, and a hidden column is not printed.
TEST_F(QtBackendTest, GridPdfPagesHoldHeaderFooterAndTheirRows) {
  SampleForm& f = make<SampleForm>();
  const int rows = 60;
  f.grid.setGridRowLimit(rows + 1);
  f.grid.setGridColumnLimit(3);
  f.grid.setGridHeaderText(1, QStringLiteral("ItemName"));
  f.grid.setGridHeaderText(2, QStringLiteral("Secret"));
  f.grid.setGridHeaderText(3, QStringLiteral("Reading"));
  f.grid.setGridColumnHidden(2, true);
  for (int r = 1; r <= rows; ++r) {
    f.grid.setGridCellText(r, 1, QStringLiteral("Item%1").arg(r, 3, 10, QLatin1Char('0')));
    f.grid.setGridCellText(r, 2, QStringLiteral("Hidden%1").arg(r));
    f.grid.setGridCellText(r, 3, QStringLiteral("Value%1").arg(r));
  }
  f.grid.GridRowHeightFixed(1, rows, 600, false);
  const double cm = 1 / 2.54;
  f.grid.setGridPrintMargins(2 * cm, cm, 2 * cm, 2 * cm);
  f.grid.setGridPrintHeaderFooterMargins(cm, cm);
  f.grid.setGridPrintOption(5, true);
  f.grid.setGridPrintHeader(QStringLiteral("The group G1"));
  f.grid.setGridPrintFooter(QStringLiteral("Page &P / &N"));
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
  const QString printed = printedText(f.grid, pdf);
  ASSERT_FALSE(printed.isEmpty()) << "pdftotext (package poppler-utils) is needed";
  QStringList pages = printed.split(QLatin1Char('\f'));
  if (pages.size() > 1 && pages.back().trimmed().isEmpty()) pages.removeLast();
  const int n = static_cast<int>(pages.size());
  ASSERT_GT(n, 1);
  EXPECT_EQ(n, backend_->gridPrinter().lastPageCount());

  int next = 1;  // the next row expected
  for (int p = 1; p <= n; ++p) {
    SCOPED_TRACE(p);
    const QString& page = pages[p - 1];
    EXPECT_TRUE(page.contains(QStringLiteral("The group G1")));
    EXPECT_TRUE(page.contains(QStringLiteral("Page %1 / %2").arg(p).arg(n)));
    EXPECT_TRUE(page.contains(QStringLiteral("ItemName")) && page.contains(QStringLiteral("Reading")));
    EXPECT_FALSE(page.contains(QStringLiteral("Secret")) || page.contains(QStringLiteral("Hidden")));
    EXPECT_LT(page.indexOf(QStringLiteral("The group G1")), page.indexOf(QStringLiteral("ItemName")));
    int onPage = 0;
    while (next <= rows && page.contains(QStringLiteral("Item%1").arg(next, 3, 10, QLatin1Char('0')))) {
      EXPECT_TRUE(page.contains(QStringLiteral("Value%1 ").arg(next)) ||
                  page.contains(QStringLiteral("Value%1\n").arg(next)));
      ++next;
      ++onPage;
    }
    EXPECT_GT(onPage, 0);
  }
  EXPECT_EQ(next, rows + 1);
}

// The printed columns take the widths of their texts, not the screen's: item IDs and time stamps
// in columns narrow on the screen come out whole.
TEST_F(QtBackendTest, GridPdfShowsTextsWholeInColumnsNarrowOnTheScreen) {
  SampleForm& f = make<SampleForm>();
  const QString id = QStringLiteral("Types.Typical.Item.Identifier.0001");
  const QString stamp = QStringLiteral("14.12.2026 17:36:20.123");
  f.grid.setGridRowLimit(3);
  f.grid.setGridColumnLimit(3);
  f.grid.setGridHeaderText(1, QStringLiteral("Item ID"));
  f.grid.setGridHeaderText(2, QStringLiteral("Quality"));
  f.grid.setGridHeaderText(3, QStringLiteral("Time stamp"));
  for (int c = 1; c <= 3; ++c) f.grid.setGridColumnWidth(c, 600);
  for (int r = 1; r <= 2; ++r) {
    f.grid.setGridCellText(r, 1, id);
    f.grid.setGridCellText(r, 2, QStringLiteral("Good"));
    f.grid.setGridCellText(r, 3, stamp);
  }
  f.grid.setGridPrintOption(1, true);
  f.grid.setGridPrintOption(5, true);
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("narrow.pdf"));
  const QString text = printedText(f.grid, pdf);
  ASSERT_FALSE(text.isEmpty()) << "pdftotext (package poppler-utils) is needed";
  EXPECT_EQ(text.count(id), 2) << text.toStdString();
  EXPECT_EQ(text.count(stamp), 2) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Time stamp")));
}

// A grid of `rows` rows whose texts repeat as an item grid's do, with its print layout.
void fillForPrint(ui::Grid& grid, int rows) {
  grid.setGridRowLimit(rows + 1);
  grid.setGridColumnLimit(3);
  for (int r = 1; r <= rows; ++r) {
    grid.setGridCellText(r, 1, QStringLiteral("Types.Item%1").arg(r));
    grid.setGridCellText(r, 2, QStringLiteral("Double"));
    grid.setGridCellText(r, 3, QStringLiteral("Good"));
  }
  grid.setGridPrintOption(1, true);
  grid.setGridPrintOption(5, true);
  grid.setGridPrintFooter(QStringLiteral("&P / &N"));
}

// While the pages are made the progress is told from the first page to the last, and the input
// that waits is handled without reaching the windows: a click on the grid does nothing. Escape
// cancels the print: it raises the cancel error and leaves no file behind.
TEST_F(QtBackendTest, GridPrintTellsItsProgressHoldsInputAndEscapeCancels) {
  SampleForm& f = make<SampleForm>();
  f.Show();
  fillForPrint(f.grid, 2000);
  QWidget* window = backend_->windowWidget(f);
  auto* table = qobject_cast<QAbstractScrollArea*>(widget(f.grid));
  ASSERT_TRUE(window && table);
  QCoreApplication::processEvents();
  int clicks = 0;
  f.grid.Click = [&](int, int) { ++clicks; };
  std::vector<std::pair<int, int>> progress;
  f.grid.PrintProgress = [&](int page, int pages) { progress.emplace_back(page, pages); };
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("items.pdf"));
  backend_->gridPrinter().setPdfOutput(pdf);

  const QPoint at(20, 5);
  const QPointF global = table->viewport()->mapToGlobal(QPointF(at));
  auto postClick = [&] {
    QCoreApplication::postEvent(table->viewport(), new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(table->viewport(), new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  };
  postClick();
  f.grid.GridPrint(false);
  QCoreApplication::processEvents();
  const int pages = static_cast<int>(f.grid.lastPrintJob().size());
  ASSERT_GT(pages, 10);
  ASSERT_GE(progress.size(), 2u);
  EXPECT_EQ(progress.front(), std::make_pair(0, pages));
  EXPECT_EQ(progress.back(), std::make_pair(pages, pages));
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(QFile::exists(pdf));
  postClick();  // the same click after the print reaches the grid
  QCoreApplication::processEvents();
  EXPECT_EQ(clicks, 1);

  // Escape waiting when the print starts: nothing is printed.
  QFile::remove(pdf);
  progress.clear();
  QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  int error = 0;
  try {
    f.grid.GridPrint(false);
  } catch (const rt::RuntimeError& e) {
    error = e.Number;
  }
  EXPECT_EQ(error, ui::F1ErrorPrintCancelled);
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{0, pages}}));
  EXPECT_FALSE(QFile::exists(pdf));
  backend_->gridPrinter().setPdfOutput(QString());
  f.grid.PrintProgress = nullptr;
}

// What a request to end the program closes, as Escape closes it: the innermost window the
// program waits on, one at a time. A window that Escape does not close (a Yes/No box, a form that
// refuses its close box too) waits for the user; with nothing open there is nothing to close.
TEST_F(QtBackendTest, EscapeModalWindowClosesWhatTheProgramWaitsOnAsEscapeDoes) {
  using ModalEscape = ui::qt::QtBackend::ModalEscape;
  SampleForm& owner = make<SampleForm>();
  owner.Show();
  SampleForm& dialog = make<SampleForm>();
  dialog.cmdCancel.Click = [&] { dialog.Hide(); };
  SampleForm& stubborn = make<SampleForm>();
  stubborn.cmdCancel.setCancel(false);
  stubborn.QueryUnload = [](int& Cancel, int) { Cancel = 1; };
  fillForPrint(owner.grid, 2000);
  QTemporaryDir dir;
  backend_->gridPrinter().setPdfOutput(dir.filePath(QStringLiteral("items.pdf")));
  struct Case {
    const char* window;
    std::function<QString()> open;  // returns what the procedure that opened the window got
    bool waits;                     // the request finds it waiting for the user
    QString got;
  };
  auto answer = [](int a) { return ui::msgBoxButtonName(a); };
  const Case cases[] = {
      {"OK box", [&] { return answer(ui::MsgBox(QStringLiteral("Done."))); }, false, answer(ui::vbOK)},
      {"Yes/No/Cancel box", [&] { return answer(ui::MsgBox(QStringLiteral("Save?"), ui::vbYesNoCancel)); }, false,
       answer(ui::vbCancel)},
      {"Yes/No box, answered No by the user",
       [&] { return answer(ui::MsgBox(QStringLiteral("Delete?"), ui::vbYesNo)); }, true, answer(ui::vbNo)},
      {"input box", [&] { return QStringLiteral("[%1]").arg(ui::InputBox(QStringLiteral("Name"))); }, false,
       QStringLiteral("[]")},
      {"modal form with a Cancel button",
       [&] {
         dialog.Show(ui::vbModal, &owner);
         return QStringLiteral("visible %1").arg(dialog.Visible());
       },
       false, QStringLiteral("visible 0")},
      {"modal form that refuses to close, hidden by the user",
       [&] {
         stubborn.Show(ui::vbModal, &owner);
         return QStringLiteral("visible %1").arg(stubborn.Visible());
       },
       true, QStringLiteral("visible 0")},
      {"popup menu",
       [&] {
         owner.PopupMenu(owner.mnuFile);
         return QStringLiteral("closed");
       },
       false, QStringLiteral("closed")},
      {"print making its pages",
       [&] {
         try {
           owner.grid.GridPrint(false);
         } catch (const rt::RuntimeError& e) {
           return QStringLiteral("error %1").arg(e.Number);
         }
         return QStringLiteral("printed");
       },
       false, QStringLiteral("error %1").arg(ui::F1ErrorPrintCancelled)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    std::vector<ModalEscape> found;
    // Asks while the window is open (a print: between its slices), until nothing is left; the
    // user answers what waits.
    QTimer asker;
    QObject::connect(&asker, &QTimer::timeout, [&] {
      found.push_back(backend_->escapeModalWindow());
      if (found.back() != ModalEscape::Waiting) return;
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->button(QMessageBox::No)->click();
      else if (stubborn.Visible())
        stubborn.Hide();
    });
    asker.start(10);
    const QString got = c.open();
    asker.stop();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(std::count(found.begin(), found.end(), ModalEscape::Waiting), c.waits ? 1 : 0);
    EXPECT_EQ(std::count(found.begin(), found.end(), ModalEscape::None), 0);
    EXPECT_EQ(got, c.got);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(backend_->escapeModalWindow(), ModalEscape::None);
  }
  backend_->gridPrinter().setPdfOutput(QString());
}

// The file dialogs take a name that the program then names: a link that cannot be followed (two
// links that point at each other) when a file to open must exist, and a name longer than the file
// system takes (256 letters, and 200 two-byte letters: 400 bytes), to open and to save. A name
// that is not there the open dialog refuses with its warning and stays open.
TEST_F(QtBackendTest, FileDialogsTakeALinkLoopOrANameTooLongAndRefuseAMissingFile) {
  struct DialogForm : ui::Form {
    DialogForm() : Form(QStringLiteral("frmDialog")) {}
    ui::CommonDialog dlg{this, QStringLiteral("dlg")};
  };
  QTemporaryDir dir;
  const QString loop = dir.filePath(QStringLiteral("loop.opp"));
  const QString back = dir.filePath(QStringLiteral("back.opp"));
  ASSERT_TRUE(QFile::link(back, loop));
  ASSERT_TRUE(QFile::link(loop, back));
  const QString longName = dir.filePath(QString(252, QLatin1Char('n')) + QStringLiteral(".opp"));
  const QString longBytes = dir.filePath(QString(200, QChar(0xE4)) + QStringLiteral(".opp"));
  const struct {
    QString chosen;
    bool save;
    bool taken;
  } cases[] = {{loop, false, true},      {longName, false, true},
               {longBytes, false, true}, {longName, true, true},
               {longBytes, true, true},  {dir.filePath(QStringLiteral("missing.opp")), false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString() + (c.save ? " (save)" : " (open)"));
    DialogForm& f = make<DialogForm>();
    f.dlg.setFilter(QStringLiteral("Projectfile (*.opp)|*.opp"));
    f.dlg.setDefaultExt(QStringLiteral("opp"));
    // The flags of the program's dialogs: a file to open must exist, a file to save is asked for.
    f.dlg.setFlags(c.save ? 0x20B00E : 0x20300E);
    f.dlg.setInitDir(dir.path());
    f.dlg.setCancelError(true);
    const DialogUse use = useFileDialog(f.dlg, c.save, {c.chosen});
    if (c.taken) {
      EXPECT_FALSE(use.cancelled);
      EXPECT_EQ(f.dlg.FileName().toStdString(), c.chosen.toStdString());
      EXPECT_EQ(use.boxes.join(QLatin1Char('|')).toStdString(), "");
    } else {
      EXPECT_TRUE(use.cancelled);
      ASSERT_EQ(use.boxes.size(), 1);
      EXPECT_TRUE(use.boxes[0].contains(QStringLiteral("File not found"))) << use.boxes[0].toStdString();
    }
  }
}

// What the file dialog says of a name, its title when the program gives none and the warning or
// question, is in the program's language, in the words the dialog uses in every backend: the
// question to replace or to create a file (answered No), and the warning that a folder is not there
// (a file that must exist needs its folder too, to open and to save). After either the dialog is
// still open and takes the next name.
TEST_F(QtBackendTest, FileDialogsSayWhatTheyAskOrRefuseInTheProgramsLanguageAndTakeTheNextName) {
  struct DialogForm : ui::Form {
    DialogForm() : Form(QStringLiteral("frmDialog")) {}
    ui::CommonDialog dlg{this, QStringLiteral("dlg")};
  };
  QTemporaryDir dir;
  QFile existing(dir.filePath(QStringLiteral("there.opp")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const QString missing = dir.filePath(QStringLiteral("gone/plant.opp"));
  const QString noPathDe =
      missing +
      QStringLiteral("\nDer Pfad ist nicht vorhanden.\nÜberprüfen Sie den Pfad, und wiederholen Sie den Vorgang.");
  const QString noPathEn = missing + QStringLiteral("\nThe path does not exist.\nCheck the path and try again.");
  // The flags of the program's dialogs: a file to open must exist, a file to save is asked for.
  constexpr int32_t ProgramOpen = 0x20300E, ProgramSave = 0x20B00E;
  const struct {
    lang::Language language;
    bool save;
    int32_t flags;
    QString chosen;
    const char* next;  // the name the user gives then; the dialog says nothing of it
    QString title, said;
  } cases[] = {
      {lang::Language::German, true, ui::cdlOFNOverwritePrompt, dir.filePath(QStringLiteral("there.opp")), "new.opp",
       QStringLiteral("Speichern unter"),
       QStringLiteral("there.opp ist bereits vorhanden.\nMöchten Sie die Datei ersetzen?")},
      {lang::Language::German, false, ui::cdlOFNCreatePrompt, dir.filePath(QStringLiteral("new.opp")), "there.opp",
       QStringLiteral("Öffnen"),
       QStringLiteral("new.opp\nDiese Datei ist nicht vorhanden.\nMöchten Sie die Datei erstellen?")},
      {lang::Language::English, true, ui::cdlOFNOverwritePrompt, dir.filePath(QStringLiteral("there.opp")), "new.opp",
       QStringLiteral("Save As"), QStringLiteral("there.opp already exists.\nDo you want to replace it?")},
      {lang::Language::English, false, ui::cdlOFNCreatePrompt, dir.filePath(QStringLiteral("new.opp")), "there.opp",
       QStringLiteral("Open"), QStringLiteral("new.opp\nThis file does not exist.\nDo you want to create it?")},
      {lang::Language::German, false, ProgramOpen, missing, "there.opp", QStringLiteral("Öffnen"), noPathDe},
      {lang::Language::German, true, ProgramSave, missing, "new.opp", QStringLiteral("Speichern unter"), noPathDe},
      {lang::Language::English, false, ProgramOpen, missing, "there.opp", QStringLiteral("Open"), noPathEn},
      {lang::Language::English, true, ProgramSave, missing, "new.opp", QStringLiteral("Save As"), noPathEn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said.toStdString());
    lang::LanguageResources::setLanguage(c.language);
    DialogForm& f = make<DialogForm>();
    f.dlg.setFilter(QStringLiteral("Projectfile (*.opp)|*.opp"));
    f.dlg.setDefaultExt(QStringLiteral("opp"));
    f.dlg.setFlags(c.flags);
    f.dlg.setInitDir(dir.path());
    f.dlg.setCancelError(true);
    const QString next = dir.filePath(QString::fromLatin1(c.next));
    const DialogUse use = useFileDialog(f.dlg, c.save, {c.chosen, next});
    EXPECT_FALSE(use.cancelled);
    EXPECT_EQ(f.dlg.FileName().toStdString(), next.toStdString());
    EXPECT_EQ(use.boxes.join(QLatin1Char('|')).toStdString(), c.said.toStdString());
    EXPECT_EQ(use.titles.join(QLatin1Char('|')).toStdString(), c.title.toStdString());
  }
  lang::LanguageResources::reset();
}

// A print to a file without a file name (a folder) produces nothing and says so with the error
// that names the file; the printer is ready for the next print.
TEST_F(QtBackendTest, GridPrintToAFolderIsReportedAsFailed) {
  SampleForm& f = make<SampleForm>();
  fillForPrint(f.grid, 20);
  QTemporaryDir dir;
  backend_->gridPrinter().setPdfOutput(dir.path());
  int error = 0;
  QString description;
  try {
    f.grid.GridPrint(false);
  } catch (const rt::RuntimeError& e) {
    error = e.Number;
    description = e.Description;
  }
  EXPECT_EQ(error, ui::F1ErrorPrintFailed);
  EXPECT_EQ(description, dir.path());
  const QString pdf = dir.filePath(QStringLiteral("after.pdf"));
  backend_->gridPrinter().setPdfOutput(pdf);
  f.grid.GridPrint(false);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  backend_->gridPrinter().setPdfOutput(QString());
}

// Without a printer on the system: the print set-up shows no dialog (the page set-up dialog works
// only with the system's printers), and the print dialog proposes a file named after the job in
// the home folder, which the print writes when the user accepts.
TEST_F(QtBackendTest, GridPrintWithoutPrinterProposesTheJobsFile) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this system has printers";
  SampleForm& f = make<SampleForm>();
  fillForPrint(f.grid, 20);
  f.grid.setGridPrintJobName(QStringLiteral("G/1"));
  QTemporaryDir home;
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  QStringList dialogs;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialogs << QString::fromLatin1(d->metaObject()->className());
      d->accept();
    }
  });
  watcher.start(20);
  f.grid.GridPrintSetup();
  f.grid.GridPrint(true);
  watcher.stop();
  qputenv("HOME", oldHome);
  EXPECT_EQ(dialogs, QStringList({QStringLiteral("QPrintDialog")}));
  EXPECT_GT(QFileInfo(QDir(home.path()).filePath(QStringLiteral("G_1.pdf"))).size(), 0);
}

// The event loop of the program, counting what is posted to it.
class CountingLoop : public rt::QtEventLoop {
 public:
  void post(std::function<void()> fn) override {
    ++posts;
    rt::QtEventLoop::post(std::move(fn));
  }
  int posts = 0;
};

// A window that closes itself from its Cancel button, opened again from another input handler
// (as the add-items window is): the closed instance is freed once the input is over, and then
// nothing more is posted; an idle program does no work.
TEST_F(QtBackendTest, AWindowClosedByItsOwnHandlerIsFreedAndTheLoopGoesIdle) {
  ui::Backend::install(nullptr);
  auto counting = std::make_unique<CountingLoop>();
  CountingLoop* loop = counting.get();
  rt::EventLoop::install(std::move(counting));
  backend_ = &ui::qt::QtBackend::install();

  static int alive = 0;
  struct ClosingForm : SampleForm {
    ClosingForm() {
      ++alive;
      cmdCancel.Click = [this] { unload(); };
    }
    ~ClosingForm() override { --alive; }
  };
  ui::FormRef<ClosingForm> window;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    backend_->runInput([&] { window->Show(); });
    clickWidget(widget(window.peek()->cmdCancel));
    EXPECT_FALSE(window.isLoaded());
  }
  auto runLoop = [] {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  };
  runLoop();
  EXPECT_EQ(alive, 1);  // the instance closed last is kept until the next use
  const int postedWhenIdle = loop->posts;
  runLoop();
  EXPECT_EQ(loop->posts, postedWhenIdle);
  window.reset();
  EXPECT_EQ(alive, 0);
}

}  // namespace

// The program ends when its last window has unloaded: the backend says so once, from the event
// loop, when the last loaded window (hidden ones count) goes; a window loaded again in the same
// handler keeps the program running.
TEST_F(QtBackendTest, TheLastWindowUnloadedIsAnEvent) {
  int calls = 0;
  backend_->setLastWindowUnloaded([&] { ++calls; });
  auto runLoop = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  SampleForm& main = make<SampleForm>();
  SampleForm& hidden = make<SampleForm>();
  main.Show();
  hidden.load();
  main.unload();
  runLoop();
  EXPECT_EQ(calls, 0);  // the hidden window is still loaded
  backend_->runInput([&] {
    hidden.unload();
    main.Show();
  });
  runLoop();
  EXPECT_EQ(calls, 0);
  main.unload();
  EXPECT_EQ(calls, 0);  // not from inside the unload
  runLoop();
  EXPECT_EQ(calls, 1);
  runLoop();
  EXPECT_EQ(calls, 1);
}

// A report list cuts a text only where its column has no room for it: names of every length in a
// column wider than each are drawn whole, as they are in a column three times as wide.
TEST_F(QtBackendTest, ListColumnsWiderThanTheirTextsShowThemWhole) {
  struct ListForm : ui::Form {
    ListForm() : Form(QStringLiteral("frmList")) {
      Move(0, 0, 9000, 6000);
      list.Move(0, 0, 8800, 5600);
      list.setView(ui::lvwReport);
      list.ColumnHeaders().Add(0, QString(), QStringLiteral("Name"), 1000);
      list.ColumnHeaders().Add(0, QString(), QStringLiteral("ID"), 1000);
    }
    ui::ListView list{this, QStringLiteral("list")};
  };
  ListForm& f = make<ListForm>();
  const QStringList names = {QStringLiteral("T"),
                             QStringLiteral("Ra"),
                             QStringLiteral("101"),
                             QStringLiteral("Type"),
                             QStringLiteral("Value"),
                             QStringLiteral("Rights"),
                             QStringLiteral("Quality"),
                             QStringLiteral("Timestamp"),
                             QStringLiteral("Item Canonical"),
                             QStringLiteral("Item EU Type"),
                             QStringLiteral("fill"),
                             QStringLiteral("W")};
  for (const QString& n : names) f.list.ListItems().Add(0, {}, n)->setSubItems(1, n);
  f.Show();
  auto* area = qobject_cast<QAbstractScrollArea*>(widget(f.list));
  ASSERT_NE(area, nullptr);
  const int tpp = ui::qt::twipsPerPixel();
  for (const float size : {8.25f, 9.75f, 11.3f, 13.1f}) {
    SCOPED_TRACE(size);
    f.list.setFontSize(size);
    backend_->flush();
    const QFontMetrics fm(area->font());
    int widest = 0;
    for (const QString& n : names) widest = std::max(widest, fm.horizontalAdvance(n));
    auto picture = [&](int columnPixels) {
      for (int c = 1; c <= 2; ++c) f.list.ColumnHeaders().Item(c)->setWidth(columnPixels * tpp);
      backend_->flush();
      return area->viewport()->grab().toImage();
    };
    // Room for the widest text and its margins, and a few pixels more.
    const int narrow = widest + 12 + 4;
    const QImage fitting = picture(narrow);
    const QImage wide = picture(3 * narrow);
    const int rows = static_cast<int>(names.size()) * fm.height();
    ASSERT_GE(fitting.height(), rows);
    EXPECT_EQ(fitting.copy(0, 0, narrow - 4, rows), wide.copy(0, 0, narrow - 4, rows));
    // The sub-items' column starts at 3 * narrow in the wide picture.
    EXPECT_EQ(fitting.copy(narrow, 0, narrow - 4, rows), wide.copy(3 * narrow, 0, narrow - 4, rows));
  }
}

// Every window shows the program's icon; a window of fixed size offers neither minimising nor
// maximising, a sizable one both.
TEST_F(QtBackendTest, WindowsHaveTheProgramsIconAndFixedOnesNoSizeButtons) {
  struct Case {
    int borderStyle;
    bool sizeButtons;
  };
  const Case cases[] = {
      {ui::vbFixedSingle, false}, {ui::vbFixedDialog, false}, {ui::vbFixedToolWindow, false}, {ui::vbSizable, true}};
  const QImage program = ui::qt::programIcon(QStringLiteral("program")).pixmap(32, 32).toImage();
  ASSERT_FALSE(program.isNull());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.borderStyle);
    SampleForm& f = make<SampleForm>();
    f.setBorderStyle(c.borderStyle);
    f.Show();
    QWidget* w = backend_->windowWidget(f);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowIcon().pixmap(32, 32).toImage(), program);
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.sizeButtons);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.sizeButtons);
    f.unload();
  }
}

// Moving about a window with Tab marks the control that has the focus, whatever its kind (the
// style draws the focus rectangle of buttons, check boxes and drop-down lists only then).
TEST_F(QtBackendTest, TabMarksTheFocusedControlOfEveryKind) {
  SampleForm& f = make<SampleForm>();
  f.Show();
  backend_->windowWidget(f)->activateWindow();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  backend_->runInput([&] { f.txtName.SetFocus(); });
  QSet<QString> marked;
  for (int i = 0; i < 12; ++i) {
    QWidget* from = QApplication::focusWidget();
    ASSERT_NE(from, nullptr);
    send(from, QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    send(from, QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    QStyleOption option;
    option.initFrom(now);
    if (option.state.testFlag(QStyle::State_HasFocus) && option.state.testFlag(QStyle::State_KeyboardFocusChange))
      marked.insert(QString::fromLatin1(now->metaObject()->className()));
  }
  for (const char* kind : {"QCheckBox", "QRadioButton", "QComboBox", "QPushButton"})
    EXPECT_TRUE(marked.contains(QString::fromLatin1(kind))) << kind;
}

// Counts the activations the window system gives the program's windows.
class ActivationCounter : public QObject {
 public:
  ActivationCounter() { QCoreApplication::instance()->installEventFilter(this); }
  ~ActivationCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Beyond a few dozen the windows hand the activation to each other for ever: the loop is cut
    // here (the window never hears of it), so that the test fails rather than hangs.
    if (e->type() == QEvent::WindowActivate && dynamic_cast<ui::qt::FormWindow*>(watched)) return ++count > 50;
    return false;
  }
  int count = 0;
};

// The window system answers the program's requests for activation late: the model follows each
// answer without asking again, so the windows settle at once, with a few activations, however long
// the program then pumps messages. The cases: two windows shown one after the other; the main window
// brought to the front and then a box of its own (modeless and owned, as the lost-server notice
// is, or a modal message box) shown from a timer while another window is active.
TEST_F(QtBackendTest, ActivationsSettleWhenTheWindowSystemAnswersLate) {
  // Bounded in time: while the windows hand the activation to each other the queue never empties.
  auto pump = [](int rounds) {
    for (int i = 0; i < rounds; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  SampleForm& main = make<SampleForm>();
  SampleForm& box = make<SampleForm>();
  SampleForm& other = make<SampleForm>();
  {
    ActivationCounter counter;
    main.Show();
    other.Show();
    pump(300);
    EXPECT_LE(counter.count, 3);
    EXPECT_EQ(ui::ActiveForm(), &other);
  }
  enum class Notice { OwnedBox, MessageBox };
  for (const Notice notice : {Notice::OwnedBox, Notice::MessageBox}) {
    SCOPED_TRACE(notice == Notice::OwnedBox ? "owned modeless box" : "modal message box");
    other.Show();
    pump(20);
    ActivationCounter counter;
    int whileShown = -1;
    ui::Timer timer{&main, QStringLiteral("tmrNotice")};
    timer.setInterval(1);
    timer.Timer = [&] {
      timer.setEnabled(false);
      ui::SetForegroundWindow(main.hWnd());
      if (notice == Notice::MessageBox) {
        QTimer::singleShot(300, [&] {
          whileShown = counter.count;
          if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) b->accept();
        });
        ui::MsgBox(QStringLiteral("The server is gone."), ui::vbOKOnly);
      } else {
        box.Show(ui::vbModeless, &main);
        ui::SetForegroundWindow(box.hWnd());
        pump(300);
        whileShown = counter.count;
      }
    };
    timer.formLoaded();
    for (int i = 0; i < 400 && whileShown < 0; ++i) {
      pump(1);
      QThread::msleep(5);
    }
    ASSERT_GE(whileShown, 0);
    EXPECT_LE(whileShown, 4);
    pump(300);
    EXPECT_LE(counter.count, 5);
    timer.formUnloaded();
    box.Hide();
  }
}

namespace {

// A window held by a reference of static storage, made before main as the program's windows are.
ui::FormRef<SampleForm> heldAtExit;

// The process ends by exit() with a window shown, after the QApplication is gone (or, as when Qt's
// X plugin ends the process, the display): the window is left to the system, not destroyed or
// hidden by the reference's static destructor, and the process ends with its own exit code.
TEST(QtBackendExitTest, WindowsHeldByStaticReferencesAreLeftAtExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        app();
        rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
        ui::qt::QtBackend::install();
        heldAtExit->Show();
        QCoreApplication::processEvents();
        delete QCoreApplication::instance();
        std::exit(7);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
