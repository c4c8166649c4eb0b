#include "platform/ui/FormRef.h"

#include "platform/runtime/EventLoop.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {
// Kept for the whole process: FormRefs of static storage outlive every other static.
std::vector<FormRefBase*>& refs() {
  static auto* r = new std::vector<FormRefBase*>;
  return *r;
}
std::vector<std::unique_ptr<Form>>& graveyard() {
  static auto* g = new std::vector<std::unique_ptr<Form>>;
  return *g;
}
}  // namespace

FormRefBase::FormRefBase(const char* name) : name_(name ? QString::fromLatin1(name) : QString()) {
  refs().push_back(this);
}

FormRefBase* FormRefBase::find(const QString& name) {
  for (FormRefBase* r : refs())
    if (!r->name_.isEmpty() && r->name_.compare(name, Qt::CaseInsensitive) == 0) return r;
  return nullptr;
}

std::vector<FormRefBase*> FormRefBase::all() {
  std::vector<FormRefBase*> named;
  for (FormRefBase* r : refs())
    if (!r->name_.isEmpty()) named.push_back(r);
  return named;
}

FormRefBase::~FormRefBase() { refs().erase(std::remove(refs().begin(), refs().end(), this), refs().end()); }

void FormRefBase::bury(std::unique_ptr<Form> stale) { graveyard().push_back(std::move(stale)); }

void FormRefBase::collectGarbage() {
  if (Control::dispatchDepth() > 0) return;
  // Destroying a form may destroy others (a form that owns FormRefs): move the list out first.
  while (!graveyard().empty()) {
    auto dead = std::move(graveyard());
    graveyard().clear();
    dead.clear();
  }
}

void FormRefBase::collectLater() {
  static bool posted = false;
  if (posted || graveyard().empty() || !rt::EventLoop::installed()) return;
  posted = true;
  // Posted as housekeeping: a task that ran as input would itself count as a handler, skip the
  // collection and post it again at its end, for ever.
  rt::EventLoop::instance().postHousekeeping([] {
    posted = false;
    collectGarbage();  // does nothing inside a handler (a nested loop); that handler's end posts again
  });
}

void FormRefBase::resetAll() {
  std::vector<FormRefBase*> all = refs();
  for (FormRefBase* r : all) r->reset();
  collectGarbage();
}

}  // namespace ui
