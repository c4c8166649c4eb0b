// The program's reference to a window, as its global name is used in the code: using the window
// loads it implicitly ("using a window's controls or public members loads it").
//
//   inline ui::FormRef<frmLogin> frmLoginRef;          // one per window, program-wide
//   frmLoginRef->Show(ui::vbModal);                    // creates, loads (Form_Load), shows
//   if (frmLoginRef.isLoaded()) ...                    // tests without loading
//   frmLoginRef->txtUserName.setText("x");             // loads it without showing it
//   frmLoginRef.unload();                              // the Unload statement (no load first)
//
// After the window unloads, the next use creates a fresh instance (the design state again, public
// variables at their initial values) and loads it. An unloaded instance is kept until no event
// handler is running any more and the event loop has run (or the next use outside every
// handler), so that a window may unload itself from its own handler and the handler, and the
// input that raised it, still run to their end.
#pragma once

#include "platform/ui/Form.h"

#include <memory>
#include <vector>

namespace ui {

class FormRefBase {
 public:
  // `name` is the window's name, by which a test finds a window it does not link (find); the
  // program itself reaches its windows through references. An unnamed reference is not found.
  explicit FormRefBase(const char* name = nullptr);
  virtual ~FormRefBase();
  FormRefBase(const FormRefBase&) = delete;
  FormRefBase& operator=(const FormRefBase&) = delete;

  // Destroys the instance without events (tests and the end of the program).
  virtual void reset() = 0;
  // The instance, or nullptr when none was created (never creates or loads).
  virtual Form* peekForm() const = 0;
  // The window, created and loaded when needed.
  virtual Form& loadedForm() = 0;
  QString name() const { return name_; }
  // The program's reference named `name` (case-insensitive), or nullptr when the program has none.
  static FormRefBase* find(const QString& name);
  // Every named reference of the program (its windows), in the order they were made.
  static std::vector<FormRefBase*> all();
  // Resets every FormRef of the program and frees the stale instances.
  static void resetAll();
  // Frees the unloaded instances when no event handler is running.
  static void collectGarbage();
  // Called when the last event handler returned: frees the unloaded instances from the event
  // loop, once the call that ran the handler has returned too.
  static void collectLater();

 protected:
  static void bury(std::unique_ptr<Form> stale);

 private:
  QString name_;
};

template <class T>
class FormRef : public FormRefBase {
 public:
  FormRef() = default;
  explicit FormRef(const char* name) : FormRefBase(name) {}
  ~FormRef() override { reset(); }

  // The loaded instance (created and loaded when needed).
  T& get() {
    T& f = instance();
    if (!f.isLoaded()) f.load();
    return f;
  }
  T* operator->() { return &get(); }
  T& operator*() { return get(); }
  // The instance without loading it (created when none or when the old one was unloaded).
  T& instance() {
    if (!inst_ || inst_->wasUnloaded()) renew();
    return *inst_;
  }
  // Whether the window is loaded now; creates nothing.
  bool isLoaded() const { return inst_ && inst_->isLoaded(); }
  // The Load statement.
  void load() { get(); }
  // The Unload statement on the window's name: a window that is not loaded is left alone (not
  // loaded first). Returns false when the window refused.
  bool unload(int unloadMode = vbFormCode) { return !isLoaded() || inst_->unload(unloadMode); }
  T* peek() const { return inst_.get(); }
  Form* peekForm() const override { return inst_.get(); }
  Form& loadedForm() override { return get(); }
  void reset() override {
    if (inst_) bury(std::move(inst_));
    collectGarbage();
  }

 private:
  void renew() {
    if (inst_) bury(std::move(inst_));
    collectGarbage();
    inst_ = std::make_unique<T>();
    inst_->raise(inst_->Initialize);
  }
  std::unique_ptr<T> inst_;
};

}  // namespace ui
