#include "shell/FileCheck.h"

#include "desktop/AppInfo.h"
#include "desktop/Dialogs.h"
#include "shell/ErrorLog.h"
#include "store/Background.h"
#include "store/TableChecks.h"

#include <QThread>

namespace shell {

namespace {
const QString procedure = QStringLiteral("Database File Check");
}

FileCheck::FileCheck(QObject *owner) : QObject(owner) {
    setObjectName(QStringLiteral("fileCheck"));
}

FileCheck *FileCheck::start(QObject *owner) {
    auto *check = new FileCheck(owner);
    check->m_job = store::Job::make();
    check->m_thread = QThread::create([check, job = check->m_job] {
        store::Job::Running running(job);
        check->m_problem = store::checkWholeFile(job.get());
    });
    connect(check->m_thread, &QThread::finished, check, [check] { check->report(check->m_problem); });
    check->m_thread->start(QThread::LowPriority);
    return check;
}

FileCheck::~FileCheck() {
    if (m_thread) {
        // Leaving the program does not wait for the whole file to be read.
        m_job->stop();
        m_thread->wait();
        delete m_thread;
    }
}

void FileCheck::finish() {
    if (m_thread)
        m_thread->wait();
    report(m_problem);
}

void FileCheck::report(const QString &problem) {
    if (m_reported)
        return;
    m_reported = true;
    if (!problem.isEmpty()) {
        const QString crlf = QStringLiteral("\r\n");
        ErrorLog::write(ErrorNumber::DatabaseDamaged, problem, procedure);
        Dialogs::show(QStringLiteral("Tallowby found damage while checking the database file:") + crlf + crlf +
                          problem + crlf + crlf +
                          QStringLiteral("Records may be missing or wrong. Keep a copy of the file as it is, and "
                                         "restore a backup copy of the database."),
                      Dialogs::Ok, Dialogs::Critical, AppInfo::title());
    }
    emit done(problem);
}

} // namespace shell
