#pragma once

// The kills' locations as a file for map programs: GPX waypoints or KML
// placemarks.

#include "printing/Report.h"

#include <QString>
#include <QStringList>

namespace reports::map {

struct Outcome {
    int written = 0;
    // "K-12  (GPS text)" for each kill whose GPS text holds no coordinates.
    QStringList skipped;
};

enum class Format { Gpx, Kml };
// The format a file name's ending names: .kml, else GPX.
Format formatOf(const QString &path);

// The text without the characters XML 1.0 cannot carry (control characters
// other than tab and line breaks, U+FFFE, U+FFFF, lone surrogates).
QString xmlText(const QString &text);

// Writes every kill of the rows (the kills table's fields) whose GPS text
// parses; name = animal and hunter, description = the other fields, the
// kill date among them. The date goes into KML's <when> alone; GPX's <time>
// is left out, as a kill has no hour. Written beside the final name and
// renamed over it; throws AppError 75 when the file cannot be written
// (nothing is left behind, an older file stays as it was).
Outcome exportKills(const QString &path, const report::Table &kills, Format format);

// How many kills went to the file, and the kills left out.
QString writtenMessage(const Outcome &outcome, const QString &path);

} // namespace reports::map
