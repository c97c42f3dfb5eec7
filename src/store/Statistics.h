#pragma once

// Season statistics of the kills, summed by SQL on a read-only connection.
// A hunting season runs across the new year: the season that starts in year
// Y runs from the first of the start month of Y to the day before the first
// of that month in Y + 1.

#include "store/Connection.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace store::statistics {

// One group: its name, the number of kill records and the sum of Qty.
struct Count {
    QString name;
    std::int64_t records = 0;
    std::int64_t qty = 0;
};

// The heaviest animal or longest shot of a species, in its stored unit.
struct Best {
    QString animal;
    std::int64_t amount = 0;
    QString unit;
    QString hunter;
    QDate date;
};

struct Summary {
    std::vector<Count> byAnimal, byHunter, byWeapon, byMonth; // months as "1".."12", season order
    std::vector<Best> heaviest, longest;                      // by species
    std::int64_t records = 0, qty = 0;
};

// The seasons that have kills, latest first, as their starting years.
std::vector<int> seasons(Connection &connection, int startMonth);
// seasons() in two parts that two readers can make at once: the kills
// dated before `split` (every date kept as a number among them) and those
// from it on. Together they are seasons(), whatever the split.
std::vector<int> seasonsBefore(Connection &connection, int startMonth, const QString &split);
std::vector<int> seasonsFrom(Connection &connection, int startMonth, const QString &split);
// The two parts as one list, latest first.
std::vector<int> mergedSeasons(const std::vector<int> &a, const std::vector<int> &b);
// A date halfway between the earliest and the latest kill dated as text,
// where seasons() splits into parts of about equal size; none when the
// dates do not tell.
std::optional<QString> seasonsSplit(Connection &connection);
// The latest season with kills, found without reading every kill: the
// season of the latest date as the dates sort. That is the first of
// seasons() for dates kept as the program keeps them; a caller that has
// both compares them.
std::optional<int> latestSeason(Connection &connection, int startMonth);
// "2025/26", or "2025" when seasons start in January.
QString seasonLabel(int startYear, int startMonth);
// The sums for one season, or for all kills when season is empty.
Summary compute(Connection &connection, int startMonth, std::optional<int> season);
// The SQL texts seasons() and compute() run, in that order, with their
// parameters (?1, ?2, ?3) as compute() binds them: for measuring the SQL alone.
std::vector<QString> statementsFor(int startMonth, std::optional<int> season);

} // namespace store::statistics
