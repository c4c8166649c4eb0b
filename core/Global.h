// The module Global: the texts of values, qualities, result codes, data types, locales and time
// stamps; the controller number notations; the navigator path split; and the item batch.
// None of these procedures handles its own errors: a failure reaches the caller as a run-time error.
#pragma once

#include "core/BatchArray.h"
#include "platform/opc/OpcTypes.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace opc {
class OPCServer;
class OPCItem;
}  // namespace opc

namespace Global {

// Display formats of an item besides its data type.
constexpr int32_t FormatHex = -250;
constexpr int32_t FormatBinary = -245;

// ---- Texts ----------------------------------------------------------------------------------

// "R" (1), "W" (2), "RW" (3), "-" for every other value.
QString AccessRightsToString(int32_t rights);

// The OPC qualities 0, 4, 20, 24, 28, 64 and 192 by language text; others "&H" and the hex code.
QString QualityToString(int32_t quality);

// The OPC result codes by language text; another code the server's own text (its failure reaches
// the caller), or without a server a language text, " &H" and the hex code.
QString GetOPCErrorText(const std::shared_ptr<opc::OPCServer>& server, int32_t code);

// The name of a variant type code; arrays (8192 + type) get "[ ]" behind the element's name.
QString VarTypeToString(int32_t vt);

// The name of a locale id from a fixed table of 31; others a language text, " &H" and the hex id.
QString LCIDToString(int32_t lcid);

// An item value's text in a display format (-250 hexadecimal, -245 binary, else as received), made
// from the text as it stands, without converting the value again. Shown as received, the text of an
// array type loses its line breaks.
QString FormatItemText(QString text, int32_t format, int32_t vt);

// "MM/dd/yyyy HH:mm:ss.mmm" of a date value; a language text for a date that cannot be
// converted or lies in 1900 or earlier.
QString FormatTimeStamp(double ts);

// Splits a navigator node's full path at the separator (any letter case) into the branch names,
// leaving out the root "Connections", at positions from 1; a path that does not begin with it
// raises error 9. Segments equal to the new-definition node's text become empty texts.
opc::Array<QString> SplitNodePath(const QString& text, const rt::Variant& sep);

// ---- Controller number notations ----------------------------------------------------------------
// For int8/uint8 (B#16#FF, B#2#1111.1111), int16/uint16 (W#...) and int32/uint32 (DW#...).

QString Dez2Hex(QString text, int32_t vt);
QString Dez2Bin(QString text, int32_t vt);
QString Hex2Dez(QString text, int32_t vt);
QString Bin2Dez(QString text, int32_t vt);
QString Bin2Hex(QString text, int32_t vt);
QString Hex2Bin(QString text, int32_t vt);

// ---- The item batch ---------------------------------------------------------------------------
// Parallel arrays, positions 1 to n, that carry one OPCItems.AddItems call and its results into
// CGroup::AddItem. Size them with RedimItemArrays before filling, release them with EraseItemArrays
// after the batch's last AddItem.

inline BatchArray<QString> BatchItemIDs;
inline BatchArray<bool> BatchMemoryStatus;
inline BatchArray<int32_t> BatchClientHandles;
inline BatchArray<QString> BatchAccessPaths;
inline BatchArray<int32_t> BatchLineHighs;
inline BatchArray<int32_t> BatchServerHandles;
inline BatchArray<int32_t> BatchErrors;
inline BatchArray<int16_t> BatchRequestedDataTypes;
inline BatchArray<int32_t> BatchCanonTypes;
inline BatchArray<int32_t> BatchFormatTypes;
inline BatchArray<QString> BatchItemAccessPaths;
inline BatchArray<QString> BatchAccessRights;
inline BatchArray<QString> BatchQualities;
inline BatchArray<double> BatchTimeStamps;
inline BatchArray<QString> BatchGroupNames;
inline BatchArray<std::shared_ptr<opc::OPCItem>> BatchOPCItems;

// Gives every batch array the positions 1 to n (n of at least 1, else error 9), all empty.
void RedimItemArrays(int32_t n);
// Releases all batch arrays and the OPC items they hold.
void EraseItemArrays();

}  // namespace Global
