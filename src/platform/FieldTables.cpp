#include "platform/FieldTables.h"

#include "platform/Convert.h"
#include "platform/KeyedListView.h"
#include "store/RowSet.h"

#include <QDate>
#include <QLineEdit>
#include <vector>

namespace FieldTables {

void setColumns(KeyedListView &list, std::span<const ListColumn> columns) {
    std::vector<KeyedListView::Column> headings;
    headings.reserve(columns.size());
    for (const ListColumn &c : columns)
        headings.push_back({QString::fromLatin1(c.heading), c.widthTwips, c.alignment});
    list.setColumns(headings);
}

QString cellText(const QVariant &value, CellFormat format) {
    if (value.isNull() || !value.isValid())
        return QString();
    switch (format) {
    case CellFormat::Money:
        return Convert::currency(value.toDouble());
    case CellFormat::Fixed2:
        return Convert::fixed2(value.toDouble());
    case CellFormat::ShortDate:
        return value.typeId() == QMetaType::QDate ? Convert::shortDate(value.toDate()) : value.toString();
    case CellFormat::Text:
        break;
    }
    return value.toString();
}

int columnOf(std::span<const ListColumn> columns, const char *field) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (qstrcmp(columns[i].field, field) == 0)
            return int(i);
    return -1;
}

void fill(KeyedListView &list, RowSet &rows, std::span<const ListColumn> columns) {
    KeyedListView::Batch batch(list);
    rows.moveFirst();
    // Field positions found once per load, not per cell.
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
    QStringList cells;
    while (!rows.eof()) {
        cells.clear();
        for (std::size_t i = 1; i < columns.size(); ++i)
            cells.append(cellText(rows.value(at[i]), columns[i].format));
        const QString key = cellText(rows.value(at[0]), columns[0].format);
        list.addRow(key, key, cells);
        rows.moveNext();
    }
}

QString storedText(const QLineEdit &box, const BoxSpec &spec) {
    switch (spec.textCase) {
    case TextCase::Upper:
        return box.text().toUpper();
    case TextCase::Lower:
        return box.text().toLower();
    case TextCase::AsTyped:
        break;
    }
    return box.text();
}

QString cellOf(std::span<const ListColumn> columns, const QStringList &cells, const char *field) {
    return cells.value(columnOf(columns, field));
}

void boxesFromCells(std::span<QLineEdit *const> boxes, std::span<const BoxSpec> specs,
                    std::span<const ListColumn> columns, const QStringList &cells) {
    for (std::size_t i = 0; i < specs.size() && i < boxes.size(); ++i)
        boxes[i]->setText(cellOf(columns, cells, specs[i].field));
}

void clearBoxes(std::span<QLineEdit *const> boxes) {
    for (QLineEdit *box : boxes)
        box->clear();
}

} // namespace FieldTables
