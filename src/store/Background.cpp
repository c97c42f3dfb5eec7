#include "store/Background.h"

#include "store/Connection.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sqlcipher/sqlite3.h>

namespace store {

namespace {

struct Registry {
    std::mutex mutex;
    std::condition_variable ended;
    std::vector<Job *> running;
    int stopping = 0; // stopBackgroundWork() calls under way
};

Registry &registry() {
    static Registry r;
    return r;
}

thread_local Job *currentJob = nullptr;

} // namespace

std::shared_ptr<Job> Job::make() {
    std::shared_ptr<Job> job(new Job);
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    r.running.push_back(job.get());
    // A job made while everything is being stopped never gets going.
    if (r.stopping > 0)
        job->m_stop.store(true, std::memory_order_release);
    return job;
}

Job::~Job() {
    finished();
}

void Job::stop() {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    m_stop.store(true, std::memory_order_release);
    // Under the lock: a watched connection is not closed meanwhile.
    for (Connection *c : m_watched)
        sqlite3_interrupt(c->handle());
}

void Job::throwIfStopped() const {
    if (stopRequested())
        throw Stopped{};
}

void Job::finished() {
    Registry &r = registry();
    {
        std::lock_guard lock(r.mutex);
        if (m_finished)
            return;
        m_finished = true;
        r.running.erase(std::remove(r.running.begin(), r.running.end(), this), r.running.end());
    }
    r.ended.notify_all();
}

Job::Watch::Watch(Job *job, Connection &connection) : m_job(job), m_connection(&connection) {
    if (!m_job)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    m_job->m_watched.push_back(m_connection);
    if (m_job->stopRequested())
        sqlite3_interrupt(m_connection->handle());
}

Job::Watch::~Watch() {
    if (!m_job)
        return;
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    auto &w = m_job->m_watched;
    w.erase(std::remove(w.begin(), w.end(), m_connection), w.end());
}

Job *Job::current() {
    return currentJob;
}

Job::Running::Running(std::shared_ptr<Job> job) : m_job(std::move(job)) {
    currentJob = m_job.get();
}

Job::Running::~Running() {
    currentJob = nullptr;
    if (m_job)
        m_job->finished();
}

void stopBackgroundWork() {
    Registry &r = registry();
    std::unique_lock lock(r.mutex);
    ++r.stopping;
    for (Job *job : r.running) {
        job->m_stop.store(true, std::memory_order_release);
        for (Connection *c : job->m_watched)
            sqlite3_interrupt(c->handle());
    }
    r.ended.wait(lock, [&r] { return r.running.empty(); });
    --r.stopping;
}

int backgroundJobs() {
    Registry &r = registry();
    std::lock_guard lock(r.mutex);
    return int(r.running.size());
}

} // namespace store
