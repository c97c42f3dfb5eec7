#pragma once

// The hunting licence kind: its fields, list, rules, store calls and texts,
// which the generic add and update windows build themselves from. A licence
// names its hunter by the full name, as a kill does.

#include "records/RecordKind.h"

#include <QDate>
#include <QStringList>

const records::Kind &licenceKind();

// The licences whose last valid day lies from `today` to 30 days on, each as
// "L-3 (Ann Lee, Deer A, to 2026-07-01)", soonest first. Throws AppError
// when they cannot be read.
QStringList licencesRunningOut(const QDate &today);
