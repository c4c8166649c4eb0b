/*
 * Keeps program-private clipboard format numbers, stores drag data by format, and runs one drag at
 * a time. DragSession::start puts a stack session into a static slot for the whole drag, so that
 * the backend's calls to over() and drop() and any code calling current() reach it. over() records
 * what the target accepts, and drop() builds on that.
 */
#include "platform/ui/DataObject.h"

#include "platform/runtime/RuntimeError.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Control.h"

#include <QHash>

namespace ui {

// Names are matched without regard to case and numbered in order of first registration: the first
// name gets 0xC000, the next 0xC001, and a name seen again returns its earlier number.
int RegisterClipboardFormatA(const QString& name) {
  static QHash<QString, int> formats;
  if (name.isEmpty()) return 0;
  const QString key = name.toLower();
  auto it = formats.find(key);
  if (it != formats.end()) return it.value();
  int id = 0xC000 + static_cast<int>(formats.size());
  formats.insert(key, id);
  return id;
}

// A format already present is overwritten, so each format holds at most one value.
void DataObject::SetData(const rt::Variant& data, int format) { data_[format] = data; }

rt::Variant DataObject::GetData(int format) const {
  auto it = data_.find(format);
  if (it == data_.end()) rt::raise(461);  // the object holds no data in that format
  return it->second;
}

namespace {
DragSession*& currentSession() {
  static DragSession* s = nullptr;
  return s;
}
}  // namespace

DragSession* DragSession::current() { return currentSession(); }

// The session lives on this stack frame, and current() points at it only until the function
// leaves; Done clears the slot even when an event handler raises.
void DragSession::start(Control& source) {
  if (currentSession()) return;  // one drag at a time
  DragSession session(source);
  currentSession() = &session;
  struct Done {
    ~Done() { currentSession() = nullptr; }
  } done;
  Control::DispatchGuard guard;
  Control::ModalGuard modal;
  // The source's handler may fill the data object and change the allowed effects, both passed by
  // reference.
  source.raise(source.OLEStartDrag, session.data_, session.allowed_);
  // When the handler leaves no allowed effect, no backend drag runs, effect_ stays 0, and
  // OLECompleteDrag receives 0.
  if (session.allowed_ != vbDropEffectNone) Backend::instance().runDrag(session);
  int effect = session.effect_;
  source.raise(source.OLECompleteDrag, effect);
}

int DragSession::over(Control& target, int button, int shift, float x, float y, int state) {
  // A target refusing drops also resets lastOver_, so a later drop there is refused.
  if (target.OLEDropMode() != vbOLEDropManual || !target.acceptsInput()) return lastOver_ = vbDropEffectNone;
  int effect = allowed_;
  target.raise(target.OLEDragOver, data_, effect, button, shift, x, y, state);
  // The handler's answer is masked by the allowed effects: with 3 allowed and 6 answered, 2 is
  // returned.
  return lastOver_ = (effect & allowed_);
}

int DragSession::drop(Control& target, int button, int shift, float x, float y) {
  // Reset first, so every refusing path reports 0 to the source.
  effect_ = vbDropEffectNone;
  if (target.OLEDropMode() != vbOLEDropManual || !target.acceptsInput()) return effect_;
  if (lastOver_ == vbDropEffectNone) return effect_;  // the target refused while dragging over it
  int effect = lastOver_;
  target.raise(target.OLEDragDrop, data_, effect, button, shift, x, y);
  effect_ = effect & allowed_;
  return effect_;
}

}  // namespace ui
