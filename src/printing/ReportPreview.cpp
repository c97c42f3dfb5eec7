/*
 * Shows a bound report page by page in a window of its own, and sends it to a printer or a PDF
 * file from there. The preview widget asks for its pages through paintRequested; paintPages
 * answers by running the report's print on the printer it is handed, and previewChanged then
 * brings the page controls up to date. Errors raised while painting are kept in m_paintError and
 * thrown again by refresh, so a caller that opens the window or changes its report gets them as
 * exceptions. Printing and saving run the same report again on their own device, and show their
 * errors in a message box.
 */
#include "printing/ReportPreview.h"

#include "desktop/AppInfo.h"
#include "desktop/Dialogs.h"
#include "desktop/Pointer.h"
#include "desktop/ProgramFolder.h"

#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <QShortcut>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A static inside a function is built on first use, so the hook can be set at any time during
// start-up. All preview windows share this one hook.
std::function<void(ReportPreview::Stage)> &faultHook() {
    static std::function<void(ReportPreview::Stage)> hook;
    return hook;
}

// Twips to screen pixels: 1440 twips are an inch, 96 pixels at 100 %.
int px(int twips) {
    return (twips * 96 + 720) / 1440;
}

struct ZoomChoice {
    const char *text;
    double factor; // 0: fit width, -1: whole page
};
// The combo box is filled in this order and applyZoom looks the factor up by the box's index, so a
// new choice needs nothing but a row here. "Fit Width" comes first because a new combo box selects
// its first entry, and that has to match the zoom mode the constructor sets.
const ZoomChoice zoomChoices[] = {{"Fit Width", 0}, {"Whole Page", -1}, {"50%", 0.5},  {"75%", 0.75},
                                  {"100%", 1.0},    {"125%", 1.25},     {"150%", 1.5}, {"200%", 2.0}};
} // namespace

// An empty function takes the hook away again, since checkFault tests for that before calling.
void ReportPreview::setFaultHook(std::function<void(Stage)> hook) {
    faultHook() = std::move(hook);
}

// The hook acts by throwing: the exception leaves from the place of the call and takes the same
// way as a real failure at that stage.
void ReportPreview::checkFault(Stage stage) {
    if (faultHook())
        faultHook()(stage);
}

// Returns true when the error was one of the two printer errors and the user has been told. On
// false nothing was shown, and the caller has to give its own message.
bool PrinterErrors::show(const AppError &error) {
    if (error.number == 482) {
        Dialogs::show(QStringLiteral("Make sure your printer is ON and has paper! "), Dialogs::Ok, Dialogs::Critical,
                      QStringLiteral("Printer Error"));
        return true;
    }
    if (error.number == 484) {
        Dialogs::show(
            QStringLiteral("Printer Driver not found or WIN.INI printer information is missing or insufficient"),
            Dialogs::Ok, Dialogs::Critical, QStringLiteral("Printer Error"));
        return true;
    }
    return false;
}

