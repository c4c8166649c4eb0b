// The trace-level window and its command of the main window's hidden Help entry (F4): shows and
// sets the trace level that the OPC automation component reads from the registry of the local
// machine. Its texts are fixed; it is not translated.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/TextBox.h"

class MyTraceLevel : public ui::Form {
 public:
  MyTraceLevel();

  // The key under HKEY_LOCAL_MACHINE, passed to the registry as it stands (two backslashes
  // between the names), and its value.
  static constexpr const char* TraceKey = R"(SOFTWARE\\VELMORA\\KORVANE\\OPC\\VOPCDAAUTO\\OPC_VINDLE\\TRACE)";
  static constexpr const char* TraceValue = "TraceLevel";

  ui::TextBox TraceLevel{this, QStringLiteral("TraceLevel")};
  ui::CommandButton OKButton{this, QStringLiteral("OKButton")};
  ui::CommandButton CancelButton{this, QStringLiteral("CancelButton")};

 private:
  void Form_Activate();
  void OKButton_Click();
  void CancelButton_Click();
};

namespace forms {
extern ui::FormRef<::MyTraceLevel> MyTraceLevel;
}

namespace HelpCommands {

// The trace-level command (F4): shows the trace-level window modally; an error of the showing
// is passed over.
void ChangeTraceLevel();

}  // namespace HelpCommands
