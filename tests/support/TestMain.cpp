// The main function of every test program: runs the tests offscreen, with the error-reporting
// kit's files and the registry in a fresh folder of this process, which is removed at the end.
#include <gtest/gtest.h>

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

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // In memory where the system offers it: the registry makes every write durable, which is slow on disk.
  const std::filesystem::path shm("/dev/shm");
  std::error_code noShm;
  const auto tmp = std::filesystem::is_directory(shm, noShm) ? shm : std::filesystem::temp_directory_path();
  std::string base = (tmp / "vindle-test-XXXXXX").string();
  const bool haveFolder = mkdtemp(base.data()) != nullptr;
  if (haveFolder) {
    setenv("VINDLE_DATA_DIR", (base + "/data").c_str(), 0);
    setenv("VINDLE_REGISTRY_DIR", (base + "/registry").c_str(), 0);
  }
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (haveFolder) {
    std::error_code ignored;
    std::filesystem::remove_all(base, ignored);
  }
  return result;
}
