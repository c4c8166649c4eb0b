// How a simulated item's value is made: its canonical type, how it changes over time, and the
// conversions between the simulation's numbers and variants.
#pragma once

#include "platform/runtime/Variant.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>

namespace opc::sim {

enum class ValueKind { Constant, Memory, Ramp, Sine, Random, Counter, Toggle, Text };

// "constant", "memory", "ramp", ... (case-insensitive); nullopt for an unknown word.
std::optional<ValueKind> valueKindFromName(const QString& name);
QString valueKindName(ValueKind kind);

// Type names of the world file: "I2", "R8", "BSTR", "BOOL", ... and an array as the element
// type followed by "[]" ("R4[]"). Also accepts a decimal type code. nullopt when unknown.
std::optional<rt::VarType> varTypeFromName(const QString& name);
QString varTypeName(rt::VarType vt);

// The most elements an array value holds: a world file asks for no more, and the vendor's servers
// refuse to define a longer one, so that no look at the space and no value takes the memory of the
// computer.
constexpr int32_t MaxArrayLength = 100000;

// A leaf of an address space: what the item is and how its value behaves.
struct LeafDef {
  QString name;
  QString itemId;  // empty: the parent branch's item ID, the separator and the name
  rt::VarType type = rt::VT_R8;
  int32_t arrayLength = 4;  // elements of an array value
  int32_t access = 3;       // OPCReadable | OPCWritable
  ValueKind kind = ValueKind::Memory;
  rt::Variant initial;  // value of constant and memory items, in the canonical type
  double low = 0;       // range through which a changing value moves
  double high = 100;
  int64_t periodMs = 10000;  // ramp and sine
  int64_t stepMs = 1000;     // a changing value changes once per step
  double increment = 1;      // counter
  QStringList texts;         // text items cycle through these
  int32_t quality = 192;
  int32_t euType = 0;  // OPCNoEnum, OPCAnalog, OPCEnumerated
  double euLow = 0;
  double euHigh = 0;
  QStringList euTexts;  // enumerated items
  QString units;
  QString description;
  bool checkRange = false;                      // writes outside the EU range are refused
  std::map<int32_t, rt::Variant> props;         // further properties (vendor properties)
  std::map<int32_t, QString> propDescriptions;  // their own descriptions ("Property <id>" otherwise)
  std::map<int32_t, int32_t> propErrors;        // properties that fail to read: the result code
  QString aliasTarget;           // an alias: the item ID of the item it stands for (their values are one)
  int64_t aliasIndex = 0;        // an alias of a generated leaf: that leaf's number
  mutable bool removed = false;  // taken out of the address space (items on it go bad)
};

// One value of an item at a moment.
struct Sample {
  rt::Variant value;
  int32_t quality = 192;
  double timeStamp = 0;  // date
};

// What a written value leaves behind.
struct Memory {
  rt::Variant value;
  double timeStamp = 0;
  int64_t step = -1;  // changing items: the step in which it was written (it holds until the next one)
};

class ValueModel {
 public:
  // epochDate: the date of simulation time 0 (ms of the event loop's clock at start).
  ValueModel(double epochDate = 0, int64_t startMs = 0) : epochDate_(epochDate), startMs_(startMs) {}

  double dateAt(int64_t nowMs) const { return epochDate_ + double(nowMs - startMs_) / 86400000.0; }
  int64_t startMs() const { return startMs_; }

  // The step of a changing value at a moment; -1 for values that do not change on their own.
  int64_t stepAt(const LeafDef& leaf, int64_t nowMs) const;
  bool changes(const LeafDef& leaf) const;
  // The plain number of a changing scalar value (before it is put into its type), for cheap
  // change detection. index: the leaf's number in a generated range (phase), else 0.
  double number(const LeafDef& leaf, int64_t index, int64_t step, int element = 0) const;
  // The full sample: value in the canonical type, quality and time stamp.
  Sample sample(const LeafDef& leaf, int64_t index, int64_t nowMs, const Memory* memory) const;
  // A number put into a scalar type (integers, CY and DECIMAL rounded and limited to the type's
  // range).
  static rt::Variant fromNumber(double x, rt::VarType vt);
  // Whether a finite number lies in the range of a scalar type (the world file's values are checked
  // with it; types without numbers take any finite number).
  static bool fits(double x, rt::VarType vt);
  // The numeric reading of a value for the dead band; nullopt when it is not a number.
  static std::optional<double> asNumber(const rt::Variant& v);
  static bool isNumericType(rt::VarType vt);

 private:
  double epochDate_;
  int64_t startMs_;
};

}  // namespace opc::sim
