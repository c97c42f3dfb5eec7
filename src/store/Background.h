#pragma once

// Long work that runs off the window's thread on connections of its own (the
// daily backup and its check, the whole-file check). Another thread may tell
// it to stop: its running statements are interrupted, the reads of the files
// its thread opened fail (a whole-file check heeds no interrupt in this
// SQLite), and the work ends at its next step with Stopped and removes what it
// had half written. A restore, a
// re-key or the end of the program first stops every such job and waits for
// it, so that no connection of theirs is left open on the file.

#include "store/Connection.h"

#include <atomic>
#include <memory>
#include <vector>

namespace store {

// Thrown by the work of a job that was told to stop; not a failure.
struct Stopped {};

class Job {
public:
    // A job counts as running from here until finished() (or its end), so
    // that stopBackgroundWork() also waits for one whose thread has not
    // begun yet.
    static std::shared_ptr<Job> make();
    ~Job();
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;

    // From any thread: interrupts the job's statements; its next step stops.
    void stop();
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }
    // Between steps of the work.
    void throwIfStopped() const;
    const std::atomic<bool> &stopFlag() const { return m_stop; }
    // The work is over (its connections closed, its files cleaned up).
    void finished();

    // While it lives, stop() interrupts `connection` too. Made after the
    // connection and gone before it closes.
    class Watch {
    public:
        Watch(Job *job, Connection &connection);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        Job *m_job;
        Connection *m_connection;
    };

    // Opens a connection for `job` (or a plain one without): the reads of its
    // files fail once the job is told to stop, and stop() interrupts it.
    // Keep the Watch that watched() gives beside it.
    static std::unique_ptr<Connection> open(Job *job, const QString &path, const QString &password,
                                            Connection::Access access);

    // The job the calling thread works for (set by Job::Running), or nullptr.
    static Job *current();

    // For the thread that does the work: current() is `job` while it lives,
    // and the job is finished when it ends.
    class Running {
    public:
        explicit Running(std::shared_ptr<Job> job);
        ~Running();
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

    private:
        std::shared_ptr<Job> m_job;
    };

private:
    friend void stopBackgroundWork();
    Job() = default;
    std::atomic<bool> m_stop{false};
    bool m_finished = false;
    std::vector<Connection *> m_watched; // guarded by the registry's lock
};

// Tells every job that is running to stop and waits until each has finished.
// Call it with none of the store's locks held: a job may be waiting for one.
void stopBackgroundWork();

// How many jobs are running (tests).
int backgroundJobs();

} // namespace store
