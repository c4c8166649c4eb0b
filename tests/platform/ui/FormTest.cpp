// Windows: loading (also implicitly), showing modeless and modal, unloading with refusal,
// activation, focus order, keys on the form and the modal rules.
#include "UiFixture.h"

#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

#include <limits>

namespace uitest {
namespace {

using FormTest = UiTest;

TEST_F(FormTest, UsingAWindowLoadsItOnceWithoutShowingIt) {
  ui::FormRef<DialogForm> dlg;
  EXPECT_FALSE(dlg.isLoaded());
  EXPECT_EQ(dlg.peek(), nullptr);  // testing creates nothing

  dlg->txtName.setText("x");  // using a control loads the window
  EXPECT_TRUE(dlg.isLoaded());
  EXPECT_FALSE(dlg->Visible());
  EXPECT_EQ(dlg->log_->take(), "Form.Load txtName.Change");

  dlg->Show();
  EXPECT_EQ(dlg->log_->take(), "Form.Resize Form.Activate txtName.GotFocus");
  dlg->Show();  // showing it again loads nothing and raises nothing
  EXPECT_EQ(dlg->log_->take(), "");
  ASSERT_EQ(ui::Forms().size(), 1u);
  EXPECT_EQ(ui::Forms()[0], dlg.peek());
}

TEST_F(FormTest, AfterUnloadTheNextUseCreatesAFreshInstance) {
  ui::FormRef<OtherForm> other;
  other->value = 5;
  other->txtOther.setText("typed");
  EXPECT_TRUE(other->unload());
  EXPECT_FALSE(other.isLoaded());
  EXPECT_TRUE(ui::Forms().empty());

  EXPECT_EQ(other->value, 0);
  EXPECT_EQ(other->txtOther.Text(), "");
  EXPECT_TRUE(other.isLoaded());

  // The Unload statement leaves a window that is not loaded alone.
  ui::FormRef<DialogForm> never;
  EXPECT_TRUE(never.unload());
  EXPECT_EQ(never.peek(), nullptr);
}

TEST_F(FormTest, AWindowThatUnloadsItselfInItsHandlerSurvivesUntilTheHandlerEnds) {
  ui::FormRef<DialogForm> dlg;
  dlg->Show();
  DialogForm* first = dlg.peek();
  dlg->cmdCancel.Click = [&] {
    first->unload();
    dlg->txtName.setText("again");              // a use after the unload loads a fresh instance
    first->lblInfo.setCaption("still usable");  // the old one is not destroyed under the handler
  };
  driver.click("frmDialog.cmdCancel");
  EXPECT_NE(dlg.peek(), first);
  EXPECT_TRUE(dlg.isLoaded());
  EXPECT_EQ(dlg->txtName.Text(), "again");
  loop().drain();  // the stale instance goes when the loop runs (ASan watches the order)
}

TEST_F(FormTest, ARefusedUnloadLeavesTheWindowLoaded) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  log.take();
  f.refuseUnload = true;
  EXPECT_FALSE(f.unload());
  EXPECT_TRUE(f.isLoaded());
  EXPECT_TRUE(f.Visible());
  EXPECT_EQ(log.take(), "Form.QueryUnload(1)");

  driver.close("frmDialog");  // the close box tells its own reason
  EXPECT_EQ(log.take(), "Form.QueryUnload(0)");
  EXPECT_TRUE(f.isLoaded());

  f.refuseUnload = false;
  f.Unload = [&](int& Cancel) { Cancel = 1; };  // the Unload event may refuse too
  EXPECT_FALSE(f.unload());
  EXPECT_TRUE(f.isLoaded());

