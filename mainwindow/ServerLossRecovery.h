// The recovery after the connected server's loss: one object that owns every value of it, driven
// by the main window's one-shot timer TimerMyMessageBox.
//
// A loss is noticed (the server's shutdown request, or the watchdog's failing read); the recovery
// waits until no box or modal window is open, shows the reason box, keeps the user's work in a
// temporary project, disconnects, checks once a second whether the server is back (the
// configuration service's state, then a trial connection) and opens the temporary project again.
// The user's Cancel in the reason box, or the end of the wait, offers to keep the temporary project
// under a name of the user's choice.
//
// The work kept aside belongs to the open project the user had when it was kept (to the file of a
// load that the loss cut short, kept whole; or to none): the reopen reads the temporary project,
// and a reopen that completes makes that file the open project (mainwindow/OpenProject.h),
// whatever happened meanwhile. A copy the user keeps in the offer
// is only kept aside: the open project stays what the connection has, none without one. The
// temporary project is written once and is never given up without the offer to keep it, unless a
// reopen has completed.
//
// What each state does on each event (a dash: the event cannot come in that state):
//
//   state      tick                          loss noticed    connection      File > Load     main window
//                                                            released (*)    project         closes
//   Idle       nothing                       connected:      nothing         nothing         nothing
//                                            -> Noticed
//   Noticed    no connection: as released;   nothing         nothing kept    nothing (its    nothing kept
//              a box or modal window open:                   aside: reset;   question's      aside: nothing
//              close the window, look again                  else offer at   disconnect is   (the close asks);
//              in 100 ms; else show the                      the next tick   a release)      else offer
//              reason box -> Saving                                                          -> Idle
//   Saving     no connection: as released;   nothing         as Noticed      as Noticed      as Noticed
//              a box or modal window open:
//              look again in 100 ms; else
//              keep the work (once) and
//              disconnect -> Waiting; work
//              that cannot be kept: the
//              ordinary save offer and the
//              disconnect -> Idle
//   Waiting    a box or modal window open:   nothing         nothing         offer -> Idle   offer -> Idle
//              look again in 1 s; else one
//              pass: cancelled, the user's
//              own connection or the end of
//              the wait -> Offering; the
//              server back -> Reopening
//   Reopening  -                             noted           nothing         -               offer -> Idle
//   Offering   -                             nothing         nothing         -               nothing
//
// (*) by anyone but the recovery itself: the user's Disconnect, the disconnect before another
// project is loaded, an error path's disconnect, a failed connect. Before the work is kept aside
// it goes with the connection, so the recovery ends without a trace.
//
// Reopening runs the project open; when it ends: loaded (or the server back without groups) ->
// Idle, the user's project named; a loss noted during it, or the open cut short by the lost
// server, with the connection still there -> Noticed, with the same temporary project; anything
// else (a group refused, a failed connect) -> Offering: the whole work is offered, then the half
// made connection is let go.
// Offering runs the save question (and the save dialog), then -> Idle. A box or window that the
// recovery shows (the save's messages, the question) runs the event loop: after it the recovery
// looks at its state again, and an event that ended it meanwhile wins.
// Cancel in the reason box sets Form1.AutoReloadCanceled; while waiting, the next pass comes at
// once.
#pragma once

#include <QString>

#include <cstdint>

class Form1;

namespace mainwindow {

class ServerLossRecovery {
 public:
  enum class State { Idle, Noticed, Saving, Waiting, Reopening, Offering };

  explicit ServerLossRecovery(Form1& form) : form_(form) {}
  ServerLossRecovery(const ServerLossRecovery&) = delete;
  ServerLossRecovery& operator=(const ServerLossRecovery&) = delete;

  // A loss noticed, with the reason the server or the watchdog gave.
  void noticed(const QString& reason);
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
  // The user's File > Load project of `path` was cut short by the connected server's loss: the
  // work of this connection is that file whole, not the groups made so far.
  void projectCutShort(const QString& path);
  // The one reset: the timer stopped, the temporary project deleted, every value forgotten.
  void reset();

 private:
  void arm(int ms);
  void showReasonBox();
  void save();
  bool keepWork();
  void pass();
  void reopen();
  void reopened();
  void offer(bool restoreCaption);
  void offerThenRelease();
  void connectionGone();

  Form1& form_;
  State state_ = State::Idle;
  QString reason_;
  // The temporary project holding the whole work, once written.
  QString tempPath_;
  // When the work was kept: the caption, the user's project file and the server's name.
  QString caption_;
  QString userPath_;
  QString serverName_;
  int32_t passes_ = 0;
  // A loss noticed while the reopen ran.
  bool lostDuringReopen_ = false;
  // The project file whose open the loss cut short, while its connection lasts.
  QString cutProject_;
};

}  // namespace mainwindow
