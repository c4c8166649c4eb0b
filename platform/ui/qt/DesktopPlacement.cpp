// Where a window stands and what the program asks for it (DesktopPlacement.h).
#include "platform/ui/qt/DesktopPlacement.h"

#include <algorithm>
#include <utility>

namespace ui::qt {

namespace {

QSize atLeastOne(const QSize& s) { return QSize(std::max(1, s.width()), std::max(1, s.height())); }

}  // namespace

Standing Standing::read(const QRect& client, const std::optional<QMargins>& toldFrame, const QMargins& drawn,
                        bool managerTellsFrames, int border) {
  if (toldFrame) return Standing{client, *toldFrame, true};
  return Standing{client, drawn + QMargins(border, border, border, border), !managerTellsFrames};
}

std::optional<int64_t> DesktopPlacement::deadline() const {
  std::optional<int64_t> due;
  if (state_ == State::Withdrawing) return withdrawFrom_ + WithdrawWaitMs;
  if (state_ == State::Asked) due = askedAt_ + RequestWaitMs;
  if (frameWaitFrom_) due = std::min(due.value_or(*frameWaitFrom_ + frameWaitMs_), *frameWaitFrom_ + frameWaitMs_);
  return due;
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
  if (state_ != State::Hidden && !pending() && state_ != State::Appearing) return;
  expected_ = e;
  frame_ = e.frame;
}

DesktopPlacement::Decision DesktopPlacement::show(const QRect& outer, const Expected& e, int64_t now) {
  if (state_ == State::Hidden) state_ = State::Shown;
  expect(e);
  return model(outer, now);
}

DesktopPlacement::Decision DesktopPlacement::model(const QRect& outer, int64_t now) {
  // The form's Resize answers a take: where it ends is decided once it is done.
  if (taking_) return {};
  wish_ = outer;
  // A least size is the form's until the model itself takes a smaller one.
  const QSize client = clientFor(outer).size();
  if (client.width() < leastClient_.width()) leastClient_.setWidth(0);
  if (client.height() < leastClient_.height()) leastClient_.setHeight(0);
  switch (state_) {
    case State::Hidden:
    case State::Shown:
    case State::Withdrawing: {
      placed_ = outer;
      Place p = placeFor(outer);
      p.leaveCorner = placedByCorner_ && !p.byCorner;
      placedByCorner_ = p.byCorner;
      return {.place = p};
    }
    case State::Appearing:
    case State::Mapped:
      // The window system has it: its first standing asks for what the model wants then.
      return {};
    case State::Asked:
      if (clientFor(outer) == asked_) return {};
      return ask(clientFor(outer), now);
    case State::Standing:
    case State::Away:
      // Where it stands, or what the window manager did not carry out: asked nothing.
      if (outer == outerOf(taken_.client) || clientFor(outer) == refused_) return {};
      return ask(clientFor(outer), now);
  }
  return {};
}

DesktopPlacement::Decision DesktopPlacement::taken(const QRect& given, const QRect& ended, int64_t now) {
  taking_ = false;
  const QSize g = clientFor(given).size(), k = clientFor(ended).size();
  if (k.width() > g.width()) leastClient_.setWidth(k.width());
  if (k.height() > g.height()) leastClient_.setHeight(k.height());
  Decision d = model(ended, now);
  const bool kept = k.width() > g.width() || k.height() > g.height();
  if (kept && state_ == State::Standing && refused_ && clientFor(ended) == *refused_) {
    // The window manager did not carry this size out: what stands is the window's, as it stands.
    wish_ = outerOf(taken_.client);
    d.take = Take{wish_, frame(), false, false};
    taking_ = true;
  }
  return d;
}

bool DesktopPlacement::appear(bool held, int64_t now) {
  if (state_ != State::Shown) return false;
  sentHeld_ = false;
  if (held) {
    state_ = State::Withdrawing;
    withdrawFrom_ = now;
    return false;
  }
  state_ = State::Appearing;
  return true;
}

bool DesktopPlacement::hold(bool held, bool mapped, int64_t now) {
  if (state_ == State::Withdrawing) {
    if (held && now - withdrawFrom_ < WithdrawWaitMs) return false;
    // Let go, or no longer waited for: a window manager that holds it still may drop the map.
    state_ = State::Appearing;
    sentHeld_ = held;
    return true;
  }
  if (state_ != State::Appearing || !sentHeld_ || held || mapped) return false;
  // Let go unmapped: the map went with the frame. It goes again, once.
  sentHeld_ = false;
  return true;
}

void DesktopPlacement::hide() {
  state_ = State::Hidden;
  sentHeld_ = false;
  frameWaitFrom_.reset();
  drawnTaken_ = false;
  refused_.reset();
  owed_ = stoodAside_ = taking_ = false;
}

std::optional<QRect> DesktopPlacement::send(bool normal) {
  if (state_ != State::Asked) return std::nullopt;
  if (!normal) {
    // Asked again once the window is normal.
    state_ = State::Standing;
    owed_ = true;
    return std::nullopt;
  }
  return asked_;
}

void DesktopPlacement::mapped(int64_t now) {
  if (state_ == State::Appearing) state_ = State::Mapped;
  if (state_ != State::Mapped && state_ != State::Away) return;
  // A window manager that maps it (anew) may tell its frame: waited for from now.
  frameWaitFrom_ = now;
  frameWaitMs_ = FrameWaitMs;
  drawnTaken_ = false;
}

void DesktopPlacement::unmapped() {
  frameWaitFrom_.reset();
  // A request pending ends: it is asked again once the window stands again.
  if (state_ == State::Asked) owed_ = true;
  if (state_ == State::Mapped)
    state_ = State::Appearing;
  else if (state_ == State::Asked || state_ == State::Standing)
    state_ = State::Away;
}

bool DesktopPlacement::frameDue(const Standing& s, int64_t now) {
  // It stands in no frame, let go by a window manager that ended (off the desktop first, or put
  // back on it whole where the window manager was killed), where the next one may frame it soon.
  // Waited for as a frame not told (its client area kept meanwhile).
  const bool letGo =
      bordered_ && s.frame.isNull() && (state_ == State::Away || (state_ == State::Standing && !taken_.frame.isNull()));
  if (s.told && !letGo) {
    frameWaitFrom_.reset();
    drawnTaken_ = false;
    return false;
  }
  if (drawnTaken_) return false;
  if (!frameWaitFrom_) frameWaitFrom_ = now;
  frameWaitMs_ = letGo ? LetGoWaitMs : FrameWaitMs;
  if (now - *frameWaitFrom_ < frameWaitMs_) return true;
  // Never told: the frame drawn is the window's, as where no window manager tells frames.
  frameWaitFrom_.reset();
  drawnTaken_ = true;
  return false;
}

DesktopPlacement::Decision DesktopPlacement::stands(const Standing& told, bool windowNormal, int64_t now) {
  Standing s = told;
  if (!bordered_) s = Standing{s.client, QMargins(), true, s.normal};
  // Normal as the window has it, and as the window manager holds it now.
  const bool normal = windowNormal && s.normal;
  if (state_ == State::Hidden || pending()) return {};
  // It stands, so it is mapped (its map may not have been told yet).
  if (state_ == State::Appearing) state_ = State::Mapped;
  const bool due = frameDue(s, now);
  Decision d = decide(s, normal, due, now);
  if (d.take) taking_ = true;
  // Only a frame taken in the window's normal state stands for its kind (a maximised window may lose
  // its borders).
  if (!due && normal && bordered_ && hasStood()) d.learn = s.frame;
  return d;
}

DesktopPlacement::Decision DesktopPlacement::decide(const Standing& s, bool normal, bool due, int64_t now) {
  switch (state_) {
    case State::Hidden:
    case State::Shown:
    case State::Withdrawing:
    case State::Appearing:
      return {};
    case State::Mapped:
      if (due) return {};
      if (!normal) {
        // Minimised or maximised: its first standing is its first in its normal state.
        stoodAside_ = true;
        return {};
      }
      return first(s, now);
    case State::Asked: {
      // Carried out, or no longer waited for: what stands is taken, once.
      const bool carriedOut = normal && s.client == asked_;
      if (!carriedOut && now - askedAt_ < RequestWaitMs) return {};
      state_ = State::Standing;
      // Not normal: asked again once it is.
      owed_ = !normal;
      if (due || !normal) return {};
      Decision d = take(s);
      // Not carried out: not asked again (the form's Resize may keep the size asked for).
      if (!carriedOut) refused_ = asked_;
      return d;
    }
    case State::Standing:
    case State::Away:
      if (due) return {};
      state_ = State::Standing;
      if (!normal) return {};
      if (owed_) {
        // The request it missed while not normal, once; carried out meanwhile, what stands is taken.
        owed_ = false;
        if (s.client != asked_) return ask(asked_, now);
      }
      if (s == taken_) return {};
      refused_.reset();
      return take(s);
  }
  return {};
}

DesktopPlacement::Decision DesktopPlacement::first(const Standing& s, int64_t now) {
  const bool placedByAnother = bordered_ && (!expected_.known || expected_.frame != s.frame);
  // Placed by its frame's corner, its client area stands there: the window manager puts a window's
  // client area where its frame's corner was asked, whatever its gravity (matchbox).
  const bool clientAtCorner =
      placedByCorner_ && s.client.topLeft() == placed_.topLeft() && (s.frame.left() > 0 || s.frame.top() > 0);
  const QSize before = wish_.size().shrunkBy(frame());
  frame_ = s.frame;
  const bool stoodAside = std::exchange(stoodAside_, false);
  if (stoodAside && s.client != clientFor(wish_)) {
    // Put back from a maximised or minimised state where the window manager chose no place of its
    // own: the model's place and size, in the frame it stands in.
    taken_ = Standing{clientFor(wish_), frame_};
    Decision d = ask(clientFor(wish_), now);
    d.take = Take{wish_, frame_, before != clientFor(wish_).size(), false};
    return d;
  }
  if (wish_ != placed_) {
    // The model moved or sized it after it went to the window system: asked for that.
    taken_ = s;
    Decision d = ask(clientFor(wish_), now);
    d.byClientArea = clientAtCorner;
    return d;
  }
  const QRect wanted(s.client.topLeft(), atLeastOne(wish_.size().shrunkBy(frame_)));
  // Sized by another meanwhile (the user, or the window manager keeping it on the screen): what
  // stands is the window's.
  const bool sizedByAnother =
      s.client.size() != atLeastOne(placed_.size().shrunkBy(bordered_ ? expected_.frame : QMargins()));
  if (clientAtCorner) {
    // Its one correction puts the frame's corner where the model has it, at the model's size (or the
    // size another gave it meanwhile), and the window manager is known to place a window by its
    // client area from now on.
    const QRect at(clientFor(wish_).topLeft(), sizedByAnother ? s.client.size() : clientFor(wish_).size());
    wish_ = outerOf(at);
    taken_ = Standing{at, frame_};
    Decision d = ask(at, now);
    d.take = Take{wish_, frame_, before != at.size(), false};
    d.byClientArea = true;
    return d;
  }
  if (!placedByAnother || sizedByAnother || wanted.size() == s.client.size()) {
    state_ = State::Standing;
    return take(s);
  }
  // Its one correction: the place is the window manager's, the size the model's.
  wish_ = QRect(s.corner(), wish_.size());
  taken_ = Standing{wanted, frame_};
  Decision d = ask(wanted, now);
  d.take = Take{wish_, frame_, before != wanted.size(), false};
  return d;
}

DesktopPlacement::Decision DesktopPlacement::take(const Standing& s) {
  const QSize before = wish_.size().shrunkBy(frame());
  frame_ = s.frame;
  taken_ = s;
  const QRect outer = outerOf(s.client);
  const bool clientResized = before != s.client.size();
  // The client area as large as before in a thinner frame: the form may keep a least outer size.
  const bool frameThinner = !clientResized && (outer.width() < wish_.width() || outer.height() < wish_.height());
  if (outer == wish_ && !clientResized) return {};
  wish_ = outer;
  return {.take = Take{outer, frame(), clientResized, frameThinner}};
}

DesktopPlacement::Decision DesktopPlacement::ask(const QRect& client, int64_t now) {
  refused_.reset();
  owed_ = false;
  state_ = State::Asked;
  asked_ = client;
  askedAt_ = now;
  return {.ask = client};
}

std::string DesktopPlacement::text(State s) {
  switch (s) {
    case State::Hidden:
      return "hidden";
    case State::Shown:
      return "shown";
    case State::Withdrawing:
      return "withdrawing";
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
