#pragma once

#include "store/DataStore.h"

#include <QString>

namespace app {

// One of the store's counter reads: GetNewHunterID, GetNewWeaponID, ...
using CounterOperation = RowSetPtr (::DataStore::*)();

// The identifier for a record about to be added: the prefix and the next
// number after the record type's counter ("H-1" when the counter is 0 or Null,
// "H-10" after 9). When the counter cannot be read the number is 0 ("H-0") and
// the caller goes on; the store refuses an identifier already in use.
QString NewRecordID(const QString &prefix, CounterOperation counter);

} // namespace app
