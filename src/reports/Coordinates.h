#pragma once

// Reading a location from the text people type into a kill's GPS field.

#include <QString>
#include <optional>

namespace reports {

struct Coordinate {
    double latitude = 0;  // -90..90, north positive
    double longitude = 0; // -180..180, east positive
};

// Accepts two values, latitude first unless the hemisphere letters say
// otherwise, each in one of the common ways:
//   decimal degrees with a sign or a letter   "46.8721, -113.9940", "46.8721 N 113.9940 W"
//   degrees and decimal minutes                "N 46 52.326 W 113 59.640", "46°52.326'N"
//   degrees, minutes and seconds               "46°52'19.6\"N 113°59'38.4\"W"
// Degree, minute and second marks, commas and semicolons separate. A value
// out of range (latitude beyond 90, longitude beyond 180, minutes or
// seconds of 60 or more), a sign together with a letter, two latitudes, or
// any other word gives no coordinate.
std::optional<Coordinate> parseCoordinate(const QString &text);

} // namespace reports
