// The lines of the project and item-list files that are more than one value: the item line (item
// ID, remembered state, requested type, canonical type, display format and row height, separated
// by TABs) and the column layouts (twelve values separated by TABs), with the reader's tolerant
// cutting of both, and the tests of group names that can stand as section names and of item IDs
// that an item line can hold. Pure functions of their texts (but the message that names an item ID
// that cannot be saved).
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

class CGroup;
class CItem;

namespace project {

// The names of the sections and keys of the project and item-list files, for the writers and the
// readers alike. A group's own section is named as the group.
namespace key {
inline const QString Server = QStringLiteral("Server");  // section: the server the file was saved from
inline const QString Name = QStringLiteral("Name");      // in "Server": its name as the tree keys it
inline const QString Groups = QStringLiteral("Groups");  // section: the list of the project's groups
inline const QString GroupCount = QStringLiteral("GroupCount");
inline const QString Items = QStringLiteral("Items");  // section: the item list's items
// In a group's section, and "ItemCount" also in "Items".
inline const QString ItemCount = QStringLiteral("ItemCount");
inline const QString RevisedUpdateRate = QStringLiteral("RevisedUpdateRate");
inline const QString LCID = QStringLiteral("LCID");
inline const QString PercentDeadband = QStringLiteral("PercentDeadband");
inline const QString MemoryGroupStatus = QStringLiteral("MemoryGroupStatus");
inline const QString ColumnWidth = QStringLiteral("ColumnWidth");
inline const QString ColumnHide = QStringLiteral("ColumnHide");
// The numbered keys: "Group" + g in "Groups" (g from 1), "Item" + k in a group's section or "Items".
inline QString Group(int32_t g) { return QStringLiteral("Group") + QString::number(g); }
inline QString Item(int32_t k) { return QStringLiteral("Item") + QString::number(k); }
}  // namespace key

// The default with which the readers read a text value, and so the text that marks it missing.
inline const QString FileCorrupted = QStringLiteral("FileCorrupted");

// The item line of an item.
QString itemLine(const CItem& item);

// The first name that cannot stand as a section of its own (holding "]", a line break or half of
// a UTF-16 surrogate pair, with a blank at either end that trimming removes (ASCII or Unicode
// blanks, TABs, form feeds...), enclosed in quotes, empty, or equal but for letter case to another
// group or to "Server" or "Groups"), or nothing when every name can.
std::optional<QString> unsavableGroupName(const QStringList& names);

// Whether an item line can hold the item ID as it is: no TAB or line break, which would end the ID
// or the line, and no half of a UTF-16 surrogate pair, which the file's UTF-8 cannot hold.
bool savableItemId(const QString& id);
// The first item ID of the group that an item line cannot hold as it is (holding a TAB or a line
// break, which would end the ID or the line, or half of a UTF-16 surrogate pair, which the file's
// UTF-8 cannot hold), or nothing when every ID can.
std::optional<QString> unsavableItemId(const CGroup& group);
// The message that refuses a save because of that item ID, naming it.
QString unsavableItemIdMessage(const QString& itemId);

// The height of an item's grid row in twips as an item line holds it: 0 (none remembered, the row
// keeps the grid's default height) up to MaxRowHeight, the most that the group's record keeps of a
// row's height when the grid's layout is stored into it. A text that is no number raises run-time
// error 13; a height outside that range (any below 0) does not fit and raises 6.
constexpr int32_t MaxRowHeight = 32767;
int32_t rowHeight(const QString& text);

// Blanks become TABs and runs of TABs one TAB.
QString normalisedList(QString text);
// Field i (1-based) of a TAB-separated text as the reader cuts it; an empty text after the last.
QString field(const QString& text, int i);

// The column widths of a "ColumnWidth" value: a width that is missing, no number or below 100
// becomes 1000.
std::array<int32_t, 12> columnWidths(const QString& value);
// The hidden flags of a "ColumnHide" value (-1 hidden, 0 shown); a field that is no number
// raises run-time error 13.
std::array<int32_t, 12> columnHides(const QString& value);

// An item line as the project reader reads it.
struct ItemLine {
  QString itemId;
  bool hasFields = false;  // at least the state field: the rest below is set
  bool active = false;     // field 2 is exactly "True"
  int16_t requestedType = 0;
  int32_t formatType = 0;
  int32_t lineHigh = 0;
};
// A line of the six TAB-separated fields the program writes is kept as it is; in any other line
// blanks that separate fields become TABs (those inside the item ID before the last state word
// stay) and runs of TABs one TAB.
QString normalisedItemLine(const QString& line);
// Reads line k (for the text of a line without any TAB). A field 3, 5 or 6 that is missing or is
// no number raises run-time error 13 (6 when it does not fit; for the row height, see rowHeight).
ItemLine parseItemLine(const QString& line, int32_t k);

}  // namespace project
