#pragma once

#include "store/DataStore.h"

#include <QString>

namespace app {

// One of the store's counter reads: GetNewHunterID, GetNewWeaponID, ...
using CounterOperation = RowSetPtr (::DataStore::*)();

// The identifier for a record about to be added: the prefix and the next
// number after the record type's counter ("H-1" when the counter is 0 or Null,
// "H-10" after 9). When the counter cannot be read, or has reached the
// largest number, the identifier is the prefix and 1 and the caller goes on:
// the add takes the number inside its own transaction, moving one that is not
// above the counter on to the next free number (or refusing when none is
// left), and writes the identifier it stored back into the field array.
QString NewRecordID(const QString &prefix, CounterOperation counter);

} // namespace app
