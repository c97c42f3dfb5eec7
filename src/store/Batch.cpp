#include "store/Batch.h"

#include "store/Background.h"

namespace store {

namespace {
thread_local Batch *t_current = nullptr;

constexpr char Mark[] = "SAVEPOINT batch_row;";
constexpr char Keep[] = "RELEASE batch_row;";
constexpr char Undo[] = "ROLLBACK TO batch_row;";
// Rows of many records: a cache that holds the indexes' pages keeps each
// page from being decrypted again for every row.
constexpr char LargeCache[] = "PRAGMA cache_size=-32768;";
} // namespace

class JobWatch : public Job::Watch {
public:
    using Job::Watch::Watch;
};

Batch::Batch(const QString &path, const QString &password, Job *job)
    : m_connection(Job::open(job, path, password, Connection::Access::ReadWrite)) {
    m_watch = std::make_unique<JobWatch>(job, *m_connection);
    m_connection->exec(LargeCache);
    m_transaction = std::make_unique<Transaction>(*m_connection);
    m_previous = t_current;
    t_current = this;
}

Batch::~Batch() {
    t_current = m_previous;
    // Rolled back unless committed, before the watch and the connection go.
    m_transaction.reset();
    m_watch.reset();
}

void Batch::commit() {
    m_transaction->commit();
}

Batch *Batch::current() {
    return t_current;
}

void Batch::write(const std::function<void(Connection &)> &work) {
    Connection &c = *m_connection;
    c.cached(Mark).run();
    try {
        work(c);
    } catch (...) {
        // An interrupted connection may refuse the undo too: the whole batch
        // is then rolled back when it ends.
        try {
            c.cached(Undo).run();
            c.cached(Keep).run();
        } catch (...) {
        }
        throw;
    }
    c.cached(Keep).run();
}

} // namespace store
