#pragma once

#include <QString>

namespace app {
// The program's start: returns false when start-up ended without a main window.
bool Main();
bool CheckDatabase();
void LoadOwnerInfo();
} // namespace app
