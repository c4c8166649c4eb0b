/*
 * Keeps the known servers as key/record pairs in one vector. The constructor enumerates the local
 * ProgIDs through a temporary OPCServer and adds each under its own ProgID. Add refuses a key
 * already present in any letter case. item and Remove resolve their argument through indexOf,
 * which reads a text as a key and anything else as a 1-based position. IsKorvaneServer reads the
 * global CurrentServer and marks it when its ProgID contains one of a fixed list of words.
 */
#include "core/CServers.h"

#include "core/Globals.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/opc/World.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/App.h"
#include "platform/ui/Dialogs.h"

#include <cstdio>

CServers::CServers() {
  LoadLocalServers();
  korvaneWords_ = {QStringLiteral("korvane"), QStringLiteral("velmora"), QStringLiteral("pelvo"),
                   QStringLiteral("darsk"), QStringLiteral("muton")};
}

std::shared_ptr<CServer> CServers::Add(const QString& Name, const QString& sKey) {
  auto record = std::make_shared<CServer>();
  record->Name = Name;
  // An empty key skips the duplicate check, so any number of keyless records can be stored;
  // indexOf never finds them by key either.
  if (!sKey.isEmpty()) {
    for (const Entry& entry : entries_) {
      // Case is ignored, so adding under "Bench.Sim.1" after "bench.sim.1" returns nullptr and
      // leaves the list unchanged.
      if (!entry.key.isEmpty() && entry.key.compare(sKey, Qt::CaseInsensitive) == 0) return nullptr;
    }
  }
  entries_.push_back({sKey, record});
  return record;
}

std::shared_ptr<CServer> CServers::item(const rt::Variant& vntIndexKey) const {
  return entries_[indexOf(vntIndexKey)].record;
}

int32_t CServers::Count() const { return static_cast<int32_t>(entries_.size()); }

void CServers::Remove(const rt::Variant& vntIndexKey) {
  size_t index = 0;
  try {
    index = indexOf(vntIndexKey);
  } catch (const rt::RuntimeError&) {
    ui::MsgBox(lang::LanguageResources::MessageText(1299), ui::vbOKOnly);
    return;
  }
  // Later records move down one place, so positions read before the removal no longer match.
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool CServers::IsKorvaneServer(int32_t& Image, int32_t& SelectedImage) {
  if (!CurrentServer) rt::raise(rt::err::ObjectNotSet);
  const QString progId = CurrentServer->ProgID.toLower();
  bool korvane = false;
  // The words are lowercase and are matched as substrings of the lowered ProgID, so
  // "Velmora.Sim.1" matches "velmora".
  for (const QString& word : korvaneWords_) {
    if (progId.contains(word)) {
      korvane = true;
      break;
    }
  }
  Image = korvane ? 17 : 15;
  SelectedImage = 19;
  CurrentServer->KorvaneServer = korvane;
  return korvane;
}

void CServers::LoadLocalServers() {
  // A failing enumeration leaves the list without (some of) the local servers, silently. A world
  // file that cannot be used is told: the program then runs without servers.
  try {
    const auto server = opc::OPCServer::create();
    const opc::Array<QString> progIds = server->GetOPCServers(QString());
    for (const QString& progId : progIds) {
      // Add returns nullptr for a key already seen, so a later ProgID differing only in case is
      // skipped and the first record kept.
      if (const auto record = Add(progId, progId)) {
        record->ProgID = progId;
        record->ServerNode.clear();
      }
    }
  } catch (const rt::RuntimeError&) {
  }
  // This check sits outside the try, so a load error is reported even when the enumeration threw.
  if (const auto error = opc::World::takeLoadError()) ReportWorldError(*error);
}

void CServers::ReportWorldError(const rt::RuntimeError& error) {
  std::fprintf(stderr, "%s: %s\n", ui::App().Title.toLocal8Bit().constData(),
               error.Description.toLocal8Bit().constData());
  // The flush puts the line on standard error before the modal message box can block.
  std::fflush(stderr);
  rt::kit::log(error, "CServers", "LoadLocalServers");
  const QString crlf = QStringLiteral("\r\n");
  ui::MsgBox(lang::LanguageResources::MessageText(9101) + crlf + error.Description + crlf + crlf +
                 lang::LanguageResources::MessageText(9102),
             ui::vbOKOnly | ui::vbExclamation);
}

size_t CServers::indexOf(const rt::Variant& vntIndexKey) const {
  // A text is never read as a position, so "2" looks for the key "2", not the second record.
  if (vntIndexKey.isString()) {
    const QString& key = vntIndexKey.rawString();
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i].key.isEmpty() && entries_[i].key.compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    rt::raise(rt::err::InvalidProcedureCall);
  }
  // With three records, position 3 gives index 2, while 0 or 4 raise error 9.
  const int32_t position = vntIndexKey.toLong();
  if (position < 1 || position > Count()) rt::raise(rt::err::SubscriptOutOfRange);
  return static_cast<size_t>(position - 1);
}
