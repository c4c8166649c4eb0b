// Procedure-level error handling: one small mechanism for every procedure that reports to the
// error-reporting kit or handles run-time errors itself.
//
// A procedure makes one rt::Procedure and runs its body through it. The statements that can
// fail are wrapped in step(), conditions that can fail in cond(); the rest needs no wrapping.
//
//   void Form1::mnuGroupActivate_Click() {
//     rt::Procedure proc("ItmWrite", "Sub mnuGroupActivate_Click");  // reports entry and exit
//     proc.onError([&](const rt::RuntimeError& e) {                   // expected errors first
//       if (e.Number != rt::err::RemoteMachineUnavailable) return rt::ErrorAction::Pass;
//       return rt::ErrorAction::Leave;
//     });
//     proc.run([&] {
//       proc.step([&] { MyOPCGroup->setIsActive(true); });
//       if (proc.cond([&] { return CurrentGroup->IsActive(); })) {
//         proc.step([&] { ... });
//       }
//     });
//     MousePointerDefault();  // the common end: runs after every way out but ending the program
//   }
//
// What happens to a run-time error (rt::RuntimeError, and std::bad_alloc as error 7) raised in
// a step or a condition:
//   0. the lost server's error (noticeIfLostServer, below) goes its own way first;
//   1. the step's own handler, when one is given, may decide: Retry (run the statement again),
//      Next (go on with the next statement), Leave (leave the procedure) or Pass (hand it on);
//   2. then the procedure's mode at that moment decides:
//      - resumeNext(): the statement is skipped and the procedure goes on; an error in a
//        condition makes it true, so the Then branch is taken;
//      - quietEnd(): the procedure is left without a message;
//      - toKit() (the default): the procedure's handler (onError), when there is one, may decide
//        as in 1; otherwise a reporting procedure hands the error to the kit, whose answer 1
//        retries the statement, 2 goes on with the next one (a condition counts as true), 5 ends
//        the program (rt::EndProgram is thrown) and any other leaves the procedure, and a
//        procedure that does not report passes the error on to its caller.
// The modes switch like the run-time's On Error statements, from the statement that sets them.
// step() and cond() are used only inside run(); "return" in the body ends the procedure, in a
// step only that step (leave() ends the procedure from anywhere). The last error stays in err()
// until clearErr() or the next error. An error outside every step counts as an error of the body
// as a whole: retrying runs the body again, and going on with the next statement leaves it. An
// error raised by a handler itself goes to the caller of the procedure. The exit is reported
// when the Procedure goes out of scope.
//
// Functions keep their result in a local variable that the body assigns:
//   QString AddNewGroup::AddNewGroup_Func(QString& NewGroup) {
//     QString result;
//     rt::Procedure proc("AddNewGroup", "Function AddNewGroup_Func", rt::argText({{"NewGroup", NewGroup}}));
//     proc.run([&] { ...; result = name; });
//     proc.setArgs(rt::argText({{"NewGroup", NewGroup}}));  // the exit report shows the new value
//     return result;
//   }
#pragma once

#include "platform/runtime/RuntimeError.h"
#include "platform/runtime/Variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace rt {

// Thrown when the kit answers "end the program"; the program's main and the tests catch it.
// Deliberately not a std::exception, so that no handler of ordinary errors swallows it.
struct EndProgram {};

enum class ErrorAction { Pass, Retry, Next, Leave };
using ErrorHandler = std::function<ErrorAction(const RuntimeError&)>;

// ---- A lost server ----
// The one error that says the server behind an object is gone: &H80010108 ("The object invoked has
// disconnected from its clients"), which every call on the objects of a lost server raises. Every
// further call would fail alike, and the main window's recovery takes over, so a procedure that
// meets it ends there, quietly and without asking its handlers: it is left (a procedure that does
// not report passes the error to its caller), or skipped under resumeNext unless the procedure ends
// at it there too (endAtLostServer). A procedure that ends a connection and must go on past it says
// so (goOnPastLostServer); the error then takes the usual way.
//
// A lost server may answer with another code (462 from a remote computer that is gone, for one).
// The loss need not have been noticed before: a server call that got no answer
// (RuntimeError::Unanswered) is shown to the program's loss check (setLossCheck), which asks the
// connected server whether it is still there, notices its loss at once when it is not, and gives
// its verdict. So every procedure, and every handler that asks noticeIfLostServer of the error it
// caught, learns of the loss where it first meets it, before any handler speaks; a server that only
// refused the call is asked, found answering, and its error takes the usual way. The check costs
// one call on the server for each unanswered call until the loss is noticed, and none for an error
// the server answered with or for the program's own errors. A check may run while another waits
// for the server's answer: a failure met meanwhile is checked in its own right.
//
// Whether `error` is the lost server's. An unanswered call is judged by the loss check, which may
// notice the loss there and then: it calls the server, so it runs the event loop, and a noticed
// loss starts the recovery. Any other error is judged by its code (isLossCode).
bool noticeIfLostServer(const RuntimeError& error);
// Whether `number` is a code known to say that the server is lost: &H80010108, and while a noticed
// loss lasts the code its server answers with. Compares codes only.
bool isLossCode(int32_t number);
// The code the noticed loss's server answers with; 0: none beyond &H80010108.
void setNoticedLossCode(int32_t number);
// The program's loss check, run for an unanswered call that noticeIfLostServer is asked about: true
// when the connected server is lost (it may notice the loss then). An empty check: none.
void setLossCheck(std::function<bool()> check);

