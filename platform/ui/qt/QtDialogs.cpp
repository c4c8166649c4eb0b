/*
 * Builds and runs the Qt backend's modal boxes, each blocking in exec() until it closes and
 * turning the button pressed into the platform's result code. The message box takes its icon,
 * buttons, default button and Escape answer from the style bits, and the input box returns the
 * typed text. The open and save dialog asks the CommonDialog about the chosen name, asks its own
 * replace or create questions, and reopens until a name is accepted or the user cancels. The error
 * kit's window offers four answers. PlatformMessageBox and FileDialog change how Qt's own dialogs
 * handle Escape, the close box and over-long names.
 */
#include "platform/ui/qt/QtDialogs.h"

#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/RegularFile.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/qt/QtSupport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace ui::qt {

namespace {

// A message box that keeps the platform's rule for Escape and the close box: they answer Cancel
// where there is a Cancel button (and OK where OK is the only one), and do nothing otherwise.
class PlatformMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  // Set by showMessageBox; when false, Escape and the close box are swallowed, so only a button
  // can close the box.
  bool escapeAllowed = true;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (!escapeAllowed && e->key() == Qt::Key_Escape) {
      // Accepting the key keeps QMessageBox from reading Escape as a click on a button or as a
      // reject.
      e->accept();
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    if (!escapeAllowed) {
      // Ignoring the close event keeps the window open.
      e->ignore();
      return;
    }
    QMessageBox::closeEvent(e);
  }
};

}  // namespace

int showMessageBox(QWidget* parent, const QString& prompt, int style, const QString& title) {
  PlatformMessageBox box(parent);
  box.setWindowTitle(title);
  box.setText(withLineFeeds(prompt));
  box.setTextFormat(Qt::PlainText);
  // The icon bits; for example, style 0x123 gives icon bits 0x20, button bits 0x3 and default bits
  // 1 (the second button).
  switch (style & 0x70) {
    case ui::vbCritical:
      box.setIcon(QMessageBox::Critical);
      break;
    case ui::vbQuestion:
      box.setIcon(QMessageBox::Question);
      break;
    case ui::vbExclamation:
      box.setIcon(QMessageBox::Warning);
      break;
    case ui::vbInformation:
      box.setIcon(QMessageBox::Information);
      break;
    default:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int result;
  };
  std::vector<Choice> choices;
  // A value matched by no case gets a lone OK button.
  switch (style & 0x7) {
    case ui::vbOKCancel:
      choices = {{QMessageBox::Ok, ui::vbOK}, {QMessageBox::Cancel, ui::vbCancel}};
      break;
    case ui::vbAbortRetryIgnore:
      choices = {
          {QMessageBox::Abort, ui::vbAbort}, {QMessageBox::Retry, ui::vbRetry}, {QMessageBox::Ignore, ui::vbIgnore}};
      break;
    case ui::vbYesNoCancel:
      choices = {{QMessageBox::Yes, ui::vbYes}, {QMessageBox::No, ui::vbNo}, {QMessageBox::Cancel, ui::vbCancel}};
      break;
    case ui::vbYesNo:
      choices = {{QMessageBox::Yes, ui::vbYes}, {QMessageBox::No, ui::vbNo}};
      break;
    case ui::vbRetryCancel:
      choices = {{QMessageBox::Retry, ui::vbRetry}, {QMessageBox::Cancel, ui::vbCancel}};
      break;
    default:
      choices = {{QMessageBox::Ok, ui::vbOK}};
      break;
  }
  std::vector<QPushButton*> buttons;
  QPushButton* escape = nullptr;
  // Buttons are added in the order of choices, so buttons[i] matches choices[i] for the default
  // and for the result.
  for (const Choice& c : choices) {
    QPushButton* b = box.addButton(c.button);
    buttons.push_back(b);
    if (c.result == ui::vbCancel) escape = b;
  }
  // A lone button answers Escape too; sets without Cancel, such as Yes/No or Abort/Retry/Ignore,
  // leave escape null, so Escape is blocked and the close box is removed.
  if (choices.size() == 1) escape = buttons.front();
  box.escapeAllowed = escape != nullptr;
  box.setEscapeButton(escape);
  if (!escape) box.setWindowFlags(box.windowFlags() & ~Qt::WindowCloseButtonHint);
  // A default index at or past the button count, such as bits 2 with two buttons, falls back to
  // the first button.
  size_t def = static_cast<size_t>((style >> 8) & 0x3);
  if (def >= buttons.size()) def = 0;
  box.setDefaultButton(buttons[def]);
  box.exec();
  // The clicked button is found by position and mapped back to its result.
  QAbstractButton* clicked = box.clickedButton();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (clicked == buttons[i]) return choices[i].result;
  // Closed without a button (only possible where Escape is allowed).
  for (const Choice& c : choices)
    if (c.result == ui::vbCancel) return ui::vbCancel;
  // Reached only by a box with one button, so this is that button's result.
  return choices.front().result;
}

