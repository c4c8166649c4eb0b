// The user's system in the interface language: the locale by which the program writes dates and
// times for the user. The system's texts of errors follow the interface language too
// (platform/runtime/SystemTextLanguage.h): the language component answers that question.
#pragma once

#include <QLocale>

namespace lang {

// German (Germany) or English (United States), as the interface language is.
QLocale interfaceLocale();

}  // namespace lang
