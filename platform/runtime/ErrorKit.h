// The error-reporting kit: the entry, exit and error hooks of the reporting procedures (used
// through rt::Procedure, ErrorHandling.h), its error window (reached through a replaceable
// answerer), its log file "OPC_Vindle_Error.log" and its settings file "FSCLIENT.INI" in the
// user's data folder.
//
// The log has one line per error; it is kept below about 1 MiB: a log that has reached that
// size is renamed "OPC_Vindle_Error.log.1" (replacing the older one) and a new log begun. A new
// log is readable by its owner only; a symbolic link in the log's place is not followed (the
// error is then not logged).
//
// The data folder is the folder named by the environment variable VINDLE_DATA_DIR when it is
// set, else the application's local data folder (QStandardPaths::AppLocalDataLocation).
//
// FSCLIENT.INI, read when the kit is first used (a missing file or key keeps the default):
//   [Settings]
//   Trace=0        1 keeps a trace of the last entries, exits and errors (see trace())
//   ShowErrors=1   0 logs errors without asking the answerer (every answer is then 3)
#pragma once

#include "platform/runtime/RuntimeError.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace rt::kit {

// The answers of the error window.
constexpr int AnswerRetry = 1;       // run the failing statement again
constexpr int AnswerNext = 2;        // go on with the next statement
constexpr int AnswerLeave = 3;       // leave the procedure (so does every other number but 1, 2, 5)
constexpr int AnswerEndProgram = 5;  // end the program

// The error window: gets the error's number, description, source file and procedure and
// returns the answer. The window layer installs the program's window; tests install their
// own. With none installed the kit answers 3 (leave) after logging the error.
using Answerer =
    std::function<int(int32_t number, const QString& description, const QString& sourceFile, const QString& procedure)>;
void setAnswerer(Answerer answerer);

// The kit's own texts by number (the language layer installs its lookup; until then and for
// an empty answer the English defaults below are used).
enum TextId {
  TextTitle = 1,        // "Error"
  TextMessage = 2,      // "An unexpected error has occurred."
  TextNumber = 3,       // "Error number"
  TextDescription = 4,  // "Description"
  TextSourceFile = 5,   // "Source file"
  TextProcedure = 6,    // "Procedure"
  TextRetry = 7,        // "Retry"
  TextNext = 8,         // "Next statement"
  TextLeave = 9,        // "Leave procedure"
  TextEndProgram = 10,  // "End program"
};
using TextProvider = std::function<QString(int id)>;
void setTextProvider(TextProvider provider);
QString text(int id);

// The hooks. Entry and exit cost a counter unless the trace is on.
void entry(const char* sourceFile, const char* procedure, const QString& args);
void exit(const char* sourceFile, const char* procedure, const QString& args);
// Logs the error and asks the answerer; returns its answer (3 without an answerer or while
// errors are not shown).
int handleError(const RuntimeError& error, const char* sourceFile, const char* procedure);

// Writes an error to the log only (no window, no trace): for errors the program reports in a
// way of its own.
void log(const RuntimeError& error, const char* sourceFile, const char* procedure);

// The switch that the program's start sets before anything else (1: errors are shown); the
// kit replaces it with the ShowErrors setting of FSCLIENT.INI when it is first used.
void setSwitch(int value);
int switchValue();

// Procedures entered and not yet left, and the number of entries so far.
int depth();
int64_t entryCount();

// The trace: the last calls of the hooks, oldest first (at most traceCapacity records). Off
// unless FSCLIENT.INI switches it on; setTraceEnabled overrides the file.
struct TraceRecord {
  enum Kind { Entry, Exit, Error } kind = Entry;
  QString sourceFile;
  QString procedure;
  QString args;        // entries and exits
  int32_t number = 0;  // errors
  int answer = 0;      // errors
  int depth = 0;       // procedures open when the record was made (an entry counts itself)
};
constexpr int traceCapacity = 256;
void setTraceEnabled(bool on);
bool traceEnabled();
std::vector<TraceRecord> trace();
void clearTrace();

// Where the kit keeps its files.
QString dataFolder();
QString logFilePath();
QString settingsFilePath();

// Forgets the answerer, the text provider, the trace, the counters and the settings read,
// so that the next use reads FSCLIENT.INI again (for tests).
void reset();

}  // namespace rt::kit
