// Texts of the program's windows as the user sees them with the Qt window, in both languages: the
// main window's menu bar, where every menu has an access key of its own and the shortcuts are
// written as the desktop writes them in the program's language, and the navigator's status text,
// which is shown whole.
#include "mainwindow/ItmWrite.h"
#include "navigator/frmNavigator.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtSupport.h"
#include "tests/app/QtProgramFixture.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace apptest {
namespace {

using WindowTextsTest = QtProgramTest;

// The text of the entry's action in the window, the shortcut after a tab.
QString shown(QMenuBar& bar, const QString& menuTitle, const QString& entryCaption) {
  for (QAction* top : bar.actions()) {
    if (!top->menu() || top->text() != menuTitle) continue;
    for (QAction* a : top->menu()->actions())
      if (a->text().section(QLatin1Char('\t'), 0, 0) == entryCaption) return a->text();
  }
  return QStringLiteral("(no entry %1 in menu %2)").arg(entryCaption, menuTitle);
}

TEST_P(WindowTextsTest, BarMenusHaveTheirOwnAccessKeysAndShortcutsSpeakTheLanguage) {
  Form1& main = *forms::Form1;
  QWidget* window = backend->windowWidget(main);
  ASSERT_NE(window, nullptr);
  auto* bar = window->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);

  // The menus a user meets in the bar (the others are context menus only).
  QSet<QChar> keys;
  for (ui::Menu* menu : {&main.mnuFile, &main.mnuView, &main.mnuServer, &main.mnuGroup, &main.mnuItem, &main.mnuHelp}) {
    SCOPED_TRACE(menu->Name().toStdString());
    bool inBar = false;
    for (QAction* top : bar->actions()) inBar = inBar || (top->menu() && top->text() == menu->Caption());
    EXPECT_TRUE(inBar);
    const qsizetype mark = menu->Caption().indexOf(QLatin1Char('&'));
    ASSERT_GE(mark, 0) << menu->Caption().toStdString();
    ASSERT_LT(mark + 1, menu->Caption().size());
    const QChar key = menu->Caption().at(mark + 1).toLower();
    EXPECT_FALSE(keys.contains(key)) << menu->Caption().toStdString();
    keys.insert(key);
  }

  const bool german = GetParam() == lang::Language::German;
  const QString ctrl = german ? QStringLiteral("Strg+") : QStringLiteral("Ctrl+");
  EXPECT_EQ(shown(*bar, main.mnuFile.Caption(), main.mnuFileLoadProject.Caption()),
            main.mnuFileLoadProject.Caption() + QLatin1Char('\t') + ctrl + QLatin1Char('O'));
  EXPECT_EQ(shown(*bar, main.mnuServer.Caption(), main.mnuServerDisconnect.Caption()),
            main.mnuServerDisconnect.Caption() + QLatin1Char('\t') + ctrl + QLatin1Char('D'));
  EXPECT_EQ(shown(*bar, main.mnuView.Caption(), main.mnuViewRefresh.Caption()),
            main.mnuViewRefresh.Caption() + QStringLiteral("\tF5"));
}

// The navigator's status line names the branch browsed ("Types durchsucht", or the server's name for
// its root): the bar gives it room for the whole text.
TEST_P(WindowTextsTest, TheNavigatorsStatusTextIsShownWhole) {
  frmNavigator& navigator = *forms::frmNavigator;
  navigator.Show();
  loop->drain();
  backend->flush();
  ui::Panel& panel = *navigator.DadOdeStatusBar.Panels().Item(1);
  const QString text = QStringLiteral("Vindle.Simulation.1 ") + lang::LanguageResources::Text(1316);
  panel.setText(text);
  QWidget* bar = backend->widget(navigator.DadOdeStatusBar);
  ASSERT_NE(bar, nullptr);
  // The text is drawn within the panel, less its frame and a margin on each side.
  const int room = ui::qt::toPixels(panel.Width()) - 2 - 2 * 4;
  EXPECT_GE(room, bar->fontMetrics().horizontalAdvance(text)) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTextsTest, ::testing::Values(lang::Language::German, lang::Language::English),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
