// Where a window stands and what the program asks for it, without a desktop: sequences of the
// window system's news, as window managers tell them on a real desktop (one row each), run through
// the placement a window has. The row's form takes what the placement has it take, and its Resize
// keeps a least size where the row gives one (as the navigator's and the registry view's do); the
// row's window manager is the sequence itself. Each row checks the requests the program made, the
// model's place and size at the end, and the placement's state; where it says so, every place and
// size the model took on the way, the requests sent, the frames learned for the window's kind, and
// the times the window went to the window system. After each piece of news, the placement waits for nothing that is due
// already (it would be read again at once, and again: the program would spin); and once every wait it keeps has been
// read out, it keeps none.
#include "platform/ui/qt/DesktopPlacement.h"

#include <gtest/gtest.h>

#include <QMargins>
#include <QRect>
#include <QString>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using ui::qt::DesktopPlacement;
using ui::qt::Standing;
using State = DesktopPlacement::State;

std::string text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}
std::string text(const QMargins& m) {
  return QStringLiteral("%1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom()).toStdString();
}

// One piece of news, at a time in milliseconds.
struct Step {
  enum Kind {
    Appear,    // the model's show is done: the window goes to the window system
    Mapped,    // the X server maps it
    Unmapped,  // it no longer shows (minimised, or a window manager lets it go)
    Stands,    // it stands at `client` in `frame` (read from the X server)
    Model,     // the program moves or sizes the window: its outer edge at `client`
    Hide,      // the model hides it
    Send,      // the event loop runs: the request pending is sent, to a window `normal` or not
    Hold,      // the window manager's hold of the window is read: `held` or let go, `mapped` or not
  };
  Kind kind = Appear;
  int64_t at = 0;
  QRect client{};
  QMargins frame{};
  bool normal = true;  // neither minimised nor maximised
  bool told = true;    // the frame is the one the window manager tells (else the one drawn)
  // The window manager tells no frame at all (else it tells frames, this window's or not yet), and
  // the border it drew on the window itself is `border` wide (the frame it drew is around it).
  bool tellsNone = false;
  int border = 0;
  bool held = false;             // the window manager holds it maximised, which the window has yet to hear
  bool fromLastShowing = false;  // the window manager holds the window from its last showing
  bool mapped = false;           // the X server has the window mapped
};

Step appear(int64_t at = 0) { return {.kind = Step::Appear, .at = at}; }
Step mapped(int64_t at = 0) { return {.kind = Step::Mapped, .at = at}; }
Step unmapped(int64_t at = 0) { return {.kind = Step::Unmapped, .at = at}; }
Step hide(int64_t at = 0) { return {.kind = Step::Hide, .at = at}; }
Step stands(int64_t at, const QRect& client, const QMargins& frame, bool normal = true) {
  return {.kind = Step::Stands, .at = at, .client = client, .frame = frame, .normal = normal};
}
// It stands in a frame the window manager has yet to tell (the one drawn stands in for it).
Step untold(int64_t at, const QRect& client, const QMargins& drawn) {
  return {.kind = Step::Stands, .at = at, .client = client, .frame = drawn, .told = false};
}
// It stands under a window manager that tells no frame: in the frame it drew around the window, and
// a border `border` wide that it drew on the window itself.
Step drawn(int64_t at, const QRect& client, const QMargins& drawn, int border = 0) {
  return {.kind = Step::Stands,
          .at = at,
          .client = client,
          .frame = drawn,
          .told = false,
          .tellsNone = true,
          .border = border};
}
Step model(int64_t at, const QRect& outer) { return {.kind = Step::Model, .at = at, .client = outer}; }
Step send(int64_t at, bool normal = true) { return {.kind = Step::Send, .at = at, .normal = normal}; }
// The model's show is done while the window manager, busy, still holds the window from its last
// showing.
Step appearHeld(int64_t at = 0) { return {.kind = Step::Appear, .at = at, .fromLastShowing = true}; }
// The window manager's hold of the window: it holds it still, or has let it go, the window mapped
// or not.
Step stillHeld(int64_t at) { return {.kind = Step::Hold, .at = at, .fromLastShowing = true}; }
Step letGo(int64_t at, bool mapped = false) { return {.kind = Step::Hold, .at = at, .mapped = mapped}; }
// Minimised or maximised, at `client` in `frame`.
Step notNormal(int64_t at, const QRect& client, const QMargins& frame) { return stands(at, client, frame, false); }
// Maximised by the window manager, at `client` in `frame`, before the window has heard of it.
Step heldMaximised(int64_t at, const QRect& client, const QMargins& frame) {
  return {.kind = Step::Stands, .at = at, .client = client, .frame = frame, .held = true};
}

// The frames of the window managers the rows stand for: openbox's (a title bar of 24 and borders of
// 1), fluxbox's and fvwm's (a title bar of 28 and borders of 5), and none (no window manager).
const QMargins Openbox(1, 24, 1, 1), Fvwm(5, 28, 5, 5), None;
// The frame openbox draws around a maximised window: its title bar alone.
const QMargins OpenboxMaximised(0, 19, 0, 0);
// The frame metacity draws around a window before it tells it: invisible borders to grab around the
// frame it tells.
const QMargins Invisible(11, 34, 11, 11);
// The frame matchbox draws around a dialog and tells nowhere (a title bar of 20, borders of 4).
const QMargins Matchbox(4, 20, 4, 4);

using Rects = std::vector<QRect>;
using Frames = std::vector<QMargins>;

struct Row {
  const char* name = "";
  QRect shown{};                          // the model's outer edge as it shows the window
  DesktopPlacement::Expected expected{};  // the frame expected before it shows
  std::vector<Step> steps{};
  // At the end:
  std::vector<QRect> asked{};  // the client rectangles asked of the window manager, in order
  QRect model{};               // the model's place and size
  State state = State::Standing;
  QSize least{0, 0};        // the form's Resize keeps no outer size below this (none: 0 x 0)
  QSize leastClient{0, 0};  // the least client area the window manager is told at the end
  bool bordered = true;
  int resizes = -1;  // how often the form's Resize was raised by what it took (-1: not checked)
  // Where given: every outer edge the model took, in order; the requests sent; the frames learned.
  std::optional<std::vector<QRect>> taken{};
  std::optional<std::vector<QRect>> sent{};
  std::optional<std::vector<QMargins>> learned{};
  // Whether the window manager is learned to place a window by its client area.
  bool byClientArea = false;
  // Where given: the times the window went to the window system (mapped, or mapped again).
  std::optional<std::vector<int64_t>> mapsAt{};
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// What a window placed by its client area expects where the window manager told its frame, and
// one placed by its frame's corner where it did not (it expects the largest frame drawn so far).
DesktopPlacement::Expected told(const QMargins& f) { return {f, true, true}; }
DesktopPlacement::Expected notTold(const QMargins& largestSoFar = {}) { return {largestSoFar, false, false}; }

class DesktopPlacementTest : public ::testing::TestWithParam<Row> {
 protected:
  // Carries out a decision as FormWindow does: the form takes what stands, and its Resize keeps the
  // row's least size, its width first, then its height (each a change of the model, as a form's
  // Resize makes them); then where the model ends is told. The request is noted.
  void carryOut(const DesktopPlacement::Decision& d, int64_t at) {
    if (d.learn) learned_.push_back(*d.learn);
    byClientArea_ = byClientArea_ || d.byClientArea;
    if (d.take) {
      const QRect given = d.take->outer;
      taken_.push_back(given);
      QRect now = given;
      if (d.take->resize()) {
        ++resizes_;
        if (now.width() < row().least.width()) {
          now.setWidth(row().least.width());
          carryOut(p_.model(now, at), at);
        }
        if (now.height() < row().least.height()) {
          now.setHeight(row().least.height());
          carryOut(p_.model(now, at), at);
        }
      }
      model_ = now;
      carryOut(p_.taken(given, now, at), at);
    }
    if (d.ask) asked_.push_back(*d.ask);
  }
  const Row& row() const { return GetParam(); }

  // What the window system has: the frame the window manager tells on the window, or the one it drew
  // where it has yet to tell it or tells none.
  static Standing standingOf(const Step& s) {
    Standing read = Standing::read(s.client, s.told ? std::optional<QMargins>(s.frame) : std::nullopt, s.frame,
                                   !s.tellsNone, s.border);
    read.normal = !s.held;
    return read;
  }
  void stands(const Step& s, int64_t at) {
    carryOut(p_.stands(standingOf(s), s.normal, at), at);
    lastStanding_ = s;
  }
  // The window manager's hold read, as FormWindow reads it; a map the placement decides is noted.
  void holds(bool held, bool mapped, int64_t at) {
    if (p_.hold(held, mapped, at)) mapsAt_.push_back(at);
  }
  // Runs the row's steps; after each, nothing the placement waits for is due already.
  void run() {
    const Row& r = row();
    model_ = r.shown;
    const DesktopPlacement::Decision shown = p_.show(r.shown, r.expected, 0);
    ASSERT_TRUE(shown.place.has_value());
    for (const Step& s : r.steps) {
      switch (s.kind) {
        case Step::Appear:
          if (p_.appear(s.fromLastShowing, s.at)) mapsAt_.push_back(s.at);
          break;
        case Step::Hold:
          holds(s.fromLastShowing, s.mapped, s.at);
          break;
        case Step::Mapped:
          p_.mapped(s.at);
          break;
        case Step::Unmapped:
          p_.unmapped();
          break;
        case Step::Hide:
          p_.hide();
          lastStanding_.reset();
          break;
        case Step::Stands:
          stands(s, s.at);
          break;
        case Step::Model:
          model_ = s.client;
          carryOut(p_.model(s.client, s.at), s.at);
          break;
        case Step::Send:
          if (const std::optional<QRect> sent = p_.send(s.normal)) sent_.push_back(*sent);
          break;
      }
      if (const std::optional<int64_t> due = p_.deadline()) {
        ASSERT_GT(*due, s.at) << "waits, at " << s.at << ", for a time that has passed: read again at once";
      }
    }
  }

  DesktopPlacement p_{GetParam().bordered};
  QRect model_;
  std::vector<QRect> asked_, sent_, taken_;
  std::vector<QMargins> learned_;
  bool byClientArea_ = false;
  std::vector<int64_t> mapsAt_;
  std::optional<Step> lastStanding_;
  int resizes_ = 0;
};

template <typename T>
std::vector<std::string> texts(const std::vector<T>& all) {
  std::vector<std::string> t;
  for (const T& one : all) t.push_back(text(one));
  return t;
}

TEST_P(DesktopPlacementTest, RunsAsTheWindowManagerTells) {
  const Row& r = row();
  run();
  if (HasFatalFailure()) return;
  EXPECT_EQ(texts(asked_), texts(r.asked)) << "the requests";
  EXPECT_EQ(text(model_), text(r.model)) << "the model's place and size";
  EXPECT_EQ(DesktopPlacement::text(p_.state()), DesktopPlacement::text(r.state));
  EXPECT_EQ(p_.leastClient(), r.leastClient);
  if (r.resizes >= 0) {
    EXPECT_EQ(resizes_, r.resizes) << "the form's Resize raised by what it took";
  }
  if (r.taken) {
    EXPECT_EQ(texts(taken_), texts(*r.taken)) << "every place and size the model took";
  }
  if (r.sent) {
    EXPECT_EQ(texts(sent_), texts(*r.sent)) << "the requests sent";
  }
  if (r.learned) {
    EXPECT_EQ(texts(learned_), texts(*r.learned)) << "the frames learned for the window's kind";
  }
  EXPECT_EQ(byClientArea_, r.byClientArea) << "learned to place a window by its client area";
  if (r.mapsAt) {
    EXPECT_EQ(mapsAt_, *r.mapsAt) << "the times the window went to the window system";
  }
}

// Nothing more comes from the window system: each wait the placement keeps ends where it is due
// (what stands is read again then, as FormWindow does), and then it keeps none.
TEST_P(DesktopPlacementTest, EveryWaitEnds) {
  run();
  if (HasFatalFailure()) return;
  // A window that waits for the window manager to let it go is read as still held.
  const bool withdrawing = p_.state() == State::Withdrawing;
  for (int reads = 0; reads < 3 && p_.deadline() && (lastStanding_ || p_.state() == State::Withdrawing); ++reads) {
    const int64_t at = *p_.deadline();
    if (p_.state() == State::Withdrawing)
      holds(true, false, at);
    else
      stands(*lastStanding_, at);
    if (const std::optional<int64_t> due = p_.deadline()) {
      ASSERT_GT(*due, at) << "waits, at " << at << ", for a time that has passed: read again at once";
    }
  }
  // A window that does not stand (its frame does not show yet) is read when it shows.
  if (lastStanding_ || withdrawing) {
    EXPECT_FALSE(p_.deadline()) << "still waits after every wait has ended, in state "
                                << DesktopPlacement::text(p_.state());
  }
}

// Client rectangles where a frame puts the outer edge `outer`.
QRect inside(const QRect& outer, const QMargins& f) { return outer.marginsRemoved(f); }

const QRect Main(60, 40, 800, 600);  // a window's outer edge, stored so
const QRect Least(100, 80, 450, 267);

const Row Rows[] = {
    // Told before it shows (openbox, metacity): placed by its client area, it opens where the model
    // has it and nothing is asked.
    {.name = "ToldBeforeItShowsOpensAsPlaced",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox)},
     .model = Main,
     .resizes = 0},
    // The window manager keeps the title bar on the screen: its place is taken, its size the model's.
    {.name = "TheWindowManagersPlaceAtTheFirstStandingIsTaken",
     .shown = QRect(-100, -100, 800, 600),
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, QRect(1, 24, 798, 575), Openbox)},
     .model = QRect(0, 0, 800, 600)},
    // Not told before it shows (fluxbox, fvwm, twm, a stalled window manager): placed by its frame's
    // corner at the model's size less the largest frame drawn so far (none at first); it stands in
    // another frame, and its one correction asks for the model's size where it stands. The model
    // keeps its place and size.
    {.name = "NotToldItIsCorrectedOnce",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm),
               stands(30, QRect(65, 68, 790, 567), Fvwm)},
     .asked = {QRect(65, 68, 790, 567)},
     .model = Main,
     .resizes = 1},
    // The stale configure after the correction (fvwm, fluxbox): the window manager tells the size
    // before the request once more before it carries the request out. The model takes nothing
    // meanwhile, and ends at its own size: start after start, the window is stored so and does not
    // grow by a frame each start.
    {.name = "AStaleConfigureAfterTheCorrectionIsNotTaken",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm), stands(5, QRect(65, 68, 800, 600), Fvwm),
               stands(9, QRect(65, 68, 800, 600), Fvwm), stands(40, QRect(65, 68, 790, 567), Fvwm)},
     .asked = {QRect(65, 68, 790, 567)},
     .model = Main,
     .taken = Rects{Main}},
    // The window manager does not carry the correction out in time (it is busy): what stands is
    // taken once the request's time has run out, and when it carries the request out after all,
    // that is taken too. One request.
    {.name = "ACorrectionCarriedOutLateIsTakenWhenItComes",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm),
               stands(500, QRect(65, 68, 800, 600), Fvwm), stands(1002, QRect(65, 68, 800, 600), Fvwm),
               stands(1500, QRect(65, 68, 790, 567), Fvwm)},
     .asked = {QRect(65, 68, 790, 567)},
     .model = Main,
     .taken = Rects{Main, QRect(60, 40, 810, 633), Main}},
    // A window manager stopped as the window opens (openbox stalled): it maps the window and frames
    // it seconds later, in the frame expected; nothing is asked.
    {.name = "AStalledWindowManagerAsksNothingOfAWindowPlacedRight",
     .shown = Main,
     .expected = notTold(Openbox),
     .steps = {appear(), mapped(3000), stands(3001, QRect(61, 64, 798, 575), Openbox),
               stands(3003, QRect(61, 64, 798, 575), Openbox)},
     .model = Main},
    // ... in another frame: one correction, and nothing taken before it is carried out.
    {.name = "AStalledWindowManagerThatDrawsAnotherFrameCorrectsOnce",
     .shown = QRect(60, 40, 400, 300),
     .expected = notTold(Openbox),
     .steps = {appear(), mapped(3000), stands(3001, QRect(61, 60, 398, 275), QMargins(1, 20, 1, 1)),
               stands(3002, QRect(61, 60, 398, 275), QMargins(1, 20, 1, 1)),
               stands(3040, QRect(61, 60, 398, 279), QMargins(1, 20, 1, 1))},
     .asked = {QRect(61, 60, 398, 279)},
     .model = QRect(60, 40, 400, 300)},
    // A window manager that has told frames before, whose answer for this kind came late (openbox,
    // stopped as the window opens): placed by its client area at the frame expected, it is corrected
    // where it stands in another frame, by its client area as it was placed.
    {.name = "AWindowManagerThatAnswersLateCorrectsByTheClientArea",
     .shown = QRect(60, 40, 400, 300),
     .expected = {QMargins(1, 20, 1, 5), false, true},
     .steps = {appear(), mapped(3000), stands(3001, QRect(61, 60, 398, 275), QMargins(1, 20, 1, 1)),
               stands(3040, QRect(61, 60, 398, 279), QMargins(1, 20, 1, 1))},
     .asked = {QRect(61, 60, 398, 279)},
     .model = QRect(60, 40, 400, 300)},
    // A window manager that tells no frame and draws a window's border on the window itself (dwm): the
    // border is the frame, its outer corner where the window was placed by it, the client area
    // inside. The one correction asks for the model's size inside the border; the model keeps its
    // place and size (it neither grows by the border nor moves into it, start after start).
    {.name = "ABorderOnTheWindowItselfIsItsFrame",
     .shown = Least,
     .expected = notTold(),
     .steps = {appear(), mapped(1), drawn(2, QRect(101, 81, 450, 267), None, 1),
               drawn(30, QRect(101, 81, 448, 265), None, 1)},
     .asked = {QRect(101, 81, 448, 265)},
     .model = Least,
     .learned = Frames{QMargins(1, 1, 1, 1), QMargins(1, 1, 1, 1)}},
    // A window manager that tells no frame and puts a window's client area where the window asked for
    // its frame's corner, whatever its gravity (matchbox): the one correction asks for the model's
    // place and size, the frame's corner where the model has it, and the window manager is learned
    // to place windows by their client area. The model keeps its place and size (it does not move
    // up and left by the frame, start after start).
    {.name = "AClientAreaPutAtTheCornerAskedIsMovedByItsFrameOnce",
     .shown = Least,
     .expected = notTold(Matchbox),
     .steps = {appear(), mapped(1), drawn(2, QRect(100, 80, 442, 243), Matchbox),
               drawn(30, QRect(104, 100, 442, 243), Matchbox)},
     .asked = {QRect(104, 100, 442, 243)},
     .model = Least,
     .learned = Frames{Matchbox, Matchbox},
     .byClientArea = true},
    // ... at the size another gave it meanwhile (the user, or the window manager keeping it on the
    // screen), which is the window's.
    {.name = "AClientAreaPutAtTheCornerAskedAndSizedByAnotherKeepsThatSize",
     .shown = Least,
     .expected = notTold(Matchbox),
     .steps = {appear(), mapped(1), drawn(2, QRect(100, 80, 400, 200), Matchbox),
               drawn(30, QRect(104, 100, 400, 200), Matchbox)},
     .asked = {QRect(104, 100, 400, 200)},
     .model = QRect(100, 80, 408, 224),
     .resizes = 1,
     .learned = Frames{Matchbox, Matchbox},
     .byClientArea = true},
    // ... so also where the model moved the window before its first standing: asked for that place.
    {.name = "AClientAreaPutAtTheCornerAskedAfterTheModelMovedItIsAskedForTheMove",
     .shown = Least,
     .expected = notTold(Matchbox),
     .steps = {appear(), mapped(1), model(2, QRect(200, 150, 450, 267)), drawn(3, QRect(100, 80, 442, 243), Matchbox),
               drawn(30, QRect(204, 170, 442, 243), Matchbox)},
     .asked = {QRect(204, 170, 442, 243)},
     .model = QRect(200, 150, 450, 267),
     .learned = Frames{Matchbox, Matchbox},
     .byClientArea = true},
    // A window placed by its client area, no frame expected (none drawn yet), whose client area stands
    // where it was placed: the window manager put it there as asked, and its one correction asks for
    // the model's size where it stands (the place is the window manager's).
    {.name = "AWindowPlacedByItsClientAreaIsCorrectedWhereItStands",
     .shown = Main,
     .expected = {None, false, true},
     .steps = {appear(), mapped(1), stands(2, Main, Openbox), stands(30, QRect(60, 40, 798, 575), Openbox)},
     .asked = {QRect(60, 40, 798, 575)},
     .model = QRect(59, 16, 800, 600)},
    // A window manager that lists the frames it tells, but never answers, never frames and never tells
    // a frame (the tests' silent one): the frame is waited for, then the one drawn (none) is taken;
    // it stands as placed, and nothing is asked.
    {.name = "AWindowManagerThatNeverFramesAsksNothing",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), untold(2, Main, None), untold(1001, Main, None)},
     .model = Main,
     .learned = Frames{None}},
    // The frame told late: the window shows in its frame before the window manager tells the frame
    // (the one it drew stands in for it, invisible borders and all). The frame told is waited for,
    // and the window, placed right, is asked nothing.
    {.name = "AFrameToldLateIsWaitedFor",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), untold(2, inside(Main, Openbox), QMargins(11, 34, 11, 11)),
               stands(3, inside(Main, Openbox), Openbox)},
     .model = Main},
    // A window manager that tells frames but never this window's: after a while the frame drawn is
    // taken.
    {.name = "AFrameNeverToldIsTakenAsDrawnAfterAWhile",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), untold(2, inside(Main, Openbox), QMargins(11, 34, 11, 11)),
               untold(1001, inside(Main, Openbox), QMargins(11, 34, 11, 11))},
     .asked = {QRect(61, 64, 778, 555)},
     .model = QRect(50, 30, 800, 600),
     .state = State::Asked},
    // A window mapped in a frame that does not show yet (metacity maps its frames late): nothing is
    // read until it stands.
    {.name = "AWindowInAFrameThatShowsLateWaits",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1)},
     .model = Main,
     .state = State::Mapped},
    // Asked again for where it stands, it would undo a request the window manager has yet to carry
    // out: a window that stands as the model has it is asked nothing.
    {.name = "AWindowThatStandsAsTheModelHasItIsAskedNothing",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox),
               stands(3, inside(Main, Openbox), Openbox), model(4, Main)},
     .model = Main},
    // The user moves and sizes the window: both are taken at once.
    {.name = "TheUsersMoveAndSizeAreTaken",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox),
               stands(900, QRect(201, 124, 698, 475), Openbox)},
     .model = QRect(200, 100, 700, 500),
     .resizes = 1},
    // The user moves the window while its correction is pending: the move is not taken before the
    // request's time has run out, nor asked back; then it is taken.
    {.name = "TheUsersMoveDuringACorrectionIsTakenAfterIt",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm),
               stands(300, QRect(205, 128, 800, 600), Fvwm), stands(1002, QRect(205, 128, 800, 600), Fvwm)},
     .asked = {QRect(65, 68, 790, 567)},
     .model = QRect(200, 100, 810, 633)},
    // The user sizes the window before its first standing (its frame not told yet): what stands is
    // the window's, not corrected back to the model's size.
    {.name = "TheUsersSizeBeforeTheFirstStandingIsTaken",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), untold(2, Main, None), untold(300, QRect(200, 100, 700, 500), None),
               untold(1001, QRect(200, 100, 700, 500), None)},
     .model = QRect(200, 100, 700, 500),
     .resizes = 1},
    // The program moves the window while its request is pending: asked anew, the last one counts.
    {.name = "AMoveWhileARequestIsPendingAsksAnew",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox), model(10, QRect(10, 10, 800, 600)),
               model(11, QRect(20, 20, 800, 600)), stands(12, QRect(11, 34, 798, 575), Openbox),
               stands(13, QRect(21, 44, 798, 575), Openbox)},
     .asked = {QRect(11, 34, 798, 575), QRect(21, 44, 798, 575)},
     .model = QRect(20, 20, 800, 600)},
    // The program moves the window while it is mapped in a frame that does not show yet: its first
    // standing asks for that place.
    {.name = "AMoveBeforeTheFirstStandingIsAskedThen",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), model(2, QRect(10, 10, 800, 600)), stands(3, inside(Main, Openbox), Openbox)},
     .asked = {QRect(11, 34, 798, 575)},
     .model = QRect(10, 10, 800, 600),
     .state = State::Asked},
    // A frame told for a window that the model hides is not taken.
    {.name = "AHiddenWindowTakesNothing",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox), hide(3),
               stands(4, QRect(0, 0, 798, 575), Openbox)},
     .model = Main,
     .state = State::Hidden},
    // A window manager started after the window showed without one: the client area stays where it
    // stands, the model takes the frame around it, its Resize is not raised (its client area is as
    // large as before).
    {.name = "AWindowManagerStartedAfterTheWindowFramesItAroundItsClientArea",
     .shown = Main,
     .expected = told(None),
     .steps = {appear(), mapped(1), stands(2, Main, None), unmapped(3000), mapped(3001), stands(3002, Main, Openbox)},
     .model = Main.marginsAdded(Openbox),
     .resizes = 0},
    // A window manager replaced by another (openbox --replace, or ended and started anew): the one
    // that goes lets the window go (it stands unframed a while), the next frames it anew. No size of
    // the client area changes, and nothing is asked.
    {.name = "AReplacedWindowManagerChangesNoClientArea",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox), unmapped(5000),
               stands(5001, inside(Main, Openbox), None), mapped(5002), stands(5003, inside(Main, Openbox), None),
               unmapped(5100), mapped(5101), stands(5102, inside(Main, Openbox), Fvwm)},
     .model = inside(Main, Openbox).marginsAdded(Fvwm),
     .resizes = 0},
    // So also a window at its least size (its Resize keeps it): it neither grows nor shrinks by a
    // frame, and keeps its least client area whatever frame comes.
    {.name = "AWindowAtItsLeastSizeKeepsItsClientAreaAtAChangeOfWindowManager",
     .shown = Least,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Least, Openbox), Openbox),
               stands(900, QRect(101, 104, 300, 200), Openbox), stands(902, inside(Least, Openbox), Openbox),
               unmapped(5000), stands(5001, inside(Least, Openbox), None), mapped(5002),
               stands(5003, inside(Least, Openbox), None), stands(5100, inside(Least, Openbox), Openbox)},
     .asked = {inside(Least, Openbox)},
     .model = Least,
     .least = Least.size(),
     .leastClient = inside(Least, Openbox).size()},
    // The user sizes the window below its least size: the form keeps its least, which the window is
    // asked for (once) and told as its least size from now on.
    {.name = "AResizeBelowTheLeastSizeEndsAtIt",
     .shown = Least,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Least, Openbox), Openbox),
               stands(900, QRect(101, 104, 300, 200), Openbox), stands(930, inside(Least, Openbox), Openbox)},
     .asked = {inside(Least, Openbox)},
     .model = Least,
     .least = Least.size(),
     .leastClient = inside(Least, Openbox).size()},
    // Minimised and maximised, the model keeps the place and size of the normal state; restored, it
    // stands as before.
    {.name = "AMaximisedWindowKeepsItsNormalPlace",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox),
               stands(100, QRect(1, 24, 1022, 743), Openbox, false), unmapped(200), mapped(300),
               stands(301, inside(Main, Openbox), Openbox)},
     .model = Main},
    {.name = "AWindowShownMaximisedTakesNothing",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, QRect(1, 24, 1022, 743), Openbox, false)},
     .model = Main,
     .state = State::Mapped},
    // The window manager maximises the window as it maps it, and the window has yet to hear of it as
    // it first stands: what stands is not the window's normal place and size, and is not taken.
    {.name = "AWindowHeldMaximisedBeforeItHearsOfItTakesNothing",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), heldMaximised(2, QRect(0, 19, 1024, 749), Openbox),
               notNormal(3, QRect(0, 19, 1024, 749), OpenboxMaximised), stands(3000, inside(Main, Openbox), Openbox)},
     .model = Main,
     .taken = Rects{}},
    // Maximised by the window manager at its map (openbox, by an application rule; it told the frame
    // of the maximised window before it showed, and the window went by its client area in that
    // frame), then made normal: the window manager puts it back where it went, in another frame. Its
    // first standing is its first in its normal state, and the window manager had no place of its
    // own for it: it is asked for the model's place and size in that frame, once; it neither grows
    // nor moves.
    {.name = "AWindowMaximisedAtItsMapIsAskedForTheModelsPlaceOnceNormal",
     .shown = Main,
     .expected = told(OpenboxMaximised),
     .steps = {appear(), mapped(1), notNormal(2, QRect(0, 19, 1024, 749), OpenboxMaximised),
               stands(3000, inside(Main, OpenboxMaximised), Openbox), send(3001),
               stands(3010, inside(Main, Openbox), Openbox)},
     .asked = {inside(Main, Openbox)},
     .model = Main,
     .taken = Rects{Main},
     .sent = Rects{inside(Main, Openbox)}},
    // Maximised by the user as it goes to a window manager that is stopped (openbox), placed by its
    // frame's corner: made normal, the window manager puts its client area at the frame's corner.
    {.name = "AWindowMaximisedBeforeItsFirstStandingIsAskedForTheModelsPlaceOnceNormal",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(3000), notNormal(3001, QRect(0, 19, 1024, 749), OpenboxMaximised),
               stands(5000, Main, Openbox), stands(5010, inside(Main, Openbox), Openbox)},
     .asked = {inside(Main, Openbox)},
     .model = Main},
    // Maximised while its correction is pending, the window manager not carrying it out (metacity
    // keeps a maximised window's size): the request ends at its bound, and once the window is normal
    // again it is asked again, once; nothing is taken meanwhile.
    {.name = "ACorrectionPendingAsTheWindowIsMaximisedIsAskedAgainOnceItIsNormal",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm), send(3),
               notNormal(50, QRect(0, 19, 1024, 749), OpenboxMaximised),
               notNormal(1002, QRect(0, 19, 1024, 749), OpenboxMaximised), stands(3000, QRect(65, 68, 800, 600), Fvwm),
               send(3001), stands(3010, QRect(65, 68, 790, 567), Fvwm)},
     .asked = {QRect(65, 68, 790, 567), QRect(65, 68, 790, 567)},
     .model = Main,
     .taken = Rects{Main},
     .sent = Rects{QRect(65, 68, 790, 567), QRect(65, 68, 790, 567)}},
    // ... carried out meanwhile (it stands as asked once normal): not asked again.
    {.name = "ACorrectionCarriedOutWhileTheWindowWasMaximisedIsNotAskedAgain",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm), send(3),
               notNormal(50, QRect(0, 19, 1024, 749), OpenboxMaximised),
               notNormal(1002, QRect(0, 19, 1024, 749), OpenboxMaximised), stands(3000, QRect(65, 68, 790, 567), Fvwm)},
     .asked = {QRect(65, 68, 790, 567)},
     .model = Main,
     .taken = Rects{Main}},
    // Maximised before its correction was sent: it is not sent, and is asked once the window is
    // normal again.
    {.name = "ACorrectionNotSentToAMaximisedWindowIsAskedOnceItIsNormal",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm), send(3, false),
               notNormal(4, QRect(0, 19, 1024, 749), OpenboxMaximised), stands(3000, QRect(65, 68, 800, 600), Fvwm),
               send(3001), stands(3010, QRect(65, 68, 790, 567), Fvwm)},
     .asked = {QRect(65, 68, 790, 567), QRect(65, 68, 790, 567)},
     .model = Main,
     .taken = Rects{Main},
     .sent = Rects{QRect(65, 68, 790, 567)}},
    // A window without a border has no frame, whatever the window manager tells.
    {.name = "AWindowWithoutABorderHasNoFrame",
     .shown = Main,
     .expected = notTold(Openbox),
     .steps = {appear(), mapped(1), stands(2, Main, Openbox)},
     .model = Main,
     .bordered = false},
    // --- A window manager that lists the frames it tells and never tells one (the tests' silent one,
    // or one that names itself and never answers): its frame is waited for after the map, then the
    // one drawn (none) is taken, as where no window manager tells frames.
    // The user's move reaches the model at any time after.
    {.name = "TheUsersMoveUnderAWindowManagerThatNeverTellsAFrameIsTaken",
     .shown = Least,
     .expected = notTold(),
     .steps = {appear(), mapped(1), untold(2, Least, None), untold(1001, Least, None),
               untold(5000, QRect(217, 167, 450, 267), None)},
     .model = QRect(217, 167, 450, 267),
     .least = Least.size(),
     .resizes = 0},
    // So does the user's size; below the least size it ends at it, as with no window manager.
    {.name = "ASizeBelowTheLeastUnderAWindowManagerThatNeverTellsAFrameEndsAtIt",
     .shown = Least,
     .expected = notTold(),
     .steps = {appear(), mapped(1), untold(2, Least, None), untold(1001, Least, None),
               untold(5000, QRect(100, 80, 300, 150), None), untold(5010, Least, None)},
     .asked = {Least},
     .model = Least,
     .least = Least.size(),
     .leastClient = Least.size(),
     .taken = Rects{QRect(100, 80, 300, 150)}},
    // A request of the program ends when it is carried out, though no frame is told.
    {.name = "ARequestUnderAWindowManagerThatNeverTellsAFrameEndsWhenCarriedOut",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), untold(2, Main, None), untold(1001, Main, None),
               model(3000, QRect(10, 10, 800, 600)), untold(3010, QRect(10, 10, 800, 600), None)},
     .asked = {QRect(10, 10, 800, 600)},
     .model = QRect(10, 10, 800, 600)},
    // A window maximised while a request is pending: the request ends at its bound, and nothing is
    // taken (the model keeps the place and size of its normal state).
    {.name = "ARequestPendingAsTheWindowIsMaximisedEndsAtItsBound",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox), model(3000, QRect(10, 10, 800, 600)),
               notNormal(3005, QRect(1, 24, 1022, 743), Openbox), notNormal(4000, QRect(1, 24, 1022, 743), Openbox)},
     .asked = {QRect(11, 34, 798, 575)},
     .model = QRect(10, 10, 800, 600),
     .taken = Rects{}},
    // A window manager that never carries out a request (here the correction of a window at its least
    // size, drawn in a thinner frame than the largest so far): it is asked once, and what then stands
    // is the window's, taken without its Resize keeping a larger size again; it is asked nothing more.
    {.name = "ARequestNeverCarriedOutIsAskedOnce",
     .shown = Least,
     .expected = notTold(Fvwm),
     .steps = {appear(), mapped(1), stands(2, QRect(101, 104, 440, 234), Openbox),
               stands(1002, QRect(101, 104, 440, 234), Openbox), stands(2002, QRect(101, 104, 440, 234), Openbox),
               stands(3002, QRect(101, 104, 440, 234), Openbox)},
     .asked = {QRect(101, 104, 448, 242)},
     .model = QRect(100, 80, 442, 259),
     .least = Least.size(),
     .taken = Rects{Least, QRect(100, 80, 442, 259), QRect(100, 80, 442, 259)}},
    // A window at its least size, its window manager replaced by one whose frame is thinner: the
    // client area stays as it stands, and the form's Resize, raised for the outer size that shrank,
    // keeps its least size, which the window is asked for.
    {.name = "AThinnerFrameKeepsTheLeastSize",
     .shown = Least,
     .expected = told(Fvwm),
     .steps = {appear(), mapped(1), stands(2, inside(Least, Fvwm), Fvwm), unmapped(5000), mapped(5001),
               stands(5002, inside(Least, Fvwm), Openbox), stands(5040, QRect(105, 108, 448, 242), Openbox)},
     .asked = {QRect(105, 108, 448, 242)},
     .model = QRect(104, 84, 450, 267),
     .least = Least.size(),
     .leastClient = QSize(448, 242),
     .resizes = 1},
    // The program moves the window and maximises it at once: the request is not sent to the maximised
    // window (openbox would make it normal to carry it out) and ends; once the window is normal again
    // the model's place is asked for, and sent.
    {.name = "ARequestIsNotSentToAWindowNoLongerNormal",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox), model(3000, QRect(10, 10, 800, 600)),
               send(3001, false), notNormal(3002, QRect(1, 24, 1022, 743), Openbox),
               stands(5000, inside(Main, Openbox), Openbox), model(5000, QRect(10, 10, 800, 600)), send(5001),
               stands(5010, QRect(11, 34, 798, 575), Openbox)},
     .asked = {QRect(11, 34, 798, 575), QRect(11, 34, 798, 575)},
     .model = QRect(10, 10, 800, 600),
     .sent = Rects{QRect(11, 34, 798, 575)}},
    // --- Off the desktop and back.
    // A window manager that ends while a request is pending lets the window go: the request ends, and
    // once the next window manager has framed the window it is asked again, once; the frame around
    // the client area is taken as it comes.
    {.name = "ARequestEndsWhenTheWindowManagerLetsTheWindowGo",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox), model(3000, QRect(10, 10, 800, 600)),
               unmapped(3001), mapped(3002), stands(3003, inside(Main, Openbox), Fvwm),
               stands(3010, QRect(11, 34, 798, 575), Fvwm)},
     .asked = {QRect(11, 34, 798, 575), QRect(11, 34, 798, 575)},
     .model = QRect(11, 34, 798, 575).marginsAdded(Fvwm),
     .resizes = 0},
    // Minimised while its correction is pending (the window manager takes it off the desktop before
    // the request is sent, or before it carries it out): once the window is back, the correction is
    // asked again, once, and nothing is taken meanwhile.
    {.name = "ACorrectionPendingAsTheWindowIsMinimisedIsAskedAgainOnceItIsBack",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), stands(2, QRect(65, 68, 800, 600), Fvwm), unmapped(10), send(11), mapped(2000),
               stands(2001, QRect(65, 68, 800, 600), Fvwm), send(2002), stands(2010, QRect(65, 68, 790, 567), Fvwm)},
     .asked = {QRect(65, 68, 790, 567), QRect(65, 68, 790, 567)},
     .model = Main,
     .taken = Rects{Main},
     .sent = Rects{QRect(65, 68, 790, 567)}},
    // Let go, the window stands in no frame a while: that is waited for, and the next window
    // manager's frame, told late, too; the model takes the frame told alone.
    {.name = "AWindowLetGoWaitsForTheNextWindowManagersFrame",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox), unmapped(5000),
               stands(5001, inside(Main, Openbox), None), mapped(5002), stands(5003, inside(Main, Openbox), None),
               unmapped(5100), mapped(5101), untold(5102, inside(Main, Openbox), Invisible),
               stands(5103, inside(Main, Openbox), Fvwm)},
     .model = inside(Main, Openbox).marginsAdded(Fvwm),
     .resizes = 0,
     .taken = Rects{inside(Main, Openbox).marginsAdded(Fvwm)}},
    // Let go by a window manager that ends, and no other comes: after the wait for the next one (a
    // restart takes seconds on a busy machine; nothing changes meanwhile) the window stands in no
    // frame; one at its least size grows to it.
    {.name = "AWindowLetGoByTheLastWindowManagerKeepsItsLeastSize",
     .shown = Least,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Least, Openbox), Openbox), unmapped(5000),
               stands(5001, inside(Least, Openbox), None), mapped(5002), stands(5003, inside(Least, Openbox), None),
               stands(6002, inside(Least, Openbox), None), stands(10001, inside(Least, Openbox), None),
               stands(10002, inside(Least, Openbox), None), stands(10010, QRect(101, 104, 450, 267), None)},
     .asked = {QRect(101, 104, 450, 267)},
     .model = QRect(101, 104, 450, 267),
     .least = Least.size(),
     .leastClient = Least.size(),
     .taken = Rects{inside(Least, Openbox)}},
    // Put back on the desktop whole, in no frame, by a window manager that was killed (it was never
    // taken off), and framed again by the next one a second later: nothing is taken meanwhile, and
    // a window at its least size keeps its client area.
    {.name = "AWindowPutBackByAKilledWindowManagerWaitsForTheNextOnesFrame",
     .shown = Least,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Least, Openbox), Openbox),
               stands(5000, inside(Least, Openbox), None), stands(6200, inside(Least, Openbox), None),
               stands(6300, inside(Least, Openbox), Openbox)},
     .model = Least,
     .resizes = 0,
     .taken = Rects{}},
    // A window manager that never told a frame replaced by one that tells it late (metacity): the
    // frame is waited for anew from the map; what it drew meanwhile is not taken.
    {.name = "AFrameToldLateAfterAWindowManagerThatNeverToldIsWaitedFor",
     .shown = Main,
     .expected = notTold(),
     .steps = {appear(), mapped(1), untold(2, Main, None), untold(1001, Main, None), unmapped(5000), mapped(5001),
               untold(5002, Main, Invisible), stands(5003, Main, Openbox)},
     .model = Main.marginsAdded(Openbox),
     .resizes = 0,
     .taken = Rects{Main.marginsAdded(Openbox)},
     .learned = Frames{None, Openbox}},
    // A frame no longer told while the window stands (a window manager that tells frames took it
    // over without letting it go): what it drew is waited for, and nothing is taken where the frame
    // is told again meanwhile; a frame never told again is taken as drawn after the wait.
    {.name = "AFrameNoLongerToldIsWaitedForThenTakenAsDrawn",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), stands(2, inside(Main, Openbox), Openbox),
               untold(5000, inside(Main, Openbox), Invisible), stands(5500, inside(Main, Openbox), Openbox),
               untold(7000, inside(Main, Openbox), Invisible), untold(7500, inside(Main, Openbox), Invisible),
               untold(8000, inside(Main, Openbox), Invisible)},
     .model = inside(Main, Openbox).marginsAdded(Invisible),
     .taken = Rects{inside(Main, Openbox).marginsAdded(Invisible)},
     .learned = Frames{Openbox, Openbox, Invisible}},
    // Only a frame taken in the window's normal state stands for its kind: not one drawn around it
    // maximised, thinner (openbox keeps the title bar alone) or none, nor one not told yet.
    {.name = "OnlyAFrameTakenInTheNormalStateIsLearned",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(), mapped(1), untold(2, inside(Main, Openbox), Invisible),
               stands(3, inside(Main, Openbox), Openbox), notNormal(100, QRect(0, 19, 1024, 749), OpenboxMaximised),
               stands(300, inside(Main, Openbox), Openbox), notNormal(400, QRect(0, 0, 1024, 768), None),
               stands(600, inside(Main, Openbox), Openbox)},
     .model = Main,
     .learned = Frames{Openbox, Openbox, Openbox}},
    // --- Shown again while the window manager, busy, still holds the window from its last showing
    // (it has yet to take the window's unmap as the end of that showing). Mapped then, the window
    // would go to the frame the window manager is about to let go (icewm drops it there: it never
    // shows). It waits until the window manager has let it go, then goes to the window system.
    {.name = "AWindowShownAgainWaitsForTheWindowManagerToLetItGo",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appearHeld(0), stillHeld(500), letGo(1500), mapped(1501), stands(1502, inside(Main, Openbox), Openbox)},
     .model = Main,
     .mapsAt = std::vector<int64_t>{1500}},
    // Held past its wait (the window manager stopped longer), it goes all the same; let go unmapped
    // since (the window manager dropped the map with its frame), it goes again, once.
    {.name = "AWindowHeldPastItsWaitGoesAndGoesAgainWhereItsMapWasDropped",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appearHeld(0), stillHeld(1000), stillHeld(DesktopPlacement::WithdrawWaitMs), letGo(3000), letGo(3001),
               mapped(3002), stands(3003, inside(Main, Openbox), Openbox)},
     .model = Main,
     .mapsAt = std::vector<int64_t>{DesktopPlacement::WithdrawWaitMs, 3000}},
    // ... where the window manager takes the map it got while it held the window: it goes once.
    {.name = "AMapTheWindowManagerTakesAfterLettingTheWindowGoGoesOnce",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appearHeld(0), stillHeld(DesktopPlacement::WithdrawWaitMs), letGo(2500, true), mapped(2501),
               stands(2502, inside(Main, Openbox), Openbox)},
     .model = Main,
     .mapsAt = std::vector<int64_t>{DesktopPlacement::WithdrawWaitMs}},
    // A window the window manager does not hold goes at once, and once: seen unmapped before the
    // window manager has taken it, it is not sent again.
    {.name = "AWindowNotHeldGoesAtOnceAndOnce",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appear(0), letGo(1), mapped(2), stands(3, inside(Main, Openbox), Openbox)},
     .model = Main,
     .mapsAt = std::vector<int64_t>{0}},
    // Hidden by the model while it waits: it goes nowhere, and waits for nothing.
    {.name = "AWindowHiddenWhileItWaitsGoesNowhere",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appearHeld(0), hide(100), letGo(200)},
     .model = Main,
     .state = State::Hidden,
     .mapsAt = std::vector<int64_t>{}},
    // Never let go (a window manager stopped for good): the wait ends all the same (every wait
    // ends).
    {.name = "AWindowNeverLetGoWaitsABoundedTime",
     .shown = Main,
     .expected = told(Openbox),
     .steps = {appearHeld(0), stillHeld(10)},
     .model = Main,
     .state = State::Withdrawing,
     .mapsAt = std::vector<int64_t>{}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, DesktopPlacementTest, ::testing::ValuesIn(Rows),
                         [](const auto& info) { return std::string(info.param.name); });

