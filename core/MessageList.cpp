/*
 * Builds the error-list window: a report-style list with the columns item(s), error and group, and
 * one button that closes it. While the window is loaded it is registered with the language
 * resources, and its unload removes that registration.
 */
#include "core/MessageList.h"

ui::FormRef<MessageList> forms::MessageList{"MessageList"};

using lang::LanguageResources;

MessageList::MessageList() : Form(QStringLiteral("MessageList")) {
  setBorderStyle(ui::vbSizable);
  setCaption(QStringLiteral("mls_697"));
  setWidth(8415);
  setHeight(4470);

  MsgListView.Move(120, 120, 8055, 3135);
  MsgListView.setView(ui::lvwReport);
  MsgListView.setFullRowSelect(true);
  MsgListView.setGridLines(true);
  // The columns are added in the order item(s), error, group, each with its width in the form's
  // units.
  MsgListView.ColumnHeaders().Add(0, {}, QStringLiteral("Item(s)"), 3000);
  MsgListView.ColumnHeaders().Add(0, {}, QStringLiteral("Error"), 3300);
  MsgListView.ColumnHeaders().Add(0, {}, QStringLiteral("Group"), 1700);
  Command1.Move(6960, 3420, 1215, 375);
  Command1.setCaption(QStringLiteral("mls_1500"));
  Command1.setDefault(true);
  // The one button is both Default and Cancel, so Enter and Escape each close the window.
  Command1.setCancel(true);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  Command1.Click = [this] { Command1_Click(); };
}

void MessageList::Form_Load() { languageHandle_ = LanguageResources::Forms().Add(*this, -1); }

// Checking the handle first means an unload after a failed load removes nothing, and the reset
// makes a second unload do nothing.
void MessageList::Form_Unload(int& /*Cancel*/) {
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
}

void MessageList::Command1_Click() { unload(); }
