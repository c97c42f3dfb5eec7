#pragma once

// The hunter kind: its fields, list, rules, store calls and texts, which the
// generic add and update windows build themselves from.

#include "records/RecordKind.h"

const records::Kind &hunterKind();
