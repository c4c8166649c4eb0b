// The error-reporting kit's own texts (its error window) from the language component.
#pragma once

namespace lang {

// Hands the kit a lookup of its texts in the interface language: message texts 9001 to 9010 for
// the kit's text ids 1 to 10. The program's start calls it before anything can go wrong.
void installErrorKitTexts();

}  // namespace lang
