/*
 * Shows one snapshot of the connected OPC server's status and keeps its two times current. The
 * constructor places ten caption/value rows from a table. Form_Load takes the server from Form1
 * and fills each value in its own step, with starting Timer1 as the last step. Each tick rereads
 * the current and last update times, and Form_Unload stops the timer before it drops the server.
 */
#include "discovery/ServerProperties.h"

#include "core/Global.h"
#include "mainwindow/ItmWrite.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"

ui::FormRef<::ServerProperties> forms::ServerProperties{"ServerProperties"};

using lang::LanguageResources;

namespace {

constexpr int CaptionLeft = 105;
constexpr int CaptionWidth = 1695;
constexpr int ValueLeft = 1890;
constexpr int ValueWidth = 3375;
constexpr int RowHeight = 315;
constexpr int ClientWidth = 5370;
constexpr int ClientHeight = 8235;

const QString LineEnd = QStringLiteral("\r\n");

// The bandwidth the OPC standard reserves for "the server cannot tell" (&HFFFFFFFF).
constexpr int32_t UnknownBandwidth = -1;

}  // namespace

ServerProperties::ServerProperties() : Form(QStringLiteral("ServerProperties")) {
  setCaption(QStringLiteral("mls_675"));
  setBorderStyle(ui::vbFixedDialog);
  setWidth(ClientWidth + 120);
  setHeight(ClientHeight + 525);

  // Caption label, its text, its top, its height; value control, its height.
  const struct {
    ui::Label* caption;
    const char* text;
    int top;
    int captionHeight;
    ui::Control* value;
    int valueHeight;
  } rows[] = {
      {&Label1, "mls_676", 105, RowHeight, &VendorInfo, 1065},
      {&Label2, "mls_677", 1260, RowHeight, &Version, RowHeight},
      {&Label4, "mls_678", 1680, RowHeight, &StartTime, RowHeight},
      {&Label3, "mls_679", 2100, RowHeight, &LastUpdateTime, RowHeight},
      {&Label6, "mls_680", 2520, RowHeight, &ConnectedNode, RowHeight},
      {&Label8, "mls_681", 2940, RowHeight, &LocaleID, RowHeight},
      {&Label7, "mls_682", 3360, RowHeight, &Bandwidth, RowHeight},
      {&Label9, "mls_683", 3780, RowHeight, &OPCGroups, 1275},
      {&Label10, "mls_684", 5145, RowHeight, &PublicGroups, 1275},
      {&Label5, "mls_685", 6510, 855, &CurrentTime, RowHeight},
  };
  // Every caption starts at 105 and every value at 1890, each at its row's top; Label5's caption
  // is 855 high so its text can wrap over several lines.
  for (const auto& r : rows) {
    r.caption->Move(CaptionLeft, r.top, CaptionWidth, r.captionHeight);
    r.caption->setCaption(QString::fromLatin1(r.text));
    r.caption->setWordWrap(true);
    r.value->Move(ValueLeft, r.top, ValueWidth, r.valueHeight);
  }
  // Only these three multi-line boxes get scroll bars and are locked; the other values are labels.
  for (ui::TextBox* box : {&VendorInfo, &OPCGroups, &PublicGroups}) {
    box->setMultiLine(true);
    box->setScrollBars(2);  // vertical
    box->setLocked(true);   // the window shows, it changes nothing
  }

  cmdOK.Move(3990, 7665, 1260, 465);
  cmdOK.setCaption(QStringLiteral("mls_1500"));
  cmdOK.setDefault(true);
  cmdOK.setCancel(true);

  // Timer1 stays off, with interval 0, until the last step of Form_Load, so no tick reads the
  // server before the window is filled.
  Timer1.setEnabled(false);
  Timer1.setInterval(0);

  Load = [this] { Form_Load(); };
  Unload = [this](int& Cancel) { Form_Unload(Cancel); };
  Timer1.Timer = [this] { Timer1_Timer(); };
  cmdOK.Click = [this] { cmdOK_Click(); };
}

ServerProperties::~ServerProperties() = default;

