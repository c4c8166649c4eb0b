// The main function of every test program: runs the tests offscreen, each test case with the
// error-reporting kit's files and the registry in a fresh folder of its own (a test program runs
// all its cases in one process), which is removed when the case ends.
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Memory that Qt and the system libraries keep until the process ends.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libQt6Core\n"
         "leak:libQt6Gui\n"
         "leak:libQt6Widgets\n"
         "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libglib\n";
}

namespace {

// Gives each test case a data folder and a registry folder of its own below the process's folder,
// unless the environment named them before the program started.
class FreshFolders : public testing::EmptyTestEventListener {
 public:
  FreshFolders(std::string base, bool data, bool registry) : base_(std::move(base)), data_(data), registry_(registry) {}

  void OnTestStart(const testing::TestInfo&) override {
    folder_ = base_ + "/" + std::to_string(++cases_);
    if (data_) setenv("VINDLE_DATA_DIR", (folder_ + "/data").c_str(), 1);
    if (registry_) {
      const std::string registry = folder_ + "/registry";
      setenv("VINDLE_REGISTRY_DIR", registry.c_str(), 1);
      reg::setLocalFolder(QString::fromStdString(registry));
    }
  }

  void OnTestEnd(const testing::TestInfo&) override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  std::string base_;
  bool data_;
  bool registry_;
  std::string folder_;
  int cases_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // In memory where the system offers it: the registry makes every write durable, which is slow on disk.
  const std::filesystem::path shm("/dev/shm");
  std::error_code noShm;
  const auto tmp = std::filesystem::is_directory(shm, noShm) ? shm : std::filesystem::temp_directory_path();
  std::string base = (tmp / "vindle-test-XXXXXX").string();
  const bool haveFolder = mkdtemp(base.data()) != nullptr;
  testing::InitGoogleTest(&argc, argv);
  if (haveFolder) {
    const bool data = getenv("VINDLE_DATA_DIR") == nullptr;
    const bool registry = getenv("VINDLE_REGISTRY_DIR") == nullptr;
    testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders(base, data, registry));
  }
  const int result = RUN_ALL_TESTS();
  if (haveFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
  return result;
}
