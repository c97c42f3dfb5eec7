#include "reports/ReportTableModel.h"

#include "base/LargeAllocator.h"
#include "platform/Pointer.h"
#include "platform/Report.h"
#include "platform/TextOrder.h"

#include <QDate>
#include <algorithm>
#include <numeric>
#include <string_view>

namespace reports {

ReportTableModel::ReportTableModel(RowSetPtr rows, QSet<QString> rightAligned, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows ? std::move(rows) : std::make_shared<RowSet>()),
      m_rowCount(m_rows->recordCount()) {
    for (const QString &field : m_rows->fieldNames())
        m_right.push_back(rightAligned.contains(field));
    m_order.resize(std::size_t(m_rowCount));
    std::iota(m_order.begin(), m_order.end(), 0);
}

int ReportTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int ReportTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows->fieldNames().size());
}

QVariant ReportTableModel::value(int row, int column) const {
    if (row < 0 || row >= m_rowCount || column < 0)
        return QVariant();
    return m_rows->valueAt(m_order[std::size_t(row)], column);
}

QString ReportTableModel::text(int row, int column) const {
    return report::formatValue(value(row, column));
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const QString t = text(index.row(), index.column());
        if (role == Qt::ToolTipRole && t.size() < 40)
            return QVariant();
        return t;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            Qt::Alignment((m_right[std::size_t(index.column())] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < fields().size() ? QVariant(fields().at(section)) : QVariant();
    return section + 1;
}

Qt::ItemFlags ReportTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Null first, then by kind: numbers by value, dates by date, text (and a
// column of mixed kinds) as the user's language sorts it.
std::vector<std::uint32_t> ReportTableModel::ranks(int column) const {
    const RowSet &rows = *m_rows;
    const std::size_t n = std::size_t(m_rowCount);
    std::vector<std::uint32_t> rank(n, 0);
    bool numbers = true, dates = true;
    for (std::size_t r = 0; r < n && (numbers || dates); ++r) {
        const RowSet::SortKind k = rows.sortKindAt(int(r), column);
        numbers = numbers && (k == RowSet::SortKind::Null || k == RowSet::SortKind::Number);
        dates = dates && (k == RowSet::SortKind::Null || k == RowSet::SortKind::Date);
    }
    if (numbers || dates) {
        std::vector<int> byValue;
        byValue.reserve(n);
        for (std::size_t r = 0; r < n; ++r)
            if (rows.sortKindAt(int(r), column) != RowSet::SortKind::Null)
                byValue.push_back(int(r));
        std::sort(byValue.begin(), byValue.end(),
                  [&](int a, int b) { return rows.numberAt(a, column) < rows.numberAt(b, column); });
        std::uint32_t place = 0;
        double last = 0;
        for (std::size_t i = 0; i < byValue.size(); ++i) {
            const double v = rows.numberAt(byValue[i], column);
            if (i == 0 || last < v)
                ++place;
            last = v;
            rank[std::size_t(byValue[i])] = place;
        }
        return rank;
    }
    // Texts as shown by value() for cells that are not text. Each distinct
    // text is ordered once; a table of row numbers finds repeats.
    std::vector<QByteArray> converted;
    // Mapped apart (see LargeAllocator): on some systems a fresh page costs
    // more than the work done in it.
    std::vector<std::string_view, base::LargeAllocator<std::string_view>> distinct;
    distinct.reserve(n);
    std::vector<std::uint32_t, base::LargeAllocator<std::uint32_t>> idOf(n, UINT32_MAX);
    std::size_t tableSize = 16;
    while (tableSize < 2 * n)
        tableSize *= 2;
    std::vector<std::uint32_t, base::LargeAllocator<std::uint32_t>> table(tableSize, UINT32_MAX);
    for (std::size_t r = 0; r < n; ++r) {
        const RowSet::SortKind k = rows.sortKindAt(int(r), column);
        if (k == RowSet::SortKind::Null)
            continue;
        std::string_view t;
        if (k == RowSet::SortKind::Text) {
            const QByteArrayView v = rows.textAt(int(r), column);
            t = std::string_view(v.data(), std::size_t(v.size()));
        } else {
            converted.push_back(rows.valueAt(int(r), column).toString().toUtf8());
            t = std::string_view(converted.back().constData(), std::size_t(converted.back().size()));
        }
        std::size_t slot = std::hash<std::string_view>()(t) & (tableSize - 1);
        while (table[slot] != UINT32_MAX && distinct[table[slot]] != t)
            slot = (slot + 1) & (tableSize - 1);
        if (table[slot] == UINT32_MAX) {
            table[slot] = std::uint32_t(distinct.size());
            distinct.push_back(t);
        }
        idOf[r] = table[slot];
    }
    const std::vector<std::uint32_t> place = placesInLanguageOrder(distinct);
    for (std::size_t r = 0; r < n; ++r)
        if (idOf[r] != UINT32_MAX)
            rank[r] = place[idOf[r]];
    return rank;
}

void ReportTableModel::sort(int column, Qt::SortOrder order) {
    // A column's first sort orders every text in the user's language: on a
    // large table that is long enough to want the hourglass, and so is the
    // view laying out again.
    const Pointer::Busy busy;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldOrder = m_order;
    if (column < 0 || column >= columnCount()) {
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        // Kept: sorting the same column the other way round is then at once.
        if (m_ranks.size() != std::size_t(columnCount()))
            m_ranks.resize(std::size_t(columnCount()));
        std::vector<std::uint32_t> &rank = m_ranks[std::size_t(column)];
        if (rank.empty() && m_rowCount > 0)
            rank = ranks(column);
        // Places are small whole numbers: count them, then lay the rows out,
        // equal values in the order in which they were read.
        const std::uint32_t top = rank.empty() ? 0 : *std::max_element(rank.begin(), rank.end());
        std::vector<std::size_t> start(std::size_t(top) + 2, 0);
        for (const std::uint32_t r : rank)
            ++start[order == Qt::AscendingOrder ? r + 1 : top - r + 1];
        for (std::size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        for (std::size_t row = 0; row < rank.size(); ++row)
            m_order[start[order == Qt::AscendingOrder ? rank[row] : top - rank[row]]++] = int(row);
    }
    // Keep selections and the current cell on the same rows.
    std::vector<int> where(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        where[std::size_t(m_order[i])] = int(i);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(where[std::size_t(oldOrder[std::size_t(i.row())])], i.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace reports