ReportPreview::ReportPreview(std::shared_ptr<report::Report> report, QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("frmReportPreview"));
    // Closing the window deletes it, so it must be created with new, and a plain pointer to it is
    // no longer valid after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QIcon(ProgramFolder::file(QStringLiteral("/images/corvale.ico"))));
    resize(px(WidthTwips), px(HeightTwips));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 4);
    bar->setSpacing(4);
    const QStyle *st = style();
    m_first = makeButton(QStringLiteral("cmdFirstPage"), tr("First"), tr("First page (Home)"),
                         st->standardIcon(QStyle::SP_MediaSkipBackward));
    m_previous = makeButton(QStringLiteral("cmdPreviousPage"), tr("Previous"), tr("Previous page (Page Up)"),
                            st->standardIcon(QStyle::SP_ArrowLeft));
    m_pageNumber = new QSpinBox(this);
    m_pageNumber->setObjectName(QStringLiteral("txtPageNumber"));
    m_pageNumber->setAccessibleName(tr("Page number"));
    m_pageNumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_pageNumber->setAlignment(Qt::AlignRight);
    // Without tracking, valueChanged waits for Enter or the loss of focus. Typing 12 then goes
    // straight to page 12 and does not jump to page 1 on the way.
    m_pageNumber->setKeyboardTracking(false);
    m_pageNumber->setMinimumWidth(56);
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName(QStringLiteral("lblPageCount"));
    m_next = makeButton(QStringLiteral("cmdNextPage"), tr("Next"), tr("Next page (Page Down)"),
                        st->standardIcon(QStyle::SP_ArrowRight));
    m_last = makeButton(QStringLiteral("cmdLastPage"), tr("Last"), tr("Last page (End)"),
                        st->standardIcon(QStyle::SP_MediaSkipForward));
    auto *pageLabel = new QLabel(tr("&Page"), this);
    pageLabel->setBuddy(m_pageNumber);

    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("cboZoom"));
    for (const auto &z : zoomChoices)
        m_zoom->addItem(tr(z.text));
    auto *zoomLabel = new QLabel(tr("&Zoom"), this);
    zoomLabel->setBuddy(m_zoom);

    auto *printButton = makeButton(QStringLiteral("cmdPrint"), tr("&Print..."), tr("Print the report (Ctrl+P)"),
                                   QIcon::fromTheme(QStringLiteral("document-print")));
    auto *pdfButton =
        makeButton(QStringLiteral("cmdSavePdf"), tr("Save as P&DF..."), tr("Save the report as a PDF file"),
                   QIcon::fromTheme(QStringLiteral("document-save-as"), st->standardIcon(QStyle::SP_DialogSaveButton)));
    auto *closeButton = makeButton(QStringLiteral("cmdClose"), tr("&Close"), tr("Close the preview (Esc)"),
                                   st->standardIcon(QStyle::SP_DialogCloseButton));
    // Has to come after makeButton, which sets a style of its own: these three show their text as
    // well, the page buttons only an icon.
    for (QToolButton *b : {printButton, pdfButton, closeButton})
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    bar->addWidget(m_first);
    bar->addWidget(m_previous);
    bar->addWidget(pageLabel);
    bar->addWidget(m_pageNumber);
    bar->addWidget(m_pageCount);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(zoomLabel);
    bar->addWidget(m_zoom);
    bar->addStretch(1);
    bar->addWidget(printButton);
    bar->addWidget(pdfButton);
    bar->addWidget(closeButton);

    m_printer->setPageLayout(m_report->pageLayout());
    // The widget keeps the bare pointer to m_printer. That is why setReport changes this printer's
    // page layout and does not create a new printer.
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    m_preview->setObjectName(QStringLiteral("previewPages"));
    m_preview->setAccessibleName(tr("Report pages"));
    // The focus goes to the view of pages inside; a reader announces that one.
    if (auto *pages = m_preview->findChild<QGraphicsView *>()) {
        pages->setAccessibleName(tr("Report pages"));
        // Its drawing area hands the focus to the view: no second, nameless stop for a reader.
        pages->viewport()->setFocusPolicy(Qt::NoFocus);
    }
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::updateControls);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(m_preview, 1);

    connect(m_first, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(m_previous, &QToolButton::clicked, this, &ReportPreview::previousPage);
    connect(m_next, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(m_last, &QToolButton::clicked, this, &ReportPreview::lastPage);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != currentPage())
            setCurrentPage(page);
    });
    // The activated signal comes only from a choice by the user, not from an index set in code.
    connect(m_zoom, &QComboBox::activated, this, &ReportPreview::applyZoom);
    connect(printButton, &QToolButton::clicked, this, &ReportPreview::print);
    connect(pdfButton, &QToolButton::clicked, this, &ReportPreview::saveAsPdfAs);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    auto shortcut = [this](const QKeySequence &keys, auto slot) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_Home), &ReportPreview::firstPage);
    shortcut(QKeySequence(Qt::Key_PageUp), &ReportPreview::previousPage);
    shortcut(QKeySequence(Qt::Key_PageDown), &ReportPreview::nextPage);
    shortcut(QKeySequence(Qt::Key_End), &ReportPreview::lastPage);
    shortcut(QKeySequence::Print, &ReportPreview::print);
    shortcut(QKeySequence(Qt::Key_Escape), &QWidget::close);

    // Must stay last: painting needs the paintRequested connection, and updateControls uses the
    // buttons and the page box. A painting error leaves the constructor as an exception, so no
    // window comes into being.
    refresh();
}

