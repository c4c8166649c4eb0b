// Where a window stands and what the program asks for it (DesktopPlacement.h).
#include "platform/ui/qt/DesktopPlacement.h"

#include <algorithm>

namespace ui::qt {

namespace {

QSize atLeastOne(const QSize& s) { return QSize(std::max(1, s.width()), std::max(1, s.height())); }

}  // namespace

std::optional<QRect> DesktopPlacement::asked() const {
  if (state_ != State::Asked) return std::nullopt;
  return asked_;
}

std::optional<int64_t> DesktopPlacement::deadline() const {
  if (state_ == State::Asked) return askedAt_ + RequestWaitMs;
  if ((state_ == State::Mapped || state_ == State::Away) && mappedAt_) return *mappedAt_ + FrameWaitMs;
  return std::nullopt;
}

QRect DesktopPlacement::clientFor(const QRect& outer) const {
  const QMargins f = frame();
  return QRect(outer.topLeft() + QPoint(f.left(), f.top()), atLeastOne(outer.size().shrunkBy(f)));
}

QRect DesktopPlacement::outerOf(const QRect& client) const { return client.marginsAdded(frame()); }

DesktopPlacement::Place DesktopPlacement::placeFor(const QRect& outer) const {
  const QRect client = clientFor(outer);
  if (!bordered_ || expected_.byClientArea) return {client, false};
  // Not told before it shows: by its frame's corner, where every window manager puts a new window
  // whatever frame it draws.
  return {QRect(outer.topLeft(), client.size()), true};
}

void DesktopPlacement::expect(const Expected& e) {
  if (state_ != State::Hidden && state_ != State::Shown && state_ != State::Appearing) return;
  expected_ = e;
  frame_ = e.frame;
}

DesktopPlacement::Decision DesktopPlacement::show(const QRect& outer, const Expected& e, int64_t now) {
  if (state_ == State::Hidden) state_ = State::Shown;
  expect(e);
  return model(outer, now);
}

DesktopPlacement::Decision DesktopPlacement::model(const QRect& outer, int64_t now) {
  wish_ = outer;
  // A least size is the form's until the model itself takes a smaller one.
  const QSize client = clientFor(outer).size();
  if (client.width() < leastClient_.width()) leastClient_.setWidth(0);
  if (client.height() < leastClient_.height()) leastClient_.setHeight(0);
  switch (state_) {
    case State::Hidden:
    case State::Shown:
      placed_ = outer;
      return {placeFor(outer), std::nullopt, std::nullopt};
    case State::Appearing:
    case State::Mapped:
      // The window system has it: its first standing asks for what the model wants then.
      return {};
    case State::Asked:
      if (clientFor(outer) == asked_) return {};
      return ask(clientFor(outer), now);
    case State::Standing:
    case State::Away:
      if (outer == outerOf(taken_.client)) return {};
      return ask(clientFor(outer), now);
  }
  return {};
}

DesktopPlacement::Decision DesktopPlacement::kept(const QRect& given, const QRect& kept, int64_t now) {
  const QSize g = clientFor(given).size(), k = clientFor(kept).size();
  if (k.width() > g.width()) leastClient_.setWidth(k.width());
  if (k.height() > g.height()) leastClient_.setHeight(k.height());
  return model(kept, now);
}

void DesktopPlacement::appear() {
  if (state_ == State::Shown) state_ = State::Appearing;
}

void DesktopPlacement::hide() {
  state_ = State::Hidden;
  mappedAt_.reset();
}

void DesktopPlacement::mapped(int64_t now) {
  if (state_ == State::Appearing) state_ = State::Mapped;
  if (state_ == State::Mapped || state_ == State::Away) mappedAt_ = now;
}

void DesktopPlacement::unmapped() {
  mappedAt_.reset();
  if (state_ == State::Mapped)
    state_ = State::Appearing;
  else if (state_ == State::Asked || state_ == State::Standing)
    state_ = State::Away;
}

DesktopPlacement::Decision DesktopPlacement::stands(const Standing& told, bool normal, int64_t now) {
  Standing s = told;
  if (!bordered_) s = Standing{s.client, QMargins(), true};
  // It stands, so it is mapped (its map may not have been told yet). A frame the window manager has
  // yet to tell is waited for a while after the window's map.
  if (state_ == State::Appearing) state_ = State::Mapped;
  if (!mappedAt_ && (state_ == State::Mapped || state_ == State::Away)) mappedAt_ = now;
  const bool frameDue = !s.told && mappedAt_ && now - *mappedAt_ < FrameWaitMs;
  switch (state_) {
    case State::Hidden:
    case State::Shown:
      return {};
    case State::Appearing:
    case State::Mapped:
      if (frameDue) return {};
      return first(s, normal, now);
    case State::Asked:
      if (!normal || !s.told) return {};
      // Carried out, or no longer waited for: what stands is taken, once.
      if (s.client != asked_ && now - askedAt_ < RequestWaitMs) return {};
      state_ = State::Standing;
      return take(s);
    case State::Standing:
    case State::Away:
      if (frameDue || (state_ == State::Standing && !s.told)) return {};
      state_ = State::Standing;
      if (!normal || s == taken_) return {};
      return take(s);
  }
  return {};
}

DesktopPlacement::Decision DesktopPlacement::first(const Standing& s, bool normal, int64_t now) {
  const bool placedByAnother = bordered_ && (!expected_.known || expected_.frame != s.frame);
  const QSize before = wish_.size().shrunkBy(frame());
  frame_ = s.frame;
  if (!normal) {
    // Minimised or maximised: the model keeps the place and size of its normal state.
    state_ = State::Standing;
    taken_ = Standing{clientFor(wish_), frame_};
    return {};
  }
  if (wish_ != placed_) {
    // The model moved or sized it after it went to the window system: asked for that.
    taken_ = s;
    return ask(clientFor(wish_), now);
  }
  const QRect wanted(s.client.topLeft(), atLeastOne(wish_.size().shrunkBy(frame_)));
  // Sized by another meanwhile (the user, or the window manager keeping it on the screen): what
  // stands is the window's.
  const bool sizedByAnother =
      s.client.size() != atLeastOne(placed_.size().shrunkBy(bordered_ ? expected_.frame : QMargins()));
  if (!placedByAnother || sizedByAnother || wanted.size() == s.client.size()) {
    state_ = State::Standing;
    return take(s);
  }
  // Its one correction: the place is the window manager's, the size the model's.
  wish_ = QRect(s.corner(), wish_.size());
  taken_ = Standing{wanted, frame_};
  Decision d = ask(wanted, now);
  d.take = Take{wish_, frame_, before != wanted.size()};
  return d;
}

DesktopPlacement::Decision DesktopPlacement::take(const Standing& s) {
  const QSize before = wish_.size().shrunkBy(frame());
  frame_ = s.frame;
  taken_ = s;
  const QRect outer = outerOf(s.client);
  const bool clientResized = before != s.client.size();
  if (outer == wish_ && !clientResized) return {};
  wish_ = outer;
  return {std::nullopt, Take{outer, frame(), clientResized}, std::nullopt};
}

DesktopPlacement::Decision DesktopPlacement::ask(const QRect& client, int64_t now) {
  state_ = State::Asked;
  asked_ = client;
  askedAt_ = now;
  return {std::nullopt, std::nullopt, client};
}

std::string DesktopPlacement::text(State s) {
  switch (s) {
    case State::Hidden:
      return "hidden";
    case State::Shown:
      return "shown";
    case State::Appearing:
      return "appearing";
    case State::Mapped:
      return "mapped";
    case State::Asked:
      return "asked";
    case State::Standing:
      return "standing";
    case State::Away:
      return "away";
  }
  return {};
}

}  // namespace ui::qt
