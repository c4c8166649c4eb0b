// The registry view behind F2: the class registration of the server selected in the main tree,
// on this computer and on another one, a computer that cannot be reached, the panels that expand
// and collapse the tree, and the window's placement.
#include "ServerInfoFixture.h"

#include "core/WindowsVersion.h"
#include "discovery/QueryRegistry.h"
#include "platform/registry/ProgramKey.h"
#include "platform/system/SystemErrorText.h"
#include "platform/ui/App.h"
#include "platform/ui/CommonControls.h"

#include <string>
#include <utility>
#include <vector>

namespace serverinfotest {
namespace {

// Registry key under HKEY_CURRENT_USER that holds the view's placement: MainLeft, MainTop,
// MainWidth and MainHeight are read back from it after each closing and seeded into it before each
// opening.
const QString SettingsKey = reg::programKey(u"QueryRegistry");

class RegistryViewTest : public ServerInfoTest {
 protected:
  // Only valid while the view is loaded, so only inside the `inside` callback of openView; the
  // dynamic_cast to a reference throws std::bad_cast if the form is another type.
  QueryRegistry& view() { return dynamic_cast<QueryRegistry&>(driver.form("QueryRegistry")); }

  // Selects a node of the main tree and presses F2; `inside` runs while the view is open.
  void openView(const QString& selectedKey, const std::function<void()>& inside) {
    // The view reads the node selected in the main tree, so the click must come before F2.
    clickNode(selectedKey);
    // Closes the view with its OK_Button rather than the fixture's default cmdOK; once open
    // returns, the form is expected to be unloaded.
    open(
        "QueryRegistry", [&] { driver.shortcut("Form1", "F2"); }, inside, "OK_Button");
  }

  // The view's tree, one line per node in display order, indented two blanks a level.
  QString treeText() {
    QStringList lines;
    // Declared as std::function so the lambda can call itself; the walk is depth-first pre-order,
    // so children follow their parent as displayed, e.g. a child of a top-level node gets two
    // blanks.
    std::function<void(const ui::Node*, int)> add = [&](const ui::Node* n, int level) {
      lines << QString(2 * level, u' ') + n->Text();
      for (const ui::Node* c : n->childList()) add(c, level + 1);
    };
    // An empty tree gives no lines, and joining none gives "", which the unreachable-server cases
    // compare against.
    for (const ui::Node* n : view().QueryTreeView.topLevel()) add(n, 0);
    return lines.join(u'\n');
  }

