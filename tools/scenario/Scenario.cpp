/*
 * Parses a scenario script into steps and runs them against a registered program in a headless
 * window model with a virtual event loop. parse splits the text into lines, tokenize splits each
 * line, and steps after "answer form" are nested until "end". A Runner then sets up an isolated
 * registry, data and files folder and executes each step. Actions go to the UserDriver, expected
 * dialogs to the Headless backend, and checks to compare. Every failure becomes a StepFailure,
 * which run catches once and prints with the line, the source text, the expected and actual
 * values, and what was shown so far.
 */
#include "tools/scenario/Scenario.h"

#include "platform/lang/LanguageResources.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/ErrorHandling.h"
#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormRef.h"
#include "platform/ui/Headless.h"
#include "platform/ui/Programs.h"
#include "platform/ui/UserDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace scenario {

namespace {

struct StepFailure {
  StepFailure(int l, QString src, QString msg) : line(l), source(std::move(src)), message(std::move(msg)) {}
  StepFailure(int l, QString src, QString msg, QString exp, QString act)
      : line(l),
        source(std::move(src)),
        message(std::move(msg)),
        hasValues(true),
        expected(std::move(exp)),
        actual(std::move(act)) {}
  int line = 0;
  QString source;
  QString message;
  bool hasValues = false;
  QString expected;
  QString actual;
};

// Splits a line on whitespace. A double-quoted token may hold blanks and the escapes \n, \r and
// \t, and any other escaped character stands for itself. Example: type txtName "a \"b\"" gives
// three tokens, the last being the quoted text a "b".
std::vector<Token> tokenize(const QString& line, int lineNo) {
  std::vector<Token> out;
  int i = 0;
  const int n = static_cast<int>(line.size());
  while (i < n) {
    if (line[i].isSpace()) {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == QLatin1Char('"')) {
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        QChar c = line[i++];
        if (c == QLatin1Char('"')) {
          closed = true;
          break;
        }
        // A backslash that ends the line fails the i < n test, so it is kept as a plain character
        // and the token is then reported as not closed.
        if (c == QLatin1Char('\\') && i < n) {
          QChar e = line[i++];
          if (e == QLatin1Char('n'))
            t.text += QLatin1Char('\n');
          else if (e == QLatin1Char('r'))
            t.text += QLatin1Char('\r');
          else if (e == QLatin1Char('t'))
            t.text += QLatin1Char('\t');
          else
            t.text += e;
          continue;
        }
        t.text += c;
      }
      if (!closed) throw ParseError{lineNo, QStringLiteral("a quoted text is not closed")};
    } else {
      while (i < n && !line[i].isSpace()) t.text += line[i++];
    }
    out.push_back(t);
  }
  return out;
}

// Maps a button name, in any case, to its number from 1 ("ok") to 7 ("no"), or reads an integer.
// "Yes" gives 6, "3" gives 3, and "maybe" gives -1; answer rejects anything below 1, so "0" fails
// there as well.
int buttonNumber(const QString& name) {
  static const char* names[] = {"ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
  for (int i = 0; i < 7; ++i)
    if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) return i + 1;
  bool ok = false;
  int v = name.toInt(&ok);
  return ok ? v : -1;
}

// Returns 0 for an unknown name, which both registry steps report as an unknown hive; only the
// exact upper-case spellings are accepted.
reg::HKEY hiveOf(const QString& name) {
  if (name == QLatin1String("HKCU") || name == QLatin1String("HKEY_CURRENT_USER")) return reg::HKEY_CURRENT_USER;
  if (name == QLatin1String("HKLM") || name == QLatin1String("HKEY_LOCAL_MACHINE")) return reg::HKEY_LOCAL_MACHINE;
  if (name == QLatin1String("HKCR") || name == QLatin1String("HKEY_CLASSES_ROOT")) return reg::HKEY_CLASSES_ROOT;
  return 0;
}

class Runner;
// The runner of the scenario that is running, for the program's restart.
Runner* activeRunner = nullptr;

class Runner {
 public:
  // dir_ is the script's absolute folder, used by $DIR and by relative world paths.
  Runner(const QString& path, QTextStream& out) : path_(path), out_(out) { dir_ = QFileInfo(path).absolutePath(); }

