/*
 * Tests for the runtime error kit. Each Procedure runs a body of steps, and an error goes first to
 * the statement's handler, then to the procedure's handler, and then to the kit's answerer or to
 * the log file. The fixture points the kit's data folder at a fresh temporary directory and resets
 * the kit before and after every test. It also installs an answerer that pops queued answers and
 * records each question, so tests can check both the path control took and what reached the error
 * window. Further tests cover log format and rotation, the trace, argument texts, lost-server
 * handling, settings and the standard error descriptions.
 */
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/ErrorKit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace rt {
namespace {

// A fresh kit in a temporary data folder, with its trace on and an answerer that gives the
// answers of `answers` in turn (and records what it was asked).
class ErrorKit : public ::testing::Test {
 protected:
  // One record per call of the answerer, holding the four values the kit passed, so a test can
  // check which error and which procedure reached the window.
  struct Asked {
    int32_t number;
    QString description, sourceFile, procedure;
  };

  void SetUp() override {
    // The data folder is set in the environment before anything asks the kit for its paths, and
    // reset then returns the kit to its defaults, which also turns the trace off.
    ASSERT_TRUE(dir_.isValid());
    qputenv("VINDLE_DATA_DIR", dir_.path().toUtf8());
    kit::reset();
    kit::setTraceEnabled(true);
    kit::setAnswerer(
        [this](int32_t number, const QString& description, const QString& sourceFile, const QString& procedure) {
          asked.push_back({number, description, sourceFile, procedure});
          // An empty queue answers Leave, so a test that queues nothing still gets a defined
          // answer and the procedure is left.
          if (answers.empty()) return kit::AnswerLeave;
          int answer = answers.front();
          // Answers are consumed from the front, so {Retry, Next} gives Retry to the first error
          // and Next to the second.
          answers.erase(answers.begin());
          return answer;
        });
  }
  void TearDown() override {
    // Resetting again and dropping the variable keeps one test's answerer, trace and folder from
    // reaching the next.
    kit::reset();
    qunsetenv("VINDLE_DATA_DIR");
  }

  QStringList logLines() const {
    // A missing log yields an empty list, which tests use to assert that nothing was logged;
    // splitting on CRLF with SkipEmptyParts drops the empty piece after the final line end.
    QFile file(kit::logFilePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines;
  }

  void writeSettings(const char* text) {
    // The ASSERT inside this void helper only returns from the helper, so a failed open does not
    // by itself stop the calling test.
    QFile file(kit::settingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
  QTemporaryDir dir_;
  std::vector<int> answers;
  std::vector<Asked> asked;
  // Filled by procedure bodies and compared whole, so both the order and any repeated or skipped
  // statement show up.
  std::vector<std::string> ran;  // what the procedure bodies did, in order
};

// A procedure of the kind the windows have: four statements, the second of which fails
// `failures` times with error 6 before it succeeds.
void sample(std::vector<std::string>& ran, int failures) {
  // The argument text records the initial count, which appears as "(Count=1)" in the trace for a
  // call with one failure.
  Procedure proc("frmSample", "Sub Sample", argText({{"Count", failures}}));
  proc.run([&] {
    proc.step([&] { ran.push_back("one"); });
    proc.step([&] {
      ran.push_back("two");
      // The post-decrement tests the old value, so failures=1 fails once and succeeds on a retry,
      // while failures=5 would fail five passes in a row.
      if (failures-- > 0) raise(err::Overflow);
    });
    proc.step([&] { ran.push_back("three"); });
    // Pushed outside any step, so it only runs if the body goes on past the third step.
    ran.push_back("four");
  });
  // Runs whenever run returns normally, including after a Leave answer; it is skipped only when
  // run throws, as with EndProgram.
  ran.push_back("common end");
}

TEST_F(ErrorKit, AnswerRetryRunsTheFailingStatementAgain) {
  answers = {kit::AnswerRetry};
  sample(ran, 1);
  // Retry reruns only the failing step: "two" appears twice and "one" is not repeated, and the
  // second pass succeeds because the counter has reached 0.
  EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "two", "three", "four", "common end"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].number, err::Overflow);
  EXPECT_EQ(asked[0].description, QStringLiteral("Overflow"));
  EXPECT_EQ(asked[0].sourceFile, QStringLiteral("frmSample"));
  EXPECT_EQ(asked[0].procedure, QStringLiteral("Sub Sample"));
}

TEST_F(ErrorKit, AnswerNextGoesOnWithTheNextStatement) {
  answers = {kit::AnswerNext};
  // Next skips the failing step after a single question, so the four remaining failures never
  // happen.
  sample(ran, 5);
  EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "three", "four", "common end"}));
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ErrorKit, AnswerEndProgramThrowsEndProgram) {
  answers = {kit::AnswerEndProgram};
  // EndProgram escapes sample, so "common end" is never pushed.
  EXPECT_THROW(sample(ran, 1), EndProgram);
  EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(kit::depth(), 0);  // the exit was still reported
}