  f.Unload = nullptr;
  log.take();
  driver.close("frmDialog");
  EXPECT_EQ(log.take(), "Form.QueryUnload(0)");  // no Deactivate when a window unloads
  EXPECT_FALSE(f.isLoaded());
  EXPECT_FALSE(f.tmrTick.isRunning());
}

TEST_F(FormTest, UnloadingAnOwnerUnloadsItsOwnedWindowsFirst) {
  auto& owner = make<OtherForm>();
  owner.Show();
  auto& dlg = make<DialogForm>(&log);
  dlg.Show(ui::vbModeless, &owner);
  log.take();

  dlg.refuseUnload = true;
  EXPECT_FALSE(owner.unload());  // an owned window refusing keeps both
  EXPECT_TRUE(owner.isLoaded());
  EXPECT_TRUE(dlg.isLoaded());
  EXPECT_EQ(log.take(), "Form.QueryUnload(5)");

  dlg.refuseUnload = false;
  EXPECT_TRUE(owner.unload());
  EXPECT_FALSE(dlg.isLoaded());
  EXPECT_EQ(log.take(), "Form.QueryUnload(5) Form.Unload");
}

TEST_F(FormTest, AModalWindowRunsTimersAndPostedEventsUntilItHides) {
  auto& main = make<OtherForm>();
  main.Show();
  auto& dlg = make<DialogForm>();
  dlg.okHides = true;
  dlg.tmrTick.setInterval(100);
  int posted = 0;
  headless().expectForm("frmDialog").act([&](ui::Form& shown) {
    EXPECT_EQ(&shown, &dlg);
    EXPECT_TRUE(dlg.isModal());
    loop().post([&] { ++posted; });  // an event arriving from outside
    driver.advance(1000);
    EXPECT_EQ(dlg.ticks, 10);
    EXPECT_EQ(posted, 1);
    // The other window takes no input while the modal one is open.
    EXPECT_NE(failureOf([&] { driver.type("frmOther.txtOther", "x"); }), "");
    driver.type("frmDialog.txtName", "ok\r");  // Enter clicks the default button, which hides
  });
  dlg.Show(ui::vbModal);
  EXPECT_FALSE(dlg.Visible());
  EXPECT_TRUE(dlg.isLoaded());
  EXPECT_FALSE(dlg.isModal());
  EXPECT_EQ(dlg.txtName.Text(), "OK");
  EXPECT_EQ(ui::ActiveForm(), &main);
  EXPECT_TRUE(ui::modalForms().empty());
}

// The windows count the modal things open now: a modal window is the innermost until a box opens
// over it, and the count falls back as each closes.
TEST_F(FormTest, TheModalThingsOpenAreCounted) {
  auto& dlg = make<DialogForm>();
  EXPECT_EQ(ui::Control::modalDepth(), 0);
  int inWindow = -1, inBox = -1;
  bool innermostInWindow = false, innermostUnderBox = true;
  headless().expectForm("frmDialog").act([&](ui::Form&) {
    inWindow = ui::Control::modalDepth();
    innermostInWindow = dlg.innermostModal();
    headless().expectMsgBox("Sure?").whileOpen([&] {
      inBox = ui::Control::modalDepth();
      innermostUnderBox = dlg.innermostModal();
    });
    ui::MsgBox(QStringLiteral("Sure?"));
    EXPECT_TRUE(dlg.innermostModal());
    dlg.Hide();
  });
  dlg.Show(ui::vbModal);
  EXPECT_EQ(inWindow, 1);
  EXPECT_TRUE(innermostInWindow);
  EXPECT_EQ(inBox, 2);
  EXPECT_FALSE(innermostUnderBox);
  EXPECT_EQ(ui::Control::modalDepth(), 0);
  EXPECT_FALSE(dlg.innermostModal());
}

TEST_F(FormTest, AModalWindowAlsoEndsWhenItUnloads) {
  auto& dlg = make<DialogForm>();
  headless().expectForm("frmDialog").act([&](ui::Form&) { driver.key("frmDialog.txtName", "Escape"); });
  dlg.Show(ui::vbModal);
  EXPECT_FALSE(dlg.isLoaded());
}

TEST_F(FormTest, AModalWindowLeftOpenByTheScriptFails) {
  auto& dlg = make<DialogForm>();
  headless().expectForm("frmDialog");
  EXPECT_EQ(failureOf([&] { dlg.Show(ui::vbModal); }),
            "the modal form frmDialog is still open after its scripted answer");
  EXPECT_FALSE(dlg.isModal());
  headless().clear();
}

TEST_F(FormTest, ShowingAWindowModelessWhileAModalOneIsOpenRaises401) {
  auto& main = make<OtherForm>();
  main.Show();
  auto& dlg = make<DialogForm>();
  ui::FormRef<OtherForm> third;
  headless().expectForm("frmDialog").act([&](ui::Form& f) {
    EXPECT_EQ(errorOf([&] { third->Show(); }), rt::err::CantShowNonModal);
    EXPECT_TRUE(third.isLoaded());  // the use loaded it before Show refused
    EXPECT_FALSE(third->Visible());
    EXPECT_EQ(errorOf([&] { main.Show(); }), rt::err::CantShowNonModal);
    f.Hide();
  });
  dlg.Show(ui::vbModal);
  EXPECT_EQ(errorOf([&] { third->Show(); }), 0);
  EXPECT_EQ(errorOf([&] { third->Show(ui::vbModal); }), 400);  // already shown modeless
}

TEST_F(FormTest, ActivateAndDeactivateFollowTheProgramsActiveWindow) {
  auto& a = make<DialogForm>(&log);
  auto& b = make<OtherForm>();
  a.Show();
  log.take();
  b.Show();
  EXPECT_EQ(log.take(), "Form.Deactivate");
  driver.click("frmDialog.lblInfo");  // clicking a window activates it
  EXPECT_EQ(log.take(), "Form.Activate lblInfo.Click");

  // A message box of the window does not deactivate it.
  headless().expectMsgBox("Hello").answer(ui::vbOK);
  EXPECT_EQ(ui::MsgBox("Hello"), ui::vbOK);
  EXPECT_EQ(log.take(), "");

  // A modal window of the program does; closing it activates the window again.
  auto& c = make<OtherForm>();
  headless().expectForm("frmOther").act([](ui::Form& f) { f.Hide(); });
  c.Show(ui::vbModal, &a);
  EXPECT_EQ(log.take(), "Form.Deactivate Form.Activate");
  EXPECT_EQ(ui::GetActiveWindow(), a.hWnd());
}

TEST_F(FormTest, FocusMovesWithLostFocusBeforeGotFocusBeforeClick) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  EXPECT_EQ(f.ActiveControl(), &f.txtName);
  log.take();
  driver.click("frmDialog.optB");
  EXPECT_EQ(log.take(), "txtName.LostFocus optB.GotFocus optB.Click");
  driver.click("frmDialog.lblInfo");  // a label takes no focus
  EXPECT_EQ(log.take(), "lblInfo.Click");
  EXPECT_EQ(f.ActiveControl(), &f.optB);
  driver.key("frmDialog.optB", "Tab");
  EXPECT_EQ(log.take(), "optB.LostFocus optInFrame(0).GotFocus");  // the frame is skipped
  driver.key("frmDialog.optInFrame(0)", "Shift+Tab");
  EXPECT_EQ(log.take(), "optInFrame(0).LostFocus optB.GotFocus");
}

