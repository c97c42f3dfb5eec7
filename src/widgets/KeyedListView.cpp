#include "widgets/KeyedListView.h"

#include "desktop/Pointer.h"
#include "store/AppError.h"
#include "store/PackedRows.h"
#include "store/RowStream.h"
#include "text/TextOrder.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>

namespace {
constexpr int TwipsPerInch = 1440;
// A list of this many rows holds more than a few dozen megabytes as read.
std::atomic<int> packedFrom{100000};

AppError repeatedKey(const QString &key) {
    return AppError(ErrorNumber::DuplicateKey,
                    QStringLiteral("Key is not unique in collection: the list already holds a row with the key "
                                   "\"%1\".")
                        .arg(key));
}
} // namespace

// The rows of a row set as the list's columns show them, with an index from
// key to row: an open-addressing table of row numbers, four bytes a slot.
class KeyedListModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    std::vector<KeyedListView::Column> columns;

    void setColumns(const std::vector<KeyedListView::Column> &list) {
        beginResetModel();
        columns = list;
        dropRows();
        endResetModel();
    }

    void clear() {
        beginResetModel();
        dropRows();
        endResetModel();
    }

    // Lists the rows up to the first repeated key; returns that row, or -1.
    int setRows(RowSetPtr rows, std::vector<int> fields) {
        beginResetModel();
        dropRows();
        if (!rows)
            rows = std::make_shared<RowSet>();
        m_fields = std::move(fields);
        m_count = rows->recordCount();
        m_firstRows = std::size_t(m_count);
        m_setFields = rows->fieldNames();
        m_pieces.clear(packedFrom.load(), m_fields.empty() ? -1 : m_fields.front());
        // The list trims the heaps each time the packing catches up: it is
        // never told that the last piece is in.
        m_pieces.finish();
        m_pieces.add(std::move(rows));
        const int repeated = indexFrom(0);
        m_listed = repeated >= 0 ? repeated : m_count;
        if (m_sortColumn >= 0)
            applySort();
        endResetModel();
        return repeated;
    }

    // Every piece after the first but the last holds this many rows.
    void setPieceRows(std::size_t rows) { m_pieceRows = std::max<std::size_t>(rows, 1); }

    // Lists a piece of rows after those listed, up to the first repeated key
    // (nothing more is listed after one); returns that row of the set, or -1.
    int appendRows(RowSetPtr piece) {
        if (!piece || m_stopped || piece->recordCount() == 0 || m_pieces.empty() ||
            piece->fieldNames() != m_setFields || (std::size_t(m_count) - m_firstRows) % m_pieceRows != 0 ||
            (m_pieces.size() == 1 && m_firstRows == 0))
            return -1;
        const int from = m_count;
        m_count += piece->recordCount();
        m_pieces.add(std::move(piece));
        if (m_table.size() < std::size_t(m_count) * 2) {
            // Grown as a whole: the rows listed so far go into the larger table.
            m_table.assign(std::bit_ceil(std::size_t(m_count) * 2), -1);
            std::string scratch;
            for (int r = 0; r < from; ++r)
                if (const std::string_view key = keyBytes(r, scratch); !key.empty())
                    m_table[find(key)] = r;
        }
        const int repeated = indexFrom(from);
        const int listed = repeated >= 0 ? repeated : m_count;
        if (listed > m_listed) {
            beginInsertRows(QModelIndex(), m_listed, listed - 1);
            if (!m_order.empty()) {
                // Shown after the rows listed until the order is made again below.
                m_order.resize(std::size_t(listed));
                std::iota(m_order.begin() + m_listed, m_order.end(), m_listed);
                m_place.resize(std::size_t(m_count), INT32_MAX);
                for (int r = m_listed; r < listed; ++r)
                    m_place[std::size_t(r)] = r;
            }
            m_listed = listed;
            endInsertRows();
            if (m_sortColumn >= 0)
                sort(m_sortColumn, m_sortOrder);
        }
        return repeated;
    }

    // Every piece that is to be packed is.
    bool isPacked() const { return m_pieces.isPacked(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_listed; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QString text(int row, int column) const {
        if (row < 0 || row >= m_listed || column < 0 || column >= int(columns.size()) ||
            std::size_t(column) >= m_fields.size())
            return QString();
        return textOfSetRow(setRow(row), column);
    }

    // A cell's text by the row's place in the set, listed or not.
    QString textOfSetRow(int row, int column) const {
        return cellTextOf(valueOf(row, m_fields[std::size_t(column)]), columns[std::size_t(column)].format);
    }

    int rowOfKey(const QString &key) const {
        if (m_table.empty() || key.isEmpty())
            return -1;
        const QByteArray bytes = key.toUtf8();
        const std::int32_t r = m_table[find(std::string_view(bytes.constData(), std::size_t(bytes.size())))];
        if (r < 0)
            return -1;
        const int shown = m_order.empty() ? r : m_place[std::size_t(r)];
        return shown < m_listed ? shown : -1;
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return QVariant();
        if (role == Qt::DisplayRole)
            return text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole) {
            const Qt::Alignment a = columns[std::size_t(index.column())].alignment;
            if (!(a & Qt::AlignLeft) && a != Qt::Alignment())
                return QVariant::fromValue(a | Qt::AlignVCenter);
        }
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || section < 0 || section >= int(columns.size()))
            return QVariant();
        if (role == Qt::DisplayRole)
            return columns[std::size_t(section)].heading;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(columns[std::size_t(section)].alignment | Qt::AlignVCenter);
        return QVariant();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // By the cells' text, rows with equal text kept in the order read.
    void sort(int column, Qt::SortOrder order) override {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        std::vector<int> setRows;
        for (const QModelIndex &i : before)
            setRows.push_back(setRow(i.row()));
        m_sortColumn = column;
        m_sortOrder = order;
        applySort();
        QModelIndexList after;
        for (std::size_t i = 0; i < setRows.size(); ++i)
            after.append(
                index(m_order.empty() ? setRows[i] : m_place[std::size_t(setRows[i])], before[int(i)].column()));
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void stopSorting() { m_sortColumn = -1; }

private:
    void dropRows() {
        m_pieces.clear(packedFrom.load());
        m_setFields.clear();
        m_firstRows = 0;
        m_pieceRows = 1;
        m_count = 0;
        m_stopped = false;
        m_fields.clear();
        m_listed = 0;
        m_table = {};
        m_order = {};
        m_place = {};
    }

    int setRow(int row) const { return m_order.empty() ? row : m_order[std::size_t(row)]; }

    // The piece holding a row of the set, and the row's place in it.
    std::size_t pieceOf(int row, int &local) const {
        const std::size_t r = std::size_t(row);
        if (r < m_firstRows) {
            local = row;
            return 0;
        }
        local = int((r - m_firstRows) % m_pieceRows);
        return 1 + (r - m_firstRows) / m_pieceRows;
    }

    // A field of a row of the set, packed or not.
    QVariant valueOf(int row, int field) const {
        int local = 0;
        const std::size_t p = pieceOf(row, local);
        return m_pieces.value(p, local, field);
    }

    // Indexes the keys of the set's rows from `from` on; returns the first
    // whose key is listed already, or -1.
    int indexFrom(int from) {
        if (m_count == 0 || m_fields.empty())
            return -1;
        if (m_table.empty())
            m_table.assign(std::bit_ceil(std::size_t(m_count) * 2), -1);
        std::string scratch;
        for (int r = from; r < m_count; ++r) {
            const std::string_view key = keyBytes(r, scratch);
            if (key.empty())
                continue; // no key: the row is listed but not indexed
            std::int32_t &slot = m_table[find(key)];
            if (slot >= 0) {
                m_stopped = true;
                return r;
            }
            slot = r;
        }
        return -1;
    }

    // The key's UTF-8: the stored text itself when the key column shows text
    // as stored, else the cell's text made into `scratch`.
    std::string_view keyBytes(int row, std::string &scratch) const {
        int local = 0, field = 0;
        const RowSet &keys = m_pieces.keptOf(pieceOf(row, local), field);
        if (columns.front().format == CellFormat::Text && keys.sortKindAt(local, field) == RowSet::SortKind::Text) {
            const QByteArrayView t = keys.textAt(local, field);
            return std::string_view(t.data(), std::size_t(t.size()));
        }
        scratch = textOfSetRow(row, 0).toStdString();
        return scratch;
    }

    // The slot holding this key, or the empty slot where it would go.
    std::size_t find(std::string_view key) const {
        const std::size_t mask = m_table.size() - 1;
        std::string scratch;
        for (std::size_t i = std::hash<std::string_view>{}(key)&mask;; i = (i + 1) & mask) {
            const std::int32_t r = m_table[i];
            if (r < 0 || keyBytes(r, scratch) == key)
                return i;
        }
    }

    void applySort() {
        m_order.resize(std::size_t(m_listed));
        std::iota(m_order.begin(), m_order.end(), 0);
        if (m_sortColumn >= 0 && m_sortColumn < int(columns.size()) && std::size_t(m_sortColumn) < m_fields.size()) {
            // In the user's language, as the grids sort their text columns.
            std::vector<QByteArray> texts(static_cast<std::size_t>(m_listed));
            std::vector<std::string_view> views(texts.size());
            for (int r = 0; r < m_listed; ++r) {
                texts[std::size_t(r)] = textOfSetRow(r, m_sortColumn).toUtf8();
                views[std::size_t(r)] =
                    std::string_view(texts[std::size_t(r)].constData(), std::size_t(texts[std::size_t(r)].size()));
            }
            const std::vector<std::uint32_t> places = placesInLanguageOrder(views);
            const bool ascending = m_sortOrder == Qt::AscendingOrder;
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                const std::uint32_t pa = places[std::size_t(a)], pb = places[std::size_t(b)];
                return ascending ? pa < pb : pa > pb;
            });
        }
        m_place.assign(std::size_t(m_count), INT32_MAX);
        for (int shown = 0; shown < m_listed; ++shown)
            m_place[std::size_t(m_order[std::size_t(shown)])] = shown;
    }

    store::PackedPieces m_pieces{this}; // the set, its keys kept apart once packed
    QStringList m_setFields;
    std::size_t m_firstRows = 0;
    std::size_t m_pieceRows = 1;
    int m_count = 0;        // rows in the pieces
    bool m_stopped = false; // a repeated key was met: nothing after it is listed
    std::vector<int> m_fields;
    int m_listed = 0;
    std::vector<std::int32_t> m_table;
    std::vector<int> m_order; // shown row -> row of the set; empty: as read
    std::vector<int> m_place; // row of the set -> shown row, when sorted
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

