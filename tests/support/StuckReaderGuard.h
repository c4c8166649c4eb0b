// A guard for the tests of readers that must not read a FIFO or a device: should a reader read one
// after all, the test fails instead of hanging or filling the memory. While the guard lives, a
// thread opens the writing end of the FIFO whenever a reader waits at its other end (the reader's
// open then returns, and it reads an empty file), and ends the process with a message when its
// memory grows by more than 512 MiB (a reader that reads a link to /dev/zero).
#pragma once

#include "tests/support/ProcessResources.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testsupport {

class StuckReaderGuard {
 public:
  explicit StuckReaderGuard(const QString& fifo = QString())
      : fifo_(QFile::encodeName(fifo)), start_(residentBytes()), thread_([this] { watch(); }) {}
  ~StuckReaderGuard() {
    stop_ = true;
    thread_.join();
  }
  StuckReaderGuard(const StuckReaderGuard&) = delete;
  StuckReaderGuard& operator=(const StuckReaderGuard&) = delete;

 private:
  void watch() {
    constexpr long long limit = 512LL << 20;
    while (!stop_) {
      if (!fifo_.isEmpty()) {
        // Succeeds only while a reader has the FIFO open or waits to open it.
        const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
      if (residentBytes() - start_ > limit) {
        std::fprintf(stderr, "StuckReaderGuard: a reader reads without end (memory grew by over 512 MiB)\n");
        std::_Exit(3);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  const QByteArray fifo_;
  const long long start_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testsupport
