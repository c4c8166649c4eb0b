// The About window: its texts, and its registration for translation on every opening.
#include "CoreWindowsFixture.h"

#include "core/frmAbout.h"
#include "platform/system/SystemInfo.h"
#include "platform/ui/App.h"

namespace coretest {
namespace {

using lang::LanguageResources;
using AboutTest = CoreWindowsTest;

// Help > About: the window is shown modally; the user reads it and presses OK.
QStringList openAbout(ui::Headless& headless, ui::UserDriver& driver, const QStringList& paths) {
  QStringList seen;
  // The expectation is queued before the modal Show, so its callback runs while the window is
  // open: the properties are read there, in the order given, and clicking OK closes the window so
  // that Show can return.
  headless.expectForm("frmAbout").act([&](ui::Form&) {
    for (const QString& p : paths) seen << driver.prop(p);
    driver.click("frmAbout.cmdOK");
  });
  forms::frmAbout->Show(ui::vbModal);
  return seen;
}

TEST_F(AboutTest, TheWindowShowsTheProgramsVersionRecordAndTheRunningSystem) {
  const struct {
    const char* path;
    QString text;
  } cases[] = {
      {"frmAbout.Caption", LanguageResources::Text(1348) + " OPC Vindle"},
      {"frmAbout.Label1.Caption", "OPC Vindle"},
      {"frmAbout.lblVersion.Caption", "Version 2.5"},  // the minor version 5, not 05
      {"frmAbout.lblBuild.Caption", "Build 3234"},
      {"frmAbout.Label3.Caption", ui::App().LegalCopyright},
      {"frmAbout.lblDescription.Caption",
       "OPC Vindle " + LanguageResources::Text(306) + "\n" + LanguageResources::Text(312)},
      {"frmAbout.Label4.Caption", "Windows Version:"},
      {"frmAbout.WindowsVersion.Caption", sys::systemVersionText()},
      {"frmAbout.cmdOK.Caption", LanguageResources::Text(1500)},
  };
  // The paths and the expected texts are split into two lists in the same order, so the read
  // values are compared as one list and a wrong order fails too.
  QStringList paths, expected;
  for (const auto& c : cases) {
    paths << c.path;
    expected << c.text;
  }
  EXPECT_EQ(openAbout(headless(), driver, paths), expected);
  // OK unloads the window rather than hiding it.
  EXPECT_FALSE(forms::frmAbout.isLoaded());
}

TEST_F(AboutTest, ReopeningLoadsAndRegistersTheWindowAgain) {
  // Tracing is switched on so that each entry into a procedure is recorded and the loads can be
  // counted afterwards.
  rt::kit::setTraceEnabled(true);
  const int32_t before = LanguageResources::Forms().count();
  int32_t whileOpen = 0;
  for (int opening = 0; opening < 2; ++opening) {
    headless().expectForm("frmAbout").act([&](ui::Form&) {
      // Sampled while the window is open, the count must be one higher; after Show returns it must
      // be back at its old value, so each closing undoes the registration.
      whileOpen = LanguageResources::Forms().count();
      driver.click("frmAbout.cmdOK");
    });
    forms::frmAbout->Show(ui::vbModal);
    EXPECT_EQ(whileOpen, before + 1);
    EXPECT_EQ(LanguageResources::Forms().count(), before);
  }
  // Two openings must give two Form_Load entries, so the window is loaded anew each time and not
  // kept between openings.
  int loads = 0;
  for (const auto& r : rt::kit::trace())
    if (r.kind == rt::kit::TraceRecord::Entry && r.sourceFile == "frmAbout" && r.procedure == "Sub Form_Load" &&
        r.args == "()")
      ++loads;
  EXPECT_EQ(loads, 2);
}

}  // namespace
}  // namespace coretest
