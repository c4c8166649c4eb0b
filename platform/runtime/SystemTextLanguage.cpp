#include "platform/runtime/SystemTextLanguage.h"

namespace rt {

namespace {
// Constant-initialized: set before any other static object of the program can ask.
bool (*languageQuery)() = nullptr;
}  // namespace

bool systemTextsInGerman() { return languageQuery && languageQuery(); }

void setSystemTextLanguageQuery(bool (*inGerman)()) { languageQuery = inGerman; }

}  // namespace rt
