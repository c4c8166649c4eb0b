// The system's message texts for Windows error codes and COM result codes, in place of
// FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM (and FORMAT_MESSAGE_MAX_WIDTH_MASK).
#pragma once

#include <QString>

#include <cstdint>

namespace sys {

// The system's one-line text for the code, without a line break or blanks at either end, in
// German or English as the interface language is (platform/runtime/SystemTextLanguage.h); an
// empty text for a code the system has no text for. A COM result code of the Win32 facility
// (&H8007xxxx) has the text of its Win32 code (&H800706BA that of 1722).
//
// The table holds the codes this program meets as system codes: the network, logon and RPC
// codes of the network functions and the COM result codes of creating and calling objects.
// Numbers that it meets only as run-time error numbers (6 overflow, 13 type mismatch, 462 and
// the like) have no system text, so that no unrelated Windows text is shown for them.
QString systemErrorText(int32_t code);

}  // namespace sys