bool showInputBox(QWidget* parent, const QString& prompt, const QString& title, const QString& defaultText,
                  QString& result) {
  QInputDialog dlg(parent);
  dlg.setWindowTitle(title);
  dlg.setLabelText(withLineFeeds(prompt));
  dlg.setInputMode(QInputDialog::TextInput);
  dlg.setTextValue(defaultText);
  // On cancel, result keeps whatever it held.
  if (dlg.exec() != QDialog::Accepted) return false;
  result = dlg.textValue();
  return true;
}

// Turns each filter into "description (patterns)". For example, description "Text (*.txt)" with
// patterns "*.txt" and " " becomes "Text (*.txt)": blank patterns are dropped and the trailing
// group is stripped before the patterns are added back.
QStringList nameFilters(const ui::CommonDialog& dialog) {
  QStringList out;
  // Matches a final parenthesised group that has no nested parentheses, with the white space
  // around it.
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  for (const auto& f : dialog.filters()) {
    QStringList patterns;
    for (QString p : f.patterns) {
      p = p.trimmed();
      if (p == QLatin1String("*.*")) p = QStringLiteral("*");  // every file, as on the platform
      if (!p.isEmpty()) patterns << p;
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    QString desc = f.description;
    desc.remove(trailingPatterns);
    if (desc.isEmpty()) desc = patterns.join(QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(desc, patterns.join(QLatin1Char(' ')));
  }
  return out;
}

namespace {

// Qt's file dialog does nothing at all when the name typed is longer than the file system takes;
// this one takes such a name, so that the program that opens or saves it can say what is wrong.
class FileDialog final : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // For one name in AnyFile mode that rt::nameTooLong rejects, QFileDialog's own accept is skipped
  // and the dialog closes through QDialog::accept, so showFileDialog still sees the name.
  void accept() override {
    const QStringList files = selectedFiles();
    if (fileMode() == AnyFile && files.size() == 1 && rt::nameTooLong(files.front())) {
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }
};

}  // namespace

bool showFileDialog(QWidget* parent, ui::CommonDialog& dialog, bool save) {
  const int32_t flags = dialog.Flags();
  FileDialog dlg(parent);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setWindowTitle(dialog.windowTitle(save));
  // Whether a file to open must exist is checked below: Qt's own check would refuse a link that
  // cannot be followed as a file that is not there. Whether a file to save may be replaced is
  // asked below too, in the words the dialog uses in every backend.
  dlg.setFileMode(QFileDialog::AnyFile);
  // Overwrite confirmation is done in the loop below with the CommonDialog's question.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  const QStringList filters = nameFilters(dialog);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // FilterIndex counts from 1; zero, negative or too large values select the first filter.
    int index = dialog.FilterIndex();
    if (index < 1 || index > filters.size()) index = 1;
    dlg.selectNameFilter(filters[index - 1]);
  }
  if (!dialog.DefaultExt().isEmpty()) {
    QString ext = dialog.DefaultExt();
    // ".txt" becomes "txt", because the suffix is set without its dot.
    if (ext.startsWith(QLatin1Char('.'))) ext = ext.mid(1);
    dlg.setDefaultSuffix(ext);
  }
  QString dir = dialog.InitDir();
  const QString name = dialog.FileName();
  if (!name.isEmpty()) {
    QFileInfo fi(name);
    // A folder part of FileName gives the start folder only when InitDir is empty or not a folder;
    // for example, FileName "/tmp/a.txt" with no InitDir starts in /tmp with "a.txt" selected.
    if (fi.isAbsolute() || name.contains(QLatin1Char('/'))) {
      if (dir.isEmpty() || !QFileInfo(dir).isDir()) dir = fi.absolutePath();
    }
  }
  if (!dir.isEmpty() && QFileInfo(dir).isDir()) dlg.setDirectory(dir);
  // Only the base name is preselected, since the folder was set above.
  if (!name.isEmpty()) dlg.selectFile(QFileInfo(name).fileName());

  // The same dialog object is shown again after a refusal or a No, so the user's folder and filter
  // stay as they were.
  for (;;) {
    if (dlg.exec() != QDialog::Accepted) return false;
    const QStringList files = dlg.selectedFiles();
    // An empty selection counts as a cancel.
    if (files.isEmpty()) return false;
    const QString path = files.front();
    const QFileInfo fi(path);
    // A non-empty refusal from the CommonDialog is shown as a warning and the dialog reopens.
    const QString refusal = dialog.refusal(path, save);
    if (!refusal.isEmpty()) {
      QMessageBox::warning(&dlg, dlg.windowTitle(), withLineFeeds(refusal));
      continue;
    }
    // A question answered No leaves the dialog open for another name.
    if (save && (flags & ui::cdlOFNOverwritePrompt) && fi.exists() &&
        QMessageBox::warning(&dlg, dlg.windowTitle(), withLineFeeds(ui::CommonDialog::replaceQuestion(path)),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      continue;
    // Only for opening: a name that fileIsThere does not find is offered for creation, and any
    // answer but Yes reopens the dialog.
    if (!save && (flags & ui::cdlOFNCreatePrompt) && !ui::CommonDialog::fileIsThere(path) &&
        QMessageBox::question(&dlg, dlg.windowTitle(), withLineFeeds(ui::CommonDialog::createQuestion(path))) !=
            QMessageBox::Yes)
      continue;
    int chosenFilter = 0;
    if (!filters.isEmpty()) {
      // Converted back to counting from 1; a filter text not in the list gives indexOf -1, so 0.
      chosenFilter = static_cast<int>(filters.indexOf(dlg.selectedNameFilter())) + 1;
    }
    dialog.accept(QDir::toNativeSeparators(path), chosenFilter);
    return true;
  }
}

int showKitError(QWidget* parent, int32_t number, const QString& description, const QString& sourceFile,
                 const QString& procedure) {
  using namespace rt::kit;
  QDialog dlg(parent);
  dlg.setWindowTitle(text(TextTitle));
  // Removes the context help button from the title bar.
  dlg.setWindowFlags((dlg.windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                     ~Qt::WindowContextHelpButtonHint);
  auto* outer = new QVBoxLayout(&dlg);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(&dlg);
  // The critical icon is sized by the style's message box metric, matching Qt's own message boxes.
  const int size = dlg.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dlg);
  icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, &dlg).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  top->addWidget(icon);
  auto* body = new QVBoxLayout;
  auto* message = new QLabel(text(TextMessage), &dlg);
  QFont bold = message->font();
  bold.setBold(true);
  message->setFont(bold);
  body->addWidget(message);
  auto* form = new QFormLayout;
  // Value labels wrap, and can be selected with the mouse so the details can be copied.
  auto value = [&dlg](const QString& t) {
    auto* l = new QLabel(t, &dlg);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setWordWrap(true);
    return l;
  };
  form->addRow(text(TextNumber) + QLatin1Char(':'), value(QString::number(number)));
  form->addRow(text(TextDescription) + QLatin1Char(':'), value(withLineFeeds(description)));
  form->addRow(text(TextSourceFile) + QLatin1Char(':'), value(sourceFile));
  form->addRow(text(TextProcedure) + QLatin1Char(':'), value(procedure));
  body->addLayout(form);
  top->addLayout(body, 1);
  outer->addLayout(top);
  auto* buttons = new QDialogButtonBox(&dlg);
  // Stays AnswerLeave unless a button writes its own result before accepting.
  int answer = AnswerLeave;
  auto add = [&](int id, int result) {
    QPushButton* b = buttons->addButton(text(id), QDialogButtonBox::ActionRole);
    // answer and dlg are captured by reference; both outlive the connection's use, because exec
    // returns inside this function.
    QObject::connect(b, &QPushButton::clicked, &dlg, [&answer, &dlg, result] {
      answer = result;
      dlg.accept();
    });
    return b;
  };
  QPushButton* retry = add(TextRetry, AnswerRetry);
  add(TextNext, AnswerNext);
  add(TextLeave, AnswerLeave);
  add(TextEndProgram, AnswerEndProgram);
  // Enter answers Retry.
  retry->setDefault(true);
  outer->addWidget(buttons);
  dlg.setMinimumWidth(420);
  // Escape or the close box leave the procedure.
  if (dlg.exec() != QDialog::Accepted) return AnswerLeave;
  return answer;
}

}  // namespace ui::qt
