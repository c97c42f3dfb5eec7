#pragma once

#include <QString>

namespace AppInfo {
inline QString title() {
    return QStringLiteral("Tallowby");
}
constexpr int major = 1, minor = 0, revision = 37;
// "1.0.37"
inline QString version() {
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}
// A window's caption: its own title text, the program's title and version.
inline QString caption(const QString &ownTitle) {
    return ownTitle + title() + QStringLiteral("    Version ") + version();
}
// The rights holder's notice of the version information.
inline QString legalNotice() {
    return QStringLiteral("Copyright \u00A9 2026 Corvale. All rights reserved.");
}
} // namespace AppInfo