  // The program asked to be started again: it ends here.
  void restart() {
    // Sets ended_ as well, so that only start and the checks of what is left may follow.
    restarted_ = true;
    ended_ = true;
  }

  // Each top-level step runs in turn, and after each one a failure held back by a given step is
  // thrown. After the last step, every held step must have been given and the headless backend
  // must have nothing left to report. The catch prints the failure, and tearDown runs in either
  // case.
  int run(const std::vector<Step>& steps) {
    if (!tmp_.isValid()) {
      out_ << path_ << ": cannot make a temporary folder\n";
      return 1;
    }
    setUp();
    activeRunner = this;
    int result = 0;
    try {
      for (const Step& s : steps) {
        exec(s);
        // A held step's failure is thrown only here, after the top-level step during which it ran
        // has returned.
        if (heldFailure_) throw *heldFailure_;
      }
      for (const auto& h : held_)
        if (!h->given)
          throw StepFailure(h->line, h->source,
                            QStringLiteral("the held step was never given: the clock did not reach its time"));
      const QString report = ui::Headless::current()->report();
      if (!report.isEmpty()) throw StepFailure(0, QStringLiteral("(end of the scenario)"), report);
      out_ << "ok " << path_ << " (" << count(steps) << " steps)\n";
    } catch (const StepFailure& f) {
      out_ << path_ << ':' << f.line << ": " << f.source << '\n';
      for (const QString& l : f.message.split(QLatin1Char('\n'))) out_ << "  " << l << '\n';
      if (f.hasValues) {
        out_ << "  expected: \"" << f.expected << "\"\n";
        out_ << "  actual:   \"" << f.actual << "\"\n";
      }
      const QStringList shown = ui::Headless::current()->shown();
      if (!shown.isEmpty()) {
        out_ << "  shown so far:\n";
        for (const QString& s : shown) out_ << "    " << s << '\n';
      }
      result = 1;
    }
    activeRunner = nullptr;
    tearDown();
    return result;
  }

 private:
  // Counts nested "answer form" blocks too: a step with two inner steps counts as 3.
  static int count(const std::vector<Step>& steps) {
    int n = 0;
    for (const Step& s : steps) n += 1 + count(s.block);
    return n;
  }

  // Installs the virtual event loop and keeps the previous loop so tearDown can restore it. The
  // registry and data folders are set both in the environment and in reg, so the program and this
  // process use the same store, and any world file left from outside is cleared.
  void setUp() {
    previousLoop_ = rt::EventLoop::install(std::make_unique<rt::VirtualEventLoop>());
    QDir(tmp_.path()).mkpath(QStringLiteral("registry"));
    QDir(tmp_.path()).mkpath(QStringLiteral("data"));
    QDir(tmp_.path()).mkpath(QStringLiteral("files"));
    qputenv("VINDLE_REGISTRY_DIR", tmp_.filePath(QStringLiteral("registry")).toLocal8Bit());
    qputenv("VINDLE_DATA_DIR", tmp_.filePath(QStringLiteral("data")).toLocal8Bit());
    qunsetenv("VINDLE_WORLD");
    reg::setLocalFolder(tmp_.filePath(QStringLiteral("registry")));
    lang::LanguageResources::reset();
    rt::kit::reset();
    ui::Headless::install();  // after the kit's reset: the kit's window is answered by the script
  }

  void tearDown() {
    // The forms go first, while the backend they were shown on is still installed.
    ui::FormRefBase::resetAll();
    ui::Backend::install(nullptr);
    rt::kit::reset();
    rt::EventLoop::install(std::move(previousLoop_));
  }

  QString expand(const QString& t) const {
    QString s = t;
    // $TMP is replaced before $DIR: "$TMP/a.txt" becomes "<temporary folder>/files/a.txt".
    s.replace(QLatin1String("$TMP"), tmp_.filePath(QStringLiteral("files")));
    s.replace(QLatin1String("$DIR"), dir_);
    return s;
  }

  QString arg(const Step& s, size_t i) const {
    // fail throws, so a missing argument never reaches the index below.
    if (i >= s.tokens.size()) fail(s, QStringLiteral("missing argument %1").arg(i));
    return expand(s.tokens[i].text);
  }

  bool has(const Step& s, size_t i) const { return i < s.tokens.size(); }

