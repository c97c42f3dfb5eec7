#pragma once

// Reads the whole database file once the main window shows, on a thread of
// its own, so that start-up does not grow with the file. Damage found is
// reported in a message and in error.log.

#include <QObject>
#include <QString>
#include <memory>

class QThread;

namespace store {
class Job;
}

namespace shell {

class FileCheck : public QObject {
    Q_OBJECT
public:
    // Starts the check; the result is reported while `owner` (the main
    // window) lives. Going with it, the check stops.
    static FileCheck *start(QObject *owner);
    ~FileCheck() override;

    // Waits for the check and reports its result now (tests).
    void finish();

signals:
    void done(const QString &problem);

private:
    explicit FileCheck(QObject *owner);
    void report(const QString &problem);

    QThread *m_thread = nullptr;
    std::shared_ptr<store::Job> m_job;
    QString m_problem;
    bool m_reported = false;
};

} // namespace shell

// The names callers used before the shell had a namespace of its own.
namespace app {
using shell::FileCheck;
} // namespace app
