#pragma once

// A list in report view: column headings, widths in twips, alignment, and rows
// keyed by a record identifier. Adding a row whose key is already listed is
// refused with AppError 35602, and the rows added before it stay.

#include <QHash>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

class KeyedListView : public QTreeWidget {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int widthTwips;
        Qt::Alignment alignment = Qt::AlignLeft;
    };

    explicit KeyedListView(QWidget *parent = nullptr);
    ~KeyedListView() override;

    // 1440 twips to the inch: 96 px at 100 %.
    static int twipsToPixels(int twips, const QWidget *on = nullptr);

    void setColumns(const std::vector<Column> &columns);
    int columnWidthTwips(int column) const;

    // Adds a row whose first cell is `text` and whose key is `key` (an empty
    // key means none); the other cells follow in column order. Throws
    // AppError 35602 when the key is already listed; nothing is added then.
    QTreeWidgetItem *addRow(const QString &key, const QString &text, const QStringList &cells = {});
    void clearRows();
    bool containsKey(const QString &key) const { return m_keys.contains(key); }
    QTreeWidgetItem *rowByKey(const QString &key) const { return m_keys.value(key); }
    static QString keyOf(const QTreeWidgetItem *item);
    int rowCount() const { return topLevelItemCount(); }

    // The selected row's cells; throws AppError 91 when no row is selected
    // (for instance in an empty list).
    QStringList selectedCells() const;
    QString selectedKey() const;
    // Selects the row with this key (and makes it current); false when not listed.
    bool selectKey(const QString &key);

    // Sorting by a column's text; off keeps the order the rows were added in.
    void setSorted(bool sorted, int column = 0, Qt::SortOrder order = Qt::AscendingOrder);

    // Adds many rows with one update of the view; the rows are listed when
    // the batch ends, also when it ends by an exception.
    class Batch {
    public:
        explicit Batch(KeyedListView &list);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        KeyedListView &m_list;
    };

signals:
    // A click on the list (a row or its empty part), or a keyboard move to
    // another row, or Space/Enter on the current one.
    void rowClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyWidths();
    void flushPending();

    std::vector<Column> m_columns;
    QHash<QString, QTreeWidgetItem *> m_keys;
    QList<QTreeWidgetItem *> m_pending;
    int m_batchDepth = 0;
    bool m_pressedHere = false;
};
