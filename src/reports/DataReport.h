#pragma once

// The report data source: one command per main table, read through the
// store's read-only query interface, feeding the report sheets and the
// listing grids. Every run reads the table as it is now.

#include "printing/Report.h"
#include "store/RowSet.h"

#include <functional>
#include <memory>

namespace store {
class RowStream;
}

namespace reports {

enum class Command { cmdHunter, cmdWeapons, cmdKills, cmdClubs, cmdLicences };

class DataReport {
public:
    DataReport() = default;
    DataReport(const DataReport &) = delete;
    DataReport &operator=(const DataReport &) = delete;

    // The command's SQL text.
    static const char *sql(Command command);

    // Runs the command and returns all its rows; the statement is reset as
    // soon as they are read, so no snapshot stays open. Throws AppError.
    report::TablePtr run(Command command);
    // The same rows kept compact, for the listing grids.
    RowSetPtr rows(Command command);
    // The same rows read on a thread of their own, in pieces (see RowStream).
    std::unique_ptr<store::RowStream> stream(Command command, std::size_t firstRows, std::size_t pieceRows,
                                             std::function<void()> ready);

    // Closes the reader's connection (it opens again on the next run).
    void close();
    bool isOpen() const;
};

// The one report data source of the run.
DataReport &dataReport();

} // namespace reports
