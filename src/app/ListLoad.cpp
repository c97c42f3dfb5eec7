#include "app/ListLoad.h"

#include "app/Globals.h"
#include "app/RecordFlow.h"
#include "platform/KeyedListView.h"
#include "platform/Pointer.h"

#include <QCoreApplication>

namespace app {

void LoadList(KeyedListView &list, RowSetPtr (::DataStore::*read)(), std::span<const ListColumn> columns,
              const std::function<void(const AppError &)> &failed) {
    try {
        Pointer::hourglass();
        list.clearRows();
        SharedRowSet = (store().*read)();
        FieldTables::fill(list, *SharedRowSet, columns);
        CloseSharedRowSet();
        Pointer::arrow();
        QCoreApplication::processEvents();
    } catch (const std::exception &ex) {
        CloseSharedRowSet();
        Pointer::arrow();
        failed(asAppError(ex));
    }
}

} // namespace app
