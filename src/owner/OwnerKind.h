#pragma once

// The owner: the single owner row's fields, the rules a save must pass and
// their texts, its store calls and texts. The Owner Information window
// (frmConfig) keeps a shape of its own and reads them from here.

#include "records/RecordKind.h"

const records::Kind &ownerKind();