void ServerProperties::Form_Load() {
  rt::Procedure proc("ServerPrperties", "Sub Form_Load");
  proc.run([&] {
    proc.step([&] { languageHandle_ = LanguageResources::Forms().Add(*this, -1); });
    proc.step([&] { MyOpcServer = forms::Form1->ReturnMyOPCServer(); });
    // Every step reaches the server through this lambda: a null MyOpcServer raises ObjectNotSet
    // inside the step instead of being dereferenced.
    auto server = [&]() -> opc::OPCServer& {
      if (!MyOpcServer) rt::raise(rt::err::ObjectNotSet);
      return *MyOpcServer;
    };

    proc.step([&] { ConnectedNode.setCaption(server().ServerNode()); });

    double current = 0, lastUpdate = 0, start = 0;
    proc.step([&] { current = server().CurrentTime(); });
    proc.step([&] { lastUpdate = server().LastUpdateTime(); });
    proc.step([&] { start = server().StartTime(); });
    proc.step([&] { CurrentTime.setCaption(Global::FormatTimeStamp(current)); });
    proc.step([&] { LastUpdateTime.setCaption(Global::FormatTimeStamp(lastUpdate)); });

    proc.step([&] {
      const int16_t major = server().MajorVersion();
      const int16_t minor = server().MinorVersion();
      const int16_t build = server().BuildNumber();
      // For example, major 3, minor 0 and build 12 give "3.0.12".
      Version.setCaption(QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build));
    });
    proc.step([&] { StartTime.setCaption(Global::FormatTimeStamp(start)); });

    proc.step([&] {
      const int32_t bandwidth = server().Bandwidth();
      // -1 shows language text 1345; any other value, including another negative one, is shown as
      // a decimal number.
      Bandwidth.setCaption(bandwidth == UnknownBandwidth ? LanguageResources::Text(1345) : QString::number(bandwidth));
    });

    proc.step([&] { LocaleID.setCaption(Global::LCIDToString(server().LocaleID())); });

    proc.step([&] {
      // Names are collected in a local string, each followed by CRLF and empty ones skipped, then
      // set in one call.
      OPCGroups.setText(QString());
      QString names;
      for (const auto& group : *server().OPCGroups()) {
        const QString name = group->Name();
        if (!name.isEmpty()) names += name + LineEnd;
      }
      OPCGroups.setText(names);
    });

    // A server without public groups refuses the list: the box says so. A lost server says
    // nothing of its groups: the window is left as it is, for the recovery to close.
    proc.resumeNext();
    proc.endAtLostServer();
    opc::Array<QString> publicNames;
    // proc.step returns whether the call succeeded, and that result picks the branch.
    if (proc.step([&] { publicNames = server().PublicGroupNames(); })) {
      proc.step([&] {
        PublicGroups.setText(QString());
        QString names;
        // Both bounds are inclusive; an array whose upper bound is below its lower bound adds no
        // name.
        for (int32_t i = publicNames.lbound(); i <= publicNames.ubound(); ++i)
          if (!publicNames(i).isEmpty()) names += publicNames(i) + LineEnd;
        PublicGroups.setText(names);
      });
    } else {
      proc.step([&] { PublicGroups.setText(LanguageResources::Text(1320)); });
    }
    proc.toKit();

    proc.step([&] { VendorInfo.setText(server().VendorInfo()); });

    proc.step([&] {
      // The interval is set before enabling, so the first tick comes 1000 ms after loading ends.
      Timer1.setInterval(1000);
      Timer1.setEnabled(true);
    });
  });
}

// The two times once a second. A time the server does not answer (it is gone, say) keeps the
// text it had; the next tick tries again.
void ServerProperties::Timer1_Timer() {
  // A window without a server, whether not yet loaded or already unloaded, ticks without reading
  // anything.
  if (!MyOpcServer) return;
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    proc.step([&] { CurrentTime.setCaption(Global::FormatTimeStamp(MyOpcServer->CurrentTime())); });
    proc.step([&] { LastUpdateTime.setCaption(Global::FormatTimeStamp(MyOpcServer->LastUpdateTime())); });
  });
}

void ServerProperties::cmdOK_Click() { unload(); }

void ServerProperties::Form_Unload(int& /*Cancel*/) {
  // The timer is stopped before MyOpcServer is released, so no tick can run between the two.
  Timer1.setEnabled(false);
  Timer1.setInterval(0);
  if (languageHandle_) {
    LanguageResources::Forms().Remove(languageHandle_->Key());
    languageHandle_.reset();
  }
  MyOpcServer.reset();
}