TEST_F(ErrorKit, AnyOtherAnswerLeavesTheProcedure) {
  // Each of these answers is treated like Leave, ending the body right after "two".
  for (int answer : {kit::AnswerLeave, 0, 4, 6, -1}) {
    SCOPED_TRACE(answer);
    ran.clear();
    answers = {answer};
    sample(ran, 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "common end"}));
  }
}

TEST_F(ErrorKit, WithoutAnAnswererTheKitLeavesAndLogs) {
  // With no answerer the error is logged instead of asked. Tab-separated fields 1 to 4 hold the
  // number, description, source file and procedure, and field 0 is not checked.
  kit::setAnswerer(nullptr);
  sample(ran, 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "common end"}));
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 1);
  const QStringList fields = lines[0].split(u'\t');
  ASSERT_GE(fields.size(), 5);
  EXPECT_EQ(fields[1], QStringLiteral("6"));
  EXPECT_EQ(fields[2], QStringLiteral("Overflow"));
  EXPECT_EQ(fields[3], QStringLiteral("frmSample"));
  EXPECT_EQ(fields[4], QStringLiteral("Sub Sample"));
}

TEST_F(ErrorKit, TheLogKeepsOneLinePerError) {
  Procedure proc("ItmWrite", "Sub Watch");
  proc.run([&] {
    // The description carries a CRLF. The log replaces it with two spaces so the record stays on
    // one line, and the error's source ends the line.
    proc.step([] { raise(err::E_FAIL, QStringLiteral("OPCServer"), QStringLiteral("line one\r\nline two")); });
    proc.step([] { raise(err::RemoteMachineUnavailable); });
  });
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 1);  // the first answer (3) left the procedure
  // A negative number is written in decimal followed by its hex form in "(&H...)".
  EXPECT_TRUE(lines[0].contains(QStringLiteral("-2147467259 (&H80004005)")));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("line one  line two")));
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("OPCServer")));
}

