#pragma once

// A list in report view: column headings, widths in twips, alignment, and rows
// keyed by a record identifier, the first column's text. The list keeps the
// store's compact row set it was given and makes a cell's text only when the
// cell is shown or read, so a list of a hundred thousand records costs little
// more than the records themselves.

#include "store/AppError.h"
#include "store/RowSet.h"
#include "text/CellText.h"

#include <QStringList>
#include <QTreeView>
#include <functional>
#include <memory>
#include <vector>

class KeyedListModel;

namespace store {
class RowStream;
}

class KeyedListView : public QTreeView {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int widthTwips;
        Qt::Alignment alignment = Qt::AlignLeft;
        CellFormat format = CellFormat::Text;
    };

    explicit KeyedListView(QWidget *parent = nullptr);
    ~KeyedListView() override;

    // 1440 twips to the inch: 96 px at 100 %.
    static int twipsToPixels(int twips, const QWidget *on = nullptr);

    // Empties the list and sets its columns.
    void setColumns(const std::vector<Column> &columns);
    int columnCount() const;
    int columnWidthTwips(int column) const;
    QString heading(int column) const;

    // Lists the rows of the set in place of those listed, keeping the set:
    // column c shows the set's field number fields[c], and the first
    // column's text is the row's key (an empty key means none). Throws
    // AppError 35602 at a key already listed; the rows before it stay listed.
    void setRows(RowSetPtr rows, std::vector<int> fields);
    void clearRows();
    int rowCount() const;

    // The rest of a read whose first piece setRows listed: `taken`, the
    // pieces already taken after it, then the later pieces as they come, while the list already answers. What wakes
    // the list is wakeUp(), given to the stream when it is made. A failure of
    // the read, or a repeated key in a later piece (AppError 35602, the rows
    // before it listed), goes to `failed`; a read stopped by a restore or a
    // re-key goes to `readAgain`. Emptying the list or its end stops the read.
    void continueRows(std::unique_ptr<store::RowStream> stream, std::vector<RowSetPtr> taken,
                      std::function<void(const AppError &)> failed, std::function<void()> readAgain);
    std::function<void()> wakeUp();
    // Every row of the read is listed (or the read ended).
    bool isComplete() const { return !m_stream; }
    // From this many rows on, a list keeps its rows packed once read (see
    // PackedRows); a test may set another number, for lists filled later.
    static int packingFrom();
    static void setPackingFrom(int rows);
    // Every piece that is to be packed is (the memory is then what it stays).
    bool isPacked() const;
    // Waits, the window alive, until the read has ended.
    void waitForAllRows();

    // Rows as listed, from 0.
    QString cellText(int row, int column) const;
    QStringList rowCells(int row) const;
    QString keyAt(int row) const;
    // The row listing this key; -1 when none does.
    int rowOfKey(const QString &key) const;
    bool containsKey(const QString &key) const { return rowOfKey(key) >= 0; }
    QRect rowRect(int row) const;
    void scrollToRow(int row);

    // The selected row's cells; throws AppError 91 when no row is selected
    // (for instance in an empty list).
    QStringList selectedCells() const;
    QString selectedKey() const;
    // -1 when no row is selected.
    int selectedRow() const;
    // Selects the row with this key (and makes it current); false when not listed.
    bool selectKey(const QString &key);
    // No row selected and none current.
    void clearChoice();

    // Sorting by a column's text; off keeps the order the rows were read in.
    void setSorted(bool sorted, int column = 0, Qt::SortOrder order = Qt::AscendingOrder);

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
    bool isRowSelected(int row) const;
    // The selected row; AppError 91 when none is.
    int requireSelectedRow() const;

    void stopReading();
    // Lists `taken`, then the pieces read meanwhile.
    void takeRows(std::vector<RowSetPtr> taken = {});

    KeyedListModel *m_model;
    bool m_pressedHere = false;
    std::unique_ptr<store::RowStream> m_stream;
    std::function<void(const AppError &)> m_failed;
    std::function<void()> m_readAgain;
};
