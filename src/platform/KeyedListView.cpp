#include "platform/KeyedListView.h"

#include "platform/TextOrder.h"
#include "store/AppError.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <bit>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>

namespace {
constexpr int TwipsPerInch = 1440;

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
        m_rows = std::move(rows);
        m_fields = std::move(fields);
        const int count = m_rows ? m_rows->recordCount() : 0;
        int repeated = -1;
        if (count > 0 && !m_fields.empty()) {
            m_table.assign(std::bit_ceil(std::size_t(count) * 2), -1);
            std::string scratch;
            for (int r = 0; r < count && repeated < 0; ++r) {
                const std::string_view key = keyBytes(r, scratch);
                if (key.empty())
                    continue; // no key: the row is listed but not indexed
                std::int32_t &slot = m_table[find(key)];
                if (slot >= 0)
                    repeated = r;
                else
                    slot = r;
            }
        }
        m_listed = repeated >= 0 ? repeated : count;
        if (m_sortColumn >= 0)
            applySort();
        endResetModel();
        return repeated;
    }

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
        return cellTextOf(m_rows->valueAt(row, m_fields[std::size_t(column)]), columns[std::size_t(column)].format);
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
        m_rows.reset();
        m_fields.clear();
        m_listed = 0;
        m_table = {};
        m_order = {};
        m_place = {};
    }

    int setRow(int row) const { return m_order.empty() ? row : m_order[std::size_t(row)]; }

    // The key's UTF-8: the stored text itself when the key column shows text
    // as stored, else the cell's text made into `scratch`.
    std::string_view keyBytes(int row, std::string &scratch) const {
        const int field = m_fields.front();
        if (columns.front().format == CellFormat::Text && m_rows->sortKindAt(row, field) == RowSet::SortKind::Text) {
            const QByteArrayView t = m_rows->textAt(row, field);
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
        m_place.assign(std::size_t(m_rows ? m_rows->recordCount() : 0), INT32_MAX);
        for (int shown = 0; shown < m_listed; ++shown)
            m_place[std::size_t(m_order[std::size_t(shown)])] = shown;
    }

    RowSetPtr m_rows;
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

KeyedListView::~KeyedListView() = default;

int KeyedListView::twipsToPixels(int twips, const QWidget *on) {
    const int dpi = on ? on->logicalDpiX() : 96;
    return qRound(double(twips) * (dpi > 0 ? dpi : 96) / TwipsPerInch);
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
    const int repeated = m_model->setRows(std::move(rows), std::move(fields));
    if (repeated >= 0)
        throw repeatedKey(m_model->textOfSetRow(repeated, 0));
}

void KeyedListView::clearRows() {
    m_model->clear();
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
