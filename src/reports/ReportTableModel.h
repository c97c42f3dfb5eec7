#pragma once

// A read-only table model over a command's rows for the listing grids. It
// can be sorted by any column and never changes the rows.

#include "platform/Report.h"

#include <QAbstractTableModel>
#include <QSet>
#include <vector>

namespace reports {

class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // rightAligned: the number fields, shown right-aligned.
    explicit ReportTableModel(report::TablePtr rows, QSet<QString> rightAligned = {}, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Column -1 restores the order in which the rows were read.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    const report::Table &table() const { return *m_rows; }
    int column(const QString &field) const { return m_rows->column(field); }
    // The text a cell shows.
    QString text(int row, int column) const;
    // A cell's value as stored (row as shown).
    const QVariant &value(int row, int column) const;

private:

    report::TablePtr m_rows;
    std::vector<bool> m_right;
    std::vector<int> m_order; // display row -> row as read
};

} // namespace reports
