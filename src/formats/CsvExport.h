#pragma once

// Writing a listing grid's rows as a CSV file that spreadsheet programs open
// as they are: UTF-8 with a byte-order mark, RFC 4180 quoting, numbers whole
// with a dot, dates as YYYY-MM-DD. A text cell a spreadsheet would run as a
// formula (=, +, -, @, tab or carriage return first) starts with an
// apostrophe, so it is shown as text; so does one whose apostrophes stand
// before such a start, so that the import can take the apostrophe off again.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace reports::csv {

// One cell's text as the file holds it (before quoting).
QString cellText(const QVariant &value);
// The cell quoted when it holds a comma, a quote or a line break.
QString quoted(const QString &text);

// Writes the header row and then rowCount rows, cell(row, column) giving the
// stored value. The file is written beside its final name and renamed over
// it, so a failure leaves no file (and an older file as it was). Throws
// AppError 75 with a description that names the file and the reason ("The
// disk is full.").
void write(const QString &path, const QStringList &headers, int rowCount,
           const std::function<QVariant(int row, int column)> &cell);

} // namespace reports::csv
