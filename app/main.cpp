#include <QApplication>

#include "platform/runtime/EventLoop.h"
#include "platform/runtime/QtEventLoop.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  rt::EventLoop::install(std::make_unique<rt::QtEventLoop>());
  return 0;
}
