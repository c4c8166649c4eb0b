// The scenario language: parsing a scenario file into steps and running them against the
// program through the user driver and the headless script. See README.md.
#pragma once

#include <QString>
#include <QTextStream>

#include <vector>

namespace scenario {

struct Token {
  QString text;
  bool quoted = false;
};

struct Step {
  int line = 0;
  QString source;
  std::vector<Token> tokens;
  std::vector<Step> block;  // the steps of an "answer form" block
};

// Parses the text of a scenario; throws ParseError.
struct ParseError {
  int line;
  QString message;
};
std::vector<Step> parse(const QString& text);

// Runs a scenario file; prints failures (and what "print" asks for) to `out`. Returns 0 when
// every step passed and every scripted answer was used, 1 otherwise.
int runFile(const QString& path, QTextStream& out);

// What a program calls in a run in place of starting itself again (the driver's main installs
// it as the program's restart): the program ends there, and "expect restarted" sees it.
void programRestarts();

}  // namespace scenario