  static const opc::sim::ServerDef& def(const QString& progId, const QString& computer = {}) {
    // An empty computer asks for the local server; the result of server() is dereferenced without
    // a check, so the ProgID must exist in the installed world.
    return opc::World::current().server(progId, computer)->def();
  }
};

TEST_F(RegistryViewTest, ALocalServersProgIdClassAndApplicationKeysWithTheirValues) {
  start();
  const auto& d = def(Sim);
  // The expected VersionIndependentProgID default value falls back to the ProgID when the
  // definition leaves it empty.
  const QString vi = d.versionIndependentProgId.isEmpty() ? d.progId : d.versionIndependentProgId;
  openView(Sim, [&] {
    // The ProgID's own default value is not shown; every key's default value is "(Standard)".
    EXPECT_EQ(treeText(), QStringList({
                                          LanguageResources::Text(1461),
                                          "  HKEY_CLASSES_ROOT",
                                          "    Test.Sim.1",
                                          "      CLSID",
                                          "        (Standard) = " + d.clsid,
                                          "      CurVer",
                                          "        (Standard) = Test.Sim.1",
                                          "      OPC",
                                          "        Vendor",
                                          "          (Standard) = Test Labs simulation",
                                          "    CLSID",
                                          "      " + d.clsid,
                                          "        (Standard) = Test simulation",
                                          "        AppID = " + d.clsid,
                                          "        Implemented Categories",
                                          "          {63D5F430-CFE4-11d1-B2C8-0060083BA1FB}",
                                          "          {63D5F432-CFE4-11d1-B2C8-0060083BA1FB}",
                                          "        LocalServer32",
                                          "          (Standard) = " + d.exe,
                                          "        ProgID",
                                          "          (Standard) = Test.Sim.1",
                                          "        VersionIndependentProgID",
                                          "          (Standard) = " + vi,
                                          "    AppID",
                                          "      " + d.clsid,
                                          "        (Standard) = Test simulation",
                                      })
                              .join(u'\n'));

    // Keys, values and default values: their node keys and pictures.
    const struct {
      // Node key as given to Nodes().find: the registry path below the hive, with a value node
      // keyed by its data (default value) or its name (named value).
      QString key;
      int image, selectedImage;
    } nodes[] = {
        {"Test.Sim.1\\CLSID", 2, 1},
        {"Test.Sim.1\\CLSID\\" + d.clsid, 4, 4},
        {"CLSID\\" + d.clsid, 2, 1},
        {"CLSID\\" + d.clsid + "\\AppID", 3, 3},
        {"AppID\\" + d.clsid + "\\Test simulation", 4, 4},
    };
    // Expected pictures by kind: key nodes 2 with selected picture 1, a named value 3/3, a default
    // value 4/4.
    for (const auto& n : nodes) {
      ui::NodeRef node = view().QueryTreeView.Nodes().find(n.key);
      // ASSERT ends this callback on a missing node, so the next lines never dereference an empty
      // NodeRef.
      ASSERT_TRUE(node) << n.key.toStdString();
      EXPECT_EQ(node->Image(), n.image) << n.key.toStdString();
      EXPECT_EQ(node->SelectedImage(), n.selectedImage) << n.key.toStdString();
    }
  });
}

TEST_F(RegistryViewTest, TheServersComputerARemoteOneOrOneThatCannotBeReached) {
  start();
  const struct {
    QString selected;
    QString tree;
  } cases[] = {
      // Another computer: its name is the root, its registry is read.
      {RemoteKorvane, "SRV1\n  HKEY_CLASSES_ROOT\n    Korvane.Remote.1\n    CLSID\n    AppID"},
      // Switched off: the system's text for the failure, alone.
      {Unreachable, sys::systemErrorText(53)},
      // No server node: an empty tree.
      {LanguageResources::Text(501), ""},
  };
  // Each case opens the view anew after selecting its own node in the main tree.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected.toStdString());
    openView(c.selected, [&] {
      QStringList topThreeLevels;
      // Keeps lines indented fewer than six blanks, levels 0 to 2, so only the root, the hive and
      // the top keys are compared; SkipEmptyParts turns an empty tree into an empty list that
      // joins to "".
      for (const QString& line : treeText().split(u'\n', Qt::SkipEmptyParts))
        if (!line.startsWith(QString(6, u' '))) topThreeLevels << line;
      EXPECT_EQ(topThreeLevels.join(u'\n'), c.tree);
      // The version and Windows labels are expected to be filled in every case, also when the tree
      // is empty or shows only an error.
      EXPECT_EQ(driver.prop("QueryRegistry.VersionLabel.Caption"), "  OPC Vindle - Version: 2.5 - Build: 3234");
      EXPECT_EQ(driver.prop("QueryRegistry.WinVerLabel.Caption"),
                "  " + LanguageResources::Text(309) + " " + WindowsVersion::GetWindowsVersion());
    });
  }
}

TEST_F(RegistryViewTest, AnApplicationKeyNodeComesEvenWithoutTheKeyAndNeitherWithoutAClassId) {
  start();
  const QString clsid = def(Sim).clsid;
  const struct {
    const char* change;
    std::function<void()> apply;
    bool classNodes;
  } cases[] = {
      {"no application key", [&] { registry().deleteKey(reg::HKEY_CLASSES_ROOT, "AppID\\" + clsid); }, true},
      {"a class id without a brace", [&] { registry().setString(reg::HKEY_CLASSES_ROOT, Sim + "\\CLSID", {}, "none"); },
       false},
  };
  // Nothing between cases restores the registry, so the second case also runs without the
  // application key the first case deleted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    openView(Sim, [&] {
      auto& nodes = view().QueryTreeView.Nodes();
      // The ProgID node is expected in both cases.
      EXPECT_TRUE(nodes.find(Sim));
      // The CLSID and AppID top-level nodes come only when the class id read from the ProgID can
      // be used; "none" has no brace and gives neither.
      EXPECT_EQ(bool(nodes.find("CLSID")), c.classNodes);
      EXPECT_EQ(bool(nodes.find("AppID")), c.classNodes);
      if (c.classNodes) {
        ui::NodeRef appKey = nodes.find("AppID\\" + clsid);
        ASSERT_TRUE(appKey);
        // With the AppID key deleted, its node is still built, just with no children.
        EXPECT_EQ(appKey->Children(), 0);
      }
    });
  }
}

