#pragma once

// A read-only table model over a command's rows for the listing grids. It
// can be sorted by any column and never changes the rows. The rows stay in
// the store's compact row set (typed cells, text as UTF-8); a cell becomes
// text only when the view shows it.

#include "store/RowSet.h"

#include <QAbstractTableModel>
#include <QSet>
#include <vector>

namespace reports {

class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // rightAligned: the number fields, shown right-aligned.
    explicit ReportTableModel(RowSetPtr rows, QSet<QString> rightAligned = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Column -1 restores the order in which the rows were read.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const QStringList &fields() const { return m_rows->fieldNames(); }
    int column(const QString &field) const { return int(fields().indexOf(field)); }
    // The text a cell shows.
    QString text(int row, int column) const;
    // A cell's value as stored (row as shown).
    QVariant value(int row, int column) const;

private:
    // Each row's place in the column's order (equal values share a place).
    std::vector<std::uint32_t> ranks(int column) const;

    RowSetPtr m_rows;
    int m_rowCount = 0;
    std::vector<bool> m_right;
    std::vector<int> m_order;                        // display row -> row as read
    std::vector<std::vector<std::uint32_t>> m_ranks; // per column, made at its first sort
};

} // namespace reports
