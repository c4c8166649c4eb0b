// The removal bracket: one command's removals of items from one group through the navigator's
// DelItem, at a cost per item that does not grow with the group's list.
//
//   mainwindow::RemovalBracket removal(mainwindow::navigator(), group);
//   for (...) navigator.DelItem(group->Name(), itemId, serverHandle);
//   removal.flush();  // before the command shows a message of its own
//   ui::MsgBox(...);
//                     // every way out of the scope flushes once more and closes the bracket
//
// While it is open, DelItem finds the group's records by server handle in an index made once, and
// the records it removed at the server stay in the group's list until the next flush, which takes
// them out together, in one pass. DelItem flushes it before it shows a message or lets an error go
// to the kit or to its caller; the command flushes it before showing anything else while it is
// open: a message box and the error window run the event loop, and other code must not see records
// in the list that the server no longer has. The bracket holds its group while it is open: a flush
// never forgets it, so a removal that succeeds after a flush (the error window's Retry) still takes
// its record out of the list.
#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CGroup;
class CItem;
template <class T>
class RecordList;

namespace mainwindow {

class NavigatorServices;

class RemovalBracket {
 public:
  // Opens the bracket on the group: the navigator's DelItem goes through it for this group. A
  // bracket open before is flushed and waits until this one closes.
  RemovalBracket(NavigatorServices& navigator, std::shared_ptr<CGroup> group);
  // Flushes and closes.
  ~RemovalBracket();
  RemovalBracket(const RemovalBracket&) = delete;
  RemovalBracket& operator=(const RemovalBracket&) = delete;

  const std::shared_ptr<CGroup>& group() const { return group_; }
  // Whether the group list's first group named `name` is the bracket's group: looked up the first
  // time, and again once the group list or the group's name has changed.
  bool isNamed(const QString& name);
  // The group's first record with the server handle that has not been taken since the last flush;
  // nothing when there is none.
  std::shared_ptr<CItem> take(int32_t handle);
  // The record was removed at the server: it leaves the group's list at the next flush.
  void removed(std::shared_ptr<CItem> record);
  // The removed records leave the group's list, and the index goes; the group stays.
  void flush();

 private:
  void index();

  NavigatorServices& navigator_;
  RemovalBracket* outer_ = nullptr;
  const std::shared_ptr<CGroup> group_;
  // The last lookup that found the group: the name asked and the group list as it was then.
  QString foundAs_;
  std::weak_ptr<const RecordList<CGroup>> foundIn_;
  uint64_t foundInRevision_ = 0;
  // The index, made at the first take after a flush, while the item list keeps its revision: per
  // server handle the first record not taken yet (a position in `records_`), and per record the
  // next one with the same handle, -1 after the last; a queue per handle in list order, since
  // DelItem takes the first.
  bool indexed_ = false;
  uint64_t itemsRevision_ = 0;
  QHash<int32_t, int32_t> firstByHandle_;
  std::vector<int32_t> nextWithHandle_;
  std::vector<std::shared_ptr<CItem>> records_;
  // Removed at the server, still in the list.
  std::vector<std::shared_ptr<CItem>> removed_;
};

}  // namespace mainwindow
