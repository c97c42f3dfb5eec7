#pragma once

// Text cells a spreadsheet would run as a formula: the CSV export writes them
// with a leading apostrophe, and the CSV import takes exactly that apostrophe
// off again.

#include <QString>

namespace FormulaGuard {

// Whether a spreadsheet takes the text as a formula: it starts with =, +, -,
// @, a tab or a carriage return; a text that is only a signed number
// ("-12.5") is read as that number and is not one.
bool formulaLike(const QString &text);

// The text with an apostrophe before it when it is formula-like, or when
// apostrophes stand before a formula-like rest ("'=1" becomes "''=1"), so that
// unguarded() gives back every text as it was.
QString guarded(const QString &text);

// The text without the apostrophe guarded() put there; any other text as it is.
QString unguarded(const QString &text);

} // namespace FormulaGuard