  // The checks that still run once the program has ended: they look at what it left behind.
  static bool checksWhatIsLeft(const QString& what) {
    // Only these checks pass the ended_ test in exec; any other step after the end fails.
    for (const char* check : {"ended", "restarted", "running", "done", "loaded", "unloaded", "registry", "file"})
      if (what == QLatin1String(check)) return true;
    return false;
  }

  [[noreturn]] static void fail(const Step& s, const QString& message) { throw StepFailure(s.line, s.source, message); }

  [[noreturn]] static void mismatch(const Step& s, const QString& what, const QString& expected,
                                    const QString& actual) {
    throw StepFailure(s.line, s.source, what, expected, actual);
  }

  // Turns the model's script failures and unhandled run-time errors into failures of this step.
  // EndProgram is not a failure: it only marks the program as ended.
  void exec(const Step& s) {
    const QString cmd = s.tokens[0].text.toLower();
    if (ended_ && cmd != QLatin1String("start") &&
        !(cmd == QLatin1String("expect") && has(s, 1) && checksWhatIsLeft(s.tokens[1].text)))
      fail(s, QStringLiteral("the program has ended"));
    try {
      dispatch(s, cmd);
    } catch (const StepFailure&) {
      throw;
    } catch (const ui::ScriptFailure& f) {
      fail(s, f.message);
    } catch (const rt::RuntimeError& e) {
      fail(s, QStringLiteral("run-time error %1 not handled by the program: %2").arg(e.Number).arg(e.Description));
    } catch (const rt::EndProgram&) {
      ended_ = true;
    }
  }

  void dispatch(const Step& s, const QString& cmd) {
    if (cmd == QLatin1String("start")) return start(s);
    if (cmd == QLatin1String("world")) {
      QString p = arg(s, 1);
      if (QFileInfo(p).isRelative()) p = QDir(dir_).filePath(p);
      qputenv("VINDLE_WORLD", p.toLocal8Bit());
      return;
    }
    if (cmd == QLatin1String("answer")) return answer(s);
    if (cmd == QLatin1String("expect")) return expect(s);
    if (cmd == QLatin1String("registry")) return registry(s);
    // start, world, answer, expect and registry run before any program is started; print passes
    // this test but still reads through the driver.
    if (cmd != QLatin1String("print") && !started_) fail(s, QStringLiteral("no program started (start <name>)"));
    if (cmd == QLatin1String("after")) return after(s);
    if (cmd == QLatin1String("click")) return driver_.click(arg(s, 1));
    if (cmd == QLatin1String("dblclick")) return driver_.dblClick(arg(s, 1));
    if (cmd == QLatin1String("rightclick")) return driver_.rightClick(arg(s, 1));
    if (cmd == QLatin1String("type")) return driver_.type(arg(s, 1), arg(s, 2));
    if (cmd == QLatin1String("key")) return driver_.key(arg(s, 1), arg(s, 2));
    if (cmd == QLatin1String("paste")) return driver_.paste(arg(s, 1), arg(s, 2));
    if (cmd == QLatin1String("menu")) return driver_.menu(arg(s, 1));
    if (cmd == QLatin1String("shortcut")) return driver_.shortcut(arg(s, 1), arg(s, 2));
    if (cmd == QLatin1String("check")) return driver_.check(arg(s, 1), arg(s, 2).toInt());
    if (cmd == QLatin1String("option")) return driver_.option(arg(s, 1));
    if (cmd == QLatin1String("select")) return driver_.select(arg(s, 1), arg(s, 2));
    if (cmd == QLatin1String("item")) return driver_.item(arg(s, 1), arg(s, 2), arg(s, 3));
    if (cmd == QLatin1String("close")) return driver_.close(arg(s, 1));
    if (cmd == QLatin1String("advance")) {
      bool ok = false;
      qint64 ms = arg(s, 1).toLongLong(&ok);
      // Negative values and non-numbers are rejected before the driver sees them.
      if (!ok || ms < 0) fail(s, QStringLiteral("advance needs milliseconds"));
      return driver_.advance(ms);
    }
    if (cmd == QLatin1String("doevents")) return driver_.doEvents();
    if (cmd == QLatin1String("set")) return driver_.setProp(arg(s, 1), arg(s, 2));
    if (cmd == QLatin1String("print")) {
      out_ << arg(s, 1) << " = \"" << driver_.prop(arg(s, 1)) << "\"\n";
      return;
    }
    if (cmd == QLatin1String("drag")) {
      // drag <source> ["item"] -> <target>
      size_t i = 2;
      QString item;
      // Example: drag lstA "x" -> lstB takes "x" as the item and lstB at index 4; drag lstA ->
      // lstB leaves the item empty and takes lstB at index 3.
      if (has(s, i) && s.tokens[i].text != QLatin1String("->")) item = arg(s, i++);
      if (!has(s, i) || s.tokens[i].text != QLatin1String("->"))
        fail(s, QStringLiteral("drag <source> [\"item\"] -> <target>"));
      return driver_.drag(arg(s, 1), item, arg(s, i + 1));
    }
    fail(s, QStringLiteral("unknown step '%1'").arg(s.tokens[0].text));
  }

