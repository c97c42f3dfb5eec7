#include "formats/ExportFile.h"

#include "desktop/ProgramFolder.h"
#include "store/AppError.h"

#include <QFileInfo>
#include <cerrno>

namespace reports {

namespace {
// Written in pieces this large: a system call per piece, not per token.
constexpr qsizetype chunk = 64 * 1024;

qint64 &limitOfNextFiles() {
    static qint64 limit = -1;
    return limit;
}
} // namespace

ExportFile::ExportFile(const QString &path) : m_path(path), m_file(path), m_limit(limitOfNextFiles()) {}

ExportFile::~ExportFile() {
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void ExportFile::limitForTests(qint64 bytes) {
    limitOfNextFiles() = bytes;
}

void ExportFile::begin() {
    if (ProgramFolder::holdsData(m_path))
        fail(QStringLiteral("It is one of the program's own data files (the database, its backups or settings); "
                            "choose another name or folder."));
    // Unbuffered, so that each write's result is the disk's answer; the
    // pieces are gathered here instead.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        failWith(error, m_file.errorString());
        fail(m_failure);
    }
    QIODevice::open(QIODevice::WriteOnly);
}

void ExportFile::failWith(int error, const QString &fallback) {
    if (m_failure.isEmpty())
        m_failure = fileWriteReason(error, fallback);
}

bool ExportFile::flushBuffer() {
    if (!m_failure.isEmpty())
        return false;
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        qint64 piece = m_buffer.size() - done;
        const bool limited = m_limit >= 0 && m_written + piece > m_limit;
        if (limited)
            piece = m_limit - m_written;
        const qint64 n = piece > 0 ? m_file.write(m_buffer.constData() + done, piece) : 0;
        const int error = errno;
        if (n > 0) {
            done += n;
            m_written += n;
        }
        if (limited && n == piece) {
            failWith(ENOSPC, QString());
            return false;
        }
        if (n <= 0) {
            failWith(error, m_file.errorString());
            return false;
        }
    }
    m_buffer.clear();
    return true;
}

qint64 ExportFile::writeData(const char *data, qint64 size) {
    if (!m_failure.isEmpty())
        return -1;
    m_buffer.append(data, size);
    if (m_buffer.size() >= chunk && !flushBuffer())
        return -1;
    return size;
}

void ExportFile::commit() {
    flushBuffer();
    if (!m_failure.isEmpty())
        fail(m_failure);
    QIODevice::close();
    if (!m_file.commit()) {
        const int error = errno;
        failWith(error, m_file.errorString());
        fail(m_failure);
    }
}

void ExportFile::fail(const QString &reason) {
    if (m_file.isOpen())
        m_file.cancelWriting();
    if (m_file.isOpen())
        m_file.commit(); // cancelled: removes the temporary file and keeps the old one
    QIODevice::close();
    throw AppError(
        ErrorNumber::PathFileAccess,
        QStringLiteral("The file %1 could not be written: %2").arg(QFileInfo(m_path).absoluteFilePath(), reason));
}

} // namespace reports
