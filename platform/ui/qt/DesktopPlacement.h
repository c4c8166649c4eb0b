// Where one top-level window stands on the desktop, and what the program asks of the window system
// for it: a plain object with explicit states, which runs without a window system. FormWindow owns
// one for its window, tells it what the model wants (its place and size) and what the window system
// tells (shown, mapped, where the window stands now, read from the X server), and carries out what
// it decides: place the window before it shows, ask the window manager for a client rectangle, or
// have the model take where the window's frame stands.
//
// Its state says what the window waits for:
// - Hidden: the model does not show it.
// - Shown: the model shows it; it goes to the window system at the end of the model's show.
// - Withdrawing: the model's show is done, but the window manager still holds the window from its
//   last showing (it has yet to take the window's unmap as the end of that showing: it is busy).
//   Mapped now, the window would go to the frame the window manager is about to let go, and some
//   window managers drop it there (icewm): the window would never show. It goes to the window system
//   once the window manager has let it go (the window back on the root, or its WM_STATE withdrawn),
//   or WithdrawWaitMs after the show's end, whatever the window manager tells.
// - Appearing: the window system has it, and has yet to map it. A window that went to a window
//   manager still holding it (its wait ended first) and is let go unmapped (its map was dropped
//   with the frame) goes to the window system again, once.
// - Mapped: mapped, but its frame does not show yet (a window manager may map its frame late), or
//   the window manager has yet to tell it, or it has not stood in its normal state yet (maximised or
//   minimised by the window manager at its map, or by the user before it stood).
// - Asked: a request of the program is pending, for a client rectangle, since a given time. What
//   stands meanwhile is not the window's: a move or size told before the window manager has carried
//   out the request (it may still show the size before it) is not taken. The request ends when the
//   window stands as asked, or RequestWaitMs after it was made, whatever the window manager tells
//   (a frame told or not, the window normal or not); then what stands is taken, once. A request the
//   window manager did not carry out is not asked again: what stands is the window's, also where the
//   form's Resize keeps a larger size. A request is sent only to a window in its normal state; one
//   not sent ends at once. A request that ends unsent, at its bound while the window is not in its
//   normal state (maximised before the window manager carried it out), or as the window leaves the
//   desktop (minimised, or let go by a window manager that ends), is owed: once the window stands in
//   its normal state again, it is asked again, once, unless the window stands as asked by then.
// - Standing: what stands is the window's, and the model takes it: the user's or the window
//   manager's move and size, a frame told anew (the client area stays as it stands; the frame around
//   it is taken).
// - Away: it stood, and the window system has taken it off the desktop (minimised, or let go by a
//   window manager that ends); a request pending ends, owed (see Asked). When it stands again, what
//   stands is taken as in Standing, its frame waited for anew from its map; standing in no frame
//   (let go, where the next window manager may frame it soon), it is waited for as a frame not told,
//   for LetGoWaitMs.
//
// A frame the window manager has yet to tell (it tells frames, but not this window's yet) is waited
// for FrameWaitMs, from the window's map or from the first standing in a frame not told; then the
// frame drawn is taken as told, in every state, as where no window manager tells frames, until the
// window is mapped anew or a frame is told. Once every wait has ended, nothing is read again until
// the window system tells something new.
//
// The window's first standing after the model shows it, in its normal state, takes the window
// manager's place (its last word: it may have kept a title bar on the screen); a window that went to
// the window system with another frame than the one it stands in (not told before it showed) is
// asked for the model's size once, where it stands: its one correction. A window placed by its
// frame's corner whose client area stands at that corner went to a window manager that places the
// client area where the frame's corner is asked, whatever the window's gravity (matchbox): its one
// correction asks for the model's place and size, and the window manager is known to place windows
// by their client area from then on. A window that stood maximised or minimised before it first
// stood in its normal state stands where the window manager put it back, which is no choice of the
// window manager's: it is asked for the model's place and size in the frame it stands in, once,
// where it stands elsewhere. A change of frame never changes the size of the client area: the
// model's outer size follows the frame, and its Resize is raised for it only where the outer size
// shrank (a thinner frame), so that a form that keeps a least size keeps it.
//
// While the model takes what stands (a take decided), its Resize may change its place and size
// again, in steps (its width, then its height): they are not decided one by one, nothing is asked
// meanwhile, and where the model ends is decided once the take is done (taken()).
//
// A window whose form keeps a least size in its Resize (it keeps a size in place of a smaller one
// given) keeps that least client area whatever frame comes or goes: the window manager is told it
// as the window's least size.
//
// Rectangles are in Qt's pixels: the model's place and size are those of the frame's outer edge
// (its corner and outer size); a client rectangle is the area inside the frame. Times are
// milliseconds of a steady clock, given with each event; the object keeps no clock of its own.
// Costs nothing: a few rectangles per window.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>