TEST_F(FormTest, PressAndReleaseAreTheHalvesOfAClickAsARealMouseReportsThem) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  auto mouse = [&](const char* event) {
    return [this, event](int button, int, float, float) {
      log.events << QStringLiteral("chkFlag.%1(%2)").arg(QLatin1String(event)).arg(button);
    };
  };
  f.chkFlag.MouseDown = mouse("MouseDown");
  f.chkFlag.MouseUp = mouse("MouseUp");
  f.chkFlag.DblClick = log.add(QStringLiteral("chkFlag.DblClick"));
  log.take();

  f.chkFlag.userPress(ui::vbLeftButton, 0, 60, 60);
  EXPECT_EQ(log.take(), "txtName.LostFocus chkFlag.GotFocus chkFlag.MouseDown(1)");
  f.chkFlag.userRelease(ui::vbLeftButton, 0, 60, 60);
  EXPECT_EQ(log.take(), "chkFlag.MouseUp(1) chkFlag.Click");
  EXPECT_EQ(f.chkFlag.Value(), ui::vbChecked);
  // The second press of a double-click; the release after it clicks nothing.
  f.chkFlag.userDblPress(ui::vbLeftButton, 0, 60, 60);
  f.chkFlag.userRelease(ui::vbLeftButton, 0, 60, 60, false);
  EXPECT_EQ(log.take(), "chkFlag.DblClick chkFlag.MouseUp(1)");
  EXPECT_EQ(f.chkFlag.Value(), ui::vbChecked);
  // A double-click all at once is the same sequence.
  f.chkFlag.userDblClick();
  EXPECT_EQ(log.take(), "chkFlag.MouseDown(1) chkFlag.MouseUp(1) chkFlag.Click chkFlag.DblClick chkFlag.MouseUp(1)");

  // A control that takes no input gets none of them.
  f.chkFlag.setEnabled(false);
  log.take();
  f.chkFlag.userPress(ui::vbLeftButton, 0, 60, 60);
  f.chkFlag.userRelease(ui::vbLeftButton, 0, 60, 60);
  f.chkFlag.userDblPress(ui::vbLeftButton, 0, 60, 60);
  EXPECT_EQ(log.take(), "");
}

