// Numbered run-time errors: the run-time's own numbers and COM result codes alike.
#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace rt {

// A COM result code written as the unsigned hexadecimal the documentation uses.
constexpr int32_t hresult(uint32_t code) { return static_cast<int32_t>(code); }

namespace err {
constexpr int32_t InvalidProcedureCall = 5;
constexpr int32_t Overflow = 6;
constexpr int32_t OutOfMemory = 7;
constexpr int32_t SubscriptOutOfRange = 9;
constexpr int32_t DivisionByZero = 11;
constexpr int32_t TypeMismatch = 13;
constexpr int32_t BadFileNameOrNumber = 52;
constexpr int32_t FileNotFound = 53;
constexpr int32_t DeviceIOError = 57;
constexpr int32_t DiskFull = 61;
constexpr int32_t InputPastEndOfFile = 62;
constexpr int32_t PermissionDenied = 70;
constexpr int32_t PathFileAccessError = 75;
constexpr int32_t PathNotFound = 76;
constexpr int32_t ObjectNotSet = 91;
constexpr int32_t InvalidUseOfNull = 94;
constexpr int32_t InvalidPropertyValue = 380;
constexpr int32_t CantShowNonModal = 401;
constexpr int32_t NoSuchMember = 438;
constexpr int32_t NoSuchMemberLate = 445;
constexpr int32_t RemoteMachineUnavailable = 462;
constexpr int32_t DialogCancelled = 32755;
constexpr int32_t ElementNotFound = 35601;
constexpr int32_t KeyNotUnique = 35602;

constexpr int32_t E_FAIL = hresult(0x80004005);
constexpr int32_t E_INVALIDARG = hresult(0x80070057);
constexpr int32_t E_OUTOFMEMORY = hresult(0x8007000E);
constexpr int32_t E_ACCESSDENIED = hresult(0x80070005);
constexpr int32_t RPC_E_CANTCALLOUT_ININPUTSYNCCALL = hresult(0x80010005);
constexpr int32_t RPC_E_DISCONNECTED = hresult(0x80010108);
constexpr int32_t RPC_S_SERVER_UNAVAILABLE = hresult(0x800706BA);
// A file name or path longer than the file system takes.
constexpr int32_t ERROR_FILENAME_EXCED_RANGE = hresult(0x800700CE);
constexpr int32_t REGDB_E_CLASSNOTREG = hresult(0x80040154);
constexpr int32_t DISP_E_TYPEMISMATCH = hresult(0x80020005);
constexpr int32_t DISP_E_OVERFLOW = hresult(0x8002000A);
constexpr int32_t DISP_E_UNKNOWNNAME = hresult(0x80020006);
}  // namespace err

class RuntimeError : public std::exception {
 public:
  // An empty description takes the standard text of the number.
  explicit RuntimeError(int32_t number, QString source = {}, QString description = {});

  int32_t Number;
  QString Source;
  QString Description;
  // Raised by a call on a server's object that got no answer from the server (its connection
  // failed, or the call was refused on its way): such a call may have failed because the server is
  // gone (rt::noticeIfLostServer). An error the server answered with is not one, nor an error of the
  // program's own statements.
  bool Unanswered = false;

  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string what_;
};

// Raises run-time error `number` (the run-time's Err.Raise).
[[noreturn]] void raise(int32_t number, const QString& source = {}, const QString& description = {});

// The run-time's own description of an error number or COM result code; for a number it does
// not know, "Application-defined or object-defined error".
QString standardDescription(int32_t number);

}  // namespace rt