namespace ui::qt {

// Where a shown window stands on the desktop: its client area, the frame around it and the frame's
// outer corner. The frame is told: the one the window manager tells on the window, or the one it
// drew where it tells none; not yet told where it tells frames but has not told this window's (the
// frame drawn then stands in for it). A border the window manager draws on the window itself (the
// window's own border, around its client area) is part of the frame it drew: a window manager that
// frames no window may draw one (dwm), and the frame's corner is then the border's outer corner.
// `normal` false where the window manager holds the window maximised or full screen (the window
// system's own word, which may come before the window hears of it).
struct Standing {
  QRect client;
  QMargins frame;
  bool told = true;
  bool normal = true;
  QPoint corner() const { return client.topLeft() - QPoint(frame.left(), frame.top()); }
  QRect outer() const { return client.marginsAdded(frame); }
  bool operator==(const Standing& o) const { return client == o.client && frame == o.frame; }
  // What stands, from what the window system has: the client area inside the window's own border
  // (`border` wide); the frame the window manager tells on the window (`toldFrame`), where it tells
  // frames at all (`managerTellsFrames`); else the frame it drew around the window's border
  // (`drawn`) and that border, told where it tells none, not yet told where it does.
  static Standing read(const QRect& client, const std::optional<QMargins>& toldFrame, const QMargins& drawn,
                       bool managerTellsFrames, int border = 0);
};

class DesktopPlacement {
 public:
  enum class State { Hidden, Shown, Withdrawing, Appearing, Mapped, Asked, Standing, Away };

  // What is expected of the window's frame before it shows: the frame the window manager told for
  // its kind (known), or the largest it has drawn so far; and whether the window manager places a
  // window by its client area as asked, at the frame expected (else it goes by its frame's corner,
  // whatever frame is drawn).
  struct Expected {
    QMargins frame;
    bool known = true;
    bool byClientArea = true;
  };

  // Where the window goes before it shows (no window manager is asked yet): its client area at
  // `client`; placed by its frame's corner, `client` is the client area's size at the corner.
  struct Place {
    QRect client;
    bool byCorner = false;
    // Placed by its frame's corner before, it goes by its client area now: the window system is told
    // so anew (it keeps the gravity a window had).
    bool leaveCorner = false;
  };
  // The model takes where the frame stands: its outer place and size, and the frame. The client
  // area changed size when `clientResized` (a frame told anew changes the outer size alone); a
  // thinner frame shrank the outer size when `frameThinner`. The form's Resize is raised for
  // either.
  struct Take {
    QRect outer;
    QMargins frame;
    bool clientResized = false;
    bool frameThinner = false;
    bool resize() const { return clientResized || frameThinner; }
  };
  // What to do: any of the three, in the order place, take, ask; and what is learned of the window
  // manager from now on: the frame that stands for the window's kind (`learn`: the one it stands
  // in, in its normal state, taken), and that it places a window by its client area (`byClientArea`:
  // it put the client area where the frame's corner was asked).
  struct Decision {
    std::optional<Place> place{};
    std::optional<Take> take{};
    std::optional<QRect> ask{};  // the client rectangle the window manager is asked for
    std::optional<QMargins> learn{};
    bool byClientArea = false;
    bool none() const { return !place && !take && !ask; }
  };

  // How long a request of the program waits for the window manager before what stands is taken,
  // and how long after its map a window waits for the frame the window manager tells.
  static constexpr int64_t RequestWaitMs = 1000;
  static constexpr int64_t FrameWaitMs = 1000;
  // How long a window let go by a window manager that ended waits, in no frame, for the next one to
  // frame it (one restarted or replacing it may take seconds on a busy machine) before it stands in
  // no frame.
  static constexpr int64_t LetGoWaitMs = 5000;
  // How long a window shown again waits for the window manager to let it go from its last showing
  // before it goes to the window system all the same (a window manager that is not stopped or busy
  // lets it go within milliseconds).
  static constexpr int64_t WithdrawWaitMs = 2000;

  // A window without a border (bordered false) has no frame, whatever the window manager tells.
  explicit DesktopPlacement(bool bordered = true) : bordered_(bordered) {}

  State state() const { return state_; }
  // The frame the window stands in, or is placed by before it shows (none without a border).
  QMargins frame() const { return bordered_ ? frame_ : QMargins(); }
  // The least client area the window manager gives (0: none on that side).
  QSize leastClient() const { return leastClient_; }
  // While a request is pending, or a frame is waited for: when what stands is taken whatever it is
  // (the earlier of the two); while the window waits for the window manager to let it go: when it
  // goes to the window system all the same (its hold is read then). Once what stands was read at
  // that time, a later one or none.
  std::optional<int64_t> deadline() const;
  // Whether the window has stood since the model showed it (its first standing is behind it).
  bool hasStood() const { return state_ == State::Asked || state_ == State::Standing || state_ == State::Away; }
  // Whether the model shows it and it has yet to go to the window system.
  bool pending() const { return state_ == State::Shown || state_ == State::Withdrawing; }
  // Whether it went to the window system by its frame's corner, as it was placed last.
  bool placedByCorner() const { return placedByCorner_; }
  // Where it was placed last, before it went to the window system.
  Place placed() const { return placeFor(placed_); }

