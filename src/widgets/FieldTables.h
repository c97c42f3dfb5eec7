#pragma once

// A record kind as data: the columns of its keyed list and the text boxes of
// its window, each naming the record field it shows. The row click, Clear and
// building the field array are loops over these tables.

#include "text/CellText.h"

#include <QStringList>
#include <Qt>
#include <array>
#include <span>

class KeyedListView;
class QLineEdit;
class RowSet;

struct ListColumn {
    const char *heading;
    int widthTwips;
    const char *field; // the row-set field the column shows
    Qt::Alignment alignment = Qt::AlignLeft;
    CellFormat format = CellFormat::Text;
};

namespace FieldTables {

// The list's headings, widths and alignments.
void setColumns(KeyedListView &list, std::span<const ListColumn> columns);

// Lists every row of the set in place of the list's rows: the first
// column's field is the row's key and text. A Null field leaves its cell
// empty. The list takes the rows over and the set is left closed. Throws
// AppError 3021 when the set has no rows, AppError 3265 for a field the set
// lacks, AppError 35602 at a key already listed (the rows before it stay
// listed).
void fill(KeyedListView &list, RowSet &rows, std::span<const ListColumn> columns);

// Where the column that shows `field` stands; -1 when no column shows it.
int columnOf(std::span<const ListColumn> columns, const char *field);

} // namespace FieldTables

// What a text box of a record window edits.
enum class TextCase { AsTyped, Upper, Lower };

namespace FieldTables {

// The cell of the column that shows `field` ("" when no column shows it).
QString cellOf(std::span<const ListColumn> columns, const QStringList &cells, const char *field);

} // namespace FieldTables