  // A step held by `after`.
  struct Held {
    // given is shared through a shared_ptr between held_ and the scheduled lambda, so run can see
    // which steps the clock never reached.
    int line = 0;
    QString source;
    bool given = false;
  };

  // The user's actions, which `after` may hold.
  static bool isAction(const QString& cmd) {
    for (const char* action : {"click", "dblclick", "rightclick", "type", "key", "paste", "menu", "shortcut", "check",
                               "option", "select", "item", "drag", "close"})
      if (cmd == QLatin1String(action)) return true;
    return false;
  }

  // after <ms> <action step>: the step is held, and given to the program as the user's input once
  // the clock is ms past now, in whatever loop runs then; the script goes on at once.
  void after(const Step& s) {
    bool ok = false;
    const qint64 ms = arg(s, 1).toLongLong(&ok);
    // The upper bound keeps the cast to int for startTimer exact.
    if (!ok || ms < 0 || ms > INT32_MAX) fail(s, QStringLiteral("after <ms> <step>: the milliseconds are missing"));
    if (!has(s, 2) || !isAction(s.tokens[2].text.toLower()))
      fail(s, QStringLiteral("after <ms> <step>: the step must be one of the user's actions (click, menu, key, ...)"));
    Step step = s;
    // Drops "after" and the milliseconds, leaving the action as token 0 with its own arguments;
    // line and source stay those of the after step.
    step.tokens.erase(step.tokens.begin(), step.tokens.begin() + 2);
    auto held = std::make_shared<Held>(Held{s.line, s.source});
    held_.push_back(held);
    auto give = [this, held, step = std::move(step)] { giveHeld(*held, step); };
    // Zero posts the step to the loop; any other delay uses a timer started with true as its
    // second argument.
    if (ms == 0)
      rt::EventLoop::instance().post(std::move(give));
    else
      rt::EventLoop::instance().startTimer(static_cast<int>(ms), true, std::move(give));
  }

  // A held step's time has come: it runs as the user's input, inside whatever the program does
  // now. Its failure fails the scenario once the step that runs now has returned; the end of the
  // program (the kit's answer 5) goes on up through the program, as the user's own action's does.
  void giveHeld(Held& held, const Step& step) {
    // Marked as given before it runs, so a held step that fails is still counted as given.
    held.given = true;
    const auto failed = [&](const QString& message) {
      // Only the first failure is kept; later ones are dropped.
      if (!heldFailure_) heldFailure_.emplace(step.line, step.source, message);
    };
    if (ended_) return failed(QStringLiteral("the program has ended"));
    // EndProgram is not caught here, so it leaves through whatever program code is running now.
    try {
      dispatch(step, step.tokens[0].text.toLower());
    } catch (const StepFailure& f) {
      if (!heldFailure_) heldFailure_ = f;
    } catch (const ui::ScriptFailure& f) {
      failed(f.message);
    } catch (const rt::RuntimeError& e) {
      failed(QStringLiteral("run-time error %1 not handled by the program: %2").arg(e.Number).arg(e.Description));
    }
  }

