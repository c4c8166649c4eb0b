// File > Print items with the Qt window: after the print the grid shows Arial 10, and every column
// header still shows its whole text in it.
#include "core/CGroup.h"
#include "core/Globals.h"
#include "mainwindow/ItmWrite.h"
#include "platform/ui/qt/QtBackend.h"
#include "platform/ui/qt/QtGridPrinter.h"
#include "tests/app/QtProgramFixture.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>

namespace apptest {
namespace {

using PrintTest = QtProgramTest;

TEST_P(PrintTest, HeadersFitTheirColumnsInTheFontAfterThePrint) {
  Form1& form = *forms::Form1;
  auto group = std::make_shared<CGroup>();
  group->setName(QStringLiteral("G1"));
  CurrentGroup = group;
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("G1.pdf"));
  backend->gridPrinter().setPdfOutput(pdf);
  form.PrintItems();
  backend->gridPrinter().setPdfOutput(QString());
  loop->drain();
  backend->flush();
  EXPECT_GT(QFileInfo(pdf).size(), 0);
  EXPECT_EQ(form.DadOdeGrid.font().Name, QStringLiteral("Arial"));

  auto* table = qobject_cast<QTableView*>(backend->widget(form.DadOdeGrid));
  ASSERT_NE(table, nullptr);
  QHeaderView* header = table->horizontalHeader();
  const QFontMetrics metrics(header->font());
  const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int c = 1; c <= form.DadOdeGrid.GridColumnLimit(); ++c) {
    if (form.DadOdeGrid.GridColumnHidden(c)) continue;
    const QString text = form.DadOdeGrid.GridHeaderText(c);
    EXPECT_GE(header->sectionSize(c - 1), metrics.horizontalAdvance(text) + margins) << text.toStdString();
  }
  CurrentGroup.reset();
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintTest, ::testing::Values(lang::Language::English, lang::Language::German),
                         [](const auto& info) { return std::string(languageName(info.param)); });

}  // namespace
}  // namespace apptest
