// The signals that ask a process to end, sent to a real process of the program (offscreen, run as
// the executable runs it: tests/app/SignalChild.cpp) in the states the user leaves it in: with
// nothing open, with the About window, a message box or a dialog open. The open windows close as
// Escape closes them, the main window closes as its close box does, and the program ends with its
// settings written (the size the user gave the main window is stored, and read back). A question
// that Escape does not answer waits; a second signal ends the program at once.
#include "core/WindowPlacement.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The size the child gives its main window (SignalChild.cpp).
constexpr int ChildWidth = 11235;

using Clock = std::chrono::steady_clock;

// A process of the program, its standard output read line by line.
class Child {
 public:
  // `environment`: further variables of the child's environment ("NAME=value").
  Child(const std::string& what, const QString& registry, const std::vector<std::string>& environment = {}) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "VINDLE_REGISTRY_DIR=", 20) != 0) env.emplace_back(*e);
    env.push_back("VINDLE_REGISTRY_DIR=" + registry.toStdString());
    for (const std::string& e : environment) env.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = VINDLE_SIGNAL_CHILD;
    std::string arg = what;
    char* argv[] = {path.data(), arg.data(), nullptr};
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }
  bool running() const { return pid_ > 0; }

  // Waits up to `seconds` for a line that begins with `prefix`.
  bool waitFor(const std::string& prefix, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        const std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (line.rfind(prefix, 0) == 0) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
      char chunk[256];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  void signal(int number) const {
    if (pid_ > 0) ::kill(pid_, number);
  }

  // Waits up to `seconds` for the process to end; its wait status, or -1 when it did not end.
  int waitEnd(int seconds) {
    if (pid_ <= 0) return -1;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// The main window's width as the program reads it from the settings in that folder.
int storedMainWidth(const QString& registry) {
  const QString before = reg::localFolder();
  reg::setLocalFolder(registry);
  const int width = WindowPlacement(u"Settings").length(QStringLiteral("MainWidth"), QStringLiteral("0"));
  reg::setLocalFolder(before);
  return width;
}

TEST(SignalTest, ATerminationSignalClosesTheOpenWindowsAndTheProgramWithItsSettings) {
  struct Case {
    const char* what;  // the window open when the signal comes (SignalChild.cpp)
    int signal;
  };
  const Case cases[] = {
      {"none", SIGTERM}, {"about", SIGTERM}, {"message", SIGTERM}, {"options", SIGTERM}, {"options", SIGINT},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + strsignal(c.signal));
    const QString registry = QDir(folder.path()).filePath(QString::number(++n));
    Child child(c.what, registry);
    ASSERT_TRUE(child.running());
    ASSERT_TRUE(child.waitFor("started", 60));
    if (std::string(c.what) != "none") {
      ASSERT_TRUE(child.waitFor("modal", 30));
    }
    child.signal(c.signal);
    const int status = child.waitEnd(30);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(storedMainWidth(registry), ChildWidth);
  }
}

TEST(SignalTest, AQuestionThatEscapeDoesNotAnswerWaitsAndASecondSignalEndsTheProgramAtOnce) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  Child child("question", folder.path());
  ASSERT_TRUE(child.running());
  ASSERT_TRUE(child.waitFor("started", 60));
  ASSERT_TRUE(child.waitFor("modal", 30));
  child.signal(SIGTERM);
  // The question waits for the user.
  EXPECT_EQ(child.waitEnd(2), -1);
  child.signal(SIGTERM);
  const int status = child.waitEnd(30);
  ASSERT_NE(status, -1) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// The signal comes while File > Load project waits for the server's slow AddItems: the load goes on
// to its end, then the main window closes as its close box does (its question about the project
// waits for the user, as with any connection; a second signal then ends the program).
TEST(SignalTest, ASignalDuringAServerCallClosesOnceTheCallHasReturned) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString world = QDir(folder.path()).filePath(QStringLiteral("world.json"));
  const QString project = QDir(folder.path()).filePath(QStringLiteral("plant.opp"));
  QFile w(world);
  ASSERT_TRUE(w.open(QIODevice::WriteOnly));
  w.write(R"({"local": {"servers": [{"progId": "Test.Slow.1", "da": 2,
    "space": {"leaves": [{"name": "Level", "type": "R8", "kind": "memory", "value": 12.5}]}}]},
    "faults": [{"action": "slow", "server": "Test.Slow.1", "member": "AddItems", "delayMs": 4000}]})");
  w.close();
  QFile p(project);
  ASSERT_TRUE(p.open(QIODevice::WriteOnly));
  p.write(
      "[Server]\nName=Test.Slow.1\n\n[Groups]\nGroupCount=1\nGroup1=G\n\n"
      "[G]\nItemCount=1\nRevisedUpdateRate=500\nLCID=1033\nPercentDeadband=0\nMemoryGroupStatus=-1\n"
      "ColumnWidth=1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\t1000\n"
      "ColumnHide=0\t0\t0\t0\t0\t0\t0\t-1\t-1\t-1\t-1\t-1\n"
      "Item1=Level\tTrue\t0\t5\t5\t250\n");
  p.close();
  Child child("load", QDir(folder.path()).filePath(QStringLiteral("registry")),
              {"VINDLE_WORLD=" + world.toStdString(), "VINDLE_SIGNAL_PROJECT=" + project.toStdString()});
  ASSERT_TRUE(child.running());
  ASSERT_TRUE(child.waitFor("started", 60));
  ASSERT_TRUE(child.waitFor("loading", 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  child.signal(SIGTERM);
  // Nothing closes under the waiting load (the close's question would come first and wait).
  EXPECT_TRUE(child.waitFor("loaded", 30)) << "the load did not end";
  EXPECT_TRUE(child.waitFor("modal", 30)) << "the main window did not close after the load";
  child.signal(SIGTERM);
  EXPECT_NE(child.waitEnd(30), -1) << "the program did not end";
}

}  // namespace
