#include "widgets/Pictures.h"

#include "store/AppError.h"

#include <QFileInfo>
#include <QImageReader>

QIcon Pictures::loadIcon(const QString &path) {
    if (!QFileInfo::exists(path))
        throw AppError(ErrorNumber::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    if (QImageReader(path).read().isNull())
        throw AppError(ErrorNumber::InvalidPicture, QStringLiteral("Invalid picture: %1").arg(path));
    return QIcon(path);
}
