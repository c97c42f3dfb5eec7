#pragma once

#include <QString>
#include <cerrno>
#include <stdexcept>

// The program's one error object: a number that decisions depend on and a
// description that the user is shown.
struct AppError : std::runtime_error {
    AppError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), number(number), description(description) {}
    int number;
    QString description;
};

namespace ErrorNumber {
constexpr int Overflow = 6;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PathFileAccess = 75;
constexpr int ObjectMissing = 91;
constexpr int Internal = 51;
constexpr int InvalidNull = 94;
constexpr int ReadOnlyProperty = 383;
constexpr int InvalidPicture = 481;
constexpr int PrinterError = 482;
constexpr int PrinterNotAvailable = 484;
constexpr int NoCurrentRecord = 3021;
constexpr int DuplicateKey = 35602;
// The store's own refusals and database failures.
constexpr int InvalidArgument = 5;
constexpr int DuplicateValue = 3022;
constexpr int ReadOnlyDatabase = 3027;
constexpr int DiskError = 3043;
constexpr int DatabaseDamaged = 3049;
constexpr int CannotOpenDatabase = 3051;
constexpr int DatabaseFailure = 3146;
constexpr int FieldTooSmall = 3163;
constexpr int RecordNotFound = 3167;
constexpr int RecordLocked = 3260;
} // namespace ErrorNumber

// Any failure caught by a handler as the program's one error type; a failure
// that is not an AppError (out of memory and the like) gets number 51.
inline AppError asAppError(const std::exception &e) {
    if (auto *app = dynamic_cast<const AppError *>(&e))
        return *app;
    return AppError(ErrorNumber::Internal, QString::fromLocal8Bit(e.what()));
}

// Why a file could not be written, as a message says it: a full disk (or
// quota) by name, whatever the file layer's own text; otherwise that text.
inline QString fileWriteReason(int error, const QString &fallback) {
    if (error == ENOSPC || error == EDQUOT)
        return QStringLiteral("The disk is full.");
    return fallback.isEmpty() ? QStringLiteral("Unknown error") : fallback;
}
