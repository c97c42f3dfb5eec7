#pragma once

#include "store/RowSet.h"

#include <QDate>

// Fills a row set cell by cell, row after row, without making a QVariant for
// each cell (the store's reads go through it).
class RowSetBuilder {
public:
    explicit RowSetBuilder(QStringList fields);
    void reserveRows(std::size_t rows, std::size_t textBytes = 0);
    std::size_t textBytes() const;

    void addNull();
    void addWhole(std::int64_t number);
    void addReal(double number);
    // A single-precision amount, read back as float.
    void addSingle(float number);
    // An invalid date is Null.
    void addDate(const QDate &date);
    void addText(const char *utf8, std::size_t size);
    void addVariant(const QVariant &value);

    // The rows added so far; every row must have had one cell per field.
    RowSetPtr finish();

private:
    friend class RowSet;
    void add(std::uint8_t kind, std::uint32_t slot) {
        m_set->m_kinds.push_back(kind);
        m_set->m_slots.push_back(slot);
    }

    std::shared_ptr<RowSet> m_set;
};
