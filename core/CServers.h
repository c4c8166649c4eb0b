// The records of the OPC servers the program knows: those of this computer, which the list
// enumerates when it is created, and those of other computers, which the callers add.
#pragma once

#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// One known server.
class CServer {
 public:
  QString ServerNode;          // the server's computer without leading backslashes; empty for this computer
  QString Name;                // key: the ProgID, or "\\" + computer + "\" + ProgID for a remote server
  QString ProgID;              // as handed to OPCServer::Connect
  bool KorvaneServer = false;  // set by CServers::IsKorvaneServer
};

// The keyed list of all known servers, in insertion order; keys ignore letter case.
class CServers {
 public:
  // Fills the list with the servers of this computer, each under its ProgID; a duplicate ProgID
  // (in any letter case) keeps the first. A failing enumeration leaves the list empty, silently.
  CServers();

  // Makes a record with Name set and stores it under sKey (without a key when sKey is empty).
  // Returns the record, or nothing when the key exists already.
  std::shared_ptr<CServer> Add(const QString& Name, const QString& sKey);

  // The record under a key (a text) or at a 1-based position (a number). A key that is not in
  // the list raises error 5, a position outside it error 9.
  std::shared_ptr<CServer> item(const rt::Variant& vntIndexKey) const;

  int32_t Count() const;

  // Removes the record under a key or at a position; when there is none, shows message text 1299
  // and changes nothing.
  void Remove(const rt::Variant& vntIndexKey);

  // Whether the ProgID of the record in CurrentServer names one of the maker's servers; sets
  // its KorvaneServer and gives the server node's tree images (17 or 15, and 19 selected).
  // Raises error 91 when CurrentServer holds no record.
  bool IsKorvaneServer(int32_t& Image, int32_t& SelectedImage);

  // For-each over the records in insertion order.
  class Iterator;
  Iterator begin() const;
  Iterator end() const;

 private:
  struct Entry {
    QString key;  // empty: stored without a key
    std::shared_ptr<CServer> record;
  };

  void LoadLocalServers();
  // Tells the user why the world file could not be used: a message box, standard error and the
  // error log.
  static void ReportWorldError(const rt::RuntimeError& error);
  // The index of a record by key or position; raises the collection's error when there is none.
  size_t indexOf(const rt::Variant& vntIndexKey) const;

  std::vector<Entry> entries_;
  std::array<QString, 5> korvaneWords_;

 public:
  class Iterator {
   public:
    using value_type = std::shared_ptr<CServer>;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(std::vector<Entry>::const_iterator it) : it_(it) {}
    const std::shared_ptr<CServer>& operator*() const { return it_->record; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++it_;
      return old;
    }
    bool operator==(const Iterator& other) const = default;

   private:
    std::vector<Entry>::const_iterator it_;
  };
};

inline CServers::Iterator CServers::begin() const { return Iterator(entries_.begin()); }
inline CServers::Iterator CServers::end() const { return Iterator(entries_.end()); }