  // A program is started once; it is started again (as a new process, with the registry, the
  // files and the world file of the run) only after it has ended or closed every window.
  void start(const Step& s) {
    // A restart is refused only while the program has neither ended nor closed every form.
    if (started_ && !ended_ && !driver_.forms().isEmpty())
      fail(s, QStringLiteral("a program was started already and is still running"));
    const QString name = arg(s, 1);
    ui::ProgramStart program = ui::findProgram(name);
    if (!program)
      fail(s, QStringLiteral("no program '%1' (known: %2)").arg(name, ui::programNames().join(QStringLiteral(", "))));
    // Clears the forms of the earlier run before the new start.
    if (started_) ui::FormRefBase::resetAll();  // what the ended process left
    started_ = true;
    ended_ = false;
    restarted_ = false;
    // The command line is the optional second argument, or an empty string.
    program(has(s, 2) ? arg(s, 2) : QString());
  }

  void registry(const Step& s) {
    // registry set <hive> "key" "name" "value"
    if (arg(s, 1) != QLatin1String("set")) fail(s, QStringLiteral("registry set <hive> \"key\" \"name\" \"value\""));
    reg::HKEY hive = hiveOf(arg(s, 2));
    if (!hive) fail(s, QStringLiteral("unknown hive %1").arg(arg(s, 2)));
    // Writes a string value from the tokens hive, key, name and value (2 to 5).
    if (!reg::localStore().setString(hive, arg(s, 3), arg(s, 4), arg(s, 5)))
      fail(s, QStringLiteral("the registry cannot be written"));
  }

  // "=" and "!=" compare exactly, "contains" looks for a substring, and "matches" needs the whole
  // actual text to match the pattern. The failure label leaves out "=": for "Form.lbl.Caption
  // contains" the label keeps the operator, but with "=" it is just the property.
  void compare(const Step& s, const QString& what, const QString& op, const QString& expected, const QString& actual) {
    bool good = false;
    if (op == QLatin1String("="))
      good = actual == expected;
    else if (op == QLatin1String("!="))
      good = actual != expected;
    else if (op == QLatin1String("contains"))
      good = actual.contains(expected);
    else if (op == QLatin1String("matches"))
      good = QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(actual).hasMatch();
    else
      fail(s, QStringLiteral("unknown comparison '%1' (=, !=, contains, matches)").arg(op));
    if (!good)
      mismatch(s, QStringLiteral("%1 %2").arg(what, op == QLatin1String("=") ? QString() : op).trimmed(), expected,
               actual);
  }

  void expect(const Step& s) {
    const QString what = arg(s, 1);
    if (what == QLatin1String("done")) {
      const QString report = ui::Headless::current()->report();
      if (!report.isEmpty()) fail(s, report);
      return;
    }
    if (what == QLatin1String("ended")) {
      if (!ended_) fail(s, QStringLiteral("the program has not ended"));
      return;
    }
    if (what == QLatin1String("restarted")) {
      if (!restarted_) fail(s, QStringLiteral("the program has not restarted"));
      return;
    }
    if (what == QLatin1String("running")) {
      if (ended_)
        fail(s, restarted_ ? QStringLiteral("the program has restarted") : QStringLiteral("the program has ended"));
      return;
    }
    if (what == QLatin1String("loaded") || what == QLatin1String("unloaded")) {
      // The expected side is the word given in the step, so the report reads, for example,
      // expected "loaded", actual "unloaded".
      bool loaded = driver_.isLoaded(arg(s, 2));
      if (loaded != (what == QLatin1String("loaded")))
        mismatch(s, QStringLiteral("the form %1").arg(arg(s, 2)), what,
                 loaded ? QStringLiteral("loaded") : QStringLiteral("unloaded"));
      return;
    }
    if (what == QLatin1String("active")) {
      ui::Form* f = ui::ActiveForm();
      QString actual = f ? f->Name() : QStringLiteral("(none)");
      // Form names are compared without regard to case, and no active form reads as "(none)".
      if (actual.compare(arg(s, 2), Qt::CaseInsensitive) != 0)
        mismatch(s, QStringLiteral("the active form"), arg(s, 2), actual);
      return;
    }
    if (what == QLatin1String("focus")) {
      ui::Control& c = driver_.control(arg(s, 2));
      ui::Form* f = c.parentForm();
      QString actual = f->ActiveControl() ? f->Name() + QLatin1Char('.') + f->ActiveControl()->qualifiedName()
                                          : QStringLiteral("(none)");
      // The focus must be the named control itself; the actual text shows its form and qualified
      // name.
      if (f->ActiveControl() != &c) mismatch(s, QStringLiteral("the focus"), arg(s, 2), actual);
      return;
    }
    if (what == QLatin1String("file")) {
      // expect file "path" exists | missing | <op> "text"
      QString p = arg(s, 2);
      QString op = arg(s, 3);
      QFile file(p);
      // exists and missing need no fourth argument; any other operator compares the whole file,
      // read as UTF-8.
      if (op == QLatin1String("exists") || op == QLatin1String("missing")) {
        if (file.exists() != (op == QLatin1String("exists")))
          mismatch(s, QStringLiteral("the file %1").arg(p), op,
                   file.exists() ? QStringLiteral("exists") : QStringLiteral("missing"));
        return;
      }
      if (!file.open(QIODevice::ReadOnly)) fail(s, QStringLiteral("cannot read %1").arg(p));
      return compare(s, QStringLiteral("the file %1").arg(p), op, arg(s, 4), QString::fromUtf8(file.readAll()));
    }
    if (what == QLatin1String("registry")) {
      // expect registry <hive> "key" "name" <op> "value" | missing
      reg::HKEY hive = hiveOf(arg(s, 2));
      if (!hive) fail(s, QStringLiteral("unknown hive %1").arg(arg(s, 2)));
      std::optional<QString> v = reg::localStore().string(hive, arg(s, 3), arg(s, 4));
      const QString label = QStringLiteral("the registry value %1\\%2").arg(arg(s, 3), arg(s, 4));
      // The operator's place may hold "missing", which needs no value token.
      if (arg(s, 5) == QLatin1String("missing")) {
        if (v) mismatch(s, label, QStringLiteral("(missing)"), *v);
        return;
      }
      // A value that is absent fails with "(missing)" as the actual text before any comparison.
      if (!v) mismatch(s, label, arg(s, 6), QStringLiteral("(missing)"));
      return compare(s, label, arg(s, 5), arg(s, 6), *v);
    }
    // expect <Form.control.Property> <op> "value"
    compare(s, what, arg(s, 2), arg(s, 3), driver_.prop(what));
  }

