#pragma once

// A block of rows kept compressed, each column apart: a listing grid of a
// million rows then holds a fraction of their bytes, and a cell, or a whole
// column for a sort, is unpacked when it is wanted. Logbook columns pack
// well (names, places and units repeat; notes are prose).

#include "store/RowSet.h"

#include <memory>
#include <string>
#include <vector>

namespace store {

class PackedRows {
public:
    // Rows [fromRow, fromRow + rows) of `set`, every column. Safe to call
    // on another thread while the set is read elsewhere.
    static std::shared_ptr<const PackedRows> pack(const RowSet &set, int fromRow, int rows);

    int recordCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }
    // One column of the rows, unpacked into a set of one field. Throws
    // AppError if the packed bytes cannot be read back.
    RowSetPtr column(int column) const;
    // The memory the packed rows take.
    std::size_t packedBytes() const { return m_bytes; }

private:
    struct Column {
        QString field;
        std::string packed;
        std::size_t size = 0; // unpacked
        std::vector<QVariant> boxed;
    };
    int m_rows = 0;
    std::size_t m_bytes = 0;
    std::vector<Column> m_columns;
};

using PackedRowsPtr = std::shared_ptr<const PackedRows>;

} // namespace store