TEST_F(ErrorKit, TheLogShowsControlCharactersVisibly) {
  kit::setAnswerer(nullptr);
  // Control characters are placed in the procedure name, the description and the source, the three
  // texts the log copies.
  Procedure proc("frmSample", "Sub Hostile\x1b[2J");
  proc.run([&] {
    proc.step(
        [] { raise(err::E_FAIL, QString("Server\x07"), QString("\x1b]0;title\x07 tab\there \x7f\u009b end\x01")); });
  });
  // Reads raw bytes rather than logLines, so the byte check below also sees the line ends.
  const QByteArray log = [] {
    QFile file(kit::logFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  // Control characters appear as \x plus two hex digits, including 0x7F and U+009B, while a tab
  // inside a text becomes a space because tab separates fields.
  EXPECT_TRUE(log.contains("\\x1b]0;title\\x07 tab here \\x7f\\x9b end\\x01")) << log.constData();
  EXPECT_TRUE(log.contains("Sub Hostile\\x1b[2J"));
  EXPECT_TRUE(log.endsWith("Server\\x07\r\n"));
  // Every byte must be printable, a tab or a line end. 0x7F passes the first test because it is
  // above 0x20, so it is rejected separately.
  for (const char c : log) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_TRUE(u >= 0x20 || c == '\t' || c == '\r' || c == '\n') << int(u);
    EXPECT_NE(u, 0x7F);
  }
}

// The log tells of the user's work: a new log, also one begun after the size limit, is the
// owner's alone. A symbolic link in the log's place is not followed: the file it names, existing
// or not, is left as it was, and the error is not logged.
TEST_F(ErrorKit, TheLogIsTheOwnersAndALinkInItsPlaceIsNotFollowed) {
  kit::setAnswerer(nullptr);
  // Qt reports the current user's rights under both the Owner and User flags, so the owner-only
  // mask has all four.
  const QFileDevice::Permissions ownerOnly =
      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
  sample(ran, 1);
  ASSERT_EQ(logLines().size(), 1);
  EXPECT_EQ(QFile::permissions(kit::logFilePath()), ownerOnly);
  {
    QFile file(kit::logFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
    // Appending 1 MiB pushes the log past its size limit, so the next error starts a new log.
    file.write(QByteArray(1024 * 1024, 'x'));
  }
  sample(ran, 1);  // the full log becomes the older one; the new log is the owner's too
  EXPECT_EQ(logLines().size(), 1);
  EXPECT_EQ(QFile::permissions(kit::logFilePath()), ownerOnly);

  // In both cases the log path becomes a symbolic link. After an error, an existing target keeps
  // its bytes and a missing target is not created.
  for (const bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "to a file" : "to nothing");
    const QString target = QDir(dir_.path()).filePath(QStringLiteral("elsewhere"));
    QFile::remove(target);
    if (exists) {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("kept\n");
    }
    // QFile::link fails when a file already exists at the link's name, so the log must be removed
    // first.
    ASSERT_TRUE(QFile::remove(kit::logFilePath()));
    ASSERT_TRUE(QFile::link(target, kit::logFilePath()));
    sample(ran, 1);
    QFile file(target);
    EXPECT_EQ(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>"),
              exists ? QByteArray("kept\n") : QByteArray("<none>"));
  }
}

TEST_F(ErrorKit, TheLogIsKeptBounded) {
  kit::setAnswerer(nullptr);
  // The older log sits next to the log, with ".1" appended to its path.
  const QString older = kit::logFilePath() + ".1";
  {
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the oldest log\r\n");
  }
  // The file holds 1024*1024 - 10 x's plus CRLF, 8 bytes under 1 MiB: one more record still fits,
  // and after it the log is over the limit.
  const QByteArray full = QByteArray(1024 * 1024 - 10, 'x') + "\r\n";
  auto fill = [&](const QByteArray& bytes) {
    QFile file(kit::logFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  };
  fill(full);
  sample(ran, 1);  // the log is just under its size: this line still goes there
  EXPECT_EQ(logLines().size(), 2);
  // 16 is the length of "the oldest log\r\n", so a write that fits leaves the older log untouched.
  EXPECT_EQ(QFile(older).size(), 16);
  sample(ran, 1);  // now it is full: it becomes the older log
  EXPECT_EQ(logLines().size(), 1);
  EXPECT_TRUE(logLines()[0].contains("Overflow"));
  QFile rotated(older);
  ASSERT_TRUE(rotated.open(QIODevice::ReadOnly));
  // Rotation replaces the older log with the full one, which begins with the filled bytes followed
  // by the first sample's record; the earlier ".1" text is gone.
  EXPECT_TRUE(rotated.readAll().startsWith(full));
}

TEST_F(ErrorKit, ExpectedErrorsAreHandledBeforeTheKit) {
  // Collects every number the procedure handler saw, showing that it is asked before the kit even
  // for errors it passes on.
  std::vector<int32_t> seen;
  auto run = [&](int32_t number) {
    Procedure proc("ItmWrite", "Sub AddItem");
    proc.onError([&](const RuntimeError& e) {
      seen.push_back(e.Number);
      // Leave for these two numbers ends the procedure without asking the kit; Pass hands every
      // other error on to the kit.
      if (e.Number == err::ObjectNotSet || e.Number == err::RemoteMachineUnavailable) {
        ran.push_back("disconnect");
        return ErrorAction::Leave;
      }
      return ErrorAction::Pass;
    });
    proc.run([&] {
      proc.step([&] { raise(number); });
      ran.push_back("after");
    });
  };
  run(err::RemoteMachineUnavailable);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(ran, (std::vector<std::string>{"disconnect"}));
  answers = {kit::AnswerNext};
  // TypeMismatch is passed on, and the kit's Next answer lets "after" run.
  run(err::TypeMismatch);
  ASSERT_EQ(asked.size(), 1u);  // not expected: the kit answers
  EXPECT_EQ(asked[0].number, err::TypeMismatch);
  EXPECT_EQ(ran, (std::vector<std::string>{"disconnect", "after"}));
  EXPECT_EQ(seen, (std::vector<int32_t>{err::RemoteMachineUnavailable, err::TypeMismatch}));
}

TEST_F(ErrorKit, AStatementsHandlerComesFirst) {
  Procedure proc("ItmWrite", "Sub ReadAsync");
  proc.onError([&](const RuntimeError&) {
    ran.push_back("procedure handler");
    return ErrorAction::Leave;
  });
  proc.run([&] {
    // step returns false when its statement failed and was skipped. A statement handler answering
    // Next keeps the error from both the procedure's handler and the kit.
    const bool ok = proc.step([] { raise(err::PermissionDenied); },
                              [&](const RuntimeError& e) {
                                ran.push_back("statement handler " + std::to_string(e.Number));
                                return e.Number == err::PermissionDenied ? ErrorAction::Next : ErrorAction::Pass;
                              });
    ran.push_back(ok ? "ok" : "failed");
    // This statement handler passes, so the procedure handler gets the error and leaves, "not
    // reached" is skipped, and the kit is never asked.
    proc.step([] { raise(err::Overflow); }, [](const RuntimeError&) { return ErrorAction::Pass; });
    ran.push_back("not reached");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"statement handler 70", "failed", "procedure handler"}));
  EXPECT_TRUE(asked.empty());
}

TEST_F(ErrorKit, SkipRegionSkipsFailingStatementsAndTakesTheThenBranch) {
  Procedure proc("ItmWrite", "Sub Form_Load");
  proc.run([&] {
    // resumeNext starts a region where a failing step is skipped silently, and the error stays in
    // err() until clearErr.
    proc.resumeNext();
    proc.step([] { raise(err::TypeMismatch); });
    EXPECT_EQ(proc.err().Number, err::TypeMismatch);
    proc.clearErr();
    // In the skip region a condition that raises counts as true, so the then branch runs and err()
    // holds Overflow.
    if (proc.cond([]() -> bool { raise(err::Overflow); }))
      ran.push_back("then");
    else
      ran.push_back("else");
    EXPECT_EQ(proc.err().Number, err::Overflow);
    if (proc.cond([] { return false; }))
      ran.push_back("then");
    else
      ran.push_back("else");
    ran.push_back("end");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"then", "else", "end"}));
  EXPECT_TRUE(asked.empty());
  // Skipped errors are neither asked nor logged.
  EXPECT_TRUE(logLines().isEmpty());
}

