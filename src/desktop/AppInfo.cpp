#include "desktop/AppInfo.h"

// Set for this file alone by the build, from the project's version.
#ifndef TALLOWBY_VERSION
#error "TALLOWBY_VERSION is set by CMakeLists.txt"
#endif

namespace AppInfo {
QString version() {
    return QStringLiteral(TALLOWBY_VERSION);
}
} // namespace AppInfo
