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
// What each state does on a tick of the timer and on each event:
//
//   state      tick                               loss noticed          user's disconnect, project
//                                                                       open or close
//   Idle       nothing                            -> Noticed            nothing
//   Noticed    a box or modal window open: close  nothing (pending)     reset: no recovery
//              the window, look again in 100 ms;
//              else show the reason box -> Saving
//   Saving     save (unless the temporary         nothing               reset: no recovery
//              project holds the work already),
//              disconnect -> Waiting
//   Waiting    a box or modal window open: look   nothing (the next     close: reset (a project
//              again in 1 s; else one pass:       tick sees the user's  the user opens is his own
//              cancelled, the user's own          connection)           connection, seen by the
//              connection or the end of the wait                        next tick)
//              -> Offering; the server back
//              -> Reopening
//   Reopening  (runs the project open)            noted: once it ends,  close: reset
//                                                 the same temporary
//                                                 project -> Noticed
//   Offering   (runs the save question)           nothing               close: reset
//
// Cancel in the reason box sets Form1.AutoReloadCanceled; while waiting, the next pass comes at once.
// A loss noticed while a recovery runs starts no second one afterwards.
//
// The temporary project is written once and stays until a reopen has completed or the user has
// had the offer to keep it, so a second loss during the reopen opens the same whole work again.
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

  State state() const { return state_; }

  // A loss noticed, with the reason the server or the watchdog gave.
  void noticed(const QString& reason);
  // The timer's tick.
  void tick();
  // The reason box's Cancel: seen at once.
  void cancelled();
  // The user releases the connection himself (disconnect, another project, close): a recovery
  // that has not yet let go of the lost connection ends without a trace.
  void userReleasesConnection();
  // The one reset: the timer stopped, the temporary project deleted, every value forgotten.
  void reset();

 private:
  void arm(int ms);
  void showReasonBox();
  void save();
  void pass();
  void reopen();
  void offer(bool restoreCaption);

  Form1& form_;
  State state_ = State::Idle;
  QString reason_;
  // The temporary project holding the whole work, once written.
  QString tempPath_;
  // The caption and server name when the loss was first noticed.
  QString caption_;
  QString serverName_;
  int32_t passes_ = 0;
  // A loss noticed while the reopen ran.
  bool lostDuringReopen_ = false;
};

}  // namespace mainwindow