TEST_F(FormTest, DisabledAndHiddenControlsTakeNoFocus) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  f.chkFlag.setEnabled(false);
  f.fraGroup.setVisible(false);  // hides the options inside it
  f.txtName.SetFocus();
  log.take();
  driver.key("frmDialog.txtName", "Tab");
  EXPECT_EQ(f.ActiveControl(), &f.optA);
  driver.key("frmDialog.optA", "Tab");
  driver.key("frmDialog.optB", "Tab");
  EXPECT_EQ(f.ActiveControl(), &f.cboKind);
  EXPECT_EQ(errorOf([&] { f.chkFlag.SetFocus(); }), rt::err::InvalidProcedureCall);
  EXPECT_EQ(errorOf([&] { f.optInFrame0.SetFocus(); }), rt::err::InvalidProcedureCall);
  EXPECT_NE(failureOf([&] { driver.click("frmDialog.chkFlag"); }), "");

  // Disabling the control with the focus moves the focus on.
  log.take();
  f.cboKind.setEnabled(false);
  EXPECT_EQ(f.ActiveControl(), &f.lstItems);
  EXPECT_EQ(log.take(), "cboKind.LostFocus lstItems.GotFocus");
}

TEST_F(FormTest, TabIndexRenumbersTheOthers) {
  auto& f = make<DialogForm>();
  f.cmdCancel.setTabIndex(0);
  EXPECT_EQ(f.cmdCancel.TabIndex(), 0);
  EXPECT_EQ(f.txtName.TabIndex(), 1);
  f.Show();
  EXPECT_EQ(f.ActiveControl(), &f.cmdCancel);
}

TEST_F(FormTest, EnterAndEscapeGoToTheDefaultAndCancelButtonsWithoutMovingTheFocus) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  log.take();
  driver.key("frmDialog.txtName", "Enter");
  EXPECT_EQ(log.take(), "cmdOK.Click");
  EXPECT_EQ(f.ActiveControl(), &f.txtName);
  f.cmdOK.setEnabled(false);  // a disabled default button takes no Enter: the text box gets it
  driver.key("frmDialog.txtName", "Enter");
  EXPECT_EQ(log.take(), "txtName.KeyPress(13)");
  driver.key("frmDialog.txtName", "Escape");
  EXPECT_EQ(log.take(), "cmdCancel.Click Form.QueryUnload(1) Form.Unload");
}

TEST_F(FormTest, KeyPreviewShowsTheFormTheKeysFirst) {
  auto& f = make<DialogForm>(&log);
  f.setKeyPreview(true);
  f.KeyDown = [&](int& KeyCode, int) {
    log.events << QStringLiteral("Form.KeyDown(%1)").arg(KeyCode);
    if (KeyCode == ui::vbKeyF5) KeyCode = 0;  // the form keeps F5
  };
  f.txtName.KeyDown = [&](int& KeyCode, int) { log.events << QStringLiteral("txtName.KeyDown(%1)").arg(KeyCode); };
  f.Show();
  log.take();
  driver.key("frmDialog.txtName", "F5");
  EXPECT_EQ(log.take(), "Form.KeyDown(116)");
  driver.type("frmDialog.txtName", "a");
  EXPECT_EQ(log.take(), "Form.KeyDown(65) txtName.KeyDown(65) txtName.KeyPress(97) txtName.Change");
}

