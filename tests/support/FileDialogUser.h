// The user of the Qt backend's file dialog (drawn with Qt's own widgets): types a name into the
// dialog's name box and presses Enter. For the Qt test programs only (it needs Qt Widgets).
//
// The dialog is ready for typing once it is the active window and its name box has the focus,
// which the box takes when the dialog is activated (on the offscreen platform in a pass of the
// dialog's own event loop, soon after it is shown). QFileDialog::selectFile is no way to type:
// it writes the box only while the box has no focus, so a name given through it before the
// activation is taken, and one given after it is lost.
#pragma once

#include <QCoreApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>

namespace testsupport {

// Types `name` into the name box of `dialog` and presses Enter, once the dialog is ready for it;
// returns false, doing nothing, while it is not. Enter comes from the event loop after the caller
// has returned, as the warning or question it may bring runs an event loop of its own.
inline bool typeFileName(QFileDialog& dialog, const QString& name) {
  auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!box || !dialog.isActiveWindow() || !box->hasFocus()) return false;
  box->setText(name);
  QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  return true;
}

}  // namespace testsupport
