// Placeholder until start-up lands.
#include "app/Startup.h"

bool app::Main() { return false; }
bool app::CheckDatabase() { return false; }
void app::LoadOwnerInfo() {}