// Before it shows, a window told its frame goes by its client area, another by its frame's corner;
// the client area is the model's outer size less the frame expected.
TEST(DesktopPlacementBeforeItShows, GoesByItsClientAreaOrItsFramesCorner) {
  DesktopPlacement told;
  const DesktopPlacement::Decision byClient = told.show(Main, {Openbox, true, true}, 0);
  ASSERT_TRUE(byClient.place);
  EXPECT_FALSE(byClient.place->byCorner);
  EXPECT_EQ(text(byClient.place->client), text(inside(Main, Openbox)));
  DesktopPlacement notTold;
  const DesktopPlacement::Decision byCorner = notTold.show(Main, {Fvwm, false, false}, 0);
  ASSERT_TRUE(byCorner.place);
  EXPECT_TRUE(byCorner.place->byCorner);
  EXPECT_EQ(text(byCorner.place->client), text(QRect(Main.topLeft(), QSize(790, 567))));
}

// A window placed by its frame's corner before goes by its client area when it is told its frame:
// the window system is told so anew, once.
TEST(DesktopPlacementBeforeItShows, LeavesItsFramesCornerOnce) {
  DesktopPlacement p;
  const DesktopPlacement::Decision byCorner = p.show(Main, {Fvwm, false, false}, 0);
  ASSERT_TRUE(byCorner.place);
  EXPECT_TRUE(byCorner.place->byCorner);
  EXPECT_FALSE(byCorner.place->leaveCorner);
  p.hide();
  const DesktopPlacement::Decision back = p.show(Main, {Fvwm, true, true}, 0);
  ASSERT_TRUE(back.place);
  EXPECT_FALSE(back.place->byCorner);
  EXPECT_TRUE(back.place->leaveCorner);
  p.hide();
  const DesktopPlacement::Decision again = p.show(Main, {Fvwm, true, true}, 0);
  ASSERT_TRUE(again.place);
  EXPECT_FALSE(again.place->leaveCorner);
}

// A request is waited for RequestWaitMs at most.
TEST(DesktopPlacementRequest, IsWaitedForABoundedTime) {
  DesktopPlacement p;
  p.show(Main, {Openbox, true, true}, 0);
  p.appear();
  p.mapped(1);
  p.stands(Standing{inside(Main, Openbox), Openbox}, true, 10);
  const DesktopPlacement::Decision d = p.model(QRect(0, 0, 800, 600), 20);
  ASSERT_TRUE(d.ask);
  ASSERT_TRUE(p.deadline());
  EXPECT_EQ(*p.deadline(), 20 + DesktopPlacement::RequestWaitMs);
  EXPECT_TRUE(
      p.stands(Standing{inside(Main, Openbox), Openbox}, true, 20 + DesktopPlacement::RequestWaitMs - 1).none());
  EXPECT_FALSE(p.stands(Standing{inside(Main, Openbox), Openbox}, true, 20 + DesktopPlacement::RequestWaitMs).none());
  EXPECT_FALSE(p.deadline());
}

}  // namespace
