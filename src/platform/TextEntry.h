#pragma once

// What a user may put into a text box: no NUL, escape or other control
// character, which no field means to hold and which XML exports cannot carry.

#include <QString>

class QLineEdit;

namespace TextEntry {

// `text` without control characters and the noncharacters U+FFFE and U+FFFF;
// a box of several lines keeps its line breaks and tabs.
QString printable(const QString &text, bool multiLine);

// Makes `box` drop such characters as they are typed, pasted or dropped;
// text set from code is left as it is.
void keepPrintable(QLineEdit *box);

} // namespace TextEntry
