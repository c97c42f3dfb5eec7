#include "widgets/FieldTables.h"

#include "store/RowSet.h"
#include "widgets/KeyedListView.h"

#include <QLineEdit>
#include <vector>

namespace FieldTables {

void setColumns(KeyedListView &list, std::span<const ListColumn> columns) {
    std::vector<KeyedListView::Column> headings;
    headings.reserve(columns.size());
    for (const ListColumn &c : columns)
        headings.push_back({QString::fromLatin1(c.heading), c.widthTwips, c.alignment, c.format});
    list.setColumns(headings);
}

int columnOf(std::span<const ListColumn> columns, const char *field) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (qstrcmp(columns[i].field, field) == 0)
            return int(i);
    return -1;
}

void fill(KeyedListView &list, RowSet &rows, std::span<const ListColumn> columns) {
    list.clearRows();
    rows.moveFirst();
    std::vector<int> at;
    at.reserve(columns.size());
    for (const ListColumn &c : columns) {
        const int column = int(rows.fieldNames().indexOf(QString::fromLatin1(c.field)));
        if (column < 0)
            throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the "
                                                "requested name or ordinal: %1")
                                     .arg(QString::fromLatin1(c.field)));
        at.push_back(column);
    }
    list.setRows(rows.handOver(), std::move(at));
}

QString cellOf(std::span<const ListColumn> columns, const QStringList &cells, const char *field) {
    return cells.value(columnOf(columns, field));
}

} // namespace FieldTables
