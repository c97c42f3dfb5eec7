#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ScriptedDialogs;

// What ShutDown throws in a test instead of ending the process (TestProgram
// installs this for its lifetime).
struct ShutDownCalled {
    int exitCode = 0;
};

// A fresh program folder for one test: the shipped files (images, texts,
// help, settings) copied from the source tree, an empty database made with
// the shipped password, the store pointed at it, scripted dialogs installed,
// the clock set to a fixed day and the locale pinned to English (US).
// ShutDown throws ShutDownCalled; the current folder is restored at the end.
class TestProgram {
public:
    explicit TestProgram(bool withDatabase = true);
    ~TestProgram();

    QString folder() const;
    QString file(const QString &relative) const { return folder() + relative; }
    QString databasePath() const { return file(QStringLiteral("/mdb/hunter.mdb")); }
    ScriptedDialogs &dialogs() { return *m_dialogs; }

    // The fixed "now" (2026-06-15 10:30:00 unless changed).
    void setNow(const QDateTime &now);
    QDateTime now() const { return m_now; }
    // A clock that moves on by `msecsPerRead` each time the program reads it
    // (for Pause); now() tells where it stands.
    void setSteppingClock(const QDateTime &start, int msecsPerRead);
    int clockReads() const { return m_reads; }

    // Runs SQL on the test database through a connection of the test's own
    // (e.g. to store values the windows cannot enter); fails the test on error.
    bool execSql(const QString &sql) const;

    static QString password() { return QStringLiteral("qx5283"); }
    static QString sourceDir();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs *m_dialogs = nullptr;
    QDateTime m_now;
    int m_reads = 0;
    QString m_previousCurrentFolder;
};