TEST_F(RegistryViewTest, ThePanelsExpandAndCollapseTheWholeTreeAndLookPressedWhileHeld) {
  start();
  openView(Sim, [&] {
    auto& bar = view().MyStatusBar;
    auto middle = [&](int panel) {
      const ui::PanelRef p = bar.Panels().Item(panel);
      // Horizontal centre of a panel, e.g. Left 0 and Width 1200 give 600; the press lands there
      // at y 100.
      return float(p->Left() + p->Width() / 2);
    };
    auto openNodes = [&] {
      int expanded = 0, withChildren = 0;
      auto& nodes = view().QueryTreeView.Nodes();
      // Nodes are indexed from 1 to Count; leaves are skipped so only nodes that can expand are
      // counted.
      for (int i = 1; i <= nodes.Count(); ++i) {
        if (nodes.Item(i)->Children() == 0) continue;
        ++withChildren;
        if (nodes.Item(i)->Expanded()) ++expanded;
      }
      return std::pair{expanded, withChildren};
    };
    EXPECT_EQ(bar.Panels().Item(1)->Key(), "CollapseTree");
    EXPECT_EQ(bar.Panels().Item(2)->Key(), "ExpandTree");

    // The expand happens on the press itself: the tree is checked before the button is released,
    // while the panel shows inset.
    driver.mouseDown("QueryRegistry.MyStatusBar", ui::vbLeftButton, 0, middle(2), 100);
    EXPECT_EQ(bar.Panels().Item(2)->Bevel(), ui::sbrInset);
    const auto [expanded, withChildren] = openNodes();
    EXPECT_EQ(expanded, withChildren);
    // More than ten expandable nodes, so "all expanded" cannot hold trivially.
    EXPECT_GT(withChildren, 10);
    driver.mouseUp("QueryRegistry.MyStatusBar", ui::vbLeftButton, 0, middle(2), 100);
    EXPECT_EQ(bar.Panels().Item(2)->Bevel(), ui::sbrRaised);

    driver.mouseDown("QueryRegistry.MyStatusBar", ui::vbLeftButton, 0, middle(1), 100);
    EXPECT_EQ(bar.Panels().Item(1)->Bevel(), ui::sbrInset);
    EXPECT_EQ(openNodes().first, 0);
    driver.mouseUp("QueryRegistry.MyStatusBar", ui::vbLeftButton, 0, middle(1), 100);
    EXPECT_EQ(bar.Panels().Item(1)->Bevel(), ui::sbrRaised);
    // Expects ui::lockedWindow() to report 0 once both press-and-release pairs are done.
    EXPECT_EQ(ui::lockedWindow(), 0);
  });
}

