// The recovery after the connected server's loss: one object that owns every value of it, driven
// by the main window's one-shot timer TimerMyMessageBox.
//
// A loss is noticed (the server's shutdown request, or the watchdog's failing read); the recovery
// waits until no command is under way and no box or modal window is open, shows the reason box,
// keeps the user's work in a temporary project, disconnects, checks once a second whether the
// server is back (the configuration service's state, then a trial connection) and opens the
// temporary project again. The user's Cancel in the reason box, or the end of the wait, offers to
// keep the temporary project under a name of the user's choice.
//
// The work kept aside belongs to the open project the user had when it was kept (to the file of a
// load that the loss cut short, kept whole; or to none): the reopen reads the temporary project,
// and a reopen that completes makes that file the open project (mainwindow/OpenProject.h), whatever
// happened meanwhile. A copy the user keeps in the offer is only kept aside: the open project stays
// what the connection has, none without one. The temporary project is written once and is never
// given up without the offer to keep it, unless a reopen has completed. The recovery never sets the
// caption (mainwindow/OpenProject.h owns it); when it ends, with no connection of the user's own or
// no open project, the caption is the idle one.
//
// A command whose call meets the lost server notices the loss there, if the watchdog has not: the
// failed call is checked before any handler of the command speaks (rt::noticeIfLostServer, whose check
// is Form1::connectedServerLost), so the command neither lets the connection go nor says that
// it closes or that the user's input was wrong.
// From the notice on, while the lost connection lasts (and while the reopen runs on the same
// server), the code its calls answer with is the lost server's error (rt::setNoticedLossCode):
// every procedure that meets it ends there, without the error window.
//
// The recovery lets go of every object of the connection, so it acts only when the event loop runs
// at its top level or under a modal window: a command under way that waits on the loop for a server
// call (rt::EventLoop::commandWaiting) goes on to its end first, and meets the lost server as it
// would before the notice. It lets go only of the connection whose loss it noticed (and, after a
// reopen that did not complete, of its own half made one); the disconnect lets a server the
// recovery knows is lost go quietly, whatever its calls answer (knowsLost()).
//
// What each state does on each event (a dash: the event cannot come in that state; the user's own
// commands cannot come while the reopen's project open runs, as the user's input is held while it
// waits for a server call, and its boxes and windows are modal):
//
//   state      tick                          loss noticed    connection      File > Load     main window
//                                                            released        project         closes
//   Idle       nothing                       connected:      nothing         nothing         nothing
//                                            -> Noticed,
//                                            the lost one
//                                            noted
//   Noticed    the lost connection gone:     nothing         reset           nothing (its    nothing (the
//              reset; a command under way:                                   question's      close asks about
//              look again in 100 ms; a box                                   disconnect is   the groups, which
//              or modal window open: close                                   a release)      are the work)
//              the window, look again in
//              100 ms; else show the reason
//              box -> Saving
//   Saving     the lost connection gone:     nothing         reset           as Noticed      as Noticed
//              reset; a command under way,
//              a box or modal window open:
//              look again in 100 ms; else
//              keep the work and let the
//              lost connection go ->
//              Waiting; work that cannot be
//              kept: the ordinary save offer
//              and the disconnect -> Idle
//   Waiting    a command under way, a box    nothing         nothing         offer -> Idle   offer -> Idle
//              or modal window open: look
//              again in 1 s; else one pass:
//              the user's own connection,
//              cancelled or the end of the
//              wait -> Offering; the server
//              back -> Reopening
//   Reopening  -                             noted, its      nothing         -               offer -> Idle
//                                            connection the
//                                            lost one
//   Offering   -                             nothing         nothing         -               nothing
//
//   state      the reason box's Cancel       File > Load project cut short by the loss (projectCutShort)
//   Idle       -                             the file remembered while its connection lasts
//   Noticed    -                             as Idle
//   Saving     noted: the first pass comes   -
//              at once
//   Waiting    noted: the next pass comes    -
//              at once
//   Reopening  -                             -
//   Offering   -                             -
//
// Connection released: by anyone but the recovery itself (the user's Disconnect, the disconnect
// before another project is loaded, a failed connect; an error path hands a lost server to the
// recovery instead). Before the work is kept aside it goes with the connection. The temporary
// project is written in Saving, right before the recovery leaves it for Waiting: before Waiting
// nothing is kept aside.
//
// Reopening runs the project open; when it ends: complete (Form1::loadComplete: every group and
// every item made, or the server back without groups) -> Idle, the user's project named; a loss
// noticed during it, the open cut short by the lost server, or a connection that answers the
// watchdog's read with a loss, whatever its code -> Waiting at once: the half made connection is
// let go (the whole work is kept aside) and the same temporary project waits for the server again,
// as after the first loss; anything else (a group or an item refused, a failed connect) ->
// Offering: after the list of refused items the whole work is offered, then the half made
// connection is let go.
// Offering runs the save question (and the save dialog), then -> Idle. A box or window that the
// recovery shows (the save's messages, the question) runs the event loop: after it the recovery
// looks at its state again, and an event that ended it meanwhile wins.
// Cancel in the reason box sets Form1.AutoReloadCanceled.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class Form1;
namespace opc {
class OPCServer;
}