  void answer(const Step& s) {
    ui::Headless& h = *ui::Headless::current();
    const QString kind = arg(s, 1).toLower();
    size_t arrow = 0;
    // arrow is the last unquoted "->"; 0 means none, since token 0 is always "answer".
    for (size_t i = 0; i < s.tokens.size(); ++i)
      if (s.tokens[i].text == QLatin1String("->") && !s.tokens[i].quoted) arrow = i;
    // Options run from the given index up to the arrow. title, style and wait take the next token
    // as their argument by advancing i.
    auto options = [&](ui::Headless::Expect& e, size_t from) {
      size_t end = arrow ? arrow : s.tokens.size();
      for (size_t i = from; i < end; ++i) {
        const QString o = s.tokens[i].text;
        if (o == QLatin1String("title"))
          e.title(arg(s, ++i));
        else if (o == QLatin1String("style"))
          e.style(arg(s, ++i).toInt());
        else if (o == QLatin1String("contains"))
          e.contains();
        else if (o == QLatin1String("wait")) {
          bool ok = false;
          const qint64 ms = arg(s, ++i).toLongLong(&ok);
          if (!ok || ms < 0) fail(s, QStringLiteral("wait needs milliseconds"));
          // With wait, the clock is advanced by ms while the dialog is open.
          e.whileOpen([this, ms] { driver_.advance(ms); });
        } else
          fail(s, QStringLiteral("unknown option '%1' (title, style, contains, wait)").arg(o));
      }
    };
    auto result = [&]() -> QString {
      if (!arrow || arrow + 1 >= s.tokens.size()) fail(s, QStringLiteral("the answer needs '-> <what the user does>'"));
      return expand(s.tokens[arrow + 1].text);
    };
    auto resultQuoted = [&] { return s.tokens[arrow + 1].quoted; };

    if (kind == QLatin1String("msgbox")) {
      auto& e = h.expectMsgBox(arg(s, 2));
      options(e, 3);
      int b = buttonNumber(result());
      if (b < 1) fail(s, QStringLiteral("unknown button '%1'").arg(result()));
      e.answer(b);
      return;
    }
    if (kind == QLatin1String("inputbox")) {
      auto& e = h.expectInputBox(arg(s, 2));
      options(e, 3);
      // Only an unquoted cancel cancels; "cancel" in quotes is typed as the reply.
      if (!resultQuoted() && result() == QLatin1String("cancel"))
        e.cancel();
      else
        e.reply(result());
      return;
    }
    if (kind == QLatin1String("file")) {
      auto& e = h.expectFileDialog();
      options(e, 2);
      if (!resultQuoted() && result() == QLatin1String("cancel")) {
        e.cancel();
        return;
      }
      int filter = 0;
      // The filter is read only from the two tokens just after the result: -> "a.opp" filter 2
      // gives filter 2.
      if (arrow + 3 < s.tokens.size() && s.tokens[arrow + 2].text == QLatin1String("filter"))
        filter = s.tokens[arrow + 3].text.toInt();
      e.file(result(), filter);
      return;
    }
    if (kind == QLatin1String("popup")) {
      auto& e = h.expectPopupMenu(arg(s, 2));
      if (result() == QLatin1String("dismiss"))
        e.dismiss();
      else
        e.choose(result());
      return;
    }
    if (kind == QLatin1String("kiterror")) {
      auto& e = h.expectKitError();
      // The error number is optional; without it any kit error is accepted.
      if (has(s, 2) && s.tokens[2].text != QLatin1String("->")) e.number(arg(s, 2).toInt());
      e.answer(result().toInt());
      return;
    }
    if (kind == QLatin1String("form")) {
      auto& e = h.expectForm(arg(s, 2));
      // Keeps a pointer into the parsed steps, which outlive the runner, and the block's steps run
      // through exec when that form appears.
      const std::vector<Step>* block = &s.block;
      e.act([this, block](ui::Form&) {
        for (const Step& inner : *block) exec(inner);
      });
      return;
    }
    fail(s, QStringLiteral("unknown answer '%1' (msgbox, inputbox, file, popup, kiterror, form)").arg(kind));
  }

