#include "store/RowStream.h"

#include "store/Background.h"
#include "store/Backup.h"
#include "store/Connection.h"
#include "store/ReadQuery.h"

namespace store {

RowStream::RowStream(const char *sql, std::size_t firstRows, std::size_t pieceRows, std::function<void()> ready)
    : m_firstRows(std::max<std::size_t>(firstRows, 1)), m_pieceRows(std::max<std::size_t>(pieceRows, 1)),
      m_ready(std::move(ready)) {
    // The report reader proves the file first.
    const auto [path, password] = queryFile();
    m_job = Job::make();
    m_thread = std::thread([this, sql, path, password] { read(sql, path, password); });
}

RowStream::~RowStream() {
    m_closing = true;
    if (m_job)
        m_job->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void RowStream::read(const char *sql, const QString &path, const QString &password) {
    const Job::Running running(m_job);
    std::optional<AppError> failure;
    bool stopped = false;
    try {
        const std::unique_ptr<Connection> opened =
            Job::open(m_job.get(), path, password, Connection::Access::QueryOnly);
        Connection &reader = *opened;
        const Job::Watch watch(m_job.get(), reader);
        // A scan reads each page once: a few pages of cache do.
        reader.exec("PRAGMA cache_size=-256;");
        // The count first, in the same snapshot as the rows: a window sizes
        // what depends on the number of rows once, not as they come.
        reader.exec("BEGIN;");
        QByteArray select(sql);
        while (!select.isEmpty() && (select.endsWith(';') || select.endsWith(' ') || select.endsWith('\n')))
            select.chop(1);
        std::int64_t total = -1;
        try {
            Statement count = reader.prepare(QByteArray("SELECT count(*) FROM (" + select + ")").constData());
            if (count.step())
                total = count.int64(0);
            count.reset();
        } catch (const AppError &) {
            // Without a count the rows still come; a stop shows at the next step.
        }
        {
            const std::lock_guard lock(m_mutex);
            m_total = total;
        }
        Statement statement = reader.prepare(sql);
        for (std::size_t rows = m_firstRows; rows > 0;) {
            m_job->throwIfStopped();
            RowSetPtr piece = reader.readPiece(statement, rows, true);
            const bool more = std::size_t(piece->recordCount()) == rows;
            rows = more ? m_pieceRows : 0;
            {
                // The last piece and the end come together: a window that
                // takes a short first piece has the whole table.
                const std::lock_guard lock(m_mutex);
                m_pieces.push_back(std::move(piece));
                m_ended = !more;
            }
            m_changed.notify_all();
            if (more && m_ready)
                m_ready();
            backup::reachedStep("rows-piece-read");
        }
        statement.reset();
        reader.exec("COMMIT;");
    } catch (const Stopped &) {
        stopped = true;
    } catch (const AppError &e) {
        stopped = m_job->stopRequested();
        if (!stopped)
            failure = e;
    } catch (const std::exception &e) {
        failure = AppError(ErrorNumber::DatabaseFailure, QString::fromLocal8Bit(e.what()));
    }
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        if (!m_failure)
            m_failure = failure;
        m_interrupted = stopped && !m_closing;
    }
    m_changed.notify_all();
    if (m_ready)
        m_ready();
}

std::vector<RowSetPtr> RowStream::take() {
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_pieces, {});
}

void RowStream::waitForPiece(std::chrono::milliseconds wait) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, wait, [this] { return m_ended || !m_pieces.empty(); });
}

bool RowStream::ended() const {
    const std::lock_guard lock(m_mutex);
    return m_ended;
}

bool RowStream::interrupted() const {
    const std::lock_guard lock(m_mutex);
    return m_interrupted;
}

std::int64_t RowStream::total() const {
    const std::lock_guard lock(m_mutex);
    return m_total;
}

std::optional<AppError> RowStream::failure() const {
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

} // namespace store