TEST_F(FormTest, SizeChangesRaiseResizeAndAMaximizedWindowCannotBeSized) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  log.take();
  f.setWidth(6000);
  f.setWidth(6000);  // no change, no event
  EXPECT_EQ(log.take(), "Form.Resize");
  f.setWindowState(ui::vbMaximized);
  EXPECT_EQ(log.take(), "Form.Resize");
  EXPECT_EQ(f.Width(), ui::Screen::Width());
  EXPECT_EQ(errorOf([&] { f.setHeight(100); }), 384);
  f.setWindowState(ui::vbNormal);
  EXPECT_EQ(f.Width(), 6000);
  EXPECT_EQ(f.ScaleWidth(), 6000 - 120);
  // The client area loses the menu bar's height while the form has a visible menu.
  EXPECT_EQ(f.ScaleHeight(), f.Height() - 525 - 300);
  f.mnuFile.setVisible(false);
  EXPECT_EQ(f.ScaleHeight(), f.Height() - 525);
}

TEST_F(FormTest, MenusRunTheirClickThroughTheOpenedParents) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  log.take();
  driver.menu("frmDialog.mnuFileExit");
  EXPECT_EQ(log.take(), "mnuFile.Click mnuFileExit.Click");
  f.mnuFileExit.setEnabled(false);
  EXPECT_NE(failureOf([&] { driver.menu("frmDialog.mnuFileExit"); }), "");
  EXPECT_NE(failureOf([&] { driver.menu("frmDialog.mnuHidden"); }), "");  // hidden: not choosable
  EXPECT_EQ(log.take(), "");
}

TEST_F(FormTest, AHiddenEntrysShortcutWorksWhileItIsEnabled) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  log.take();
  driver.key("frmDialog.txtName", "F3");
  EXPECT_EQ(log.take(), "mnuFile.Click mnuHidden.Click");  // no key events for the text box
  f.mnuHidden.setEnabled(false);
  driver.key("frmDialog.txtName", "F3");
  EXPECT_EQ(log.take(), "");
  EXPECT_NE(failureOf([&] { driver.shortcut("frmDialog", "F3"); }), "");
}

TEST_F(FormTest, PopupMenuReturnsAfterTheChosenEntrysClick) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  log.take();
  int choice = -1;
  f.mnuPopupB.Click = [&] { choice = 2; };
  headless().expectPopupMenu("mnuPopup").choose("mnuPopupB");
  f.PopupMenu(f.mnuPopup);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(log.take(), "mnuPopup.Click");

  // Timers run while the menu is open; a dismissed menu runs nothing.
  f.tmrTick.setInterval(10);
  headless().expectPopupMenu("mnuPopup").whileOpen([&] { driver.advance(100); }).dismiss();
  choice = -1;
  f.PopupMenu(f.mnuPopup);
  EXPECT_EQ(choice, -1);
  EXPECT_EQ(f.ticks, 10);

  // A disabled entry cannot be chosen.
  f.mnuPopupA.setEnabled(false);
  headless().expectPopupMenu("mnuPopup").choose("mnuPopupA");
  EXPECT_NE(failureOf([&] { f.PopupMenu(f.mnuPopup); }), "");
  headless().clear();
}

TEST_F(FormTest, QueuedInputIsDeliveredUnlessKilled) {
  auto& f = make<DialogForm>(&log);
  f.Show();
  log.take();
  ui::queueInput(f.cmdOK, false, [&] { f.cmdOK.userClick(); });
  ui::queueInput(f.txtName, true, [&] { f.txtName.userType("k"); });
  EXPECT_EQ(ui::KillMouse(f.cmdOK.hWnd()), 1);
  EXPECT_EQ(ui::queuedInputCount(), 1u);
  loop().drain();
  EXPECT_EQ(f.txtName.Text(), "K");
  EXPECT_EQ(log.take().contains("cmdOK.Click"), false);

  // KillKey on the window discards the keys queued for all its controls.
  ui::queueInput(f.txtName, true, [&] { f.txtName.userType("z"); });
  ui::KillKey(f.hWnd());
  loop().drain();
  EXPECT_EQ(f.txtName.Text(), "K");
}

