/*
 * A process-wide registry of program starts by name, kept in a function-local static map;
 * registering a name again replaces its start, and programNames lists names in QString order.
 */
#include "platform/ui/Programs.h"

#include <map>

namespace ui {

namespace {
std::map<QString, ProgramStart>& programs() {
  static std::map<QString, ProgramStart> p;
  return p;
}
}  // namespace

void registerProgram(const QString& name, ProgramStart start) { programs()[name] = std::move(start); }

ProgramStart findProgram(const QString& name) {
  auto it = programs().find(name);
  return it == programs().end() ? ProgramStart() : it->second;
}

QStringList programNames() {
  QStringList out;
  for (auto& [name, start] : programs()) out << name;
  return out;
}

}  // namespace ui
