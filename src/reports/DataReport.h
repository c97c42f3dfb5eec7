#pragma once

// The report data source: a read-only connection of its own to the database
// file and one command per main table, feeding the report sheets and the
// listing grids. Every run reads the table as it is now.

#include "platform/Report.h"

#include <memory>

namespace store {
class Connection;
}

namespace reports {

enum class Command { cmdHunter, cmdWeapons, cmdKills, cmdClubs };

class DataReport {
public:
    DataReport();
    ~DataReport();
    DataReport(const DataReport &) = delete;
    DataReport &operator=(const DataReport &) = delete;

    // The command's SQL text.
    static const char *sql(Command command);

    // Runs the command and returns all its rows; the statement is reset as
    // soon as they are read, so no snapshot stays open. Throws AppError.
    report::TablePtr run(Command command);

    // Closes the connection (it opens again on the next run).
    void close();
    bool isOpen() const { return bool(m_connection); }

private:
    store::Connection &connection();

    std::unique_ptr<store::Connection> m_connection;
    QString m_path;
    std::size_t m_lastRowCount = 0;
};

// The one report data source of the run, made on first use.
DataReport &dataReport();

} // namespace reports
