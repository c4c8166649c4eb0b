// Drag and drop inside the program: private clipboard formats, the data object handed to the
// OLE drag events, and the drag session that carries a drag from its source to a target.
//
// A control starts a drag with OLEDrag() (usually from its MouseMove handler). The source's
// OLEStartDrag fills the data object and the allowed effects; the backend then moves the drag
// over targets (OLEDragOver on every control whose OLEDropMode is manual), drops it
// (OLEDragDrop) or cancels it, and the source's OLECompleteDrag gets the final effect. OLEDrag
// returns after all of that.
#pragma once

#include "platform/runtime/Variant.h"

#include <QString>

#include <map>

namespace ui {

class Control;

constexpr int vbCFText = 1;

// Registers a private clipboard format by name and returns its number (from &HC000 up); the
// same name (any letter case) always gives the same number. An empty name gives 0.
int RegisterClipboardFormatA(const QString& name);

class DataObject {
 public:
  void Clear() { data_.clear(); }
  // Stores `data` under `format`.
  void SetData(const rt::Variant& data, int format);
  // The data stored under `format`; raises 461 when the object holds no data in that format.
  rt::Variant GetData(int format) const;
  bool GetFormat(int format) const { return data_.count(format) != 0; }

 private:
  std::map<int, rt::Variant> data_;
};

class DragSession {
 public:
  // Runs a whole drag from `source` (see above).
  static void start(Control& source);
  // The drag under way, nullptr when none.
  static DragSession* current();

  Control& source() const { return *source_; }
  DataObject& data() { return data_; }
  int allowedEffects() const { return allowed_; }

  // The pointer is over `target` (State vbEnter / vbOver / vbLeave); returns the effect the target
  // accepts (limited to the allowed effects; 0 when the target takes no drops).
  int over(Control& target, int button, int shift, float x, float y, int state);
  // Drops on `target`; returns the final effect (0 when the target refused).
  int drop(Control& target, int button, int shift, float x, float y);
  // The final effect (set by drop); 0 when the drag was cancelled or dropped nowhere.
  int effect() const { return effect_; }

 private:
  explicit DragSession(Control& source) : source_(&source) {}
  Control* source_;
  DataObject data_;
  int allowed_ = 0;
  int effect_ = 0;
  int lastOver_ = 0;
};

}  // namespace ui
