// The per-item error list: the items that a server refused when a list of items was added to a
// group, with the server's text for each error and the group's name. The callers fill the list,
// show the window modally when it has rows and clear it afterwards; the window fills nothing.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/ListView.h"

class MessageList : public ui::Form {
 public:
  MessageList();

  ui::ListView MsgListView{this, QStringLiteral("MsgListView")};
  ui::CommandButton Command1{this, QStringLiteral("Command1")};

 private:
  void Form_Load();
  void Form_Unload(int& Cancel);
  void Command1_Click();

  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::MessageList> MessageList;
}