TEST_F(ErrorKit, ContinuingAfterAnErrorInAConditionTakesTheThenBranch) {
  answers = {kit::AnswerNext};
  Procedure proc("ItmWrite", "Sub IsRoot");
  proc.run([&] {
    // The same rule holds when the kit answers Next: the failed condition takes the then branch.
    if (proc.cond([]() -> bool { raise(err::ObjectNotSet); })) ran.push_back("then");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"then"}));
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ErrorKit, ErrorsBeforeTheSkipRegionStillGoToTheKit) {
  answers = {kit::AnswerNext};
  Procedure proc("ItmWrite", "Sub GetAllServers");
  proc.run([&] {
    // This first error comes before the region and goes to the kit, which answers Next. The second
    // is skipped inside the region. toKit ends the region, so Overflow is asked again, and the
    // empty queue's Leave skips "not reached".
    proc.step([] { raise(err::E_FAIL); });
    proc.resumeNext();
    proc.step([] { raise(err::E_FAIL); });
    ran.push_back("end");
    proc.toKit();
    proc.step([] { raise(err::Overflow); });
    ran.push_back("not reached");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"end"}));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].number, err::Overflow);
}

TEST_F(ErrorKit, QuietEndLeavesWithoutAMessage) {
  Procedure proc("frmNavigator", "Sub Browse");
  // After quietEnd an error leaves the procedure without a question or a log line, yet run returns
  // normally, so "common end" still runs.
  proc.quietEnd();
  proc.run([&] {
    proc.step([&] { ran.push_back("one"); });
    proc.step([] { raise(err::E_FAIL); });
    ran.push_back("not reached");
  });
  ran.push_back("common end");
  EXPECT_EQ(ran, (std::vector<std::string>{"one", "common end"}));
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(logLines().isEmpty());
}

// A procedure that does not report and handles nothing: its errors go to its caller.
int32_t helper(bool fail) {
  // A Procedure built without names reports nothing, and errors in its body leave run as
  // RuntimeError.
  Procedure proc;
  int32_t result = 0;
  proc.run([&] {
    proc.step([&] {
      if (fail) raise(err::SubscriptOutOfRange, QStringLiteral("SplitNodePath"));
    });
    // Only reached when the step succeeds; on failure the error leaves run and helper does not
    // return.
    result = 1;
  });
  return result;
}

TEST_F(ErrorKit, ANonReportingProcedurePassesItsErrorsToTheCaller) {
  try {
    helper(true);
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number, err::SubscriptOutOfRange);
    // The source given to raise travels with the error.
    EXPECT_EQ(e.Source, QStringLiteral("SplitNodePath"));
  }
  EXPECT_EQ(helper(false), 1);

  // Called from a reporting procedure, the error is that procedure's error.
  answers = {kit::AnswerNext};
  {
    Procedure proc("frmNavigator", "Sub SetServer");
    proc.run([&] {
      // helper's error surfaces in this step and is asked about under this procedure's name.
      proc.step([&] { helper(true); });
      ran.push_back("next");
    });
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"next"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].procedure, QStringLiteral("Sub SetServer"));
  EXPECT_EQ(kit::depth(), 0);
}

