#pragma once

// Many writes as one transaction, for an import: while a Batch lives, every
// add, update and read that DataStore makes on the thread that made it goes
// to the batch's own connection, inside one transaction, so that the window's
// thread and its shared connection are left free. Each write still checks its
// record as it does alone (and is undone alone when refused, by a savepoint);
// nothing reaches the file until commit(). A batch left without commit(), a
// failure or a stop leaves the database as it was.

#include "store/Connection.h"

#include <functional>
#include <memory>

namespace store {

class Job;

class Batch {
public:
    // Opens a connection of its own to `path` for `job` (its stop interrupts
    // the batch) and begins the transaction. Throws AppError.
    Batch(const QString &path, const QString &password, Job *job = nullptr);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

    // Makes every write of the batch durable at once. Throws AppError; the
    // transaction is then rolled back.
    void commit();

    // The batch of the calling thread, or nullptr.
    static Batch *current();

    // For the store: one write inside the batch, undone alone when it throws.
    void write(const std::function<void(Connection &)> &work);
    Connection &connection() { return *m_connection; }

private:
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<class JobWatch> m_watch;
    std::unique_ptr<Transaction> m_transaction;
    Batch *m_previous = nullptr;
};

} // namespace store
