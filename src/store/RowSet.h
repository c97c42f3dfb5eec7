#pragma once

#include "store/AppError.h"

#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RowSetBuilder;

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
    int recordCount() const { return m_rowCount; }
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

    // Random access for views and sorts, rows counted from 0; no bounds
    // checks beyond those of value(). The compact cells stay as they are.
    enum class SortKind : std::uint8_t { Null, Number, Date, Text, Other };
    QVariant valueAt(int row, int column) const;
    SortKind sortKindAt(int row, int column) const;
    // A number's value, or a date's day number.
    double numberAt(int row, int column) const;
    // A text cell's UTF-8 bytes (empty for other cells).
    QByteArrayView textAt(int row, int column) const;

private:
    friend class RowSetBuilder;

    // Cells are kept typed, text as UTF-8, and become QVariants only when
    // read: a large read then costs little more than SQLite's own stepping.
    enum class CellKind : std::uint8_t { Null, Whole, Real, Single, Date, Text, Boxed };
    struct Cell {
        CellKind kind = CellKind::Null;
        std::uint32_t size = 0;
        union {
            std::int64_t whole = 0;
            double real;
            std::size_t offset;
        };
    };

    int columnOf(const QString &field) const;
    void requireCurrent() const;
    QVariant cellValue(const Cell &cell) const;
    const Cell &cell(int column) const;

    QStringList m_fields;
    int m_columns = 0;
    int m_rowCount = 0;
    std::vector<Cell> m_cells;
    std::string m_text;
    std::vector<QVariant> m_boxed;
    int m_pos = 0;
    bool m_open = true;
};

using RowSetPtr = std::shared_ptr<RowSet>;
