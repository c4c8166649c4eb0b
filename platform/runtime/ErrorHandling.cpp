/*
 * Carries a procedure's run-time errors from the failing statement to a decision. guarded()
 * catches a RuntimeError or std::bad_alloc, and dispatch() records it in err_ and lastError_ and
 * chooses an Outcome. step() or run() then turns that Outcome into a return, a rerun, or a throw
 * of Leaving or Propagating. Both private exceptions carry their owning Procedure, so an unwinding
 * passes through other procedures' run() untouched. The lost-server counter and the loss check are
 * shared by every Procedure.
 */
#include "platform/runtime/ErrorHandling.h"

#include "platform/runtime/ErrorKit.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace rt {

// Thrown to leave the procedure; owner lets run() stop only its own leave.
struct Procedure::Leaving {
  const Procedure* owner;
};

// Thrown to hand an error to the caller; the error is held whole so run() can rethrow it after the
// failing step has unwound.
struct Procedure::Propagating {
  const Procedure* owner;
  RuntimeError error;
};

namespace {
// Procedures that have met the lost server's error.
uint64_t lostServerMeetings = 0;
// The code of a noticed loss, beyond &H80010108.
int32_t noticedLossCode = 0;
// Empty until setLossCheck installs one; while empty, only the error code decides.
std::function<bool()> lossCheck;
}  // namespace

bool isLossCode(int32_t number) {
  // noticedLossCode 0 means none, so an error numbered 0 is never taken for a loss.
  return number == err::RPC_E_DISCONNECTED || (noticedLossCode != 0 && number == noticedLossCode);
}

bool noticeIfLostServer(const RuntimeError& error) {
  if (error.Unanswered && lossCheck) {
    // The check is the program's: it may be replaced while it runs.
    const std::function<bool()> check = lossCheck;
    // A false verdict still falls through to the code comparison, so an unanswered call with the
    // disconnected code counts as a loss.
    if (check()) return true;
  }
  return isLossCode(error.Number);
}

void setNoticedLossCode(int32_t number) { noticedLossCode = number; }

void setLossCheck(std::function<bool()> check) { lossCheck = std::move(check); }

// Remembers the shared count; met() turns true once any procedure, not only the watcher's own, has
// counted the lost server's error since.
LostServerWatch::LostServerWatch() : start_(lostServerMeetings) {}
bool LostServerWatch::met() const { return lostServerMeetings != start_; }

