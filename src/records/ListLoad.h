#pragma once

#include "store/DataStore.h"
#include "widgets/FieldTables.h"

#include <functional>
#include <span>

class KeyedListView;

namespace app {

// An update window's list loader: hourglass, the list emptied, one store read
// into the shared row set listed through the column table, the row set
// closed, the arrow, pending events run. A failure closes the row set, shows
// the arrow and goes to `failed`, which gives the window's own messages.
void LoadList(KeyedListView &list, RowSetPtr (::DataStore::*read)(), std::span<const ListColumn> columns,
              const std::function<void(const AppError &)> &failed);

} // namespace app
