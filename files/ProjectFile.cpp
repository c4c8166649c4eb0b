// Writing a project file: the connected server, every group with its settings and grid layout,
// and every item line. The file is written whole beside the old one and then put in its place,
// so a failed save leaves the old project as it was.
#include "core/Globals.h"
#include "files/AtomicProfileFile.h"
#include "files/ProjectFormat.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "platform/lang/LanguageResources.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

namespace {

using lang::LanguageResources;

// The twelve values of a group's column layout, TAB-separated.
template <class F>
QString columnList(F value) {
  QStringList list;
  for (int32_t c = 1; c <= 12; ++c) list << QString::number(value(c));
  return list.join(QLatin1Char('\t'));
}

// The message that names the items a temporary project leaves out: group and item ID, the first
// ones of a long list, and how many more.
QString leftOutMessage(const QStringList& leftOut, qsizetype total) {
  QString text = LanguageResources::MessageText(1989) + QStringLiteral("\r\n");
  for (const QString& line : leftOut) text += QStringLiteral("\r\n") + line;
  if (total > leftOut.size())
    text += QStringLiteral("\r\n... ") + QString::number(total - leftOut.size()) + QLatin1Char(' ') +
            LanguageResources::MessageText(1990);
  return text;
}

// At most this many left-out items are named one by one.
constexpr qsizetype LeftOutNamed = 20;

}  // namespace

bool Form1::FunctionSaveGroups(rt::Variant& FileName) { return saveProjectFile(FileName, false); }

bool Form1::saveTemporaryProject(const QString& path) {
  rt::Variant fileName(path);
  return saveProjectFile(fileName, true);
}

bool Form1::saveProjectFile(rt::Variant& FileName, bool keepWhatFits) {
  bool result = false;
  const QString path = FileName.toString();
  rt::Procedure proc("ItmWrite", "Function FunctionSaveGroups", rt::argText({{"FileName", path}}));
  auto failed = [&](const QString& message) {
    ui::MsgBox(message, ui::vbOKOnly, LanguageResources::MessageText(1128));
    FileName = rt::Variant(QString());
    result = false;
  };
  proc.run([&] {
    proc.resumeNext();
    MousePointerHourglass();

    // The grid's layout of the current group: column widths and hidden columns, row heights.
    if (CurrentGroup) {
      for (int32_t c = 1; c <= 12; ++c) {
        proc.step([&] {
          const int32_t width = DadOdeGrid.GridColumnWidth(c);
          if (width >= -32768 && width <= 32767) CurrentGroup->setColumnWidth(c, width);
        });
        proc.step([&] { CurrentGroup->setColumnHide(c, DadOdeGrid.GridColumnHidden(c) ? -1 : 0); });
      }
      int32_t r = 1;
      for (const std::shared_ptr<CItem>& item : CurrentGroup->m_Items) {
        if (r > DadOdeGrid.GridRowLimit()) break;
        proc.step([&] {
          const int32_t h = DadOdeGrid.GridRowHeight(r);
          item->m_LineHigh = h >= 26 && h <= project::MaxRowHeight ? h : 250;
        });
        ++r;
      }
    }

    // Group names that would not read back as their own section, and item IDs that an item line
    // cannot hold, are refused before anything is written.
    QStringList names;
    if (GroupList)
      for (const std::shared_ptr<CGroup>& g : *GroupList) names << g->Name();
    if (const std::optional<QString> bad = project::unsavableGroupName(names)) {
      failed(LanguageResources::MessageText(1991) + QStringLiteral(" '") + *bad + QStringLiteral("'\r\n") +
             LanguageResources::MessageText(1992));
      return;
    }
    // A temporary project keeps every other item, and names the ones it leaves out once.
    QStringList leftOut;
    qsizetype leftOutCount = 0;
    if (GroupList)
      for (const std::shared_ptr<CGroup>& g : *GroupList) {
        if (!keepWhatFits) {
          if (const std::optional<QString> bad = project::unsavableItemId(*g)) {
            failed(project::unsavableItemIdMessage(*bad));
            return;
          }
          continue;
        }
        for (const std::shared_ptr<CItem>& item : g->m_Items)
          if (!project::savableItemId(item->m_Name) && ++leftOutCount <= LeftOutNamed)
            leftOut << g->Name() + QStringLiteral(": '") + item->m_Name + QLatin1Char('\'');
      }
    if (leftOutCount > 0) {
      const std::shared_ptr<RecordList<CGroup>> groups = GroupList;
      ui::MsgBox(leftOutMessage(leftOut, leftOutCount), ui::vbOKOnly | ui::vbExclamation, ui::App().Title);
      // The connection may have gone while the message was open: nothing is written then.
      if (GroupList != groups) return;
    }

    files::AtomicProfileFile file(path);
    file.write(project::key::Server, project::key::Name, ConnectedServerName);
    const int32_t count = GroupList ? GroupList->Count() : 0;
    file.write(project::key::Groups, project::key::GroupCount, QString::number(count));
    for (int32_t g = 1; g <= count; ++g)
      file.write(project::key::Groups, project::key::Group(g), GroupList->Item(g)->Name());
    for (int32_t g = 1; g <= count; ++g) {
      MousePointerHourglass();
      const CGroup& group = *GroupList->Item(g);
      const QString& section = group.Name();
      int32_t kept = 0;
      for (const std::shared_ptr<CItem>& item : group.m_Items)
        if (project::savableItemId(item->m_Name)) ++kept;
      file.write(section, project::key::ItemCount, QString::number(kept));
      file.write(section, project::key::RevisedUpdateRate, QString::number(group.RevisedUpdateRate()));
      file.write(section, project::key::LCID, QString::number(group.LCID()));
      file.write(section, project::key::PercentDeadband, rt::singleToString(group.PercentDeadband()));
      file.write(section, project::key::MemoryGroupStatus, QString::number(group.MemoryGroupStatus()));
      file.write(section, project::key::ColumnWidth, columnList([&](int32_t c) { return group.ColumnWidth(c); }));
      file.write(section, project::key::ColumnHide, columnList([&](int32_t c) { return group.ColumnHide(c); }));
      int32_t k = 0;
      for (const std::shared_ptr<CItem>& item : group.m_Items)
        if (project::savableItemId(item->m_Name))
          file.write(section, project::key::Item(++k), project::itemLine(*item));
    }
    MousePointerHourglass();
    if (const files::WriteFailure failure = file.commit(); failure != files::WriteFailure::None) {
      failed(files::unwritableMessage(path, failure));
      return;
    }
    result = true;
  });
  return result;
}
