// Opening a project file: the file's server is found (or added) in the tree and connected, every
// group of the file is created through the new-group function, which reads the group's settings
// from the project, and each group gets back its grid layout and its items (one AddItems call per
// group). Refused items are listed once, in the per-item error window, at the end. A group whose
// node's key another node of the tree holds is taken away again with a message that names it,
// and the load goes on with the next group. A load that does not complete ends with a status line
// that names the connection it leaves.
//
// The file is opened once and read whole through that open before anything else: every value,
// also after the questions that wait for the user, comes from that one file, whatever is put at
// its path meanwhile. Every value of a group is read from the section named as the file's "Group"
// key names the group (the server may shorten or rename it); the file is only read, never created
// or written.
#include "core/Global.h"
#include "core/Globals.h"
#include "core/MessageList.h"
#include "core/NodeTags.h"
#include "files/FileToRead.h"
#include "files/ProjectDialog.h"
#include "files/ProjectFormat.h"
#include "mainwindow/GroupCreationServices.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

#include <vector>

namespace {

using lang::LanguageResources;
using mainwindow::must;

const QString CRLF = QStringLiteral("\r\n");
// Yes and No, the critical icon, No the default button.
constexpr int YesNoCritical = ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2;
constexpr int32_t NodeKeyTaken = 1227;  // the message: a node of the tree holds a group's key

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

// A text value of the project being opened, read whole however long it is.
QString readText(const ini::Snapshot& file, const QString& section, const QString& key, const QString& def) {
  QString buffer;
  for (int32_t size = 4096;; size *= 4) {
    const int32_t n = file.GetPrivateProfileStringA(section, key, def, buffer, size);
    if (n < size - 1) return buffer.left(n);
  }
}

// A count of the project being opened, the whole number the file holds (default -1).
int32_t readCount(const ini::Snapshot& file, const QString& section, const QString& key) {
  return file.GetPrivateProfileIntA(section, key, -1);
}

}  // namespace

std::optional<QString> Form1::ChooseProjectFile() {
  std::optional<QString> chosen;
  rt::Procedure proc("ItmWrite", "Function ChooseProjectFile");
  proc.onError(rt::leaveOn(rt::err::DialogCancelled));
  proc.run([&] { chosen = files::showProjectDialog(DadOdeCommonDialog, text(100), 0x20300E, false); });
  ui::SetForegroundWindow(hWnd());
  return chosen;
}