KeyedListView::KeyedListView(QWidget *parent) : QTreeView(parent), m_model(new KeyedListModel(this)) {
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setMinimumSectionSize(1);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

KeyedListView::~KeyedListView() {
    // The read stops before the model it fills goes.
    m_stream.reset();
}

int KeyedListView::twipsToPixels(int twips, const QWidget *on) {
    const int dpi = on ? on->logicalDpiX() : 96;
    return qRound(double(twips) * (dpi > 0 ? dpi : 96) / TwipsPerInch);
}

int KeyedListView::packingFrom() {
    return packedFrom.load();
}

void KeyedListView::setPackingFrom(int rows) {
    packedFrom = std::max(rows, 0);
}

bool KeyedListView::isPacked() const {
    return m_model->isPacked();
}

void KeyedListView::setColumns(const std::vector<Column> &columns) {
    m_model->setColumns(columns);
    applyWidths();
}

int KeyedListView::columnCount() const {
    return int(m_model->columns.size());
}

int KeyedListView::columnWidthTwips(int column) const {
    return column >= 0 && column < columnCount() ? m_model->columns[std::size_t(column)].widthTwips : 0;
}

QString KeyedListView::heading(int column) const {
    return column >= 0 && column < columnCount() ? m_model->columns[std::size_t(column)].heading : QString();
}

void KeyedListView::applyWidths() {
    for (int c = 0; c < columnCount(); ++c) {
        header()->setSectionResizeMode(c, QHeaderView::Interactive);
        setColumnWidth(c, twipsToPixels(m_model->columns[std::size_t(c)].widthTwips, this));
    }
}

void KeyedListView::setRows(RowSetPtr rows, std::vector<int> fields) {
    // A read still coming belongs to the rows replaced.
    stopReading();
    const int repeated = m_model->setRows(std::move(rows), std::move(fields));
    if (repeated >= 0)
        throw repeatedKey(m_model->textOfSetRow(repeated, 0));
}

void KeyedListView::clearRows() {
    stopReading();
    m_model->clear();
}

void KeyedListView::stopReading() {
    if (!m_stream)
        return;
    m_stream.reset();
    Pointer::arrow(viewport());
}

std::function<void()> KeyedListView::wakeUp() {
    return [this] {
        QMetaObject::invokeMethod(
            this, [this] { takeRows(); }, Qt::QueuedConnection);
    };
}

void KeyedListView::continueRows(std::unique_ptr<store::RowStream> stream, std::vector<RowSetPtr> taken,
                                 std::function<void(const AppError &)> failed, std::function<void()> readAgain) {
    m_stream = std::move(stream);
    m_failed = std::move(failed);
    m_readAgain = std::move(readAgain);
    if (!m_stream)
        return;
    m_model->setPieceRows(m_stream->pieceRows());
    Pointer::hourglass(viewport());
    takeRows(std::move(taken));
}

void KeyedListView::takeRows(std::vector<RowSetPtr> taken) {
    if (!m_stream)
        return;
    // Ended before the take: then every piece is in what it gives.
    const bool ended = m_stream->ended();
    for (RowSetPtr &piece : m_stream->take())
        taken.push_back(std::move(piece));
    int repeated = -1;
    for (RowSetPtr &piece : taken)
        if (const int r = m_model->appendRows(std::move(piece)); r >= 0 && repeated < 0)
            repeated = r;
    if (repeated >= 0) {
        m_stream.reset();
        Pointer::arrow(viewport());
        if (m_failed)
            m_failed(repeatedKey(m_model->textOfSetRow(repeated, 0)));
        return;
    }
    if (!ended)
        return;
    std::optional<AppError> failure = m_stream->failure();
    const bool interrupted = m_stream->interrupted();
    m_stream.reset();
    Pointer::arrow(viewport());
    if (interrupted && m_readAgain)
        // After the restore or re-key that stopped it: that runs on this thread.
        QMetaObject::invokeMethod(
            this, [again = m_readAgain] { again(); }, Qt::QueuedConnection);
    else if (failure && m_failed)
        m_failed(*failure);
}

void KeyedListView::waitForAllRows() {
    if (!m_stream)
        return;
    const Pointer::Busy busy;
    while (m_stream) {
        m_stream->waitForPiece(std::chrono::milliseconds(50));
        takeRows();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

int KeyedListView::rowCount() const {
    return m_model->rowCount();
}

QString KeyedListView::cellText(int row, int column) const {
    return m_model->text(row, column);
}

QStringList KeyedListView::rowCells(int row) const {
    QStringList cells;
    cells.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        cells.append(m_model->text(row, c));
    return cells;
}

QString KeyedListView::keyAt(int row) const {
    return m_model->text(row, 0);
}

int KeyedListView::rowOfKey(const QString &key) const {
    return m_model->rowOfKey(key);
}

QRect KeyedListView::rowRect(int row) const {
    return visualRect(m_model->index(row, 0));
}

void KeyedListView::scrollToRow(int row) {
    scrollTo(m_model->index(row, 0));
}

int KeyedListView::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int KeyedListView::requireSelectedRow() const {
    const int row = selectedRow();
    if (row < 0)
        throw AppError(ErrorNumber::ObjectMissing, QStringLiteral("Object variable or With block variable not set"));
    return row;
}

QStringList KeyedListView::selectedCells() const {
    return rowCells(requireSelectedRow());
}

QString KeyedListView::selectedKey() const {
    return keyAt(requireSelectedRow());
}

bool KeyedListView::selectKey(const QString &key) {
    const int row = rowOfKey(key);
    if (row < 0)
        return false;
    const QModelIndex at = m_model->index(row, 0);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
    return true;
}

void KeyedListView::clearChoice() {
    clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool KeyedListView::isRowSelected(int row) const {
    return row >= 0 && selectionModel()->isRowSelected(row, QModelIndex());
}

void KeyedListView::setSorted(bool sorted, int column, Qt::SortOrder order) {
    if (!sorted)
        m_model->stopSorting();
    setSortingEnabled(sorted);
    if (sorted)
        sortByColumn(column, order);
}

void KeyedListView::mousePressEvent(QMouseEvent *event) {
    m_pressedHere = event->button() == Qt::LeftButton;
    // A click on the empty part of the list keeps the selected row.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void KeyedListView::mouseReleaseEvent(QMouseEvent *event) {
    QTreeView::mouseReleaseEvent(event);
    const bool click =
        m_pressedHere && event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint());
    m_pressedHere = false;
    if (click)
        emit rowClicked();
}

void KeyedListView::keyPressEvent(QKeyEvent *event) {
    // End goes to the last row of the table, not the last read so far.
    if (event->key() == Qt::Key_End && m_stream)
        waitForAllRows();
    const int before = currentIndex().row();
    const bool wasSelected = isRowSelected(before);
    QTreeView::keyPressEvent(event);
    const int after = currentIndex().row();
    if (after < 0)
        return;
    const bool moved = after != before || (!wasSelected && isRowSelected(after));
    const bool chosen =
        event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!moved && !chosen)
        return;
    // Keyboard moves and Space/Enter select the current row, as a click would.
    if (!isRowSelected(after))
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit rowClicked();
}
