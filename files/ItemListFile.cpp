// The item-list file (*.opi): the items of the group the grid shows, with the server they belong
// to. The writer puts the file in place whole (a failed save leaves the old list as it was); the
// reader adds the items to the group of the selected tree node in one AddItems call (appending
// them or replacing the group's items), or, for a list of another server, hands the item IDs to
// the navigator's add list, where the user checks and adds them. The item-list save commands.
#include "core/Global.h"
#include "core/Globals.h"
#include "core/MessageList.h"
#include "files/AtomicProfileFile.h"
#include "files/FileToRead.h"
#include "files/ProjectFormat.h"
#include "mainwindow/ItmWrite.h"
#include "mainwindow/NavigatorServices.h"
#include "mainwindow/SharedState.h"
#include "mainwindow/Windows.h"
#include "platform/ini/Ini.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

#include <QScopeGuard>
#include <QStringList>

#include <optional>
#include <vector>

namespace {

using lang::LanguageResources;
using mainwindow::must;

const QString CRLF = QStringLiteral("\r\n");

QString text(int n) { return LanguageResources::Text(n); }
QString message(int n) { return LanguageResources::MessageText(n); }

void status(Form1& form, const QString& t) { form.DadOdeStatusBar.Panels().Item(1)->setText(t); }

// A text value of the item list being loaded, read whole however long it is.
QString readText(const ini::Snapshot& list, const QString& section, const QString& key, const QString& def) {
  QString buffer;
  for (int32_t size = 4096;; size *= 4) {
    const int32_t n = list.GetPrivateProfileStringA(section, key, def, buffer, size);
    if (n < size - 1) return buffer.left(n);
  }
}

// An item line as the item-list reader reads it: the item ID before the first TAB, then the
// state, the requested type, the canonical type and the display format, each ended by a TAB, and
// the row height (at most 20 characters of the rest). A missing TAB raises error 5; a requested
// type or row height that is no number raises 13 (6 when it does not fit, as a row height below 0
// or above project::MaxRowHeight).
struct ItemListLine {
  QString itemId;
  bool active = false;
  int16_t requestedType = 0;
  int32_t lineHigh = 0;
};

// Another server's item IDs put into the navigator's add list, where the user checks and adds
// them. A load that ends before the navigator shows them (its first browse refused or lost, a
// damaged line, any other way out) leaves the add list as it was before the load: what the user
// never saw is not added by a later adding of items, and a second load lists each item once.
class PendingAddList {
 public:
  PendingAddList()
      : navigator_(&mainwindow::navigator()),
        before_(navigator_->AddListEntries()),
        shownBefore_(navigator_->TimesShown()) {}
  PendingAddList(const PendingAddList&) = delete;
  PendingAddList& operator=(const PendingAddList&) = delete;
  ~PendingAddList() {
    // A navigator that went meanwhile took its add list along.
    if (mainwindow::loadedNavigator() == navigator_ && !shown()) navigator_->SetAddListEntries(before_);
  }
  void add(const QString& itemId) { navigator_->AddToAddList(itemId); }
  // Whether the navigator has shown the items to the user.
  bool shown() const { return mainwindow::loadedNavigator() == navigator_ && navigator_->TimesShown() != shownBefore_; }

 private:
  mainwindow::NavigatorServices* navigator_;
  QStringList before_;
  int64_t shownBefore_;
};

ItemListLine parseLine(const QString& line, bool idOnly) {
  ItemListLine item;
  qsizetype tab = line.indexOf(QLatin1Char('\t'));
  if (tab < 0) rt::raise(rt::err::InvalidProcedureCall);
  item.itemId = line.left(tab);
  if (idOnly) return item;
  QString fields[4];  // state, requested type, canonical type, display format
  for (QString& f : fields) {
    const qsizetype next = line.indexOf(QLatin1Char('\t'), tab + 1);
    if (next < 0) rt::raise(rt::err::InvalidProcedureCall);
    f = line.mid(tab + 1, next - tab - 1);
    tab = next;
  }
  item.active = fields[0] == QLatin1String("True");
  item.requestedType = rt::Variant(fields[1]).toInteger();
  item.lineHigh = project::rowHeight(line.mid(tab + 1, 20));
  return item;
}

// The item-list dialog with the remembered item-list state; the chosen path goes to
// CurrentItemPathName. A cancel raises 32755.
void showItemListDialog(Form1& form, bool save) {
  ui::CommonDialog& dialog = form.DadOdeCommonDialog;
  dialog.setDialogTitle(text(save ? 103 : 102));
  dialog.setFileName(CurrentItemFile);
  dialog.setFilter(CurrentItemFilter);
  dialog.setDefaultExt(CurrentItemDefaultExt);
  dialog.setFilterIndex(CurrentItemFilterIndex);
  dialog.setFlags(save ? 0x20B00E : 0x20300E);
  dialog.setInitDir(CurrentItemPath);
  dialog.setCancelError(true);
  if (save) {
    dialog.ShowSave();
  } else {
    dialog.ShowOpen();
    ui::SetForegroundWindow(form.hWnd());
  }
  const QString full = dialog.FileName();
  CurrentItemFile = dialog.FileTitle();
  CurrentItemPath = full.left(full.size() - CurrentItemFile.size());
  CurrentItemFilter = dialog.Filter();
  CurrentItemDefaultExt = dialog.DefaultExt();
  CurrentItemFilterIndex = static_cast<int16_t>(dialog.FilterIndex());
  CurrentItemPathName = full;
}

}  // namespace

