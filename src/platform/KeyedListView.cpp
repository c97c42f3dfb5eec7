#include "platform/KeyedListView.h"

#include "store/AppError.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int TwipsPerInch = 1440;
} // namespace

KeyedListView::KeyedListView(QWidget *parent) : QTreeWidget(parent) {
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
    // Rows removed by any route (clear(), deleting an item) give their keys back.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_keys.clear(); });
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (parent.isValid())
                    return;
                for (int r = first; r <= last; ++r)
                    m_keys.remove(keyOf(topLevelItem(r)));
            });
}

KeyedListView::~KeyedListView() {
    // The base class empties the model after this part is gone: stop listening first.
    disconnect(model(), nullptr, this, nullptr);
    qDeleteAll(m_pending);
}

int KeyedListView::twipsToPixels(int twips, const QWidget *on) {
    const int dpi = on ? on->logicalDpiX() : 96;
    return qRound(double(twips) * (dpi > 0 ? dpi : 96) / TwipsPerInch);
}

void KeyedListView::setColumns(const std::vector<Column> &columns) {
    clearRows();
    m_columns = columns;
    QStringList headings;
    for (const Column &c : columns)
        headings.append(c.heading);
    setHeaderLabels(headings);
    for (int c = 0; c < int(columns.size()); ++c)
        headerItem()->setTextAlignment(c, columns[std::size_t(c)].alignment | Qt::AlignVCenter);
    applyWidths();
}

int KeyedListView::columnWidthTwips(int column) const {
    return column >= 0 && column < int(m_columns.size()) ? m_columns[std::size_t(column)].widthTwips : 0;
}

void KeyedListView::applyWidths() {
    for (int c = 0; c < int(m_columns.size()); ++c) {
        header()->setSectionResizeMode(c, QHeaderView::Interactive);
        setColumnWidth(c, twipsToPixels(m_columns[std::size_t(c)].widthTwips, this));
    }
}

QTreeWidgetItem *KeyedListView::addRow(const QString &key, const QString &text, const QStringList &cells) {
    if (!key.isEmpty() && m_keys.contains(key))
        throw AppError(ErrorNumber::DuplicateKey,
                       QStringLiteral("Key is not unique in collection: the list already holds a row with the key "
                                      "\"%1\".")
                           .arg(key));
    QStringList texts;
    texts.reserve(cells.size() + 1);
    texts.append(text);
    texts.append(cells);
    auto *item = new QTreeWidgetItem(texts);
    // Alignment is set before the row is listed, so the view is not told twice.
    for (int c = 0; c < int(m_columns.size()); ++c) {
        const Qt::Alignment a = m_columns[std::size_t(c)].alignment;
        if (!(a & Qt::AlignLeft) && a != Qt::Alignment())
            item->setTextAlignment(c, a | Qt::AlignVCenter);
    }
    if (!key.isEmpty()) {
        item->setData(0, KeyRole, key);
        m_keys.insert(key, item);
    }
    if (m_batchDepth > 0)
        m_pending.append(item);
    else
        addTopLevelItem(item);
    return item;
}

void KeyedListView::clearRows() {
    qDeleteAll(m_pending);
    m_pending.clear();
    m_keys.clear();
    clear();
}

QString KeyedListView::keyOf(const QTreeWidgetItem *item) {
    return item ? item->data(0, KeyRole).toString() : QString();
}

namespace {
QTreeWidgetItem *selectedItemOf(const QTreeWidget &list) {
    const auto selected = list.selectedItems();
    if (selected.isEmpty())
        throw AppError(ErrorNumber::ObjectMissing, QStringLiteral("Object variable or With block variable not set"));
    return selected.first();
}
} // namespace

QStringList KeyedListView::selectedCells() const {
    const QTreeWidgetItem *item = selectedItemOf(*this);
    QStringList cells;
    cells.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        cells.append(item->text(c));
    return cells;
}

QString KeyedListView::selectedKey() const {
    return keyOf(selectedItemOf(*this));
}

bool KeyedListView::selectKey(const QString &key) {
    flushPending();
    QTreeWidgetItem *item = m_keys.value(key);
    if (!item)
        return false;
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
    return true;
}

void KeyedListView::setSorted(bool sorted, int column, Qt::SortOrder order) {
    setSortingEnabled(sorted);
    if (sorted)
        sortByColumn(column, order);
}

void KeyedListView::flushPending() {
    if (m_pending.isEmpty())
        return;
    const QList<QTreeWidgetItem *> items = std::exchange(m_pending, {});
    addTopLevelItems(items);
}

KeyedListView::Batch::Batch(KeyedListView &list) : m_list(list) {
    ++m_list.m_batchDepth;
}

KeyedListView::Batch::~Batch() {
    if (--m_list.m_batchDepth == 0)
        m_list.flushPending();
}

void KeyedListView::mousePressEvent(QMouseEvent *event) {
    m_pressedHere = event->button() == Qt::LeftButton;
    // A click on the empty part of the list keeps the selected row.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void KeyedListView::mouseReleaseEvent(QMouseEvent *event) {
    QTreeWidget::mouseReleaseEvent(event);
    const bool click =
        m_pressedHere && event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint());
    m_pressedHere = false;
    if (click)
        emit rowClicked();
}

void KeyedListView::keyPressEvent(QKeyEvent *event) {
    const QTreeWidgetItem *before = currentItem();
    const bool wasSelected = before && before->isSelected();
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem *after = currentItem();
    if (after && (after != before || (!wasSelected && after->isSelected()))) {
        // Keyboard moves select the row they land on, as a click would.
        emit rowClicked();
        return;
    }
    if (after && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!after->isSelected())
            after->setSelected(true);
        emit rowClicked();
    }
}
