#pragma once

// The note of licences running out: once the main window shows, the licences
// whose last valid day is today or within the next 30 days are named in its
// status bar. Never a box, and nothing that can hold up the start.

#include <QString>
#include <QStringList>

class QLabel;
class QMainWindow;

namespace licences {

// Reads the licences (today from the program's clock) and shows the note
// when there is one; returns the label shown, or null. Failures are passed over.
QLabel *noteRunningOut(QMainWindow &main);

// The note's text for the licences named (as licencesRunningOut gives them);
// empty for none.
QString noteText(const QStringList &licences);

} // namespace licences
