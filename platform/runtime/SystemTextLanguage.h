// The language of the texts the system writes for the user: the run-time's error descriptions,
// the system's texts of error codes and the common file dialog's own messages and titles. A
// German user's system writes them in German, so they follow the program's interface language.
// The language component answers the question once it is linked (platform/lang); until it knows
// the language, and in programs without it, the texts are English.
#pragma once

#include <QString>

namespace rt {

bool systemTextsInGerman();
// The question the language component answers: whether the interface language is German.
void setSystemTextLanguageQuery(bool (*inGerman)());

// The text in the language of the system's texts.
inline QString systemText(const char* english, const char* german) {
  return QString::fromUtf8(systemTextsInGerman() ? german : english);
}

}  // namespace rt
