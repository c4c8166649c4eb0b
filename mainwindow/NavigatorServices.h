// What the main window's item commands need of the address-space navigator, a window of a folder
// above this one: the navigator implements this interface, and the program gives the main window
// its reference (program/Program.cpp), so that this folder does not depend on the navigator's.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace opc {
class OPCServer;
}

namespace mainwindow {

class RemovalBracket;

class NavigatorServices {
 public:
  // Starts browsing the server anew: a new browse tree of its address space.
  virtual void SetServer(const std::shared_ptr<opc::OPCServer>& SrvDisp) = 0;
  // Shows the navigator modally for adding items to the group named GrpName; returns when the
  // navigator has closed.
  virtual void AddItemstoGroup(const QString& GrpName) = 0;
  // Removes the item with the server handle SrvHdl from the group GrpName, on the server and in
  // the group's record; tells the user and answers false when the group or the item is missing.
  // While a removal bracket (mainwindow/RemovalBracket.h) is open on the group, it goes through
  // the bracket.
  virtual bool DelItem(const QString& GrpName, const QString& ItemName, int32_t SrvHdl) = 0;
  // Whether the browse tree holds the server's first level as it stands; false when it is empty, or
  // when its browse did not get the whole first level (a listing or an item ID refused, the browse
  // ended half-way) and has not been browsed again for this server: the navigator then browses
  // anew. A browse again that is not whole either stands until another server is given.
  virtual bool BrowseTreeWhole() const = 0;
  // Empty the browse tree and the leaf list; the navigator browses anew after the next connect.
  virtual void ClearBrowseTree() = 0;
  virtual void ClearLeafList() = 0;
  // Empty the first panel of the navigator's status bar.
  virtual void ClearStatusText() = 0;
  // Appends an item ID to the add list, as picking a leaf does; the user checks and adds it there.
  virtual void AddToAddList(const QString& ItemID) = 0;
  // The add list's entries in order, and the entries put in place of them.
  virtual QStringList AddListEntries() const = 0;
  virtual void SetAddListEntries(const QStringList& entries) = 0;
  // How many times the navigator has shown for adding items (AddItemstoGroup) in this run.
  virtual int64_t TimesShown() const = 0;

 private:
  friend class RemovalBracket;
  // A removal bracket opens and closes through these: BeginDelItems makes it the one DelItem goes
  // through and answers the one open before (or nullptr); EndDelItems makes that one DelItem's
  // again.
  virtual RemovalBracket* BeginDelItems(RemovalBracket& bracket) = 0;
  virtual void EndDelItems(RemovalBracket& bracket, RemovalBracket* before) = 0;

 protected:
  NavigatorServices() = default;
  NavigatorServices(const NavigatorServices&) = default;
  NavigatorServices& operator=(const NavigatorServices&) = default;
  ~NavigatorServices() = default;
};

// The program's navigator, loaded when it is not (as using a window's members loads it).
NavigatorServices& navigator();

// The program's navigator when it is loaded, else nullptr (it is not loaded by asking).
NavigatorServices* loadedNavigator();

}  // namespace mainwindow
