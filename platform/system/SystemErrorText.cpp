#include "platform/system/SystemErrorText.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sys {

namespace {

struct Entry {
  uint32_t code;
  const char* text;
};

// Win32 error codes, sorted by code.
constexpr std::array win32 = std::to_array<Entry>({
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {14, "Not enough storage is available to complete this operation."},
    {51, "The remote computer is not available. Check that it is switched on and not busy."},
    {53, "The network path was not found."},
    {64, "The specified network name is no longer available."},
    {67, "The network name cannot be found."},
    {86, "The specified network password is not correct."},
    {87, "The parameter is incorrect."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {1203,
     "The network path was either typed incorrectly, does not exist, or the network provider is not currently "
     "available."},
    {1208, "An extended error has occurred."},
    {1219,
     "Multiple connections to a server or shared resource by the same user, using more than one user name, are "
     "not allowed."},
    {1222, "The network is not present or not started."},
    {1223, "The operation was canceled by the user."},
    {1231, "The network location cannot be reached."},
    {1326, "The user name or password is incorrect."},
    {1327, "Account restrictions are preventing this user from signing in."},
    {1331, "This user can't sign in because this account is currently disabled."},
    {1355, "The specified domain either does not exist or could not be contacted."},
    {1722, "The RPC server is unavailable."},
    {1726, "The remote procedure call failed."},
    {1753, "There are no more endpoints available from the endpoint mapper."},
    {1909, "The referenced account is currently locked out and may not be logged on to."},
    {2250, "This network connection does not exist."},
});

// COM result codes outside the Win32 facility, sorted by code.
constexpr std::array com = std::to_array<Entry>({
    {0x80004001, "Not implemented"},
    {0x80004002, "No such interface supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "Operation aborted"},
    {0x80004005, "Unspecified error"},
    {0x8000FFFF, "Catastrophic failure"},
    {0x80010001, "Call was rejected by callee."},
    {0x80010005, "It is illegal to call out while inside message filter."},
    {0x80010108, "The object invoked has disconnected from its clients."},
    {0x8001010A, "The message filter indicated that the application is busy."},
    {0x80020003, "Member not found."},
    {0x80020005, "Type mismatch."},
    {0x80020006, "Unknown name."},
    {0x80020009, "Exception occurred."},
    {0x8002000A, "Out of present range."},
    {0x8002000E, "Invalid number of parameters."},
    {0x80040154, "Class not registered"},
    {0x800401F3, "Invalid class string"},
    {0x80080005, "Server execution failed"},
});

template <std::size_t N>
QString find(const std::array<Entry, N>& table, uint32_t code) {
  const auto it = std::lower_bound(table.begin(), table.end(), code,
                                   [](const Entry& entry, uint32_t value) { return entry.code < value; });
  return it != table.end() && it->code == code ? QString::fromUtf8(it->text) : QString();
}

constexpr bool sorted(const auto& table) {
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (table[i - 1].code >= table[i].code) return false;
  }
  return true;
}
static_assert(sorted(win32) && sorted(com));

}  // namespace

QString systemErrorText(int32_t code) {
  const auto value = static_cast<uint32_t>(code);
  if ((value & 0xFFFF0000u) == 0x80070000u) return find(win32, value & 0xFFFFu);
  if (value <= 0xFFFFu) return find(win32, value);
  return find(com, value);
}

}  // namespace sys
