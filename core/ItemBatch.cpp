/*
 * Sizes and releases the sixteen parallel arrays of the item batch together, so that one position
 * refers to the same item in each array.
 */
#include "core/Global.h"

namespace Global {

void RedimItemArrays(int32_t n) {
  // A count below 1 raises error 9 before any array is touched, so the arrays never end up with
  // different sizes.
  if (n < 1) rt::raise(rt::err::SubscriptOutOfRange);
  BatchItemIDs.redim(n);
  BatchMemoryStatus.redim(n);
  BatchClientHandles.redim(n);
  BatchAccessPaths.redim(n);
  BatchLineHighs.redim(n);
  BatchServerHandles.redim(n);
  BatchErrors.redim(n);
  BatchRequestedDataTypes.redim(n);
  BatchCanonTypes.redim(n);
  BatchFormatTypes.redim(n);
  BatchItemAccessPaths.redim(n);
  BatchAccessRights.redim(n);
  BatchQualities.redim(n);
  BatchTimeStamps.redim(n);
  BatchGroupNames.redim(n);
  BatchOPCItems.redim(n);
}

// Erasing BatchOPCItems drops the batch's references to its OPC items.
void EraseItemArrays() {
  BatchItemIDs.erase();
  BatchMemoryStatus.erase();
  BatchClientHandles.erase();
  BatchAccessPaths.erase();
  BatchLineHighs.erase();
  BatchServerHandles.erase();
  BatchErrors.erase();
  BatchRequestedDataTypes.erase();
  BatchCanonTypes.erase();
  BatchFormatTypes.erase();
  BatchItemAccessPaths.erase();
  BatchAccessRights.erase();
  BatchQualities.erase();
  BatchTimeStamps.erase();
  BatchGroupNames.erase();
  BatchOPCItems.erase();
}

}  // namespace Global