// ---- Writing -------------------------------------------------------------------------------------

bool Form1::FunctionSaveItems(QString& FileName) {
  bool result = false;
  const QString path = FileName;
  rt::Procedure proc("ItmWrite", "Function FunctionSaveItems", rt::argText({{"FileName", path}}));
  proc.onError([&](const rt::RuntimeError&) {
    FileName.clear();
    result = false;
    ui::MsgBox(message(1129), ui::vbOKOnly, message(1130));
    return rt::ErrorAction::Pass;
  });
  proc.run([&] {
    MousePointerHourglass();
    // An item ID that an item line cannot hold is refused before anything is written.
    if (const std::optional<QString> bad = CurrentGroup ? project::unsavableItemId(*CurrentGroup) : std::nullopt) {
      ui::MsgBox(project::unsavableItemIdMessage(*bad), ui::vbOKOnly, message(1128));
      FileName.clear();
      return;
    }
    files::AtomicProfileFile file(path);
    const QString& items = project::key::Items;
    file.write(project::key::Server, project::key::Name, ConnectedServerName);
    // The count is that of the lines below, which are the group's items.
    const int32_t count = CurrentGroup ? CurrentGroup->m_Items.Count() : 0;
    file.write(items, project::key::ItemCount, QString::number(count));
    if (CurrentGroup) {
      int32_t n = 0;
      for (const std::shared_ptr<CItem>& item : CurrentGroup->m_Items) {
        MousePointerHourglass();
        file.write(items, project::key::Item(++n), project::itemLine(*item));
      }
    }
    if (const files::WriteFailure failure = file.commit(); failure != files::WriteFailure::None) {
      ui::MsgBox(files::unwritableMessage(path, failure), ui::vbOKOnly, message(1128));
      FileName.clear();
      return;
    }
    result = true;
  });
  return result;
}

void Form1::SaveItemsAs() {
  rt::Procedure proc("ItmWrite", "Sub SaveItemsAs");
  proc.onError(rt::leaveOn(rt::err::DialogCancelled));
  proc.run([&] {
    if (DadOdeGrid.GridRowLimit() - 1 < 1) {
      ui::MsgBox(message(1172), ui::vbOKOnly, message(1173));
      return;
    }
    showItemListDialog(*this, true);
    MousePointerHourglass();
    if (FunctionSaveItems(CurrentItemPathName)) {
      openProject_.itemListShown(CurrentItemPathName);
      status(*this, text(1431) + QLatin1Char(' ') + CurrentItemPathName);
    }
  });
}

void Form1::SaveItems() {
  rt::Procedure proc("ItmWrite", "Sub SaveItems");
  proc.run([&] {
    if (DadOdeGrid.GridRowLimit() - 1 < 1) {
      ui::MsgBox(message(1172), ui::vbOKOnly, message(1174));
      return;
    }
    if (CurrentItemPathName.isEmpty()) {
      SaveItemsAs();
      return;
    }
    if (FunctionSaveItems(CurrentItemPathName)) {
      openProject_.itemListShown(CurrentItemPathName);
      status(*this, text(1431) + QLatin1Char(' ') + CurrentItemPathName);
    }
  });
}

// ---- Reading -------------------------------------------------------------------------------------

