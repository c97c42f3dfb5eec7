#pragma once

#include <QIcon>
#include <QString>

namespace Pictures {
// Reads an icon file for a window's load step: a missing file throws
// AppError 53, an unreadable one AppError 481.
QIcon loadIcon(const QString &path);
} // namespace Pictures