Form1::ProjectOpened Form1::OpenProjectFile(const QString& path) {
  bool result = false;
  bool withoutGroups = false;
  bool itemsRefused = false;
  bool groupsRefused = false;
  const rt::LostServerWatch lostServer;
  rt::Procedure proc("ItmWrite", "Function OpenProjectFile", rt::argText({{"path", path}}));
  auto status = [&](const QString& t) { DadOdeStatusBar.Panels().Item(1)->setText(t); };
  proc.onError([&](const rt::RuntimeError& e) {
    const int style = ui::vbOKOnly | ui::vbExclamation;
    if (files::reportUnreadable(e, path, lang::MessageNo(1993))) return rt::ErrorAction::Leave;
    switch (e.Number) {
      case rt::err::TypeMismatch:
      case rt::err::Overflow:
        ui::MsgBox(message(1162), style, message(1150));
        break;
      default:
        return rt::ErrorAction::Pass;
    }
    return rt::ErrorAction::Leave;
  });

  proc.run([&] {
    if (forms::MessageList.isLoaded()) forms::MessageList->MsgListView.ListItems().Clear();
    MousePointerHourglass();

    // 6. The file is only read: a missing one is reported, not created. It is read whole here,
    // before the questions below wait for the user.
    const ini::Snapshot file = files::readToEnd(path);

    // 7. The server.
    QString IniValue = readText(file, project::key::Server, project::key::Name, project::FileCorrupted);
    if (IniValue == project::FileCorrupted) {
      ui::MsgBox(message(1144), ui::vbOKOnly, message(1154));
      return;
    }

    // 8. Its node in the tree, found by key, or added for a remote server.
    MousePointerHourglass();
    const int nodeCount = DadOdeTreeView.Nodes().Count();
    if (nodeCount > 1) {
      bool found = false;
      for (int i = 2; i <= nodeCount && !found; ++i) {
        const ui::NodeRef node = DadOdeTreeView.Nodes().Item(i);
        if (node->Key().compare(IniValue, Qt::CaseInsensitive) == 0) {
          ConnectedServerName = IniValue;
          DadOdeTreeView.setSelectedItem(node);
          found = true;
        }
      }
      if (!found) {
        CurrentServer = must(ServerList).Add(IniValue, IniValue);
        if (!CurrentServer) {
          ui::MsgBox(message(50) + QStringLiteral(" '") + IniValue + QStringLiteral("' ") + message(1234),
                     ui::vbOKOnly | ui::vbInformation, ui::App().Title);
        } else if (const ui::NodeRef serverNode = addRemoteServerNodes()) {
          ConnectedServerName = IniValue;
          DadOdeTreeView.setSelectedItem(serverNode);
          LastAddedNode.reset();
        }
      }
    }
    status(text(1412) + QStringLiteral(" ") + CurrentProjectFile);
    MousePointerHourglass();

    // 10. A tree without servers: only the selected node can serve.
    const QString head = text(1308) + QStringLiteral(" ") + CRLF + path + CRLF + text(1309) + QStringLiteral(" '") +
                         IniValue + QStringLiteral("' !") + CRLF + CRLF + text(1310) + CRLF + CRLF;
    if (nodeCount <= 1) {
      const ui::NodeRef selected = DadOdeTreeView.SelectedItem();
      if (!selected || selected->Tag() != NodeTags::Server) {
        ui::MsgBox(head + text(1312), YesNoCritical, text(1710));
        return;
      }
      const int answer = ui::MsgBox(head + text(1311) + QStringLiteral(" '") + selected->Text() + QStringLiteral("' ?"),
                                    YesNoCritical, text(1710));
      IniValue = selected->Text();
      if (answer == ui::vbNo) return;
    }

    // 11. Another server than the file's is selected.
    if (ConnectedServerName != IniValue) {
      const int answer =
          ui::MsgBox(text(1313) + QStringLiteral(" ") + path + QStringLiteral(" ") + text(1314) + CRLF + text(1306),
                     YesNoCritical, text(1307));
      if (answer == ui::vbNo) return;
    }

    // 12. Connect; a failed connect has told the user why.
    status(text(1413));
    MousePointerHourglass();
    ServerConnect(false);
    if (!MyOpcServer) return;
    status(text(1414) + QStringLiteral(" ") + ConnectedServerName);

    // 13. The groups.
    const int32_t groupCount = readCount(file, project::key::Groups, project::key::GroupCount);
    MousePointerHourglass();
    if (groupCount < 0) {
      ui::MsgBox(message(1155) + CRLF + message(1156), ui::vbOKOnly, message(1157));
      return;
    }
    if (groupCount == 0) {
      status(text(1415));
      withoutGroups = true;
      return;
    }
    status(text(1416) + QStringLiteral(" ") + QString::number(groupCount) + QStringLiteral(" ") + text(1417));

    // 14. Each group.
    for (int g = 1; g <= groupCount; ++g) {
      MousePointerHourglass();
      const QString section = readText(file, project::key::Groups, project::key::Group(g), project::FileCorrupted);
      if (section == project::FileCorrupted) {
        ui::MsgBox(message(1158) + QStringLiteral(" ") + path, ui::vbOKOnly, message(1150));
        return;
      }
      QString requested = section;
      const std::shared_ptr<CGroup> previousGroup = CurrentGroup;
      const std::shared_ptr<opc::OPCGroup> previousOPCGroup = ReturnMyOPCGroup();
      const QString name = mainwindow::groupCreation().AddNewGroup_Func(requested, &file);
      if (name.isEmpty()) {
        LastAddedNode.reset();
        return;
      }
      MousePointerHourglass();
      // Another node holds the key the group's node would have (the server's name and the group's,
      // such as a local server's or the new-group node's): the group is taken away again and named,
      // and the load goes on with the next one.
      if (const ui::NodeRef holder = DadOdeTreeView.Nodes().find(ConnectedServerName + name)) {
        mainwindow::groupCreation().takeBackGroup(name, previousGroup, previousOPCGroup);
        groupsRefused = true;
        ui::MsgBox(message(NodeKeyTaken).arg(name, holder->Text()), ui::vbOKOnly,
                   message(1108) + QStringLiteral(" '") + name + QStringLiteral("'"));
        continue;
      }
      LastAddedNode = addGroupNode(name);
      if (!FirstActiveGroupNode && file.GetPrivateProfileIntA(section, project::key::MemoryGroupStatus, 0) != 0)
        FirstActiveGroupNode = LastAddedNode;
      MousePointerHourglass();
      const int32_t itemCount = readCount(file, section, project::key::ItemCount);
      if (itemCount < 0) {
        ui::MsgBox(message(1159) + CRLF + message(1160), ui::vbOKOnly, message(1148));
        return;
      }
      if (itemCount > 0) {
        if (!RestoreGroup(file, path, section, name, itemCount)) return;
      } else {
        status(text(1418));
      }
      MousePointerHourglass();
    }

    // 15. Done: the refused items, once for the whole project.
    if (forms::MessageList.isLoaded() && forms::MessageList->MsgListView.ListItems().Count() > 0) {
      itemsRefused = true;
      forms::MessageList->Show(ui::vbModal);
      if (forms::MessageList.isLoaded()) forms::MessageList->MsgListView.ListItems().Clear();
    }
    result = true;
  });

  // 16. Every end. The file was read into the load's own snapshot: nothing of it stays in memory.
  Global::EraseItemArrays();
  WorkOPCGroup.reset();
  CurrentGroup.reset();
  LastAddedNode.reset();
  ProjectOpened opened = ProjectOpened::NotLoaded;
  if (result && groupsRefused)
    opened = ProjectOpened::GroupsRefused;
  else if (result)
    opened = itemsRefused ? ProjectOpened::ItemsRefused : ProjectOpened::Loaded;
  else if (withoutGroups && MyOpcServer)
    opened = ProjectOpened::WithoutGroups;
  else if (lostServer.met())
    opened = ProjectOpened::CutByLoss;
  if (!loadComplete(opened)) showLoadEnded(opened == ProjectOpened::CutByLoss);
  return opened;
}

