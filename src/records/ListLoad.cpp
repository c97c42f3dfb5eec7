#include "records/ListLoad.h"

#include "app/Globals.h"
#include "desktop/Pointer.h"
#include "records/RecordFlow.h"
#include "store/RowStream.h"
#include "widgets/KeyedListView.h"

#include <QCoreApplication>

namespace app {

namespace {
// A table of up to two large pieces is read at once: well within the moment
// a user waits for a window. A larger one comes in pieces, a first one of a
// few screens, then larger ones, as the grids read.
constexpr std::size_t AtOnceUpTo = 16384, FirstRows = 512, PieceRows = 8192;
} // namespace

void LoadList(KeyedListView &list, RowSetPtr (::DataStore::*read)(), std::span<const ListColumn> columns,
              const std::function<void(const AppError &)> &failed) {
    try {
        Pointer::hourglass();
        list.clearRows();
        std::unique_ptr<store::RowStream> stream =
            ::DataStore::Stream(read, AtOnceUpTo, FirstRows, PieceRows, list.wakeUp());
        if (stream) {
            // The window waits for the first piece only.
            std::vector<RowSetPtr> pieces;
            for (bool ended = false; pieces.empty() && !ended;) {
                ended = stream->ended();
                stream->waitForPiece(std::chrono::milliseconds(100));
                pieces = stream->take();
            }
            if (pieces.empty()) {
                if (const std::optional<AppError> failure = stream->failure())
                    throw *failure;
                pieces.push_back(std::make_shared<RowSet>());
            }
            RowSetPtr first = pieces.front();
            pieces.erase(pieces.begin());
            FieldTables::fill(list, *first, columns);
            list.continueRows(std::move(stream), std::move(pieces), failed,
                              [&list, read, columns, failed] { LoadList(list, read, columns, failed); });
        } else {
            SharedRowSet = (store().*read)();
            FieldTables::fill(list, *SharedRowSet, columns);
            CloseSharedRowSet();
        }
        Pointer::arrow();
        QCoreApplication::processEvents();
    } catch (const std::exception &ex) {
        CloseSharedRowSet();
        Pointer::arrow();
        failed(asAppError(ex));
    }
}

} // namespace app
