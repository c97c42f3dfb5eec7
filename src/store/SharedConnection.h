#pragma once

// The process's one store connection and the report reader's, shared by the
// store's own sources (DataStore, ReadQuery, TableChecks, Backup); nothing
// outside src/store includes this.

#include "store/Connection.h"
#include "store/RowSet.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

namespace store::shared {

struct State {
    std::recursive_mutex mutex;
    QString path;
    QString password;
    std::unique_ptr<Connection> connection;
    // The report data source's reader, a connection of its own.
    std::unique_ptr<Connection> queries;
    std::function<QDateTime()> clock;
};

State &state();

// The store's connection, opened and proven on first use; the caller holds
// state().mutex.
Connection &connection();

// A whole read on the store's connection, under its lock.
RowSetPtr read(const char *sql);

} // namespace store::shared
