#pragma once

// Matching a file's headings to a record kind's fields. The program's own
// export headings match exactly; other files match when the heading differs
// only in case and blanks ("first name" for "First Name").

#include <QList>
#include <QString>
#include <QStringList>

namespace imports {

// The heading as matching compares it: case folded, without blanks, without
// a byte-order mark left in it.
QString headingKey(const QString &heading);

struct HeadingMatch {
    // For each column of the file: the index of its field, or -1.
    QList<int> fieldOfColumn;
    // For each column left without a field: why, in words for the window
    // ("No field is called \"Colour\"."); empty for a matched column.
    QStringList reasons;
    // Every column matched a field by the field's first heading exactly, as
    // the program's own export writes them (see ReadRules::ownExport).
    bool ownExport = false;

    // The column of a field, or -1 when no column has it.
    int columnOf(int field) const { return int(fieldOfColumn.indexOf(field)); }
};

// `fields` holds, for each field, the headings it answers to: the export's
// heading first, then any others (the window's caption). A column takes the
// field whose heading is exactly its own, else the one whose heading has the
// same key; a field already taken by an earlier column, or a key that two
// fields share, leaves the column unmatched with the reason.
HeadingMatch matchHeadings(const QStringList &fileHeadings, const QList<QStringList> &fields);

// A short stable name for a file's set of headings in their order, for
// remembering the columns the user mapped by hand ("h3f9a1c2d4e5b6a7").
QString headingSetKey(const QStringList &fileHeadings);

} // namespace imports
