// The headless backend: nothing is drawn. Modal things (modal forms, message boxes, input boxes,
// file dialogs, popup menus, the kit's error window) are answered from a script that the test
// sets up beforehand, in the order they will appear. Each answer states what the test expects
// to see and what the user does:
//
//   auto& h = ui::Headless::install();                 // a fresh headless backend
//   h.expectMsgBox("Save the project?").style(ui::vbYesNoCancel | ui::vbQuestion).answer(ui::vbNo);
//   h.expectForm("frmLogin").act([&](ui::Form& f) {   // runs while the modal form is open
//     auto& login = dynamic_cast<frmLogin&>(f);
//     login.txtUserName.userType("admin");
//     login.cmdOK.userClick();                         // hides the form: Show returns
//   });
//   h.expectFileDialog().title("Open").file("/tmp/x.opp");   // or .cancel()
//   h.expectPopupMenu("mnuBrowse").choose("mnuBrowseProperty");  // or .dismiss()
//   h.expectKitError().number(13).answer(2);
//   ... drive the program ...
//   EXPECT_EQ(h.report(), "");                         // nothing unexpected, nothing left over
//
// The questions a file dialog asks itself, as its Flags say, are message boxes of the script that
// follow the dialog's answer: "<name> already exists.\r\nDo you want to replace it?" (a save over an
// existing file with cdlOFNOverwritePrompt) and "<name>\r\nThis file does not exist.\r\nDo you
// want to create it?" (an open of a missing file with cdlOFNCreatePrompt), both Yes/No with the
// exclamation icon and the dialog's title ("Save As" / "Open" when it has none); No leaves the
// dialog as cancelled. A name the dialog refuses with its warning (CommonDialog::refusal: its
// folder is not there, or the file to open is not, as the Flags say) fails the script, as the
// dialog never returns it.
//
// Anything that does not match the next answer (or comes when none is left) is recorded with
// what was shown, and ScriptFailure is thrown from the point where it was shown, so that the
// program cannot go on as if a user had answered. A modal form whose act() leaves it open also
// fails (time does not pass by itself in a modal form: act() advances the clock if it needs to).
#pragma once

#include "platform/ui/Backend.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

class Control;

// Thrown where the program showed something the script did not expect. Deliberately not a
// std::exception, so that no handler of the program's own errors swallows it.
struct ScriptFailure {
  QString message;
};

class Headless : public Backend {
 public:
  enum class Kind { MsgBox, InputBox, Form, FileDialog, PopupMenu, KitError };

  // One expected modal thing and the user's answer (built with the chained setters).
  class Expect {
   public:
    // What must be seen. The text (message, prompt, form name, menu name) is given when the
    // expectation is made; contains() lets the shown text merely contain it.
    Expect& contains();
    Expect& title(const QString& t);
    Expect& style(int buttonsAndIcon);  // message box: the whole buttons value
    Expect& number(int32_t n);          // kit error: the error number
    // What the user does.
    Expect& answer(int result);                              // message box button; kit answer
    Expect& reply(const QString& text);                      // input box text (OK)
    Expect& file(const QString& path, int filterIndex = 0);  // file dialog
    Expect& choose(const QString& entryName);                // popup menu entry (a name "mnuX" or "mnuX(2)")
    Expect& cancel();                                        // input box, file dialog: Cancel
    Expect& dismiss();                                       // popup menu: closed without a choice
    Expect& act(std::function<void(Form&)> fn);              // modal form: what the user does in it
    // Runs while the box or menu is open, before the answer (e.g. to let time pass).
    Expect& whileOpen(std::function<void()> fn);

   private:
    friend class Headless;
    Kind kind = Kind::MsgBox;
    QString text;
    bool containsText = false;
    std::optional<QString> titleText;
    std::optional<int> styleValue;
    std::optional<int32_t> numberValue;
    int result = 0;
    QString replyText;
    QString path;
    int filterIndex = 0;
    QString entry;
    bool cancelled = false;
    std::function<void(Form&)> action;
    std::function<void()> during;
    std::function<bool(Form&)> formCheck;
  };

  Headless();
  ~Headless() override;

  // Installs a fresh headless backend and returns it.
  static Headless& install();
  // The installed backend when it is headless, else nullptr.
  static Headless* current();

  Expect& expectMsgBox(const QString& text);
  Expect& expectInputBox(const QString& prompt);
  Expect& expectForm(const QString& formName);
  template <class T>
  Expect& expectForm(std::function<void(T&)> fn) {
    Expect& e = expectFormOfType([](Form& f) { return dynamic_cast<T*>(&f) != nullptr; });
    e.act([fn = std::move(fn)](Form& f) { fn(dynamic_cast<T&>(f)); });
    return e;
  }
  Expect& expectFileDialog();
  Expect& expectPopupMenu(const QString& menuName);
  Expect& expectKitError();

  // Where the next drag goes: OLEDrag carries the drag over `target` and drops it there
  // (nullptr: it is dropped nowhere). Used once, then cleared.
  void setDragTarget(Control* target, float x = 0, float y = 0);
  void clearDragTarget() {
    dragSet_ = false;
    dragTarget_ = nullptr;
  }

  // Failures recorded so far (unexpected or mismatched modal things, modal forms left open).
  QStringList failures() const { return failures_; }
  // The answers not used yet.
  QStringList pending() const;
  // Empty when every answer was used and nothing failed; else one line per problem.
  QString report() const;
  // Forgets the script and the failures.
  void clear();
  // Everything shown so far, one line each ("msgbox: text", "form: frmX", ...), for printing.
  QStringList shown() const { return shown_; }

  // Backend.
  void runModalForm(Form& form) override;
  int msgBox(const QString& prompt, int buttons, const QString& title) override;
  bool inputBox(const QString& prompt, const QString& title, const QString& defaultText, QString& result) override;
  bool fileDialog(CommonDialog& dialog, bool save) override;
  Menu* popupMenu(Form& form, Menu& menu, float x, float y, Menu* defaultMenu) override;
  int kitError(int32_t number, const QString& description, const QString& sourceFile,
               const QString& procedure) override;
  void runDrag(DragSession& session) override;

 private:
  Expect& add(Kind kind, const QString& text);
  Expect& expectFormOfType(std::function<bool(Form&)> check);
  // The next answer, checked against what is shown; records and throws on a mismatch.
  Expect next(Kind kind, const QString& what, const QString& text, const QString& title);
  [[noreturn]] void fail(const QString& message);

  std::deque<Expect> script_;
  QStringList failures_;
  QStringList shown_;
  Control* dragTarget_ = nullptr;
  float dragX_ = 0, dragY_ = 0;
  bool dragSet_ = false;
};

}  // namespace ui