// The placement is stored whenever the window closes, in every window state, and the next
// opening uses it: closed minimised, the place and size of its normal state; closed maximised, the
// size it has then.
TEST_F(RegistryViewTest, ThePlacementIsStoredInEveryStateAndUsedNextTime) {
  start();
  const QString screenWidth = QString::number(ui::Screen::Width());
  const QString screenHeight = QString::number(ui::Screen::Height());
  const struct {
    const char* what;
    std::function<void(ui::Form&)> act;
    QStringList stored;  // MainLeft, MainTop, MainWidth, MainHeight
  } cases[] = {
      {"moved and made larger",
       [](ui::Form& f) {
         f.userMove(2000, 1500);
         f.userResize(8000, 5000);
       },
       {"2000", "1500", "8000", "5000"}},
      {"made smaller than it may be", [](ui::Form& f) { f.userResize(3000, 2000); }, {"2000", "1500", "6750", "4000"}},
      {"moved and closed minimised",
       [](ui::Form& f) {
         f.userMove(2500, 1200);
         // Closed minimised, it stores the place just moved to and the normal-state size, not the
         // minimised one.
         f.userSetWindowState(ui::vbMinimized);
       },
       {"2500", "1200", "6750", "4000"}},
      {"closed maximised",
       [](ui::Form& f) { f.userSetWindowState(ui::vbMaximized); },
       {"2500", "1200", screenWidth, screenHeight}},
  };
  // Cases run in order and each opening expects the values stored when the previous case closed;
  // the first opening expects these defaults.
  QStringList previous = {"1000", "1000", "6750", "4000"};  // the defaults
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openView(Sim, [&] {
      ui::Form& f = driver.form("QueryRegistry");
      EXPECT_EQ(QStringList({QString::number(f.Left()), QString::number(f.Top()), QString::number(f.Width()),
                             QString::number(f.Height())}),
                previous);
      c.act(f);
    });
    // Read only after openView returns, since the placement is written when the window closes.
    QStringList stored;
    for (const char* name : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
      stored << RegistryHandler::GetRegString(reg::HKEY_CURRENT_USER, SettingsKey, name);
    EXPECT_EQ(stored, c.stored);
    previous = stored;
  }
}

// Stored values the view cannot use give their defaults, and the view opens: a place or size past
// a number's range, a negative size; a size beyond the screen is the screen's, and the place the
// view then gets is on the screen.
TEST_F(RegistryViewTest, StoredValuesItCannotUseGiveTheirDefaults) {
  start();
  // Four hundred nines is past the range of an int and of a double, as is 1e400.
  const std::string manyDigits(400, '9');
  const struct {
    const char* what;
    std::vector<std::pair<const char*, std::string>> values;
    QStringList shown;  // Left, Top, Width, Height
  } cases[] = {
      {"a place past a number's range",
       {{"MainLeft", "1e400"}, {"MainTop", manyDigits}},
       {"1000", "1000", "6750", "4000"}},
      {"sizes past a number's range",
       {{"MainWidth", "1e400"}, {"MainHeight", "-" + manyDigits}},
       {"1000", "1000", "6750", "4000"}},
      {"negative sizes", {{"MainWidth", "-7000"}, {"MainHeight", "-1"}}, {"1000", "1000", "6750", "4000"}},
      {"sizes beyond the screen",
       {{"MainLeft", "2000"}, {"MainWidth", "2147483647"}, {"MainHeight", "2147483647"}},
       {"0", "0", "28800", "16200"}},
      {"a width beyond the screen, left of it",
       {{"MainLeft", "-30000"}, {"MainWidth", "2147483647"}},
       {"0", "1000", "28800", "4000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All four values are emptied first so a previous case's values cannot carry over; an empty
    // value is expected to give its default, as the shown values of the untouched names prove.
    for (const char* name : {"MainLeft", "MainTop", "MainWidth", "MainHeight"})
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, SettingsKey, QString::fromLatin1(name), {});
    for (const auto& [name, value] : c.values)
      RegistryHandler::SetRegString(reg::HKEY_CURRENT_USER, SettingsKey, QString::fromLatin1(name),
                                    QString::fromStdString(value));
    // Set inside the callback to prove the view opened at all, whatever values were stored.
    bool opened = false;
    openView(Sim, [&] {
      opened = true;
      ui::Form& f = driver.form("QueryRegistry");
      EXPECT_EQ(QStringList({QString::number(f.Left()), QString::number(f.Top()), QString::number(f.Width()),
                             QString::number(f.Height())}),
                c.shown);
    });
    EXPECT_TRUE(opened);
  }
}

}  // namespace
}  // namespace serverinfotest
