/*
 * Keeps the one installed backend in a slot that lives for the whole process, and points the
 * error-reporting kit's answerer at it. instance() installs a headless backend on first use, and
 * install() swaps backends and re-points or clears the answerer. The two defaults run a modal form
 * on the shared event loop, or drop a drag nowhere.
 */
#include "platform/ui/Backend.h"

#include "platform/runtime/ErrorKit.h"
#include "platform/runtime/EventLoop.h"
#include "platform/ui/Form.h"
#include "platform/ui/Headless.h"

#include <utility>

namespace ui {

namespace {
// Kept for the whole process, so that windows destroyed during the program's exit find it.
std::unique_ptr<Backend>& current() {
  // The slot is allocated on the heap and never deleted, so static destruction at exit never
  // destroys it or the backend it holds.
  static auto* b = new std::unique_ptr<Backend>;
  return *b;
}
}  // namespace

namespace {
void installKitAnswerer() {
  rt::kit::setAnswerer(
      [](int32_t number, const QString& description, const QString& sourceFile, const QString& procedure) {
        Control::DispatchGuard guard;
        Control::ModalGuard modal;
        // instance() is asked when the error comes, so the answer reaches whichever backend is
        // current then. The two guards are held for the whole kitError call.
        return Backend::instance().kitError(number, description, sourceFile, procedure);
      });
}
}  // namespace

Backend& Backend::instance() {
  if (!current()) {
    current() = std::make_unique<Headless>();
    installKitAnswerer();
  }
  return *current();
}

bool Backend::installed() { return current() != nullptr; }

std::unique_ptr<Backend> Backend::install(std::unique_ptr<Backend> backend) {
  // The old backend goes back to the caller and is destroyed only when the caller drops it.
  auto previous = std::exchange(current(), std::move(backend));
  if (current())
    installKitAnswerer();
  else
    rt::kit::setAnswerer({});
  return previous;
}

void Backend::runModalForm(Form& form) {
  // The loop runs until the form is unloaded or hidden, whichever happens first.
  rt::EventLoop::instance().runUntil([&form] { return !form.isLoaded() || !form.Visible(); });
}

void Backend::runDrag(DragSession&) {}

}  // namespace ui