// The lost server's error ends a procedure where it is met, without the kit's window and without
// its handlers; under resumeNext it is skipped, unless the procedure ends at it there too; a procedure that does not
// report passes it on; one that goes on past a lost server gives it the usual way. Every procedure that meets it
// counts.
TEST_F(ErrorKit, TheLostServersErrorEndsTheProcedureQuietly) {
  struct Case {
    const char* how;
    // "raised" is pushed by the catch below, so a case expecting it means the error left the
    // procedure.
    std::vector<std::string> ran;  // what ran, "raised" when the error reached the caller
    size_t kitWindows;
  };
  const Case cases[] = {
      {"reporting", {"end"}, 0},
      {"handlers", {"end"}, 0},
      {"resumeNext", {"after", "end"}, 0},
      {"resumeNextEndingAtTheLoss", {"end"}, 0},
      {"notReporting", {"raised"}, 0},
      {"goOnPast", {"handler", "after", "end"}, 0},
      {"goOnPastToTheKit", {"onError", "end"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ran.clear();
    asked.clear();
    const std::string how = c.how;
    // Records whether any procedure met the lost server while the watch lives; one per case, so
    // each case is judged alone.
    const LostServerWatch watch;
    try {
      auto body = [&](Procedure& proc) {
        // Both resumeNext cases enter the skip region, and only the second also asks to end at the
        // lost server.
        if (how.starts_with("resumeNext")) proc.resumeNext();
        if (how == "resumeNextEndingAtTheLoss") proc.endAtLostServer();
        proc.run([&] {
          // In "handlers" the statement handler, which would answer Next, is not consulted ("end"
          // only); goOnPast lets it run and go on.
          if (how == "handlers" || how == "goOnPast")
            proc.step([] { raise(err::RPC_E_DISCONNECTED); },
                      [&](const RuntimeError&) {
                        ran.push_back("handler");
                        return ErrorAction::Next;
                      });
          else
            proc.step([] { raise(err::RPC_E_DISCONNECTED); });
          ran.push_back("after");
        });
        ran.push_back("end");
      };
      // A nameless procedure passes the error on, so "end" is not pushed and the catch records
      // "raised".
      if (how == "notReporting") {
        Procedure proc;
        body(proc);
      } else {
        Procedure proc("ItmWrite", "Sub GroupStatus");
        // This handler passes. Only "goOnPastToTheKit", which has no statement handler, reaches
        // it, and then the kit is asked once.
        proc.onError([&](const RuntimeError&) {
          ran.push_back("onError");
          return ErrorAction::Pass;
        });
        if (how.starts_with("goOnPast")) proc.goOnPastLostServer();
        body(proc);
        // True in every reporting case, also when the procedure went on past the loss.
        EXPECT_TRUE(proc.metLostServer());
      }
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.Number, err::RPC_E_DISCONNECTED);
      ran.push_back("raised");
    }
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(asked.size(), c.kitWindows);
    EXPECT_TRUE(watch.met());
  }
  // isLossCode accepts the raw code given here and rejects the two other codes.
  EXPECT_TRUE(isLossCode(hresult(0x80010108)));
  EXPECT_FALSE(isLossCode(err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL));
  EXPECT_FALSE(isLossCode(err::E_FAIL));
  // Other errors are not counted.
  const LostServerWatch watch;
  answers = {kit::AnswerLeave};
  {
    Procedure proc("ItmWrite", "Sub GroupStatus");
    proc.run([&] { proc.step([] { raise(err::E_FAIL); }); });
  }
  EXPECT_FALSE(watch.met());
}

// An unanswered call is judged by the program's loss check, whose verdict is the answer; an error
// the server answered with is judged by its code alone, and the check is not asked. A check asked
// while another check waits is asked in its own right. An error passed on keeps its mark.
TEST_F(ErrorKit, TheLossCheckJudgesAnUnansweredCall) {
  auto unanswered = [](int32_t number) {
    RuntimeError e(number);
    e.Unanswered = true;
    return e;
  };
  int checks = 0;
  bool lost = false;
  std::vector<bool> nestedVerdicts;
  // Counts each check. The first check, while lost is true, asks noticeIfLostServer again to test
  // a check made while another one waits.
  setLossCheck([&] {
    ++checks;
    // The first check waits for the server; meanwhile another call fails without an answer.
    if (checks == 1 && lost) nestedVerdicts.push_back(noticeIfLostServer(unanswered(err::RemoteMachineUnavailable)));
    return lost;
  });
  // Removes the check when the test ends, also after an assertion returns early, so later tests
  // run without it.
  struct NoCheck {
    ~NoCheck() { setLossCheck({}); }
  } noCheck;

  // The unanswered call asks the check once, and its false verdict is the answer.
  EXPECT_FALSE(noticeIfLostServer(unanswered(err::RemoteMachineUnavailable)));
  EXPECT_EQ(checks, 1);
  EXPECT_TRUE(noticeIfLostServer(unanswered(err::RPC_E_DISCONNECTED)));  // the code says it
  EXPECT_FALSE(noticeIfLostServer(RuntimeError(err::RemoteMachineUnavailable)));
  EXPECT_TRUE(noticeIfLostServer(RuntimeError(err::RPC_E_DISCONNECTED)));
  // checks reaching 2 shows the three calls above ask the check only once in all; by the rule
  // stated above, the answered ones are not among them.
  EXPECT_EQ(checks, 2);

  checks = 0;
  lost = true;
  // The outer check (1) runs the nested call, which asks the check itself (2) without nesting
  // further because checks is no longer 1; both verdicts are true.
  EXPECT_TRUE(noticeIfLostServer(unanswered(err::RemoteMachineUnavailable)));
  EXPECT_EQ(nestedVerdicts, std::vector<bool>{true});
  EXPECT_EQ(checks, 2);
  // An answered error is judged by its code alone, so the check is not asked and checks stays 2.
  EXPECT_FALSE(noticeIfLostServer(RuntimeError(err::RemoteMachineUnavailable)));  // answered
  EXPECT_EQ(checks, 2);

  // Passed on by a procedure that does not report, the error is still the unanswered call.
  lost = false;
  try {
    Procedure proc;
    // The error thrown with its Unanswered flag passes through the nameless procedure with the
    // flag intact.
    proc.run([&] { proc.step([&] { throw unanswered(err::RemoteMachineUnavailable); }); });
    FAIL() << "not passed on";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number, err::RemoteMachineUnavailable);
    EXPECT_TRUE(e.Unanswered);
  }
}

