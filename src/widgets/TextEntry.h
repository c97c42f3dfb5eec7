#pragma once

// What a user may put into a text box: no NUL, escape or other control
// character, which no field means to hold and which XML exports cannot carry;
// and no more than the box's limit, which holds for typing only.

#include <QString>

class QLineEdit;

namespace TextEntry {

// `text` without control characters and the noncharacters U+FFFE and U+FFFF;
// a box of several lines keeps its line breaks and tabs.
QString printable(const QString &text, bool multiLine);

// Makes `box` drop such characters as they are typed, pasted or dropped;
// text set from code is left as it is.
void keepPrintable(QLineEdit *box);

// Puts `text` into `box` whole, however long: Qt cuts a text set from code to
// the box's maximum length, so a stored value shown in another form (money
// with its grouping and symbol) could save back changed. While the user edits
// a part of that text it may keep its length; once the user types over all of
// it or empties the box, the box's limit holds again.
void showWhole(QLineEdit *box, const QString &text);

// The limit of what the user types into `box`: its maximum length, or the
// one it had before showWhole widened it.
int typingLimit(const QLineEdit *box);

} // namespace TextEntry
