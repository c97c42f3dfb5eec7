#pragma once

// A whole table read on a thread of its own, in pieces, so that a window can
// show the first rows at once and the rest as they come: a small first piece,
// enough for a screen, then pieces of equal size. The
// read has a query-only connection of its own and runs in one read
// transaction: the row count it tells first and the pieces together are one
// snapshot of the table, taken when the read began.
// It runs as a background job (see Background.h): a restore, a re-key or the
// end of the program stops it.

#include "store/AppError.h"
#include "store/RowSet.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace store {

class Job;

class RowStream {
public:
    // Starts reading `sql` (a constant). `ready` is called on the reading
    // thread after each piece and at the end, to wake the window's thread;
    // it must only signal. Throws AppError when the file cannot be read.
    RowStream(const char *sql, std::size_t firstRows, std::size_t pieceRows, std::function<void()> ready = {});
    // Stops the read if it still runs, and waits for its thread.
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // Every piece but the first and the last holds this many rows.
    std::size_t pieceRows() const { return m_pieceRows; }
    // The pieces read since the last call, in order.
    std::vector<RowSetPtr> take();
    // Waits until a piece is there to take or the read has ended, at most `wait`.
    void waitForPiece(std::chrono::milliseconds wait);
    // The read has ended: every piece is read, or it failed or was stopped.
    bool ended() const;
    // Why the read ended early, if it did (a stop is no failure).
    std::optional<AppError> failure() const;
    // The read was stopped from outside (a restore, a re-key) before its last
    // row: the rows taken are not the whole table.
    bool interrupted() const;
    // How many rows the read gives in all, counted in its snapshot before its
    // first piece (so known once a piece is there); -1 before that or when
    // the count failed.
    std::int64_t total() const;

private:
    void read(const char *sql, const QString &path, const QString &password);

    std::size_t m_firstRows;
    std::size_t m_pieceRows;
    std::function<void()> m_ready;
    std::shared_ptr<Job> m_job;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RowSetPtr> m_pieces; // read and not yet taken
    bool m_ended = false;
    bool m_interrupted = false;
    std::int64_t m_total = -1;
    std::atomic<bool> m_closing{false}; // the stop is this stream's own end
    std::optional<AppError> m_failure;
    std::thread m_thread;
};

} // namespace store