TEST_F(ErrorKit, AnErrorInAHandlerGoesToTheCaller) {
  auto inner = [&] {
    Procedure proc("ItmWrite", "Sub ServerDisconnect");
    // An error raised by the handler leaves run for the caller; the kit is not asked and the rest
    // of the body does not run.
    proc.onError([](const RuntimeError&) -> ErrorAction { raise(err::ObjectNotSet); });
    proc.run([&] {
      proc.step([] { raise(err::E_FAIL); });
      ran.push_back("not reached");
    });
  };
  try {
    inner();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.Number, err::ObjectNotSet);
  }
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(ran.empty());
}

TEST_F(ErrorKit, AnErrorOutsideEveryStepCountsForTheWholeBody) {
  // Without a step, Retry reruns the whole body, and the second failure is left on Next.
  answers = {kit::AnswerRetry, kit::AnswerNext};
  int runs = 0;
  Procedure proc("ItmWrite", "Sub Timer4_Timer");
  proc.run([&] {
    ++runs;
    raise(err::Overflow);
  });
  EXPECT_EQ(runs, 2);  // retried once, then left on "next"
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(ErrorKit, OutOfMemoryIsError7) {
  Procedure proc("ItmWrite", "Sub ReadGroup");
  // std::bad_alloc is turned into the OutOfMemory error and asked like any other.
  proc.run([&] { proc.step([] { throw std::bad_alloc(); }); });
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].number, err::OutOfMemory);
}

TEST_F(ErrorKit, LeaveEndsTheProcedureEarly) {
  Procedure proc("ItmWrite", "Sub ServerConnect");
  proc.run([&] {
    proc.step([&] {
      ran.push_back("one");
      // leave ends run at once, so nothing after this step runs.
      proc.leave();
    });
    ran.push_back("not reached");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"one"}));
}

QString addNewGroup(QString& name) {
  QString result;
  // The argument text is taken at entry, while name is still "Group1".
  Procedure proc("AddNewGroup", "Function AddNewGroup_Func", argText({{"NewGroup", name}}));
  proc.run([&] {
    // "Group1".left(3) is "Gro", so the result is "server's Gro".
    name = name.left(3);
    result = QStringLiteral("server's ") + name;
  });
  // The exit record is written after this, since it carries the changed text "(NewGroup=Gro)".
  proc.setArgs(argText({{"NewGroup", name}}));
  return result;
}