// Whether a call ended because the server is gone: made before the call, asked afterwards (every
// procedure that meets the error counts it).
class LostServerWatch {
 public:
  LostServerWatch();
  bool met() const;

 private:
  uint64_t start_;
};

// A handler that ends the procedure quietly on the one error `number` (a dialog or a print the
// user cancelled) and passes every other error on.
inline ErrorHandler leaveOn(int32_t number) {
  return [number](const RuntimeError& e) { return e.Number == number ? ErrorAction::Leave : ErrorAction::Pass; };
}

// A non-owning reference to a callable, for statements passed to a Procedure.
template <class Sig>
class FunctionRef;
template <class R, class... A>
class FunctionRef<R(A...)> {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, FunctionRef>>>
  FunctionRef(F&& f)  // NOLINT: converts from any callable
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))), call_([](void* obj, A... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(obj))(std::forward<A>(args)...);
        }) {}
  R operator()(A... args) const { return call_(obj_, std::forward<A>(args)...); }

 private:
  void* obj_;
  R (*call_)(void*, A...);
};

// The run-time's Err: the last error of a procedure.
struct ErrObject {
  int32_t Number = 0;
  QString Source;
  QString Description;
  void clear() { *this = ErrObject{}; }
};

// The argument text of a report: "(", name=value pairs separated by ", ", ")"; "()" for none.
// Values are written as CStr writes them (True/False for Booleans), objects as their type
// name in angle brackets ("<OPCItem>"), Null as "Null" and arrays as "<Array>".
QString argText(std::initializer_list<std::pair<const char*, Variant>> args);

class Procedure {
 public:
  // A procedure that reports its entry and exit to the kit and hands unexpected errors to it.
  // The names are the source file ("ItmWrite") and "Sub X" or "Function X".
  Procedure(const char* sourceFile, const char* name, QString args = QStringLiteral("()"));
  // A procedure that does not report: errors it does not handle go to its caller.
  Procedure();
  ~Procedure();
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

  // Runs the body (once per procedure); returns when the body has ended or the procedure has
  // been left. The exit is reported when the Procedure goes out of scope, with the argument
  // text of that moment.
  void run(FunctionRef<void()> body);

  // Runs one statement; true when it ran without an error (or its retry did). The handler, if
  // any, sees the statement's errors first.
  bool step(FunctionRef<void()> statement);
  bool step(FunctionRef<void()> statement, const ErrorHandler& handler);
  // Evaluates a condition; an error that is skipped or continued makes it true.
  bool cond(FunctionRef<bool()> condition);
  bool cond(FunctionRef<bool()> condition, const ErrorHandler& handler);

  // The handler of expected errors for the default mode.
  void onError(ErrorHandler handler);
  // The error modes, from this statement on (like the run-time's On Error statements).
  void resumeNext();
  void quietEnd();
  void toKit();
  // The lost server's error takes the usual way in this procedure (see noticeIfLostServer).
  void goOnPastLostServer() { pastLostServer_ = true; }
  // The lost server's error ends the procedure under resumeNext too: from here on nothing is
  // decided from what a step met by the loss left behind.
  void endAtLostServer() { endAtLostServer_ = true; }
  // Whether a step of this procedure has met the lost server's error.
  bool metLostServer() const { return metLostServer_; }

  // Leaves the procedure at once (the run-time's Exit Sub / Exit Function).
  [[noreturn]] void leave();

  const ErrObject& err() const { return err_; }
  void clearErr() { err_.clear(); }
  // The argument text of the exit report.
  void setArgs(QString args) { args_ = std::move(args); }

 private:
  enum class Mode { Kit, ResumeNext, QuietEnd };
  enum class Outcome { Done, Retry, Next, Leave, Pass };
  struct Leaving;      // unwinds to run() of this procedure
  struct Propagating;  // carries an error out of this procedure to its caller

  Outcome dispatch(const RuntimeError& error, const ErrorHandler* handler);
  Outcome ask(const ErrorHandler& handler, const RuntimeError& error);
  Outcome guarded(FunctionRef<void()> work, const ErrorHandler* handler);
  void reportExit();

  const char* sourceFile_ = nullptr;
  const char* name_ = nullptr;
  QString args_;
  bool reports_ = false;
  bool running_ = false;
  bool exitReported_ = false;
  bool pastLostServer_ = false;
  bool endAtLostServer_ = false;
  bool metLostServer_ = false;
  Mode mode_ = Mode::Kit;
  ErrorHandler handler_;
  ErrObject err_;
  // The last error whole, as it is passed on (with its Unanswered mark).
  std::optional<RuntimeError> lastError_;
};

}  // namespace rt
