#pragma once

// The modeless preview window of a report: pages the report on screen, prints
// it through the print dialog and saves it as a PDF file.

#include "printing/Report.h"
#include "store/AppError.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;
class QToolButton;

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(std::shared_ptr<report::Report> report, QWidget *parent = nullptr);
    ~ReportPreview() override;

    // Shows other rows (or another report) in the same window.
    void setReport(std::shared_ptr<report::Report> report);
    const report::Report &report() const { return *m_report; }

    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int page);
    double zoomFactor() const;

    // Writes the report to a PDF file; throws AppError when it cannot.
    void saveAsPdf(const QString &path);

    // Where showing or printing a report can fail. Tests install a hook that
    // throws AppError (such as the printer errors 482 and 484) at a stage.
    enum class Stage { Show, Print };
    static void setFaultHook(std::function<void(Stage)> hook);
    static void checkFault(Stage stage);

    // The window's size in twips.
    static constexpr int WidthTwips = 12999;
    static constexpr int HeightTwips = 9500;

public slots:
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    // Asks for a printer and prints; failures are shown to the user.
    void print();
    // Asks for a file name and saves; failures are shown to the user.
    void saveAsPdfAs();

private:
    void paintPages(QPrinter *printer);
    void refresh();
    void updateControls();
    void applyZoom(int index);
    QToolButton *makeButton(const QString &name, const QString &text, const QString &tip, const QIcon &icon);

    std::shared_ptr<report::Report> m_report;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview = nullptr;
    QToolButton *m_first = nullptr, *m_previous = nullptr, *m_next = nullptr, *m_last = nullptr;
    QSpinBox *m_pageNumber = nullptr;
    QLabel *m_pageCount = nullptr;
    QComboBox *m_zoom = nullptr;
    std::optional<AppError> m_paintError;
};

// The messages of the printer errors, shared by every place that prints.
namespace PrinterErrors {
// Shows the printer error message for 482 and 484 and returns true; returns
// false (showing nothing) for any other error.
bool show(const AppError &error);
} // namespace PrinterErrors