namespace mainwindow {

class ServerLossRecovery {
 public:
  enum class State { Idle, Noticed, Saving, Waiting, Reopening, Offering };

  explicit ServerLossRecovery(Form1& form) : form_(form) {}
  ServerLossRecovery(const ServerLossRecovery&) = delete;
  ServerLossRecovery& operator=(const ServerLossRecovery&) = delete;

  // A loss noticed, with the reason the server or the watchdog gave and the code the lost server's
  // calls answer with (0: none given).
  void noticed(const QString& reason, int32_t code = 0);
  // The timer's tick.
  void tick();
  // The reason box's Cancel: seen at once.
  void cancelled();
  // The connection has been let go by someone other than the recovery.
  void connectionReleased();
  // The user's File > Load project, before anything else of it: the work kept aside is offered,
  // and the recovery ends.
  void projectOpens();
  // The main window is asked to close: the work kept aside is offered, and the recovery ends.
  // True when the connection was the recovery's own (a reopen's groups, part of the work
  // offered), so that the close need not ask about it again.
  bool mainWindowCloses();
  // The user's File > Load project of `path` was cut short by the connected server's loss (its
  // calls met the loss, or the loss was noticed while it ran): the work of this connection is that
  // file whole, not the groups made so far.
  void projectCutShort(const QString& path);
  // Whether `server` is the connection whose loss this recovery has noticed: it is let go quietly,
  // whatever its calls answer.
  bool knowsLost(const std::shared_ptr<opc::OPCServer>& server) const;
  // The one reset: the timer stopped, the temporary project deleted, every value forgotten.
  void reset();

 private:
  void arm(int ms);
  void showReasonBox();
  void save();
  bool keepWork();
  void wait();
  void pass();
  void reopen();
  void reopened();
  void offer();
  void offerThenRelease();
  void end();
  bool lostConnectionThere() const;
  void releaseLostConnection();
  void noteLossCode(int32_t code);

  Form1& form_;
  State state_ = State::Idle;
  QString reason_;
  // The temporary project holding the whole work, once written.
  QString tempPath_;
  // When the work was kept: the user's project file and the server's name.
  QString userPath_;
  QString serverName_;
  int32_t passes_ = 0;
  // The connection whose loss was noticed.
  std::weak_ptr<opc::OPCServer> lost_;
  // A loss noticed while the reopen ran.
  bool lostDuringReopen_ = false;
  // The code the lost server's calls answer with, when the notice gave one.
  int32_t lossCode_ = 0;
  // The project file whose open the loss cut short, while its connection lasts.
  QString cutProject_;
};

}  // namespace mainwindow
