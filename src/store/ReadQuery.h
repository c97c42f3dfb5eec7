#pragma once

// The read-only query interface through which the report data source reads
// whole tables. It has a connection of its own to the store's database file
// (PRAGMA query_only=1), opened once the store has proven the file, and
// closed with the store's (DataStore::closeShared, or a new configure).

#include "store/Connection.h"
#include "store/RowSet.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace store {

struct QueryRows {
    QStringList fields;
    std::vector<std::vector<QVariant>> rows;
};

// Runs one of the program's constant SQL texts and returns all its rows,
// converted as the store's row sets are (dates as QDate, money as float).
// The statement is reset as soon as its rows are read, so that no reader
// holds back the WAL checkpoint. Throws AppError; after a failure the
// connection is opened afresh on the next read.
std::shared_ptr<QueryRows> readQuery(const char *sql);

// The same read into a compact row set (typed cells, text kept as UTF-8),
// for views that hold many rows.
RowSetPtr readRows(const char *sql);

void closeQueries();
bool queriesOpen();

// The file and password of the report reader, opened first if it is not
// open: for a read of the report data source on a connection of its own
// (RowStream), which the reader's proof of the file and key precedes.
std::pair<QString, QString> queryFile();

// A query-only connection of the caller's own to the store's database file,
// with the store's password, for a window that runs SQL of its own (the
// statistics). The store proves the file first. When the file is replaced or
// re-keyed the connection is closed in place: isOpen() is then false, and
// the window opens a new one on the file and key then in force.
std::unique_ptr<Connection> openReader();

} // namespace store
