// What the new-group and the group properties dialogs share of a group's settings: the update
// rates and dead bands their lists offer, and the range check of a dead band typed into its list.
#pragma once

#include <QString>

namespace ui {
class ComboBox;
}

namespace dialogs {

// Fills the list with the update rates it offers, in ms, and chooses "500".
void fillUpdateRates(ui::ComboBox& list);
// Fills the list with the dead bands it offers, in percent, and chooses "0".
void fillDeadbands(ui::ComboBox& list);

// The dead band in the list must be a number from 0 to 100: any other text is answered with a
// message box of the dialog's `lead`, a line break and message text 1187, and the list is set back
// to "0".
void checkDeadband(ui::ComboBox& list, const QString& lead);

}  // namespace dialogs