TEST_F(FormTest, WindowFunctionsWorkOnHandles) {
  auto& a = make<OtherForm>();
  auto& b = make<OtherForm>();
  a.Show();
  b.Show();
  EXPECT_EQ(ui::GetActiveWindow(), b.hWnd());
  EXPECT_EQ(ui::SetActiveWindow(a.hWnd()), b.hWnd());
  EXPECT_EQ(ui::ActiveForm(), &a);
  EXPECT_TRUE(ui::SetForegroundWindow(b.hWnd()));
  EXPECT_EQ(ui::ActiveForm(), &b);
  EXPECT_FALSE(ui::SetForegroundWindow(12345));
  EXPECT_FALSE(ui::InSendMessage());
  EXPECT_TRUE(ui::LockWindowUpdate(a.txtOther.hWnd()));
  EXPECT_EQ(ui::lockedWindow(), a.txtOther.hWnd());
  EXPECT_TRUE(ui::LockWindowUpdate(0));
  EXPECT_EQ(ui::App().Title, "OPC Vindle");
  EXPECT_EQ(QStringLiteral("%1.%2.%3").arg(ui::App().Major).arg(ui::App().Minor).arg(ui::App().Revision), "2.5.3234");
}

// Where a window appears when it is first shown: its owner (or the active window) at (3000, 2000),
// 12000 x 8000 twips, another window elsewhere, a dialog of 4000 x 2000 designed at (100, 200). An
// owner anywhere a length reaches leaves the window on the screen.
TEST_F(FormTest, AWindowAppearsWhereItsStartUpPositionPutsIt) {
  const int sw = ui::Screen::Width(), sh = ui::Screen::Height();
  struct Case {
    const char* what;
    int startUp;
    bool modal;
    bool ownerGiven;   // shown with the owner (not the active window) as its owner
    bool movedInLoad;  // its Load moves it to (500, 600)
    int ownerLeft, ownerTop;
    int left, top;  // expected
  };
  const Case cases[] = {
      {"a modal window centres on the active window", ui::vbStartUpWindowsDefault, true, false, false, 3000, 2000, 7000,
       5000},
      {"a modal window centres on its owner", ui::vbStartUpWindowsDefault, true, true, false, 3000, 2000, 7000, 5000},
      {"centred on the owner, also modeless", ui::vbStartUpOwner, false, true, false, 3000, 2000, 7000, 5000},
      {"a modeless window centres on the active window", ui::vbStartUpWindowsDefault, false, false, false, 3000, 2000,
       7000, 5000},
      {"manual keeps its place", ui::vbStartUpManual, true, false, false, 3000, 2000, 100, 200},
      {"centred on the screen", ui::vbStartUpScreen, true, false, false, 3000, 2000, (sw - 4000) / 2, (sh - 2000) / 2},
      {"a place given by its Load stands", ui::vbStartUpOwner, true, false, true, 3000, 2000, 500, 600},
      {"an owner at the screen's corner: the window stays on the screen", ui::vbStartUpOwner, true, false, false,
       sw - 2000, sh - 1000, sw - 4000, sh - 2000},
      {"an owner as far right and down as a length reaches", ui::vbStartUpOwner, true, false, false,
       std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), sw - 4000, sh - 2000},
      {"an owner as far left and up as a length reaches", ui::vbStartUpOwner, true, false, false,
       std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto& owner = make<OtherForm>();
    owner.setStartUpPosition(ui::vbStartUpManual);
    owner.Move(c.ownerLeft, c.ownerTop, 12000, 8000);
    owner.Show();
    auto& active = make<OtherForm>();
    active.setStartUpPosition(ui::vbStartUpManual);
    active.Move(20000, 100, 3000, 3000);
    if (c.ownerGiven) active.Show();  // the owner is then not the active window
    auto& dlg = make<DialogForm>();
    dlg.Move(100, 200, 4000, 2000);
    dlg.setStartUpPosition(c.startUp);
    if (c.movedInLoad) dlg.Load = [&dlg] { dlg.Move(500, 600); };
    int left = -1, top = -1;
    auto note = [&] {
      left = dlg.Left();
      top = dlg.Top();
      dlg.unload();
    };
    ui::Form* ownerArg = c.ownerGiven ? &owner : nullptr;
    if (c.modal) {
      headless().expectForm("frmDialog").act([&](ui::Form&) { note(); });
      dlg.Show(ui::vbModal, ownerArg);
    } else {
      dlg.Show(ui::vbModeless, ownerArg);
      note();
    }
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(top, c.top);
    owner.unload();
    active.unload();
  }
  EXPECT_EQ(errorOf([] {
              OtherForm f;
              f.setStartUpPosition(4);
            }),
            380);
}

}  // namespace
}  // namespace uitest