void Form1::showLoadEnded(bool lost) {
  showStatus(MyOpcServer && !lost && !lossRecovery_.knowsLost(MyOpcServer)
                 ? text(1414) + QStringLiteral(" ") + ConnectedServerName
                 : text(1001));
}

// One group of the project that has items: its column layout, its items in one AddItems call,
// the refused ones listed, the inactive ones deactivated, and its node's images. False when the
// file ends the load (a message has said why) or the server is lost; a value that does not
// convert raises error 13.
bool Form1::RestoreGroup(const ini::Snapshot& file, const QString& path, const QString& section, const QString& name,
                         int32_t n) {
  auto status = [&](const QString& t) { DadOdeStatusBar.Panels().Item(1)->setText(t); };
  const QString count = QStringLiteral(" ") + QString::number(n) + QStringLiteral(" ");
  status(text(1419) + QStringLiteral(" ") + name + count + text(1420));
  MousePointerHourglass();

  // 2. The group's record, by the name the server gave.
  CurrentGroup.reset();
  if (GroupList)
    for (const std::shared_ptr<CGroup>& g : *GroupList)
      if (g->Name() == name) {
        CurrentGroup = g;
        break;
      }
  if (!CurrentGroup) return false;
  CurrentGroupName = CurrentGroup->Name();
  SetMyOPCGroup(CurrentGroup->Disp());
  WorkOPCGroup = ReturnMyOPCGroup();

  // 3., 4. The column layout.
  const std::array<int32_t, 12> widths =
      project::columnWidths(readText(file, section, project::key::ColumnWidth, project::FileCorrupted));
  for (int32_t c = 1; c <= 12; ++c) CurrentGroup->setColumnWidth(c, widths[size_t(c - 1)]);
  const std::array<int32_t, 12> hides =
      project::columnHides(readText(file, section, project::key::ColumnHide, project::FileCorrupted));
  for (int32_t c = 1; c <= 12; ++c) CurrentGroup->setColumnHide(c, hides[size_t(c - 1)]);

  // 5. The item lines, all read before anything is sized by the count (a count the file's lines
  // do not bear out ends at the first missing line); every item takes a client handle of its own.
  std::vector<project::ItemLine> lines;
  for (int32_t k = 1; k <= n; ++k) {
    const QString raw = readText(file, section, project::key::Item(k), project::FileCorrupted);
    const QString line = project::normalisedItemLine(raw);
    if (line == project::FileCorrupted) {
      ui::MsgBox(message(1161) + QStringLiteral(" ") + path, ui::vbOKOnly, message(1150));
      return false;
    }
    lines.push_back(project::parseItemLine(line, k));
  }
  Global::RedimItemArrays(n);
  opc::Array<QString> itemIds(n);
  opc::Array<int32_t> clientHandles(n);
  opc::Array<int16_t> requestedTypes(n);
  opc::Array<QString> accessPaths(n);
  for (int32_t k = 1; k <= n; ++k) {
    const project::ItemLine& item = lines[size_t(k - 1)];
    Global::BatchItemIDs[k] = item.itemId;
    Global::BatchClientHandles[k] = NextItemClientHandle++;
    Global::BatchMemoryStatus[k] = item.active;
    Global::BatchAccessPaths[k] = QString();
    Global::BatchRequestedDataTypes[k] = item.requestedType;
    Global::BatchFormatTypes[k] = item.formatType;
    Global::BatchLineHighs[k] = item.lineHigh;
    itemIds(k) = item.itemId;
    clientHandles(k) = Global::BatchClientHandles[k];
    requestedTypes(k) = item.requestedType;
  }

  // 6., 7. From here on a failing step is skipped; a lost server ends the load.
  const rt::LostServerWatch lostServer;
  rt::Procedure proc;
  proc.resumeNext();
  proc.run([&] {
    WorkOPCGroup = ReturnMyOPCGroup();
    MousePointerHourglass();
    opc::Array<int32_t> serverHandles;
    opc::Array<int32_t> errors;
    int32_t callError = 0;
    try {
      must(WorkOPCGroup)
          .OPCItems()
          ->AddItems(n, itemIds, clientHandles, serverHandles, errors, requestedTypes, accessPaths);
    } catch (const rt::RuntimeError& e) {
      if (rt::noticeIfLostServer(e)) throw;  // the load ends here
      callError = e.Number;
    }
    const bool entries = serverHandles.size() >= n && errors.size() >= n;
    if (entries)
      for (int32_t i = 1; i <= n; ++i) {
        Global::BatchServerHandles[i] = serverHandles(i);
        Global::BatchErrors[i] = errors(i);
      }
    const std::shared_ptr<opc::OPCServer> server = MyOpcServer;
    for (int32_t i = 1; i <= n; ++i) {
      if (!entries || Global::BatchErrors[i] != 0) {
        ui::ListItemRef row;
        proc.step([&] { row = forms::MessageList->MsgListView.ListItems().Add(0, {}, Global::BatchItemIDs[i]); });
        proc.step([&] {
          must(row).setSubItems(1, must(server).GetErrorString(entries ? Global::BatchErrors[i] : callError));
        });
        proc.step([&] { must(row).setSubItems(2, must(WorkOPCGroup).Name()); });
        continue;
      }
      std::shared_ptr<opc::OPCItem>& item = Global::BatchOPCItems[i];
      proc.step([&] { item = must(WorkOPCGroup).OPCItems()->GetOPCItem(Global::BatchServerHandles[i]); });
      proc.step([&] { Global::BatchCanonTypes[i] = must(item).CanonicalDataType(); });
      proc.step([&] { Global::BatchItemAccessPaths[i] = must(item).AccessPath(); });
      proc.step([&] { Global::BatchAccessRights[i] = Global::AccessRightsToString(must(item).AccessRights()); });
      proc.step([&] { Global::BatchQualities[i] = Global::QualityToString(must(item).Quality()); });
      proc.step([&] { Global::BatchTimeStamps[i] = must(item).TimeStamp(); });
      proc.step([&] { Global::BatchGroupNames[i] = must(must(item).Parent()).Name(); });
      proc.step([&] {
        CurrentGroup->AddItem(Global::BatchItemIDs[i], Global::BatchMemoryStatus[i], Global::BatchClientHandles[i],
                              Global::BatchServerHandles[i], Global::BatchErrors[i], Global::BatchOPCItems[i],
                              Global::BatchRequestedDataTypes[i], Global::BatchCanonTypes[i],
                              Global::BatchCanonTypes[i], Global::BatchLineHighs[i], Global::BatchAccessRights[i],
                              Global::BatchItemAccessPaths[i], Global::BatchQualities[i], Global::BatchGroupNames[i],
                              Global::BatchTimeStamps[i]);
      });
      if (!Global::BatchMemoryStatus[i]) proc.step([&] { must(item).setIsActive(false); });
    }
    if (CurrentGroup->m_Items.Count() > 0)
      proc.step([&] {
        const bool active = CurrentGroup->MemoryGroupStatus() != 0;
        must(LastAddedNode).setImage(active ? 9 : 25);
        must(LastAddedNode).setSelectedImage(active ? 14 : 26);
      });
  });

  // 8. The same text at both ends, as the status has always shown it.
  Global::EraseItemArrays();
  WorkOPCGroup.reset();
  CurrentGroup.reset();
  LastAddedNode.reset();
  if (lostServer.met()) return false;
  status(text(1420) + QStringLiteral(" ") + name + count + text(1420));
  DadOdeStatusBar.Refresh();
  return true;
}
