/*
 * Keeps the kit's one process-wide State: answerer, text provider, settings, depth and entry
 * counters and a bounded trace. entry() and exit() move the counters and record while tracing is
 * on. handleError() reads the settings, appends a line to the log, asks the answerer unless
 * ShowErrors is 0, and records the answer. Settings are read at most once until reset() replaces
 * the whole State; a value set by setSwitch earlier is replaced when the file has a ShowErrors
 * key.
 */
#include "platform/runtime/ErrorKit.h"

#include "platform/runtime/ProgramName.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <deque>

#include <fcntl.h>
#include <unistd.h>

namespace rt::kit {

namespace {

// switchValue starts at 1, errors shown, and the trace off; depth counts entries not yet matched
// by exits.
struct State {
  Answerer answerer;
  TextProvider textProvider;
  bool settingsRead = false;
  int switchValue = 1;
  bool trace = false;
  int depth = 0;
  int64_t entries = 0;
  std::deque<TraceRecord> records;
};

State& state() {
  // A function-local static, built on the first call, so hooks used during other files' static
  // initialization still find it.
  static State s;
  return s;
}

const char* const kLogFile = "OPC_Vindle_Error.log";
const char* const kSettingsFile = "FSCLIENT.INI";

// Reads the "Key=Value" lines of the [Settings] section, when the file exists.
void readSettings() {
  State& s = state();
  if (s.settingsRead) return;
  // Marked read before opening, so a missing or unreadable file is not tried again until reset().
  s.settingsRead = true;
  QFile file(settingsFilePath());
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  bool inSettings = false;
  while (!file.atEnd()) {
    // Lines are read with a length limit, so an overlong line is split into pieces, each judged on
    // its own.
    const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
    if (line.startsWith(u'[')) {
      // A section header switches inSettings; keys count only between [Settings] and the next
      // header, in any letter case.
      inSettings = line.compare(QStringLiteral("[Settings]"), Qt::CaseInsensitive) == 0;
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!inSettings || eq < 0) continue;
    const QString key = line.left(eq).trimmed();
    bool ok = false;
    // A value that is not an integer skips the line and keeps the earlier value; "Trace=yes"
    // leaves the trace as it was, while "Trace=2" turns it on.
    const int value = line.mid(eq + 1).trimmed().toInt(&ok);
    if (!ok) continue;
    if (key.compare(QStringLiteral("Trace"), Qt::CaseInsensitive) == 0) s.trace = value != 0;
    // Stored as given; handleError treats only 0 as not shown.
    if (key.compare(QStringLiteral("ShowErrors"), Qt::CaseInsensitive) == 0) s.switchValue = value;
  }
}

void record(TraceRecord::Kind kind, const char* sourceFile, const char* procedure, const QString& args,
            int32_t number = 0, int answer = 0) {
  State& s = state();
  if (!s.trace) return;
  // At traceCapacity the oldest record is dropped first, so the deque never holds more than 256
  // records.
  if (s.records.size() >= static_cast<size_t>(traceCapacity)) s.records.pop_front();
  TraceRecord r;
  r.kind = kind;
  r.sourceFile = QString::fromUtf8(sourceFile);
  r.procedure = QString::fromUtf8(procedure);
  r.args = args;
  r.number = number;
  r.answer = answer;
  // entry() raises depth before recording and exit() lowers it after, so both records of one
  // procedure show the same depth.
  r.depth = s.depth;
  s.records.push_back(std::move(r));
}

// One line of the log: tabs and line breaks of the texts become blanks, and every other control
// character is written visibly as \xHH, so that a text can never steer the terminal that shows
// the log.
QString logField(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\r' || u == u'\n') {
      out += u' ';
    } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
      // Written in lowercase hex with two digits, e.g. U+001B as \x1b and U+0085 as \x85.
      out += QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, u'0');
    } else {
      out += c;
    }
  }
  return out;
}

// The log is kept bounded: when it has reached this size, it becomes the one older log
// (the log's name + ".1", replacing the one before) and a new log is begun.
constexpr qint64 LogRotateBytes = 1024 * 1024;

// Opens the log for appending: a new log is readable by its owner only, and a symbolic link in
// its place is not followed (nothing is written then).
bool openLog(QFile& file, const QString& path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // On success the QFile owns fd and closes it; otherwise it is closed here.
  if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  return false;
}