ReportPreview::~ReportPreview() = default;

QToolButton *ReportPreview::makeButton(const QString &name, const QString &text, const QString &tip,
                                       const QIcon &icon) {
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    // A screen reader should not read out the mnemonic mark or the dots: "Save as P&DF..." becomes
    // "Save as PDF".
    b->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    b->setAutoRaise(true);
    // A click leaves the focus where it was, for instance in the page view; the Tab key still
    // reaches the button.
    b->setFocusPolicy(Qt::TabFocus);
    if (!icon.isNull())
        b->setIcon(icon);
    // An icon theme may lack the icon asked for; the button then shows its text instead of staying
    // blank.
    b->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    return b;
}

// The page layout goes to the printer before refresh, because painting starts there. When refresh
// throws, the new report is already in place.
void ReportPreview::setReport(std::shared_ptr<report::Report> report) {
    m_report = std::move(report);
    m_printer->setPageLayout(m_report->pageLayout());
    refresh();
}

void ReportPreview::refresh() {
    const QString caption = m_report->layout().settings.caption;
    setWindowTitle(caption.isEmpty() ? AppInfo::title() : caption);
    // An error left from an earlier painting must not be taken for one of this run.
    m_paintError.reset();
    // Paint now rather than when first shown, so that a failure reaches the caller.
    m_preview->updatePreview();
    if (m_paintError) {
        // Copied and cleared before the throw, so that the member is empty again by the time the
        // caller handles the error.
        const AppError error = *m_paintError;
        m_paintError.reset();
        throw error;
    }
    updateControls();
}

namespace {
// Long work on a report (a datasheet of thousands of hunters) shows its
// progress after a second, with Cancel; short work shows nothing.
class WorkProgress {
public:
    // The range 0 to 0 shows a busy bar until the first progress call brings a total. The report
    // is held by reference and has to outlive this object.
    WorkProgress(QWidget *parent, report::Report &report)
        : m_report(report),
          m_dialog(QStringLiteral("Preparing the report..."), QStringLiteral("Cancel"), 0, 0, parent) {
        m_dialog.setObjectName(QStringLiteral("reportProgress"));
        m_dialog.setWindowTitle(AppInfo::title());
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(1000);
        // Reaching the maximum would otherwise reset and hide the dialog by itself; here it stays
        // until the destructor closes it.
        m_dialog.setAutoReset(false);
        m_dialog.setAutoClose(false);
        // The dialog is window modal, so setValue also handles waiting events; that is how a click
        // on Cancel gets through during the work. The next return value is then false, which stops
        // the report and keeps the pages done so far.
        m_report.setProgress([this](int done, int total) {
            if (m_dialog.maximum() != total)
                m_dialog.setMaximum(total);
            m_dialog.setValue(done);
            return !m_dialog.wasCanceled();
        });
    }
    // The report lives on after the work, and its callback holds a pointer to this object, so the
    // callback is removed first. This also happens when print throws.
    ~WorkProgress() {
        m_report.setProgress({});
        m_dialog.close();
    }
    // A copy would leave the callback pointing at the first object.
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

private:
    report::Report &m_report;
    QProgressDialog m_dialog;
};
} // namespace

// Runs inside a signal of the preview widget, and exceptions must not pass through Qt's signal
// code. They are stored here for refresh to throw; one that is no AppError gets number 51 and its
// own text. Cancelling is no error: the preview shows the pages painted so far.
void ReportPreview::paintPages(QPrinter *printer) {
    try {
        WorkProgress progress(this, *m_report);
        m_report->print(printer);
    } catch (const AppError &e) {
        m_paintError = e;
    } catch (const std::exception &e) {
        m_paintError = AppError(51, QString::fromLocal8Bit(e.what()));
    }
}

// Counts the pages the preview holds, which are fewer than the report's when painting was
// cancelled.
int ReportPreview::pageCount() const {
    return m_preview->pageCount();
}
int ReportPreview::currentPage() const {
    return m_preview->currentPage();
}
double ReportPreview::zoomFactor() const {
    return m_preview->zoomFactor();
}

void ReportPreview::setCurrentPage(int page) {
    // The inner max keeps the upper bound at 1 or more, since clamp needs bounds in order even
    // when there are no pages. Previous on page 1 asks for page 0 and stays on 1, so the callers
    // need no checks of their own.
    m_preview->setCurrentPage(std::clamp(page, 1, std::max(1, pageCount())));
    updateControls();
}

