#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class ScriptedDialogs;

// A fresh program folder for one test: the shipped files (images, texts,
// help, settings) copied from the source tree, an empty database made with
// the shipped password, the store pointed at it, scripted dialogs installed,
// the clock set to a fixed day and the locale pinned to English (US).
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

    static QString password() { return QStringLiteral("qx5283"); }
    static QString sourceDir();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs *m_dialogs = nullptr;
    QDateTime m_now;
};