TEST_F(ErrorKit, EntriesAndExitsAreReportedWithTheirArguments) {
  QString name = QStringLiteral("Group1");
  EXPECT_EQ(addNewGroup(name), QStringLiteral("server's Gro"));
  answers = {kit::AnswerLeave};
  sample(ran, 1);
  const std::vector<kit::TraceRecord> trace = kit::trace();
  // Five records: addNewGroup's entry and exit, sample's entry, its error, and its exit.
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_EQ(trace[0].kind, kit::TraceRecord::Entry);
  EXPECT_EQ(trace[0].sourceFile, QStringLiteral("AddNewGroup"));
  EXPECT_EQ(trace[0].procedure, QStringLiteral("Function AddNewGroup_Func"));
  EXPECT_EQ(trace[0].args, QStringLiteral("(NewGroup=Group1)"));
  EXPECT_EQ(trace[0].depth, 1);
  EXPECT_EQ(trace[1].kind, kit::TraceRecord::Exit);
  EXPECT_EQ(trace[1].args, QStringLiteral("(NewGroup=Gro)"));
  EXPECT_EQ(trace[2].args, QStringLiteral("(Count=1)"));
  EXPECT_EQ(trace[3].kind, kit::TraceRecord::Error);
  EXPECT_EQ(trace[3].number, err::Overflow);
  EXPECT_EQ(trace[3].answer, kit::AnswerLeave);
  // Leaving on an error still writes the exit exactly once.
  EXPECT_EQ(trace[4].kind, kit::TraceRecord::Exit);  // reported once, also after leaving
  EXPECT_EQ(kit::depth(), 0);
  // Counts the entries of both procedures.
  EXPECT_EQ(kit::entryCount(), 2);
}

struct Node : Object {
  // Gives ObjectRef arguments a type name, so the text shows "<Node>".
  QString typeName() const override { return QStringLiteral("Node"); }
};

TEST_F(ErrorKit, ArgumentTexts) {
  // Booleans print as True and False, strings unquoted, a null variant as Null, an empty one as
  // nothing, arrays as <Array>; several arguments are joined with ", ".
  const std::pair<QString, const char*> cases[] = {
      {argText({}), "()"},
      {argText({{"State", true}}), "(State=True)"},
      {argText({{"Memory", false}}), "(Memory=False)"},
      {argText({{"GroupSelected", 3}}), "(GroupSelected=3)"},
      {argText({{"NewGroup", QStringLiteral("Group 1")}}), "(NewGroup=Group 1)"},
      {argText({{"Node", ObjectRef(std::make_shared<Node>())}}), "(Node=<Node>)"},
      {argText({{"a", 1}, {"b", "x"}, {"c", 2.5}}), "(a=1, b=x, c=2.5)"},
      {argText({{"v", Variant::null()}}), "(v=Null)"},
      {argText({{"v", Variant()}}), "(v=)"},
      {argText({{"list", SafeArray::vector(VT_I2, 0, {})}}), "(list=<Array>)"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, QString::fromUtf8(expected));
}

TEST_F(ErrorKit, TheTraceIsOffByDefaultAndKeepsTheLastCalls) {
  kit::reset();
  EXPECT_FALSE(kit::traceEnabled());
  { Procedure proc("ItmWrite", "Sub SizeControls"); }
  EXPECT_TRUE(kit::trace().empty());
  EXPECT_EQ(kit::entryCount(), 1);

  kit::setTraceEnabled(true);
  // Each temporary Procedure records an entry and an exit. Only the last traceCapacity records are
  // kept, oldest first, so the last one is an exit.
  for (int i = 0; i < 200; ++i) Procedure proc("ItmWrite", "Sub Form_Resize");
  const std::vector<kit::TraceRecord> trace = kit::trace();
  EXPECT_EQ(trace.size(), static_cast<size_t>(kit::traceCapacity));
  EXPECT_EQ(trace.back().kind, kit::TraceRecord::Exit);
  kit::clearTrace();
  EXPECT_TRUE(kit::trace().empty());
}

TEST_F(ErrorKit, SettingsFileSwitchesTraceAndErrorWindow) {
  kit::reset();
  // The Trace=0 under [Other] is ignored. The values under [settings] apply, and spaces around "="
  // are accepted.
  writeSettings("; kit settings\r\n[Other]\r\nTrace=0\r\n[settings]\r\ntrace = 1\r\nShowErrors=0\r\n");
  kit::setSwitch(1);  // the program's start; the file wins when the kit is first used
  int answered = 0;
  kit::setAnswerer([&](int32_t, const QString&, const QString&, const QString&) {
    ++answered;
    return kit::AnswerNext;
  });
  sample(ran, 1);
  EXPECT_TRUE(kit::traceEnabled());
  // Switch 0 means errors are logged only: the answerer is never called and the error leaves the
  // procedure.
  EXPECT_EQ(kit::switchValue(), 0);
  EXPECT_EQ(answered, 0);  // errors are logged only
  EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "common end"}));
  EXPECT_EQ(logLines().size(), 1);

  // Without the file the program's switch stays.
  kit::reset();
  // Without the file, the switch set by the program stays, and the trace stays off after reset.
  QFile::remove(kit::settingsFilePath());
  kit::setSwitch(1);
  EXPECT_EQ(kit::switchValue(), 1);
  EXPECT_FALSE(kit::traceEnabled());
}

