// The grid benchmarks' program (bench/GridBenchProgram.h) on the Qt Widgets backend offscreen, for
// the benchmark programs that show the real window: made on first use, after the QApplication,
// and ended by runOffscreen before the QApplication goes.
#pragma once

#include "bench/GridBenchProgram.h"
#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"
#include "platform/ui/qt/QtBackend.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <memory>

namespace gridbench {

inline std::unique_ptr<Program>& qtProgramSlot() {
  static std::unique_ptr<Program> p;
  return p;
}

// The Qt event loop and the Qt Widgets backend; settling handles the posted events.
inline bench::Windows qtWindows() {
  return {[] {
            rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
            ui::qt::QtBackend::install();
          },
          [] { QCoreApplication::processEvents(); }};
}

inline Program& qtProgram() {
  std::unique_ptr<Program>& p = qtProgramSlot();
  if (!p) p = std::make_unique<Program>(qtWindows());
  return *p;
}

// The benchmark program's main: the benchmarks run on the offscreen platform inside a
// QApplication; the windows and the event loop go before the application does.
inline int runOffscreen(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int result = 0;
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      result = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    qtProgramSlot().reset();
    rt::EventLoop::install(nullptr);
  }
  return result;
}

}  // namespace gridbench
