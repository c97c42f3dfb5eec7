#pragma once

// The game animal kind: its one field, its rule, its store calls and its
// texts. The list window (frmAddAnimal) keeps a shape of its own and reads
// them from here; CSV import checks a name through records::refusals.

#include "records/RecordKind.h"

const records::Kind &animalKind();
