#include "store/PackedRows.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <zstd.h>

namespace store {

namespace {
// The fastest level: a grid's pieces are packed while the rest still come,
// and the ratio of the next levels is hardly better on logbook text.
constexpr int Level = 1;

// A context and a buffer per thread, kept: making them costs more than a
// small block's work.
struct Contexts {
    ZSTD_CCtx *pack = ZSTD_createCCtx();
    ZSTD_DCtx *unpack = ZSTD_createDCtx();
    std::string image;
    std::string packed;
    ~Contexts() {
        ZSTD_freeCCtx(pack);
        ZSTD_freeDCtx(unpack);
    }
};
Contexts &contexts() {
    thread_local Contexts mine;
    if (!mine.pack || !mine.unpack)
        throw std::bad_alloc();
    return mine;
}

AppError unreadable() {
    return AppError(ErrorNumber::DatabaseFailure, QStringLiteral("The rows kept for the grid cannot be read back."));
}
} // namespace

PackedRowsPtr PackedRows::pack(const RowSet &set, int fromRow, int rows) {
    auto packed = std::make_shared<PackedRows>();
    fromRow = std::clamp(fromRow, 0, set.recordCount());
    packed->m_rows = std::clamp(rows, 0, set.recordCount() - fromRow);
    Contexts &zstd = contexts();
    const QStringList &fields = set.fieldNames();
    packed->m_columns.resize(std::size_t(fields.size()));
    packed->m_bytes = sizeof(PackedRows);
    for (int c = 0; c < int(fields.size()); ++c) {
        Column &column = packed->m_columns[std::size_t(c)];
        column.field = fields.at(c);
        const std::string image = set.columnImage(c, fromRow, packed->m_rows, column.boxed);
        column.size = image.size();
        // Packed into the thread's buffer, then kept in a block of its own size.
        zstd.packed.resize(ZSTD_compressBound(image.size()));
        const std::size_t made =
            ZSTD_compressCCtx(zstd.pack, zstd.packed.data(), zstd.packed.size(), image.data(), image.size(), Level);
        if (ZSTD_isError(made))
            throw std::bad_alloc();
        column.packed.assign(zstd.packed.data(), made);
        packed->m_bytes += sizeof(Column) + column.packed.capacity() + column.boxed.capacity() * sizeof(QVariant);
    }
    return packed;
}

RowSetPtr PackedRows::column(int c) const {
    if (c < 0 || c >= columnCount())
        throw unreadable();
    const Column &column = m_columns[std::size_t(c)];
    std::string &image = contexts().image;
    image.resize(column.size);
    const std::size_t got =
        ZSTD_decompressDCtx(contexts().unpack, image.data(), image.size(), column.packed.data(), column.packed.size());
    if (ZSTD_isError(got) || got != column.size)
        throw unreadable();
    RowSetPtr set = RowSet::fromColumnImage(column.field, image, column.boxed);
    if (!set || set->recordCount() != m_rows)
        throw unreadable();
    return set;
}

std::vector<PackedRowsPtr> packInBlocks(const RowSet &set) {
    std::vector<PackedRowsPtr> blocks;
    for (int from = 0; from < set.recordCount(); from += PackedBlockRows)
        blocks.push_back(PackedRows::pack(set, from, PackedBlockRows));
    return blocks;
}

QThreadPool &packingThread() {
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(2000);
        return p;
    }();
    return *pool;
}

namespace {
std::atomic<std::size_t> budget{UnpackedBlocks::DefaultBudget};
} // namespace

void UnpackedBlocks::setBudget(std::size_t bytes) {
    budget = bytes;
}

const RowSet &UnpackedBlocks::column(std::uint64_t key, const PackedRows &block, int column) {
    if (const auto found = m_at.find(key); found != m_at.end()) {
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        return *found->second->rows;
    }
    RowSetPtr rows = block.column(column);
    const std::size_t bytes = rows->heldBytes();
    m_entries.push_front({key, std::move(rows), bytes});
    m_at.emplace(key, m_entries.begin());
    m_bytes += bytes;
    trim();
    return *m_entries.front().rows;
}

void UnpackedBlocks::trim() {
    if (m_holds > 0)
        return;
    // The latest stays: a cell read now is read from it.
    while (m_bytes > budget.load() && m_entries.size() > 1) {
        m_bytes -= m_entries.back().bytes;
        m_at.erase(m_entries.back().key);
        m_entries.pop_back();
    }
}

void UnpackedBlocks::release() {
    if (m_holds > 0 && --m_holds == 0) {
        trim();
        malloc_trim(0);
    }
}

void UnpackedBlocks::clear() {
    m_entries.clear();
    m_at.clear();
    m_bytes = 0;
}

} // namespace store
