#include "grid/CellTexts.h"

#include "core/Global.h"
#include "platform/lang/LanguageResources.h"

namespace grid {

using lang::LanguageResources;

ItemTexts::ItemTexts()
    : asReceived(LanguageResources::Text(91)),
      hexadecimal(LanguageResources::Text(92)),
      binary(LanguageResources::Text(93)),
      arrayEnd(LanguageResources::Text(1372)),
      inactive(LanguageResources::Text(1384) + QLatin1Char(' ')) {}

bool ItemTexts::formatName(int32_t formatType, int32_t canonType, QString& name) const {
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

QString ItemTexts::valueText(const rt::Variant& value) const {
  if (!value.isArray()) return value.toString();
  static const QString lineBreak = QStringLiteral("\r\n");
  QString text;
  for (const rt::Variant& element : value.array().elements()) text += element.toString() + lineBreak;
  return text + lineBreak + arrayEnd;
}

QString ItemTexts::qualityText(int32_t quality, bool active) const {
  const QString name = Global::QualityToString(quality & 0xFFFF);
  return active ? name : inactive + name;
}

QString valueCell(const QString& text, int32_t formatType, int32_t canonType, const QString& cutMark) {
  if (text.size() > LongestValueText) return text.left(CutLength) + cutMark;
  rt::Variant value(text);
  return Global::FormatItemValue(value, formatType, canonType);
}

}  // namespace grid
