/*
 * Fills the update-rate and dead-band lists shared by the group dialogs and range-checks a dead
 * band typed into its list. Each fill clears the list before adding its entries, so filling it
 * again never repeats them.
 */
#include "dialogs/GroupSettings.h"

#include "dialogs/NumberInput.h"
#include "platform/lang/LanguageResources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ListControls.h"

#include <QStringList>

namespace dialogs {

namespace {

void fill(ui::ComboBox& list, const QStringList& entries, int chosen) {
  list.Clear();
  for (const QString& entry : entries) list.AddItem(entry);
  // For the rates, index 1 chooses "500"; for the dead bands, index 0 chooses "0".
  list.setListIndex(chosen);
}

}  // namespace

void fillUpdateRates(ui::ComboBox& list) {
  static const QStringList rates = {"250", "500", "750", "1000", "1500", "2000", "2500", "5000", "10000", "60000"};
  fill(list, rates, 1);
}

void fillDeadbands(ui::ComboBox& list) {
  static const QStringList deadbands = {"0", "5", "10", "20", "25", "50", "75", "100"};
  fill(list, deadbands, 0);
}

void checkDeadband(ui::ComboBox& list, const QString& lead) {
  // Text that is no number is set back like a number out of range.
  const std::optional<double> deadband = doubleOf(list.Text());
  // Both bounds are inclusive: 0 and 100 pass, and 100.5 or -1 is set back to "0".
  if (!deadband || *deadband < 0 || *deadband > 100) {
    ui::MsgBox(lead + QStringLiteral("\n") + lang::LanguageResources::MessageText(1187), ui::vbOKOnly);
    list.setText(QStringLiteral("0"));
  }
}

}  // namespace dialogs
