/*
 * Builds the texts and cells of an item row. ItemTexts looks up its language texts once in its
 * constructor; valueAsText and cutLongValue make and shorten value texts, and valueCell combines
 * the cut with display-format formatting. RowCells writes one column of one row per call, handing
 * stamps and handles to LiveCells. ServerErrorTexts caches the server's error strings by code, and
 * valueAsRead converts a written value first to the canonical type, then to the requested one.
 */
#include "grid/CellTexts.h"

#include "core/Global.h"
#include "grid/LiveCells.h"
#include "platform/lang/LanguageResources.h"
#include "platform/opc/Automation.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Grid.h"

#include <utility>

namespace grid {

using lang::LanguageResources;

ItemTexts::ItemTexts()
    : asReceived(LanguageResources::Text(91)),
      hexadecimal(LanguageResources::Text(92)),
      binary(LanguageResources::Text(93)),
      arrayEnd(LanguageResources::Text(1372)),
      inactive(LanguageResources::Text(1384) + QLatin1Char(' ')) {}

bool ItemTexts::formatName(int32_t formatType, int32_t canonType, QString& name) const {
  // The canonical-type test comes first, so a format equal to the item's canonical type is named
  // "as received" before the hex and binary tests are tried.
  if (formatType == canonType) {
    name = asReceived;
  } else if (formatType == Global::FormatHex) {
    name = hexadecimal;
  } else if (formatType == Global::FormatBinary) {
    name = binary;
  } else {
    return false;
  }
  return true;
}

QString ItemTexts::valueText(const rt::Variant& value) const { return valueAsText(value, arrayEnd); }

QString ItemTexts::qualityText(int32_t quality, bool active) const {
  // Only the low 16 bits are named: a quality of 0x000100C0 is looked up as 0xC0.
  const QString name = Global::QualityToString(quality & 0xFFFF);
  return active ? name : inactive + name;
}

QString valueAsText(const rt::Variant& value, const QString& arrayEnd) {
  if (!value.isArray()) return value.toString();
  static const QString lineBreak = QStringLiteral("\r\n");
  QString text;
  for (const rt::Variant& element : value.array().elements()) text += element.toString() + lineBreak;
  // For an array holding "1" and "2" the text is "1\r\n2\r\n\r\n" followed by arrayEnd.
  return text + lineBreak + arrayEnd;
}

QString ServerErrorTexts::text(int32_t code) {
  auto it = texts_.constFind(code);
  if (it == texts_.cend()) {
    // The raise and a failing GetErrorString both come before the insert, so the code stays
    // uncached and is asked again next time.
    if (!server_) rt::raise(rt::err::ObjectNotSet);
    it = texts_.insert(code, server_->GetErrorString(code));
  }
  return it.value();
}

bool cutLongValue(QString& text) {
  // A 255-character text is kept whole; one of 256 becomes its first 230 characters plus the cut
  // mark.
  if (text.size() <= LongestValueText) return false;
  text.truncate(CutLength);
  text += LanguageResources::Text(1375);
  return true;
}

namespace {

// The written value as an item of the canonical type holds it.
rt::Variant heldValue(const rt::Variant& written, int32_t canonType) {
  const auto vt = static_cast<rt::VarType>(canonType);
  // No conversion when the canonical type gives no type or the value already has it.
  if (vt == rt::VT_EMPTY || vt == rt::VT_VARIANT || vt == written.vt()) return written;
  try {
    return rt::VariantChangeType(written, vt);
  } catch (const rt::RuntimeError&) {
    return written;
  }
}

}  // namespace

rt::Variant valueAsRead(const rt::Variant& written, int32_t canonType, int32_t requestedType) {
  // One variable returned on every path, so that the value is made in the caller's place.
  rt::Variant read = heldValue(written, canonType);
  const auto requested = static_cast<rt::VarType>(requestedType);
  // An empty held value is handed on as Empty without trying the requested type.
  if (requested == rt::VT_EMPTY || requested == read.vt() || read.isEmpty()) return read;
  try {
    read = rt::VariantChangeType(read, requested);
  } catch (const rt::RuntimeError&) {
    read = rt::Variant();
  }
  return read;
}

QString valueCell(QString text, int32_t formatType, int32_t canonType) {
  // A cut text skips FormatItemText, so it appears as received with its cut mark.
  if (cutLongValue(text)) return text;
  return Global::FormatItemText(std::move(text), formatType, canonType);
}

void RowCells::value(QString text, int32_t formatType, int32_t canonType) {
  grid_.setGridCellText(row_, GridColValue, valueCell(std::move(text), formatType, canonType));
}

void RowCells::format(const ItemTexts& texts, int32_t formatType, int32_t canonType) {
  QString name;
  if (texts.formatName(formatType, canonType, name)) grid_.setGridCellText(row_, GridColFormat, name);
}

void RowCells::dataType(int32_t canonType) {
  grid_.setGridCellText(row_, GridColDataType, Global::VarTypeToString(canonType));
}

void RowCells::accessRights(const QString& text) { grid_.setGridCellText(row_, GridColAccessRights, text); }

void RowCells::quality(const QString& text) { grid_.setGridCellText(row_, GridColQuality, text); }

void RowCells::timeStamp(double stamp) { LiveCells::instance().showStamp(grid_, row_, stamp); }

void RowCells::result(const QString& text) { grid_.setGridCellText(row_, GridColResult, text); }

void RowCells::errorText(const QString& text) { grid_.setGridCellText(row_, GridColErrorText, text); }

void RowCells::groupName(const opc::OPCItem& item) {
  const std::shared_ptr<opc::OPCGroup> parent = item.Parent();
  // The raise comes before the write, so the group cell keeps its old text.
  if (!parent) rt::raise(rt::err::ObjectNotSet);
  grid_.setGridCellText(row_, GridColGroupName, parent->Name());
}

void RowCells::serverHandle(int32_t handle) { LiveCells::instance().showServerHandle(grid_, row_, handle); }

void RowCells::clientHandle(int32_t handle) { LiveCells::instance().showClientHandle(grid_, row_, handle); }

}  // namespace grid