void writeLog(const RuntimeError& error, const char* sourceFile, const char* procedure) {
  // A failure to make the folder or open the log drops the line silently; handleError still asks
  // the answerer.
  if (!QDir().mkpath(dataFolder())) return;
  const QString path = logFilePath();
  QFile file;
  if (!openLog(file, path)) return;
  // The older copy is removed first because QFile::rename does not replace an existing file; then
  // a fresh log is opened.
  if (file.size() >= LogRotateBytes) {
    file.close();
    const QString older = path + QStringLiteral(".1");
    QFile::remove(older);
    QFile::rename(path, older);
    if (!openLog(file, path)) return;
  }
  QString number = QString::number(error.Number);
  // Negative numbers get their hex form too, e.g. -1 is written "-1 (&HFFFFFFFF)".
  if (error.Number < 0)
    number += QStringLiteral(" (&H") + QString::number(static_cast<uint32_t>(error.Number), 16).toUpper() + u')';
  QStringList fields = {QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), number,
                        logField(error.Description), logField(QString::fromUtf8(sourceFile)),
                        logField(QString::fromUtf8(procedure))};
  // The source field is added only when set, so a line has five or six tab-separated fields.
  if (!error.Source.isEmpty()) fields << logField(error.Source);
  file.write((fields.join(u'\t') + QStringLiteral("\r\n")).toUtf8());
}

QString defaultText(int id) {
  switch (id) {
    case TextTitle:
      return QStringLiteral("Error");
    case TextMessage:
      return QStringLiteral("An unexpected error has occurred.");
    case TextNumber:
      return QStringLiteral("Error number");
    case TextDescription:
      return QStringLiteral("Description");
    case TextSourceFile:
      return QStringLiteral("Source file");
    case TextProcedure:
      return QStringLiteral("Procedure");
    case TextRetry:
      return QStringLiteral("Retry");
    case TextNext:
      return QStringLiteral("Next statement");
    case TextLeave:
      return QStringLiteral("Leave procedure");
    case TextEndProgram:
      return QStringLiteral("End program");
    default:
      // Unknown ids give an empty string.
      return QString();
  }
}

}  // namespace

void setAnswerer(Answerer answerer) { state().answerer = std::move(answerer); }

void setTextProvider(TextProvider provider) { state().textProvider = std::move(provider); }

QString text(int id) {
  const State& s = state();
  if (s.textProvider) {
    QString t = s.textProvider(id);
    // An empty answer from the provider falls back to the English default.
    if (!t.isEmpty()) return t;
  }
  return defaultText(id);
}

void entry(const char* sourceFile, const char* procedure, const QString& args) {
  State& s = state();
  // Reading on first entry lets a Trace setting take effect before the first record.
  if (!s.settingsRead) readSettings();
  ++s.entries;
  ++s.depth;
  if (s.trace) record(TraceRecord::Entry, sourceFile, procedure, args);
}

void exit(const char* sourceFile, const char* procedure, const QString& args) {
  State& s = state();
  if (s.trace) record(TraceRecord::Exit, sourceFile, procedure, args);
  // depth never goes below zero, even if exits outnumber entries.
  if (s.depth > 0) --s.depth;
}

int handleError(const RuntimeError& error, const char* sourceFile, const char* procedure) {
  State& s = state();
  readSettings();
  writeLog(error, sourceFile, procedure);
  int answer = AnswerLeave;
  // Without an answerer, or with ShowErrors 0, the answer stays AnswerLeave; the log line is
  // written either way.
  if (s.answerer && s.switchValue != 0) {
    answer = s.answerer(error.Number, error.Description, QString::fromUtf8(sourceFile), QString::fromUtf8(procedure));
  }
  record(TraceRecord::Error, sourceFile, procedure, QString(), error.Number, answer);
  return answer;
}

void log(const RuntimeError& error, const char* sourceFile, const char* procedure) {
  // Neither reads the settings nor adds a trace record.
  writeLog(error, sourceFile, procedure);
}

void setSwitch(int value) { state().switchValue = value; }
int switchValue() {
  readSettings();
  return state().switchValue;
}

int depth() { return state().depth; }
int64_t entryCount() { return state().entries; }

void setTraceEnabled(bool on) {
  readSettings();
  state().trace = on;
}
bool traceEnabled() {
  readSettings();
  return state().trace;
}
std::vector<TraceRecord> trace() { return {state().records.begin(), state().records.end()}; }
void clearTrace() { state().records.clear(); }

QString dataFolder() {
  const QString dir = qEnvironmentVariable("VINDLE_DATA_DIR");
  if (!dir.isEmpty()) return dir;
  // Without an application name, the generic data folder joined with ProgramName is used, so the
  // kit has a path before the application object exists.
  if (QCoreApplication::applicationName().isEmpty())  // no application object (yet)
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(ProgramName);
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString logFilePath() { return QDir(dataFolder()).filePath(QString::fromLatin1(kLogFile)); }
QString settingsFilePath() { return QDir(dataFolder()).filePath(QString::fromLatin1(kSettingsFile)); }

// A fresh State clears settingsRead, so the next use reads FSCLIENT.INI again.
void reset() { state() = State{}; }

}  // namespace rt::kit