  QString path_;
  QTextStream& out_;
  QString dir_;
  QTemporaryDir tmp_;
  ui::UserDriver driver_;
  std::unique_ptr<rt::EventLoop> previousLoop_;
  bool started_ = false;
  bool ended_ = false;
  bool restarted_ = false;
  // The steps held by `after`, and the first failure of one given meanwhile.
  std::vector<std::shared_ptr<Held>> held_;
  std::optional<StepFailure> heldFailure_;
};

}  // namespace

// Keeps a stack of the vectors that steps go into. An "answer form" step with a name opens its own
// block, and an unquoted end closes it. Each pointer on the stack is into the last element of the
// vector below it, and that vector gets no new steps until the block is popped, so the pointer
// stays valid. Lines are numbered from 1, and blank lines and lines starting with # are skipped.
std::vector<Step> parse(const QString& text) {
  std::vector<Step> top;
  std::vector<std::vector<Step>*> stack{&top};
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
    Step s;
    s.line = i + 1;
    s.source = trimmed;
    s.tokens = tokenize(trimmed, s.line);
    if (s.tokens[0].text == QLatin1String("end") && !s.tokens[0].quoted) {
      if (stack.size() == 1) throw ParseError{s.line, QStringLiteral("'end' without a block")};
      stack.pop_back();
      continue;
    }
    stack.back()->push_back(s);
    if (s.tokens.size() >= 3 && s.tokens[0].text == QLatin1String("answer") &&
        s.tokens[1].text == QLatin1String("form"))
      stack.push_back(&stack.back()->back().block);
  }
  // An unclosed block is reported at the last line of the text.
  if (stack.size() > 1) throw ParseError{static_cast<int>(lines.size()), QStringLiteral("a block has no 'end'")};
  return top;
}

// Does nothing when no scenario is running.
void programRestarts() {
  if (activeRunner) activeRunner->restart();
}

// Read and parse errors print path:line: message and return 1 without running; otherwise the
// result is run's 0 or 1.
int runFile(const QString& path, QTextStream& out) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    out << path << ": cannot read the file\n";
    return 1;
  }
  std::vector<Step> steps;
  try {
    steps = parse(QString::fromUtf8(file.readAll()));
  } catch (const ParseError& e) {
    out << path << ':' << e.line << ": " << e.message << '\n';
    return 1;
  }
  Runner runner(path, out);
  return runner.run(steps);
}

}  // namespace scenario