  // --- The model ---------------------------------------------------------------------------------
  // The form's border changed (a window without one has no frame).
  void setBordered(bool bordered) { bordered_ = bordered; }
  // What is expected of the frame of a window that does not show yet (ignored once it shows).
  void expect(const Expected& e);
  // The model shows the window, at `outer`, expecting `e`: it goes where Place says.
  Decision show(const QRect& outer, const Expected& e, int64_t now);
  // The model's place and size (the frame's outer edge) are `outer` now.
  Decision model(const QRect& outer, int64_t now);
  // The model took `given` (a take decided), and its Resize, done now, left its place and size at
  // `ended`. A size its Resize kept in place of the one given (it keeps a least size) is its least
  // client area from now on, and the window is asked for it, unless the window manager did not
  // carry out that request before: then what stands is the window's, as it stands. Any other place
  // and size the Resize gave is asked for as the model's.
  Decision taken(const QRect& given, const QRect& ended, int64_t now);
  // The model's show is done: the window goes to the window system now (true), unless the window
  // manager still holds it from its last showing (`held`): then it waits in Withdrawing.
  bool appear(bool held = false, int64_t now = 0);
  // The model hides the window.
  void hide();
  // The event loop runs: the request pending is to be sent now. Nothing to a window that is not in
  // its normal state (a window manager may make a maximised window normal to carry it out): the
  // request ends unsent, and the model's place and size are asked for once the window is normal
  // again.
  std::optional<QRect> send(bool normal);

  // --- The window system -------------------------------------------------------------------------
  // The window manager's hold of the window, read when it took the window or let it go, or at the
  // end of the wait: whether it still holds the window from its last showing, and whether the X
  // server has the window mapped. Whether the window goes to the window system now: let go, or its
  // wait ended, in Withdrawing; or, gone to a window manager that still held it, let go unmapped
  // since (once).
  bool hold(bool held, bool mapped, int64_t now);
  void mapped(int64_t now);
  void unmapped();
  // Where the window stands now (read from the X server when it told a change, or when a request's
  // time has run out); `normal` false while it is minimised or maximised (the model keeps the place
  // and size of its normal state). It stands in its normal state where both the window and the
  // window manager (Standing::normal) say so.
  Decision stands(const Standing& s, bool normal, int64_t now);

  static std::string text(State s);

 private:
  QRect clientFor(const QRect& outer) const;
  QRect outerOf(const QRect& client) const;
  Place placeFor(const QRect& outer) const;
  // Whether a frame told is still waited for, `s` standing in one not told.
  bool frameDue(const Standing& s, int64_t now);
  Decision decide(const Standing& s, bool normal, bool frameDue, int64_t now);
  Decision first(const Standing& s, int64_t now);
  Decision take(const Standing& s);
  Decision ask(const QRect& client, int64_t now);

  bool bordered_;
  State state_ = State::Hidden;
  Expected expected_;
  QMargins frame_;
  // The model's place and size (pixels, the frame's outer edge), and where the window went to the
  // window system.
  QRect wish_, placed_;
  // What stands as the model took it last (while the window stands), and the request pending.
  Standing taken_;
  QRect asked_;
  int64_t askedAt_ = 0;
  // Since when a frame told is waited for (the window's map, or its first standing in a frame not
  // told); whether the frame drawn is taken as told, the wait for it over.
  std::optional<int64_t> frameWaitFrom_;
  int64_t frameWaitMs_ = FrameWaitMs;
  bool drawnTaken_ = false;
  // The request the window manager did not carry out in time; it is not asked again until the
  // window stands anew or another one is asked.
  std::optional<QRect> refused_;
  // The request pending (asked_) ended unsent, at its bound while the window was not in its normal
  // state, or as the window left the desktop: it is asked again once the window stands in its
  // normal state.
  bool owed_ = false;
  // The window stood maximised or minimised before it first stood in its normal state.
  bool stoodAside_ = false;
  // The model takes what stands: its changes wait for the take's end (taken()).
  bool taking_ = false;
  // The window was placed by its frame's corner last.
  bool placedByCorner_ = false;
  // Since when the window waits for the window manager to let it go; whether it went to a window
  // manager that still held it (a map it may drop as it lets the window go).
  int64_t withdrawFrom_ = 0;
  bool sentHeld_ = false;
  QSize leastClient_{0, 0};
};

}  // namespace ui::qt
