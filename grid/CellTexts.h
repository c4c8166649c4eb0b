// The texts that the item grid shows for an item: the twelve columns, the display-format names,
// the value text of the value column, the inactive marker and the row colours. Shared by the
// fill, the live updates and the reads of the grid's folder.
#pragma once

#include "platform/runtime/Variant.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace opc {
class OPCItem;
class OPCServer;
}  // namespace opc

namespace ui {
class Grid;
}

namespace grid {

// The grid's twelve columns.
constexpr int GridColItemID = 1;
constexpr int GridColValue = 2;
constexpr int GridColFormat = 3;
constexpr int GridColDataType = 4;
constexpr int GridColAccessRights = 5;
constexpr int GridColQuality = 6;
constexpr int GridColTimeStamp = 7;
constexpr int GridColResult = 8;
constexpr int GridColGroupName = 9;
constexpr int GridColClientHandle = 10;
constexpr int GridColServerHandle = 11;
constexpr int GridColErrorText = 12;

// Text colours of an item row (&H00BBGGRR): black while the item is active, blue while it is not.
constexpr int32_t ActiveItemColor = 0;
constexpr int32_t InactiveItemColor = 0xFF0000;

// A value text longer than this is cut to CutLength characters followed by a cut mark.
constexpr qsizetype LongestValueText = 255;
constexpr qsizetype CutLength = 230;

// The language texts the grid's writers need, looked up once per fill or event.
struct ItemTexts {
  ItemTexts();
  QString asReceived;   // display format: the value as received
  QString hexadecimal;  // display format: hexadecimal
  QString binary;       // display format: binary
  QString arrayEnd;     // closes the text of an array value
  QString inactive;     // the marker in front of an inactive item's quality, with its blank

  // The display-format name of an item; false for a display format without one (the cell is
  // then left as it is).
  bool formatName(int32_t formatType, int32_t canonType, QString& name) const;
  // The text of a value, arrays closed by arrayEnd (valueAsText).
  QString valueText(const rt::Variant& value) const;
  // The quality text of an item: the name of the low 16 bits of the quality, behind the inactive
  // marker when the item is not meant to be active.
  QString qualityText(int32_t quality, bool active) const;
};

// The text of a value as received, for the grid and the write dialog: for an array, each element
// followed by a line break, then another line break and `arrayEnd`; otherwise the value as text
// (Empty gives the empty text).
QString valueAsText(const rt::Variant& value, const QString& arrayEnd);

// The server's texts for the result codes of one read or write (the error-text column), each asked
// of the server once; a question that fails is not remembered (the next one asks again). Without a
// server, error 91.
class ServerErrorTexts {
 public:
  explicit ServerErrorTexts(std::shared_ptr<opc::OPCServer> server) : server_(std::move(server)) {}
  QString text(int32_t code);

 private:
  std::shared_ptr<opc::OPCServer> server_;
  QHash<int32_t, QString> texts_;
};

// What a write answered for one item, as the write dialog hands it to the item's row: the texts of
// the time stamp, of the server's error text and of the result (each left unwritten when it could
// not be made), and the value written when the write succeeded (shown as the next read of its item
// shows it, valueAsRead). After a synchronous write the row shows its OPC item's state again as
// well (opcItem and the texts it is shown with); after an asynchronous request there is none.
struct WriteAnswer {
  std::optional<QString> timeStamp;
  std::optional<QString> errorText;
  std::optional<QString> result;
  const rt::Variant* written = nullptr;
  const opc::OPCItem* opcItem = nullptr;
  const ItemTexts* texts = nullptr;
};

// The one cut of a long value text, for every value the grid shows: a text longer than
// LongestValueText becomes its first CutLength characters followed by the cut mark (language
// text 1375); true when it was cut (a shorter text is left as it is).
bool cutLongValue(QString& text);

// What the next read of an item shows after a write that the server took: the written value as
// the item holds it in its canonical type (converted as the server converts it, a real server as
// the platform's variant conversion does: a text such as "1e-46" written to a 32-bit real holds
// 0), handed in the type the client requested for the item (0 or the canonical type: as held), as
// a read hands it (a Boolean requested as text reads "-1"; an R4 requested as R8 reads its
// single's digits). A canonical type of no given type (VT_EMPTY, VT_VARIANT) holds the value as
// written; a value that the conversion does not take stays as written; one that a read cannot
// hand in the requested type reads Empty.
rt::Variant valueAsRead(const rt::Variant& written, int32_t canonType, int32_t requestedType);

// The value cell of a value text: a long text cut (cutLongValue); a shorter one is shown in the
// item's display format (Global::FormatItemText), which raises when the value does not fit that
// format.
QString valueCell(QString text, int32_t formatType, int32_t canonType);

// The cells of one item row, one writer per kind of cell, for every procedure that writes a row
// (the fill, the reads, the write completion and the write dialog; the live updates write their
// value and stamp cells through LiveCells). Each writer writes its cell as it is told, so that a
// procedure that passes over a failing statement calls each writer on its own.
class RowCells {
 public:
  RowCells(ui::Grid& grid, int row) : grid_(grid), row_(row) {}
  int row() const { return row_; }

  // Column 2: the value text in the item's display format, cut when long (valueCell).
  void value(QString text, int32_t formatType, int32_t canonType);
  // Column 3: the display-format name; a display format without a name leaves the cell alone.
  void format(const ItemTexts& texts, int32_t formatType, int32_t canonType);
  // Column 4: the name of a data type (Global::VarTypeToString).
  void dataType(int32_t canonType);
  // Column 5: the access rights, as text.
  void accessRights(const QString& text);
  // Column 6: the quality, as text.
  void quality(const QString& text);
  // Column 7: a time stamp (Global::FormatTimeStamp), deferred (LiveCells): its text is made when
  // read.
  void timeStamp(double stamp);
  // Column 8: the result of a call; column 12: the server's text for it.
  void result(const QString& text);
  void errorText(const QString& text);
  // Column 9: the name of the OPC item's group (its Parent); error 91 when it has none.
  void groupName(const opc::OPCItem& item);
  // Columns 11 and 10: the OPC item's server and client handles, deferred (LiveCells): their texts
  // are made when read.
  void serverHandle(int32_t handle);
  void clientHandle(int32_t handle);

 private:
  ui::Grid& grid_;
  int row_;
};

}  // namespace grid
