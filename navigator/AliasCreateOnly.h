// The alias dialog `AliasCreateOnly`: gives the leaf selected in the navigator's list a second
// name on the vendor's server. The user types the name only; OK derives the rest from the
// navigator's selection (the branch, its base, the leaf's item ID), has the server create the
// alias through the navigator's command item "&aliascreate", lists the alias at once in the
// navigator's list and leaf cache, and marks the server's alias branch (when browsing has noted
// one) to be browsed again. OK and Cancel both close (unload) the window.
//
// Cost: OK makes one browser, moves it to the branch and runs one command item.
#pragma once

#include "platform/lang/LanguageResources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

#include <memory>

namespace opc {
class OPCServer;
}

class AliasCreateOnly : public ui::Form {
 public:
  AliasCreateOnly();

  ui::Label ItemAliasLabel{this, QStringLiteral("ItemAliasLabel")};
  ui::TextBox AliasName{this, QStringLiteral("AliasName")};
  ui::CommandButton cmdOK{this, QStringLiteral("cmdOK")};
  ui::CommandButton Cancel{this, QStringLiteral("Cancel")};

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Unload();
  void cmdOK_Click();
  void Cancel_Click();
  // Marks the alias branch noted by browsing as not browsed yet, and forgets it.
  void markAliasBranch();

  std::shared_ptr<opc::OPCServer> server_;
  lang::LanguageFormHandleRef languageHandle_;
};

namespace forms {
extern ui::FormRef<::AliasCreateOnly> AliasCreateOnly;
}
