/*
 * Hands the error kit its texts: a table maps each kit text id to a message number, and the
 * installed provider looks the number's text up in the language resources whenever the kit asks.
 */
#include "platform/lang/ErrorKitTexts.h"

#include "platform/lang/LanguageResources.h"
#include "platform/runtime/ErrorKit.h"

#include <array>
#include <utility>

namespace lang {

void installErrorKitTexts() {
  // Static storage lets the lambda below use the table without capturing it; an id not listed
  // falls through to the empty text.
  static constexpr std::array<std::pair<int, int32_t>, 10> numbers{{
      {rt::kit::TextTitle, MessageNo(9001)},
      {rt::kit::TextMessage, MessageNo(9002)},
      {rt::kit::TextNumber, MessageNo(9003)},
      {rt::kit::TextDescription, MessageNo(9004)},
      {rt::kit::TextSourceFile, MessageNo(9005)},
      {rt::kit::TextProcedure, MessageNo(9006)},
      {rt::kit::TextRetry, MessageNo(9007)},
      {rt::kit::TextNext, MessageNo(9008)},
      {rt::kit::TextLeave, MessageNo(9009)},
      {rt::kit::TextEndProgram, MessageNo(9010)},
  }};
  rt::kit::setTextProvider([](int id) {
    for (const auto& [kitId, number] : numbers) {
      // The first matching id wins, and the text is fetched at each call, not when the provider is
      // installed.
      if (kitId == id) return LanguageResources::MessageText(number);
    }
    return QString();  // the kit's own default
  });
}

}  // namespace lang
