// A control array: elements of one name told apart by Index; every event of an element carries
// its index because the array wires each element's handlers with a lambda that captures it:
//
//   ui::ControlArray<ui::Label> lblTitle{this, "lblTitle", {0, 1}};   // the design's elements
//   // in the form's constructor (the design):
//   lblTitle[0].setCaption("mls_400");
//   lblTitle[1].setCaption("mls_401");
//   lblTitle.wire([this](ui::Label& c, int Index) { c.Click = [this, Index] { lblTitle_Click(Index); }; });
//   // at run time (the Load statement for an element; it starts hidden):
//   lblTitle.Load(2);
//
// wire() applies to the elements that exist and to every element loaded later. Menu arrays give
// a factory that passes the parent entry:
//   ui::ControlArray<ui::Menu> mnuRecent{this, "mnuRecent", {0},
//       [this](int i) { return std::make_unique<ui::Menu>(this, "mnuRecent", &mnuFile, i); }};
// The design's elements are made with the array itself, so that they take their place in the
// form's order (tab order, menu order) where the array is declared; add() makes one later.
#pragma once

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace ui {

template <class T>
class ControlArray {
 public:
  using Factory = std::function<std::unique_ptr<T>(int index)>;

  ControlArray(Form* form, QString name, std::vector<int> design = {}, Factory factory = {})
      : form_(form), name_(std::move(name)), factory_(std::move(factory)) {
    for (int i : design) add(i);
  }
  ControlArray(const ControlArray&) = delete;
  ControlArray& operator=(const ControlArray&) = delete;

  // A design element (made with the form); raises 360 when the index exists.
  T& add(int index) {
    T& c = create(index);
    design_.push_back(index);
    return c;
  }
  // The Load statement for a new element: made hidden, wired; raises 360 when it exists.
  T& Load(int index) {
    T& c = create(index);
    c.setVisible(false);
    return c;
  }
  // The Unload statement for an element loaded at run time; raises 362 for a design element
  // and 340 for a missing one.
  void Unload(int index) {
    auto it = elements_.find(index);
    if (it == elements_.end()) rt::raise(340);
    for (int d : design_)
      if (d == index) rt::raise(362);
    elements_.erase(it);
  }

  // An element; raises 340 when it does not exist.
  T& operator[](int index) const {
    auto it = elements_.find(index);
    if (it == elements_.end()) rt::raise(340);
    return *it->second;
  }
  T& operator()(int index) const { return (*this)[index]; }
  bool exists(int index) const { return elements_.count(index) != 0; }
  int Count() const { return static_cast<int>(elements_.size()); }
  int LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
  int UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }
  QString Name() const { return name_; }
  // The elements in index order.
  std::vector<T*> elements() const {
    std::vector<T*> out;
    for (auto& [i, c] : elements_) out.push_back(c.get());
    return out;
  }

  // Wires an element's events; applied now to every element and later to each new one.
  void wire(std::function<void(T&, int)> fn) {
    wiring_.push_back(fn);
    for (auto& [i, c] : elements_) fn(*c, i);
  }

 private:
  T& create(int index) {
    if (index < 0 || index > 32767) rt::raise(rt::err::InvalidProcedureCall);
    if (elements_.count(index)) rt::raise(360);  // object already loaded
    std::unique_ptr<T> c;
    if (factory_) {
      c = factory_(index);
    } else if constexpr (std::is_constructible_v<T, Form*, QString, int>) {
      c = std::make_unique<T>(form_, name_, index);
    } else {
      throw std::logic_error("this control array needs a factory");
    }
    T& ref = *c;
    elements_[index] = std::move(c);
    for (auto& w : wiring_) w(ref, index);
    if (form_ && form_->isLoaded()) {
      ref.formLoaded();
      Backend::instance().controlAdded(ref);
    }
    return ref;
  }

  Form* form_;
  QString name_;
  Factory factory_;
  std::map<int, std::unique_ptr<T>> elements_;
  std::vector<int> design_;
  std::vector<std::function<void(T&, int)>> wiring_;
};

}  // namespace ui
