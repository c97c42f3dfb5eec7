#pragma once

// A file the user exports: written under a temporary name beside its final
// one and put in place only when every byte reached the disk. A failed
// write stops the export, leaves an older file of that name as it was, and
// says why with the file's name ("The disk is full").

#include <QIODevice>
#include <QSaveFile>
#include <QString>

namespace reports {

class ExportFile : public QIODevice {
    Q_OBJECT
public:
    explicit ExportFile(const QString &path);
    // An export that did not reach commit() leaves nothing behind.
    ~ExportFile() override;

    // Opens for writing; throws AppError 75 naming the file and the reason.
    void begin();
    // Writes the rest and puts the file in place; throws as begin() does when
    // any write failed, after throwing the written part away.
    void commit();
    // Throws the written part away and throws `reason` as begin() does.
    [[noreturn]] void fail(const QString &reason);
    // The reason of the first failed write, empty while all went well.
    QString failure() const { return m_failure; }

    bool isSequential() const override { return true; }

    // Tests: files opened from now on take `bytes` bytes and then fail as on
    // a full disk; a negative number lifts the limit.
    static void limitForTests(qint64 bytes);

protected:
    qint64 writeData(const char *data, qint64 size) override;
    qint64 readData(char *, qint64) override { return -1; }

private:
    bool flushBuffer();
    void failWith(int error, const QString &fallback);

    QString m_path;
    QSaveFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
    qint64 m_limit = -1;
    QString m_failure;
};

} // namespace reports
