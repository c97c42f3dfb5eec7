#pragma once

// The kills' locations as a file for map programs: GPX waypoints or KML
// placemarks, chosen by the file's extension (.kml, else GPX).

#include "platform/Report.h"

#include <QString>
#include <QStringList>

namespace reports::map {

struct Outcome {
    int written = 0;
    // "K-12  (GPS text)" for each kill whose GPS text holds no coordinates.
    QStringList skipped;
};

// Writes every kill of the rows (the kills table's fields) whose GPS text
// parses; name = animal and hunter, time = kill date, description = the
// other fields. Written beside the final name and renamed over it; throws
// AppError 75 when the file cannot be written (nothing is left behind).
Outcome exportKills(const QString &path, const report::Table &kills);

// The message that lists the kills left out.
QString skippedMessage(const Outcome &outcome);

} // namespace reports::map