void Form1::LoadItems(bool AppendList) {
  rt::Procedure proc("ItmWrite", "Sub LoadItems", rt::argText({{"AppendList", AppendList}}));
  proc.onError([&](const rt::RuntimeError& e) {
    if (files::reportUnreadable(e, CurrentItemPathName, lang::MessageNo(1995))) return rt::ErrorAction::Leave;
    if (e.Number == rt::err::DialogCancelled) return rt::ErrorAction::Leave;
    return rt::ErrorAction::Pass;
  });
  // An item line that cannot be read: its fields not separated by TABs (error 5), or a requested
  // type or row height that is no number or does not fit (13, 6).
  const rt::ErrorHandler damagedLine = [&](const rt::RuntimeError& e) {
    int why = 0;
    if (e.Number == rt::err::InvalidProcedureCall) why = lang::MessageNo(1152);
    if (e.Number == rt::err::TypeMismatch || e.Number == rt::err::Overflow) why = lang::MessageNo(1996);
    if (why == 0) return rt::ErrorAction::Pass;
    ui::MsgBox(message(1151) + QLatin1Char(' ') + CurrentItemPathName + QLatin1Char(' ') + message(why),
               ui::vbOKOnly | ui::vbCritical, message(1153));
    return rt::ErrorAction::Leave;
  };
  // The group unsubscribed below is subscribed again on every way out that does not do so itself:
  // a refused or failed add does not leave it without updates. Adding items from another server's
  // list takes it over as it was before it was unsubscribed.
  SuspendedGroup suspended;
  const auto resume = qScopeGuard([&] { resumeSuspendedGroup(suspended); });
  proc.run([&] {
    // 1., 2. The file: a regular file that can be opened. It is opened once and read whole, so
    // that everything below is read from that one file, whatever is put at its path meanwhile
    // (also while the question below waits for the user).
    if (forms::MessageList.isLoaded()) forms::MessageList->MsgListView.ListItems().Clear();
    showItemListDialog(*this, false);
    MousePointerHourglass();
    const ini::Snapshot list = files::readToEnd(CurrentItemPathName);

    // 3. The server it was saved from.
    const QString server = readText(list, project::key::Server, project::key::Name, project::FileCorrupted);
    if (server == project::FileCorrupted) {
      ui::MsgBox(message(1994), ui::vbOKOnly, message(1145));
      return;
    }

    // 4. Another server's list only fills the navigator's add list.
    bool otherServer = false;
    if (server != ConnectedServerName) {
      const int answer = ui::MsgBox(
          text(1304) + QLatin1Char(' ') + CurrentItemPathName + QLatin1Char(' ') + text(1305) + CRLF + text(1306),
          ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2, text(1307));
      if (answer == ui::vbNo) return;
      otherServer = true;
    }

    // 5. The number of items.
    MousePointerHourglass();
    const int32_t count = list.GetPrivateProfileIntA(project::key::Items, project::key::ItemCount, -1);
    if (count < 1) {
      ui::MsgBox(message(1146) + CRLF + message(1147), ui::vbOKOnly, message(1153));
      return;
    }

    // 6. The group of the selected tree node.
    const ui::NodeRef selected = DadOdeTreeView.SelectedItem();
    std::shared_ptr<CGroup> found;
    if (selected && GroupList)
      for (const std::shared_ptr<CGroup>& g : *GroupList)
        if (g->Name() == selected->Text()) {
          found = g;
          break;
        }
    if (!found) return;
    CurrentGroup = found;
    CurrentGroupName = found->Name();
    SetMyOPCGroup(found->Disp());
    WorkOPCGroup = ReturnMyOPCGroup();
    LastAddedNode = selected;

    // 7., 8. The item lines; lines after the count are not read. They are all read before
    // anything is sized by the count, so a count the lines do not bear out ends at the first
    // missing line.
    std::optional<PendingAddList> pending;
    if (otherServer) pending.emplace();
    std::vector<ItemListLine> lines;
    const QString missing = text(1718);
    for (int32_t i = 1; i <= count; ++i) {
      MousePointerHourglass();
      const QString line = readText(list, project::key::Items, project::key::Item(i), missing);
      if (line == missing) {
        ui::MsgBox(message(1149), ui::vbOKOnly, message(1153));
        return;
      }
      proc.step([&] { lines.push_back(parseLine(line, otherServer)); }, damagedLine);
      if (pending) pending->add(lines.back().itemId);
    }
    Global::RedimItemArrays(count);
    for (int32_t i = 1; i <= count; ++i) {
      const ItemListLine& item = lines[size_t(i - 1)];
      Global::BatchItemIDs[i] = item.itemId;
      if (otherServer) continue;
      Global::BatchMemoryStatus[i] = item.active;
      Global::BatchClientHandles[i] = NextItemClientHandle++;
      Global::BatchAccessPaths[i] = QString();
      Global::BatchRequestedDataTypes[i] = item.requestedType;
      Global::BatchLineHighs[i] = item.lineHigh;
    }

    // 9. Unsubscribed while the items change.
    if (CurrentGroup->IsSubscribed() != 0) {
      suspended = {CurrentGroup, MyOpcServer, true};
      must(WorkOPCGroup).setIsSubscribed(false);
      CurrentGroup->setIsSubscribed(0);
    }

    // 10. Replacing: the group's items go first. Another server's list removes nothing, so a
    // cancelled navigator leaves the group as it was.
    if (!otherServer && !AppendList && DadOdeGrid.GridRowLimit() != 1) {
      DadOdeGrid.GridSetSelection(1, 1, DadOdeGrid.GridRowLimit() - 1, DadOdeGrid.GridColumnLimit());
      RemoveItem();
      DadOdeGrid.setEnabled(true);
      WorkOPCGroup = ReturnMyOPCGroup();
    }

    if (otherServer) {
      // 11. The user checks and adds the items in the navigator; adding items takes the suspended
      // group over and brings it back, on every way out.
      ListCountIsNull();
      AddItem(suspended);
    } else {
      // 12. All items in one call; the refused ones are listed.
      opc::Array<QString> itemIds(count);
      opc::Array<int32_t> clientHandles(count);
      opc::Array<int16_t> requestedTypes(count);
      opc::Array<QString> accessPaths(count);
      for (int32_t i = 1; i <= count; ++i) {
        itemIds(i) = Global::BatchItemIDs[i];
        clientHandles(i) = Global::BatchClientHandles[i];
        requestedTypes(i) = Global::BatchRequestedDataTypes[i];
        accessPaths(i) = Global::BatchAccessPaths[i];
      }
      opc::Array<int32_t> serverHandles;
      opc::Array<int32_t> errors;
      must(WorkOPCGroup)
          .OPCItems()
          ->AddItems(count, itemIds, clientHandles, serverHandles, errors, requestedTypes, accessPaths);
      for (int32_t k = 1; k <= count; ++k) {
        Global::BatchServerHandles[k] = serverHandles(k);
        Global::BatchErrors[k] = errors(k);
      }
      const std::shared_ptr<opc::OPCServer> connected = MyOpcServer;
      for (int32_t k = 1; k <= count; ++k) {
        MousePointerHourglass();
        if (Global::BatchErrors[k] != 0) {
          const ui::ListItemRef row = forms::MessageList->MsgListView.ListItems().Add(0, {}, Global::BatchItemIDs[k]);
          row->setSubItems(1, must(connected).GetErrorString(Global::BatchErrors[k]));
          row->setSubItems(2, WorkOPCGroup->Name());
          continue;
        }
        std::shared_ptr<opc::OPCItem>& item = Global::BatchOPCItems[k];
        item = WorkOPCGroup->OPCItems()->GetOPCItem(Global::BatchServerHandles[k]);
        Global::BatchCanonTypes[k] = must(item).CanonicalDataType();
        Global::BatchItemAccessPaths[k] = item->AccessPath();
        Global::BatchAccessRights[k] = Global::AccessRightsToString(item->AccessRights());
        Global::BatchQualities[k] = Global::QualityToString(item->Quality());
        Global::BatchTimeStamps[k] = item->TimeStamp();
        Global::BatchGroupNames[k] = must(item->Parent()).Name();
        CurrentGroup->AddItem(Global::BatchItemIDs[k], Global::BatchMemoryStatus[k], Global::BatchClientHandles[k],
                              Global::BatchServerHandles[k], 0, item, Global::BatchRequestedDataTypes[k],
                              Global::BatchCanonTypes[k], Global::BatchCanonTypes[k], Global::BatchLineHighs[k],
                              Global::BatchAccessRights[k], Global::BatchItemAccessPaths[k], Global::BatchQualities[k],
                              Global::BatchGroupNames[k], Global::BatchTimeStamps[k]);
      }

      // 13. The grid again, the group subscribed and at the server as active as it is remembered
      // (loading items does not change the group's remembered state), and its node showing it.
      if (CurrentGroup->m_Items.Count() > 0) {
        const bool active = CurrentGroup->MemoryGroupStatus() != 0;
        WorkOPCGroup->setIsActive(false);
        AddItemToListBox();
        WorkOPCGroup->setIsSubscribed(true);
        CurrentGroup->setIsSubscribed(-1);
        WorkOPCGroup->setIsActive(active);
        if (LastAddedNode) {
          LastAddedNode->setImage(active ? 9 : 25);
          LastAddedNode->setSelectedImage(active ? 14 : 26);
        }
        if (!ConnectedKorvaneServer) ReadAsync();
        WorkOPCGroup.reset();
        ListCountIsNull();
      }
      suspended = {};
    }

    // 14. The refused items, and the outcome. Another server's list that the navigator never
    // showed was not loaded.
    if (forms::MessageList.isLoaded() && forms::MessageList->MsgListView.ListItems().Count() > 0) {
      forms::MessageList->Show(ui::vbModal);
      if (forms::MessageList.isLoaded()) forms::MessageList->MsgListView.ListItems().Clear();
    }
    if (pending && !pending->shown()) return;
    status(*this, text(1410) + QLatin1Char(' ') + CurrentItemPathName + QLatin1Char(' ') + text(1411));
    openProject_.itemListShown(CurrentItemPathName);
  });

  // 15. Every end. The file was read into the load's own snapshot: nothing of it stays in memory.
  Global::EraseItemArrays();
  WorkOPCGroup.reset();
  LastAddedNode.reset();
}
