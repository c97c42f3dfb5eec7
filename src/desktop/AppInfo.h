#pragma once

#include <QString>

namespace AppInfo {
inline QString title() {
    return QStringLiteral("Tallowby");
}
// The project's version as the build gives it, "major.minor.revision".
QString version();
// A window's caption: its own title text, the program's title and version.
inline QString caption(const QString &ownTitle) {
    return ownTitle + title() + QStringLiteral("    Version ") + version();
}
// The rights holder's notice of the version information.
inline QString legalNotice() {
    return QStringLiteral("Copyright \u00A9 2026 Corvale. All rights reserved.");
}
} // namespace AppInfo