void ReportPreview::firstPage() {
    setCurrentPage(1);
}
void ReportPreview::previousPage() {
    setCurrentPage(currentPage() - 1);
}
void ReportPreview::nextPage() {
    setCurrentPage(currentPage() + 1);
}
void ReportPreview::lastPage() {
    setCurrentPage(pageCount());
}

void ReportPreview::updateControls() {
    const int pages = pageCount();
    const int page = currentPage();
    // Setting the range or the value would otherwise emit valueChanged and send the preview to a
    // page while it is only being read.
    const QSignalBlocker block(m_pageNumber);
    // Without pages the range shrinks to 0 to 0 and the box shows 0.
    m_pageNumber->setRange(pages > 0 ? 1 : 0, std::max(pages, 0));
    m_pageNumber->setValue(page);
    m_pageCount->setText(tr("of %1").arg(pages));
    m_first->setEnabled(page > 1);
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < pages);
    m_last->setEnabled(page < pages);
}

void ReportPreview::applyZoom(int index) {
    if (index < 0 || index >= int(std::size(zoomChoices)))
        return;
    const double f = zoomChoices[index].factor;
    if (f == 0)
        m_preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    else if (f < 0)
        m_preview->setZoomMode(QPrintPreviewWidget::FitInView);
    else {
        // Leaves the fitting modes, so that resizing the window no longer changes the chosen
        // factor.
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(f);
    }
}

void ReportPreview::print() {
    try {
        checkFault(Stage::Print);
        // A printer of its own for each job: what the user picks in the dialog does not touch
        // m_printer, on which the preview is painted.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(m_report->pageLayout());
        printer.setDocName(m_report->layout().settings.caption.trimmed());
        printer.setFromTo(0, 0);
        if (!Dialogs::choosePrinter(printer, pageCount(), this))
            return;
        // Only set once the dialog is accepted, so the early return has no pointer to restore.
        // From here on, both handlers put the arrow back.
        Pointer::hourglass();
        const bool range = printer.printRange() == QPrinter::PageRange;
        WorkProgress progress(this, *m_report);
        // Zeros leave both ends open and print everything; the dialog's numbers count only when a
        // page range was chosen. A range of 3 to 5 paints just those three pages, if the report
        // has them.
        m_report->print(&printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
        Pointer::arrow();
    } catch (const AppError &e) {
        // The progress dialog is already gone here, as leaving the try block destroyed it, so the
        // message does not compete with it.
        Pointer::arrow();
        if (!PrinterErrors::show(e))
            Dialogs::show(QStringLiteral("Print Error: ") + QString::number(e.number) + QStringLiteral(" - ") +
                              e.description,
                          Dialogs::Ok, Dialogs::Critical);
    } catch (const std::exception &e) {
        Pointer::arrow();
        Dialogs::show(QStringLiteral("Print Error: 51 - ") + QString::fromLocal8Bit(e.what()), Dialogs::Ok,
                      Dialogs::Critical);
    }
}

// Asks nothing and shows nothing: errors from writePdf go on to the caller, and saveAsPdfAs turns
// an AppError into a message.
void ReportPreview::saveAsPdf(const QString &path) {
    m_report->writePdf(path);
}

void ReportPreview::saveAsPdfAs() {
    QString name = m_report->layout().name;
    // A layout without a name is offered as "Report.pdf".
    name = (name.isEmpty() ? QStringLiteral("Report") : name) + QStringLiteral(".pdf");
    const QString path =
        Dialogs::saveFileName(tr("Save as PDF"), Dialogs::suggestedPath(name), tr("PDF files (*.pdf)"), this);
    if (path.isEmpty())
        return;
    try {
        Pointer::hourglass();
        saveAsPdf(path);
        Pointer::arrow();
    } catch (const AppError &e) {
        Pointer::arrow();
        Dialogs::show(tr("The report could not be saved as %1. ").arg(QDir::toNativeSeparators(path)) +
                          QString::number(e.number) + QStringLiteral("  ") + e.description,
                      Dialogs::Ok, Dialogs::Critical);
    }
}
