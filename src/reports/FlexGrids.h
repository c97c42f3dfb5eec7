#pragma once

// The listing grids: one read-only window per main table, each showing the
// rows of its report data source command.

#include "reports/DataReport.h"

#include <QStringList>
#include <QWidget>
#include <exception>

class QLabel;
class QPushButton;
class QTableView;

namespace reports {

class ReportTableModel;

// What sets the four grids apart.
struct GridKind {
    const char *objectName;
    QString titleText;
    QString headerText;
    Command command;
    QString loadErrorPrefix;
    QString exitName;
    QStringList hidden;
    QStringList rightAligned;
};

class FlexGridWindow : public QWidget {
    Q_OBJECT
public:
    QTableView *grid() const { return MSHFlexGrid1; }
    ReportTableModel *model() const { return m_model; }
    // The captions of the columns shown, left to right.
    QStringList visibleColumns() const;
    // The selected cells as tab-separated text, one line per row.
    QString selectedText() const;

public slots:
    void copySelection();
    void exitClicked();

protected:
    explicit FlexGridWindow(GridKind kind, QWidget *parent = nullptr);
    void showEvent(QShowEvent *event) override;

    QLabel *lblHeader = nullptr;
    QTableView *MSHFlexGrid1 = nullptr;
    QPushButton *cmdExit = nullptr;

private:
    void Form_Load();
    void fillGrid();
    void showLoadError(const std::exception &e);

    GridKind m_kind;
    ReportTableModel *m_model = nullptr;
    bool m_framed = false;
};

class frmFlexHunter : public FlexGridWindow {
    Q_OBJECT
public:
    explicit frmFlexHunter(QWidget *parent = nullptr);
};

class frmFlexKills : public FlexGridWindow {
    Q_OBJECT
public:
    explicit frmFlexKills(QWidget *parent = nullptr);
};

class frmFlexWeapons : public FlexGridWindow {
    Q_OBJECT
public:
    explicit frmFlexWeapons(QWidget *parent = nullptr);
};

class frmFlexClubs : public FlexGridWindow {
    Q_OBJECT
public:
    explicit frmFlexClubs(QWidget *parent = nullptr);
};

} // namespace reports

using reports::frmFlexClubs;
using reports::frmFlexHunter;
using reports::frmFlexKills;
using reports::frmFlexWeapons;
