// Constants of OPC Data Access and the 1-based arrays that the automation objects exchange.
#pragma once

#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace opc {

// An array indexed from 1 to size(), as the automation interface passes them. Reading or writing
// outside 1..size() raises run-time error 9.
template <class T>
class Array {
 public:
  Array() = default;
  explicit Array(int32_t count) : v_(count > 0 ? static_cast<size_t>(count) : 0) {}
  Array(std::initializer_list<T> init) : v_(init) {}
  explicit Array(std::vector<T> v) : v_(std::move(v)) {}

  int32_t lbound() const { return 1; }
  int32_t ubound() const { return size(); }
  int32_t size() const { return static_cast<int32_t>(v_.size()); }
  bool empty() const { return v_.empty(); }

  T& operator()(int32_t i) { return v_[check(i)]; }
  const T& operator()(int32_t i) const { return v_[check(i)]; }
  T& operator[](int32_t i) { return v_[check(i)]; }
  const T& operator[](int32_t i) const { return v_[check(i)]; }

  // ReDim Preserve: keeps the first elements.
  void resize(int32_t count) { v_.resize(count > 0 ? static_cast<size_t>(count) : 0); }
  void clear() { v_.clear(); }
  void push_back(T value) { v_.push_back(std::move(value)); }
  void reserve(int32_t count) { v_.reserve(count > 0 ? static_cast<size_t>(count) : 0); }

  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }
  const std::vector<T>& vector() const { return v_; }
  std::vector<T>& vector() { return v_; }

  friend bool operator==(const Array& a, const Array& b) { return a.v_ == b.v_; }

 private:
  size_t check(int32_t i) const {
    if (i < 1 || i > size()) rt::raise(rt::err::SubscriptOutOfRange);
    return static_cast<size_t>(i - 1);
  }
  std::vector<T> v_;
};

// Result codes (HRESULT) of OPC Data Access and the COM results the component passes on.
namespace result {
constexpr int32_t S_OK = 0;
constexpr int32_t S_FALSE = 1;
constexpr int32_t OPC_E_INVALIDHANDLE = rt::hresult(0xC0040001);
constexpr int32_t OPC_E_BADTYPE = rt::hresult(0xC0040004);
constexpr int32_t OPC_E_PUBLIC = rt::hresult(0xC0040005);
constexpr int32_t OPC_E_BADRIGHTS = rt::hresult(0xC0040006);
constexpr int32_t OPC_E_UNKNOWNITEMID = rt::hresult(0xC0040007);
constexpr int32_t OPC_E_INVALIDITEMID = rt::hresult(0xC0040008);
constexpr int32_t OPC_E_INVALIDFILTER = rt::hresult(0xC0040009);
constexpr int32_t OPC_E_UNKNOWNPATH = rt::hresult(0xC004000A);
constexpr int32_t OPC_E_RANGE = rt::hresult(0xC004000B);
constexpr int32_t OPC_E_DUPLICATENAME = rt::hresult(0xC004000C);
constexpr int32_t OPC_S_UNSUPPORTEDRATE = rt::hresult(0x0004000D);
constexpr int32_t OPC_S_CLAMP = rt::hresult(0x0004000E);
constexpr int32_t OPC_S_INUSE = rt::hresult(0x0004000F);
constexpr int32_t OPC_E_INVALIDCONFIGFILE = rt::hresult(0xC0040010);
constexpr int32_t OPC_E_NOTFOUND = rt::hresult(0xC0040011);
constexpr int32_t OPC_E_INVALID_PID = rt::hresult(0xC0040203);

constexpr int32_t E_NOTIMPL = rt::hresult(0x80004001);
constexpr int32_t E_NOINTERFACE = rt::hresult(0x80004002);
constexpr int32_t E_FAIL = rt::err::E_FAIL;
constexpr int32_t E_INVALIDARG = rt::err::E_INVALIDARG;
constexpr int32_t E_OUTOFMEMORY = rt::err::E_OUTOFMEMORY;
constexpr int32_t E_ACCESSDENIED = rt::err::E_ACCESSDENIED;
constexpr int32_t RPC_E_CANTCALLOUT_ININPUTSYNCCALL = rt::err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL;
constexpr int32_t RPC_E_DISCONNECTED = rt::err::RPC_E_DISCONNECTED;
constexpr int32_t RPC_S_SERVER_UNAVAILABLE = rt::err::RPC_S_SERVER_UNAVAILABLE;
constexpr int32_t REGDB_E_CLASSNOTREG = rt::err::REGDB_E_CLASSNOTREG;
constexpr int32_t CO_E_SERVER_EXEC_FAILURE = rt::hresult(0x80080005);
}  // namespace result

