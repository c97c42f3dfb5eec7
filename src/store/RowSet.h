#pragma once

#include "store/AppError.h"

#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// Rows with named fields, read forward from the first. Before the first row
// and past the last at once means no rows. A field may be Null (an invalid or
// null QVariant).
class RowSet {
public:
    RowSet() = default;
    RowSet(QStringList fields, std::vector<std::vector<QVariant>> rows);

    bool bof() const;
    bool eof() const;
    bool isEmpty() const { return bof() && eof(); }
    // Throws AppError 3021 when there is no row to move to.
    void moveFirst();
    void moveNext();
    int recordCount() const { return int(m_rows.size()); }
    const QStringList &fieldNames() const { return m_fields; }

    // The value of a field of the current row; throws AppError 3021 with no
    // current row and AppError 3265 for a field name the set does not have.
    QVariant value(const QString &field) const;
    QVariant value(int column) const;
    bool isNull(const QString &field) const;
    // A field read as text: throws AppError 94 when the field is Null.
    QString text(const QString &field) const;

    void close();
    bool isOpen() const { return m_open; }

private:
    int columnOf(const QString &field) const;
    void requireCurrent() const;

    QStringList m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_pos = 0;
    bool m_open = true;
};

using RowSetPtr = std::shared_ptr<RowSet>;