TEST_F(ErrorKit, TextsComeFromTheProviderWithEnglishDefaults) {
  EXPECT_EQ(kit::text(kit::TextRetry), QStringLiteral("Retry"));
  EXPECT_EQ(kit::text(kit::TextEndProgram), QStringLiteral("End program"));
  // The provider returns an empty string for texts it does not give, and the kit then falls back
  // to the English default.
  kit::setTextProvider([](int id) { return id == kit::TextRetry ? QStringLiteral("Wiederholen") : QString(); });
  EXPECT_EQ(kit::text(kit::TextRetry), QStringLiteral("Wiederholen"));
  EXPECT_EQ(kit::text(kit::TextLeave), QStringLiteral("Leave procedure"));
}

TEST_F(ErrorKit, FilesLiveInTheDataFolder) {
  EXPECT_EQ(kit::dataFolder(), dir_.path());
  // The log and settings files have fixed names inside the data folder.
  EXPECT_EQ(kit::logFilePath(), QDir(dir_.path()).filePath(QStringLiteral("OPC_Vindle_Error.log")));
  EXPECT_EQ(kit::settingsFilePath(), QDir(dir_.path()).filePath(QStringLiteral("FSCLIENT.INI")));
}

TEST(RuntimeErrorTexts, StandardDescriptions) {
  // Number 12345 has no entry, so it gets the generic application text used below for comparison.
  const std::pair<int32_t, const char*> cases[] = {
      {5, "Invalid procedure call or argument"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {57, "Device I/O error"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {70, "Permission denied"},
      {75, "Path/File access error"},
      {76, "Path not found"},
      {91, "Object variable or With block variable not set"},
      {94, "Invalid use of Null"},
      {380, "Invalid property value"},
      {401, "Can't show non-modal form when modal form is displayed"},
      {438, "Object doesn't support this property or method"},
      {445, "Object doesn't support this action"},
      {462, "The remote server machine does not exist or is unavailable"},
      {32755, "Cancel was selected."},
      {35601, "Element not found"},
      {35602, "Key is not unique in collection"},
      {err::E_FAIL, "Unspecified error"},
      {err::RPC_E_DISCONNECTED, "The object invoked has disconnected from its clients."},
      {err::DISP_E_TYPEMISMATCH, "Type mismatch."},
      {12345, "Application-defined or object-defined error"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(standardDescription(number), QString::fromUtf8(text));
  // Every COM code of the list has its own text.
  for (int32_t code :
       {err::E_INVALIDARG, err::E_OUTOFMEMORY, err::E_ACCESSDENIED, err::RPC_E_CANTCALLOUT_ININPUTSYNCCALL,
        err::RPC_S_SERVER_UNAVAILABLE, err::ERROR_FILENAME_EXCED_RANGE, err::REGDB_E_CLASSNOTREG, err::DISP_E_OVERFLOW,
        err::DISP_E_UNKNOWNNAME})
    EXPECT_NE(standardDescription(code), standardDescription(12345)) << code;
  // A number alone fills Description from standardDescription.
  RuntimeError e(err::Overflow);
  EXPECT_EQ(e.Description, QStringLiteral("Overflow"));
  // A description given explicitly replaces the standard one.
  EXPECT_EQ(RuntimeError(-1, QStringLiteral("Bin2Dez"), QStringLiteral("Wrong number of bytes")).Description,
            QStringLiteral("Wrong number of bytes"));
}

}  // namespace
}  // namespace rt