// Qualities (low 8 bits of the quality word).
namespace quality {
constexpr int32_t OPC_QUALITY_BAD = 0x00;
constexpr int32_t OPC_QUALITY_CONFIG_ERROR = 0x04;
constexpr int32_t OPC_QUALITY_NOT_CONNECTED = 0x08;
constexpr int32_t OPC_QUALITY_DEVICE_FAILURE = 0x0C;
constexpr int32_t OPC_QUALITY_SENSOR_FAILURE = 0x10;
constexpr int32_t OPC_QUALITY_LAST_KNOWN = 0x14;
constexpr int32_t OPC_QUALITY_COMM_FAILURE = 0x18;
constexpr int32_t OPC_QUALITY_OUT_OF_SERVICE = 0x1C;
constexpr int32_t OPC_QUALITY_UNCERTAIN = 0x40;
constexpr int32_t OPC_QUALITY_LAST_USABLE = 0x44;
constexpr int32_t OPC_QUALITY_GOOD = 0xC0;
constexpr int32_t OPC_QUALITY_LOCAL_OVERRIDE = 0xD8;
}  // namespace quality

// Data sources of reads and refreshes.
constexpr int16_t OPCCache = 1;
constexpr int16_t OPCDevice = 2;

// Access rights of an item.
constexpr int32_t OPCReadable = 1;
constexpr int32_t OPCWritable = 2;

// Browse organisation of an address space.
constexpr int32_t OPCHierarchical = 1;
constexpr int32_t OPCFlat = 2;

// Engineering-unit types.
constexpr int32_t OPCNoEnum = 0;
constexpr int32_t OPCAnalog = 1;
constexpr int32_t OPCEnumerated = 2;

// Server states.
constexpr int32_t OPCRunning = 1;
constexpr int32_t OPCFailed = 2;
constexpr int32_t OPCNoconfig = 3;
constexpr int32_t OPCSuspended = 4;
constexpr int32_t OPCTest = 5;

// Item property ids: the standard ones and the vendor's own.
namespace prop {
constexpr int32_t CanonicalDataType = 1;
constexpr int32_t Value = 2;
constexpr int32_t Quality = 3;
constexpr int32_t TimeStamp = 4;
constexpr int32_t AccessRights = 5;
constexpr int32_t ScanRate = 6;
constexpr int32_t EUType = 7;
constexpr int32_t EUInfo = 8;
constexpr int32_t EUUnits = 100;
constexpr int32_t Description = 101;
constexpr int32_t HighEU = 102;
constexpr int32_t LowEU = 103;
constexpr int32_t AliasOf = 5100;
constexpr int32_t Base = 5101;
constexpr int32_t Prefix = 5102;
constexpr int32_t ObjectSize = 5103;
constexpr int32_t DataTypes = 5104;
constexpr int32_t ObjectType = 5105;
constexpr int32_t ReferenceNumber = 5107;
}  // namespace prop

// The component's own text of a result code: the OPC standard's texts and the common COM and
// Windows results; empty when it has none.
QString standardErrorText(int32_t code);

// Raises a failure result of a call as the run-time does: the results the run-time translates
// to its own numbers (E_ACCESSDENIED 70, E_INVALIDARG 5, E_OUTOFMEMORY 7) become those numbers,
// every other result is raised as it is. An empty description takes the component's text.
[[noreturn]] void raiseResult(int32_t code, const QString& description = {}, const QString& source = {});

}  // namespace opc
