#pragma once

// The season statistics window: kills by game animal, hunter, weapon type and
// month for one season or all, the heaviest animal and longest shot per
// species, each grouping as a table beside a bar chart; printed through the
// report preview.

#include "store/Statistics.h"

#include <QWidget>
#include <memory>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;
class ReportPreview;

namespace reports {

class frmStatistics : public QWidget {
    Q_OBJECT
public:
    explicit frmStatistics(QWidget *parent = nullptr);
    ~frmStatistics() override;

    QSize sizeHint() const override;

    const store::statistics::Summary &summary() const { return m_summary; }
    // The month seasons start in (1..12), kept in tallowby.conf [Statistics].
    static int savedStartMonth();

    // The statistics as a report (charts and tables) in the preview window.
    ReportPreview *showPrintPreview();

public slots:
    void refresh();
    void startMonthChanged();
    void exitClicked();

private:
    void Form_Load();
    void fillSeasons();
    void fillSeasons(const std::vector<int> &seasons);
    // m_summary into the tables, charts and totals.
    void showSummary();
    store::Connection &connection();

    QComboBox *cboStartMonth = nullptr;
    QComboBox *cboSeason = nullptr;
    QLabel *lblTotals = nullptr;
    QTabWidget *tabGroups = nullptr;
    std::array<QTableWidget *, 4> tblGroup{};
    std::array<QChartView *, 4> chtGroup{};
    QTableWidget *tblRecords = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdExit = nullptr;

    std::shared_ptr<store::Connection> m_connection;
    // The first figures, read on other threads while the window is built.
    struct Ahead;
    std::unique_ptr<Ahead> m_ahead;
    store::statistics::Summary m_summary;
    bool m_loading = false;
};

// A bar chart of the groups' quantities, each bar labelled with its number;
// past 29 groups, the rest (the smallest) share one bar.
QChart *makeBarChart(const QString &title, const std::vector<store::statistics::Count> &counts, bool months);

} // namespace reports

using reports::frmStatistics;