QString argText(std::initializer_list<std::pair<const char*, Variant>> args) {
  QString out = QStringLiteral("(");
  bool first = true;
  for (const auto& [name, value] : args) {
    if (!first) out += QLatin1String(", ");
    first = false;
    const QLatin1String ascii(name);
    // Names that are pure ASCII are appended as Latin-1; any byte of 0x80 or above sends the whole
    // name through fromUtf8.
    if (std::all_of(ascii.begin(), ascii.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      out += ascii;  // a name as the source spells it
    else
      out += QString::fromUtf8(name);
    out += u'=';
    if (value.isObject()) {
      ObjectRef object = value.rawObject();
      out += u'<' + (object ? object->typeName() : QStringLiteral("Nothing")) + u'>';
    } else if (value.isNull()) {
      out += QStringLiteral("Null");
    } else if (value.isArray()) {
      out += QStringLiteral("<Array>");
    } else {
      // A value whose conversion raises a run-time error is written as "?", so building a report
      // never fails on it.
      try {
        out += value.toString();
      } catch (const RuntimeError&) {
        out += u'?';
      }
    }
  }
  out += u')';
  return out;
}

Procedure::Procedure(const char* sourceFile, const char* name, QString args)
    : sourceFile_(sourceFile), name_(name), args_(std::move(args)), reports_(true) {
  kit::entry(sourceFile_, name_, args_);
}

Procedure::Procedure() = default;

Procedure::~Procedure() { reportExit(); }

void Procedure::reportExit() {
  // exitReported_ keeps the exit to one report even if reportExit is reached twice.
  if (reports_ && !exitReported_) {
    exitReported_ = true;
    kit::exit(sourceFile_, name_, args_);
  }
}

void Procedure::run(FunctionRef<void()> body) {
  // running_ is never reset, so a second call throws even after the first has ended.
  if (running_) throw std::logic_error("rt::Procedure::run: the body runs only once");
  running_ = true;
  try {
    Outcome outcome;
    // The body runs without a step handler: Retry reruns the whole body, Next and Leave end it
    // like Done, and only Pass reaches the caller.
    while ((outcome = guarded(body, nullptr)) == Outcome::Retry) {
    }
    if (outcome == Outcome::Pass) throw Propagating{this, *lastError_};
  } catch (const Leaving& leaving) {
    // Another procedure's Leaving or Propagating is rethrown untouched; only the owner ends it.
    if (leaving.owner != this) throw;
  } catch (const Propagating& propagating) {
    if (propagating.owner != this) throw;
    throw RuntimeError(propagating.error);
  }
}

bool Procedure::step(FunctionRef<void()> statement) { return step(statement, ErrorHandler{}); }

bool Procedure::step(FunctionRef<void()> statement, const ErrorHandler& handler) {
  if (!running_) throw std::logic_error("rt::Procedure::step outside run");
  for (;;) {
    switch (guarded(statement, &handler)) {
      case Outcome::Done:
        return true;
      case Outcome::Retry:
        continue;
      case Outcome::Next:
        return false;
      case Outcome::Leave:
        throw Leaving{this};
      case Outcome::Pass:
        throw Propagating{this, *lastError_};
    }
    return true;
  }
}

bool Procedure::cond(FunctionRef<bool()> condition) { return cond(condition, ErrorHandler{}); }

bool Procedure::cond(FunctionRef<bool()> condition, const ErrorHandler& handler) {
  bool value = true;
  // value starts true: when the condition fails and the outcome is Next, step returns false but
  // value stays true, which makes the Then branch run.
  step([&] { value = condition(); }, handler);
  return value;
}

// Runs the work; Done when it ended without a run-time error, otherwise what follows the error.
Procedure::Outcome Procedure::guarded(FunctionRef<void()> work, const ErrorHandler* handler) {
  try {
    work();
  } catch (const RuntimeError& error) {
    return dispatch(error, handler);
  } catch (const std::bad_alloc&) {
    // Memory exhaustion takes the same route as error 7 raised by the program.
    return dispatch(RuntimeError(err::OutOfMemory), handler);
  }
  return Outcome::Done;
}

Procedure::Outcome Procedure::ask(const ErrorHandler& handler, const RuntimeError& error) {
  ErrorAction action;
  try {
    action = handler(error);
  } catch (const RuntimeError& failure) {
    // An error raised inside a handler skips every further decision and goes to the procedure's
    // caller.
    throw Propagating{this, failure};
  }
  switch (action) {
    case ErrorAction::Retry:
      return Outcome::Retry;
    case ErrorAction::Next:
      return Outcome::Next;
    case ErrorAction::Leave:
      return Outcome::Leave;
    case ErrorAction::Pass:
      break;
  }
  return Outcome::Pass;
}

Procedure::Outcome Procedure::dispatch(const RuntimeError& error, const ErrorHandler* handler) {
  err_.Number = error.Number;
  err_.Source = error.Source;
  err_.Description = error.Description;
  // err_ can be cleared by clearErr(); lastError_ keeps the full error, Unanswered mark included,
  // for Propagating.
  lastError_ = error;
  // Checked before any handler; each meeting is counted even when goOnPastLostServer lets the
  // error take the usual way.
  if (noticeIfLostServer(error)) {
    ++lostServerMeetings;
    metLostServer_ = true;
    if (!pastLostServer_) {
      if (mode_ == Mode::ResumeNext && !endAtLostServer_) return Outcome::Next;
      // A non-reporting procedure passes, so its caller meets the loss too; a reporting one is
      // left without reaching the kit.
      return reports_ ? Outcome::Leave : Outcome::Pass;
    }
  }
  // handler may point to an empty std::function, as the one-argument step passes ErrorHandler{}.
  if (handler && *handler) {
    Outcome outcome = ask(*handler, error);
    if (outcome != Outcome::Pass) return outcome;
  }
  // The mode is read at the moment of the error, so resumeNext() or quietEnd() called mid-body
  // affects only later errors.
  switch (mode_) {
    case Mode::ResumeNext:
      return Outcome::Next;
    case Mode::QuietEnd:
      return Outcome::Leave;
    case Mode::Kit:
      break;
  }
  if (handler_) {
    Outcome outcome = ask(handler_, error);
    if (outcome != Outcome::Pass) return outcome;
  }
  if (!reports_) return Outcome::Pass;
  // Kit answers map as 1 Retry, 2 Next, 5 EndProgram; 3 and every other number leaves.
  switch (kit::handleError(error, sourceFile_, name_)) {
    case kit::AnswerRetry:
      return Outcome::Retry;
    case kit::AnswerNext:
      return Outcome::Next;
    case kit::AnswerEndProgram:
      throw EndProgram{};
    default:
      return Outcome::Leave;
  }
}

void Procedure::onError(ErrorHandler handler) { handler_ = std::move(handler); }
void Procedure::resumeNext() { mode_ = Mode::ResumeNext; }
void Procedure::quietEnd() { mode_ = Mode::QuietEnd; }
void Procedure::toKit() { mode_ = Mode::Kit; }

// Caught by this procedure's run(), which then returns normally, so code after run() still runs.
void Procedure::leave() { throw Leaving{this}; }

}  // namespace rt
