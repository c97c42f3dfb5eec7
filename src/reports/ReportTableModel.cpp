#include "reports/ReportTableModel.h"

#include "base/Cores.h"
#include "base/LargeAllocator.h"
#include "desktop/Pointer.h"
#include "printing/Report.h"
#include "text/TextOrder.h"

#include <QDate>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <numeric>
#include <string_view>

namespace reports {

ReportTableModel::ReportTableModel(RowSetPtr rows, QSet<QString> rightAligned, QObject *parent)
    : ReportTableModel(rows ? rows : std::make_shared<RowSet>(),
                       std::size_t(std::max(rows ? rows->recordCount() : 0, 1)), std::move(rightAligned), parent) {
    m_complete = true;
    m_pieces.finish();
}

ReportTableModel::ReportTableModel(RowSetPtr firstPiece, std::size_t pieceRows, QSet<QString> rightAligned,
                                   QObject *parent)
    : QAbstractTableModel(parent), m_pieceRows(std::max<std::size_t>(pieceRows, 1)), m_complete(false) {
    // A sort's orders and texts are large blocks made and freed at once:
    // they go back to the system with the grid (see LargeAllocator.h).
    base::large::keepLargeBlocksApart();
    if (!firstPiece)
        firstPiece = std::make_shared<RowSet>();
    m_fields = firstPiece->fieldNames();
    for (const QString &field : m_fields)
        m_right.push_back(rightAligned.contains(field));
    m_rowCount = firstPiece->recordCount();
    m_firstRows = std::size_t(m_rowCount);
    m_pieces.clear(packingFrom());
    m_pieces.add(std::move(firstPiece));
    m_order.resize(std::size_t(m_rowCount));
    std::iota(m_order.begin(), m_order.end(), 0);
}

namespace {
// A grid of this many rows holds more than a few dozen megabytes as read.
std::atomic<int> packedFrom{100000};
} // namespace

int ReportTableModel::packingFrom() {
    return packedFrom.load();
}

void ReportTableModel::setPackingFrom(int rows) {
    packedFrom = std::max(rows, 0);
}

void ReportTableModel::setUnpackedBudget(std::size_t bytes) {
    store::UnpackedBlocks::setBudget(bytes);
}

// The model as a thread making an order sees it: gone once the model is.
struct ReportTableModel::Link {
    std::mutex mutex;
    ReportTableModel *model = nullptr;
};

ReportTableModel::~ReportTableModel() {
    if (m_link) {
        const std::lock_guard lock(m_link->mutex);
        m_link->model = nullptr;
    }
}

void ReportTableModel::appendPiece(RowSetPtr piece) {
    if (!piece || m_complete)
        return;
    // A piece follows the first or a full one: rows are found by their piece's number.
    if ((std::size_t(m_rowCount) - m_firstRows) % m_pieceRows != 0 || piece->fieldNames() != m_fields)
        return;
    const int added = piece->recordCount();
    if (added == 0)
        return;
    beginInsertRows(QModelIndex(), m_rowCount, m_rowCount + added - 1);
    m_pieces.add(std::move(piece));
    m_order.resize(std::size_t(m_rowCount + added));
    std::iota(m_order.begin() + m_rowCount, m_order.end(), m_rowCount);
    m_rowCount += added;
    endInsertRows();
}

bool ReportTableModel::isPacked() const {
    return m_pieces.isPacked();
}

ReportTableModel::ManyReads::ManyReads(const ReportTableModel &model) : m_model(model) {
    m_model.m_pieces.hold();
}

ReportTableModel::ManyReads::~ManyReads() {
    m_model.m_pieces.release();
}

void ReportTableModel::finish() {
    if (m_complete)
        return;
    m_complete = true;
    m_pieces.finish();
    if (const auto pending = std::exchange(m_pendingSort, std::nullopt))
        sort(pending->first, pending->second);
    else
        m_waiting.reset();
    emit completed();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int ReportTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ReportTableModel::value(int row, int column) const {
    if (row < 0 || row >= m_rowCount || column < 0)
        return QVariant();
    int local = 0;
    const std::size_t p = pieceOf(m_order[std::size_t(row)], local);
    return m_pieces.value(p, local, column);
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
std::vector<std::uint32_t> ReportTableModel::ranks(const std::vector<store::PackedPieces::Piece> &pieces, int rowCount,
                                                   int column) {
    const std::size_t n = std::size_t(rowCount);
    std::vector<std::uint32_t> rank(n, 0);
    // The column's cells, unpacked for as long as this takes.
    const std::vector<std::pair<RowSetPtr, int>> cells = store::PackedPieces::column(pieces, column);
    // Every row as read.
    const auto eachRow = [&](auto &&visit) {
        std::size_t r = 0;
        for (const auto &[rows, at] : cells)
            for (int local = 0, count = rows->recordCount(); local < count; ++local, ++r)
                visit(r, *rows, local, at);
    };
    bool numbers = true, dates = true;
    eachRow([&](std::size_t, const RowSet &rows, int local, int at) {
        const RowSet::SortKind k = rows.sortKindAt(local, at);
        numbers = numbers && (k == RowSet::SortKind::Null || k == RowSet::SortKind::Number);
        dates = dates && (k == RowSet::SortKind::Null || k == RowSet::SortKind::Date);
    });
    if (numbers || dates) {
        std::vector<std::pair<double, std::uint32_t>> byValue;
        byValue.reserve(n);
        eachRow([&](std::size_t r, const RowSet &rows, int local, int at) {
            if (rows.sortKindAt(local, at) != RowSet::SortKind::Null)
                byValue.emplace_back(rows.numberAt(local, at), std::uint32_t(r));
        });
        std::sort(byValue.begin(), byValue.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        std::uint32_t place = 0;
        double last = 0;
        for (std::size_t i = 0; i < byValue.size(); ++i) {
            const double v = byValue[i].first;
            if (i == 0 || last < v)
                ++place;
            last = v;
            rank[byValue[i].second] = place;
        }
        return rank;
    }
    // Texts as shown by value() for cells that are not text. Each distinct
    // text is ordered once; tables of row numbers find repeats, each core
    // keeping the texts whose hash falls in its part (the order of the
    // distinct texts does not change their places).
    // A deque: the views point into texts made earlier.
    std::deque<QByteArray> converted;
    // Mapped apart (see LargeAllocator): on some systems a fresh page costs
    // more than the work done in it.
    std::vector<std::string_view, base::LargeAllocator<std::string_view>> text(n);
    std::vector<std::uint8_t, base::LargeAllocator<std::uint8_t>> isNull(n, 0);
    eachRow([&](std::size_t r, const RowSet &rows, int local, int at) {
        const RowSet::SortKind k = rows.sortKindAt(local, at);
        if (k == RowSet::SortKind::Null) {
            isNull[r] = 1;
        } else if (k == RowSet::SortKind::Text) {
            const QByteArrayView v = rows.textAt(local, at);
            text[r] = std::string_view(v.data(), std::size_t(v.size()));
        } else {
            converted.push_back(rows.valueAt(local, at).toString().toUtf8());
            text[r] = std::string_view(converted.back().constData(), std::size_t(converted.back().size()));
        }
    });
    const std::size_t parts = base::partsFor(n);
    std::vector<std::uint64_t, base::LargeAllocator<std::uint64_t>> hashOf(n);
    base::onParts(n, parts, [&](std::size_t, std::size_t from, std::size_t to) {
        for (std::size_t r = from; r < to; ++r)
            hashOf[r] = std::hash<std::string_view>()(text[r]);
    });
    // A column whose texts do not repeat (notes) is ordered as it is:
    // looking for repeats there costs more than it saves. Rows at an even
    // step through the column tell; a text seen twice among them means a
    // column with many more.
    {
        constexpr std::size_t Sample = 16384;
        std::vector<std::uint64_t> sample;
        sample.reserve(Sample);
        for (std::size_t r = 0, step = std::max<std::size_t>(n / Sample, 1); r < n && sample.size() < Sample; r += step)
            if (!isNull[r])
                sample.push_back(hashOf[r]);
        std::sort(sample.begin(), sample.end());
        const auto distinctInSample = std::size_t(std::unique(sample.begin(), sample.end()) - sample.begin());
        if (sample.size() >= 4096 && distinctInSample == sample.size()) {
            std::vector<std::string_view, base::LargeAllocator<std::string_view>> texts;
            std::vector<std::uint32_t, base::LargeAllocator<std::uint32_t>> rowOf;
            texts.reserve(n);
            rowOf.reserve(n);
            for (std::size_t r = 0; r < n; ++r)
                if (!isNull[r]) {
                    texts.push_back(text[r]);
                    rowOf.push_back(std::uint32_t(r));
                }
            const std::vector<std::uint32_t> place = placesInLanguageOrder(texts);
            for (std::size_t i = 0; i < rowOf.size(); ++i)
                rank[rowOf[i]] = place[i];
            return rank;
        }
    }
    // A part's texts by the hash's top bits, its table by the low ones.
    const auto partOf = [&](std::uint64_t h) { return std::size_t((h >> 40) % parts); };
    std::vector<std::vector<std::string_view, base::LargeAllocator<std::string_view>>> distinctIn(parts);
    std::vector<std::uint32_t, base::LargeAllocator<std::uint32_t>> idOf(n, UINT32_MAX);
    base::onParts(parts, parts, [&](std::size_t part, std::size_t, std::size_t) {
        std::size_t mine = 0;
        for (std::size_t r = 0; r < n; ++r)
            mine += !isNull[r] && partOf(hashOf[r]) == part;
        auto &distinct = distinctIn[part];
        distinct.reserve(mine);
        std::size_t tableSize = 16;
        while (tableSize < 2 * mine)
            tableSize *= 2;
        // Each entry with its text's hash: a text is only read again for a
        // hash that is the same, not for every entry met on the way.
        struct Entry {
            std::uint64_t hash;
            std::uint32_t id;
        };
        std::vector<Entry, base::LargeAllocator<Entry>> table(tableSize, Entry{0, UINT32_MAX});
        for (std::size_t r = 0; r < n; ++r) {
            if (isNull[r] || partOf(hashOf[r]) != part)
                continue;
            const std::string_view t = text[r];
            const std::uint64_t h = hashOf[r];
            std::size_t slot = h & (tableSize - 1);
            while (table[slot].id != UINT32_MAX && (table[slot].hash != h || distinct[table[slot].id] != t))
                slot = (slot + 1) & (tableSize - 1);
            if (table[slot].id == UINT32_MAX) {
                table[slot] = Entry{h, std::uint32_t(distinct.size())};
                distinct.push_back(t);
            }
            idOf[r] = table[slot].id;
        }
    });
    std::vector<std::uint32_t> firstOf(parts, 0);
    std::vector<std::string_view, base::LargeAllocator<std::string_view>> distinct;
    {
        std::size_t total = 0;
        for (std::size_t part = 0; part < parts; ++part) {
            firstOf[part] = std::uint32_t(total);
            total += distinctIn[part].size();
        }
        distinct.reserve(total);
        for (auto &d : distinctIn) {
            distinct.insert(distinct.end(), d.begin(), d.end());
            d = {};
        }
    }
    for (std::size_t r = 0; r < n; ++r)
        if (idOf[r] != UINT32_MAX)
            idOf[r] += firstOf[partOf(hashOf[r])];
    const std::vector<std::uint32_t> place = placesInLanguageOrder(distinct);
    for (std::size_t r = 0; r < n; ++r)
        if (idOf[r] != UINT32_MAX)
            rank[r] = place[idOf[r]];
    return rank;
}

void ReportTableModel::sort(int column, Qt::SortOrder order) {
    if (!m_complete) {
        // The rows still coming are sorted with the rest once they are in;
        // until then they are in the order read.
        if (column < 0) {
            m_pendingSort.reset();
            m_waiting.reset();
            return;
        }
        m_pendingSort = std::make_pair(column, order);
        if (!m_waiting)
            m_waiting = std::make_unique<Pointer::Busy>();
        return;
    }
    if (column >= 0 && column < columnCount() && m_rowCount >= OrderApartFrom && !hasRanks(column)) {
        m_pendingSort = std::make_pair(column, order);
        if (!m_waiting)
            m_waiting = std::make_unique<Pointer::Busy>();
        if (m_ranking < 0)
            startRanks(column);
        return;
    }
    // An order still being made for another column is kept when it comes.
    m_pendingSort.reset();
    m_waiting.reset();
    applySort(column, order);
}

void ReportTableModel::startRanks(int column) {
    m_ranking = column;
    if (!m_link) {
        m_link = std::make_shared<Link>();
        m_link->model = this;
    }
    // The pieces are shared and no longer change: the thread reads them as they are.
    QThreadPool::globalInstance()->start([link = m_link, pieces = m_pieces.snapshot(), rows = m_rowCount, column] {
        std::shared_ptr<std::vector<std::uint32_t>> rank;
        try {
            rank = std::make_shared<std::vector<std::uint32_t>>(ranks(pieces, rows, column));
        } catch (const std::exception &) {
            // Made again on the window's thread, where a failure shows.
        }
        const std::lock_guard lock(link->mutex);
        if (link->model)
            QMetaObject::invokeMethod(
                link->model, [model = link->model, column, rank] { model->ranksMade(column, rank); },
                Qt::QueuedConnection);
    });
}

void ReportTableModel::ranksMade(int column, std::shared_ptr<std::vector<std::uint32_t>> rank) {
    m_ranking = -1;
    if (rank && !rank->empty()) {
        if (m_ranks.size() != std::size_t(columnCount()))
            m_ranks.resize(std::size_t(columnCount()));
        m_ranks[std::size_t(column)] = std::move(*rank);
    }
    if (!m_pendingSort)
        return;
    const auto [wanted, order] = *m_pendingSort;
    // Asked for another column meanwhile: its order is made next.
    if (wanted != column && !hasRanks(wanted) && rank) {
        startRanks(wanted);
        return;
    }
    m_pendingSort.reset();
    applySort(wanted, order);
    m_waiting.reset();
}

void ReportTableModel::applySort(int column, Qt::SortOrder order) {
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
            rank = ranks(m_pieces.snapshot(), m_rowCount, column);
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
