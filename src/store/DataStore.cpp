// Placeholder until the store lands.
#include "store/DataStore.h"
