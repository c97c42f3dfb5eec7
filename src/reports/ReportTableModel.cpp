#include "reports/ReportTableModel.h"

#include <QDate>
#include <algorithm>
#include <numeric>

namespace reports {

namespace {
const QVariant &nullValue() {
    static const QVariant v;
    return v;
}

bool isNull(const QVariant &v) {
    return !v.isValid() || v.isNull();
}

bool isNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Null first, then by kind: numbers by value, dates by date, text as the
// user's language sorts it.
int compare(const QVariant &a, const QVariant &b) {
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return int(nb) - int(na);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}
} // namespace

ReportTableModel::ReportTableModel(report::TablePtr rows, QSet<QString> rightAligned, QObject *parent)
    : QAbstractTableModel(parent), m_rows(rows ? std::move(rows) : std::make_shared<const report::Table>()) {
    for (const QString &field : m_rows->fields)
        m_right.push_back(rightAligned.contains(field));
    m_order.resize(m_rows->rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
}

int ReportTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows->rows.size());
}

int ReportTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows->fields.size());
}

const QVariant &ReportTableModel::value(int row, int column) const {
    if (row < 0 || row >= int(m_order.size()) || column < 0)
        return nullValue();
    const auto &values = m_rows->rows[std::size_t(m_order[std::size_t(row)])];
    return column < int(values.size()) ? values[std::size_t(column)] : nullValue();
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
        return section >= 0 && section < m_rows->fields.size() ? QVariant(m_rows->fields.at(section)) : QVariant();
    return section + 1;
}

Qt::ItemFlags ReportTableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void ReportTableModel::sort(int column, Qt::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldOrder = m_order;
    std::iota(m_order.begin(), m_order.end(), 0);
    if (column >= 0 && column < columnCount()) {
        const auto &rows = m_rows->rows;
        const auto cell = [&](int r) -> const QVariant & {
            const auto &values = rows[std::size_t(r)];
            return column < int(values.size()) ? values[std::size_t(column)] : nullValue();
        };
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int c = compare(cell(a), cell(b));
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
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
