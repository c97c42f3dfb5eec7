#pragma once

// The banded report engine. A report's layout is plain data (bands and items
// positioned in twips, 1440 to the inch); a Report binds a layout to rows and
// paints it page by page onto any paged device: the preview's printer, a real
// printer or a PDF file all go through the same painting code.

#include <QDate>
#include <QFont>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPen>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPaintDevice;

namespace report {

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 9.75;
    bool bold = true;
    bool italic = false;
    QFont toFont() const;
};

enum class ItemKind { Label, Field, Line };

// One item of a band. Positions are left and top within the band, in twips.
// A line runs from (left, top) to (left + width, top + height).
struct Item {
    ItemKind kind = ItemKind::Label;
    int left = 0, top = 0, width = 0, height = 0;
    // A label's text (with placeholders) or a field's name.
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    // The report's base font when empty.
    std::optional<FontSpec> font;
    // Number format of a field, such as "#,##0" or "#####0.00".
    QString format;
    // A growing text box wraps its text and grows downwards to fit it,
    // pushing the items below it down.
    bool canGrow = false;
    // When set, the item is painted only in rows where this field has text
    // (a rule above a subtotal, say, in a band shared by every kind of row).
    QString when;

    static Item label(const QString &text, int left, int top, int width, int height,
                      Qt::Alignment alignment = Qt::AlignLeft, std::optional<FontSpec> font = std::nullopt);
    static Item field(const QString &name, int left, int top, int width, int height,
                      Qt::Alignment alignment = Qt::AlignLeft, const QString &format = QString());
    static Item hline(int left, int top, int length);
};

struct Band {
    int height = 0;
    std::vector<Item> items;
};

struct Settings {
    // The printable width the layout was made for.
    int width = 10620;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Left, top, right, bottom in twips.
    QMarginsF margins{500, 1000, 500, 400};
    FontSpec baseFont{};
    // Printed by "%i".
    QString title;
    // The preview window's caption.
    QString caption;
    // Invalid: the paper of the user's locale (Letter in the US, A4 elsewhere).
    QPageSize pageSize;
};

struct Layout {
    QString name;
    Settings settings;
    Band reportHeader, pageHeader, detail, pageFooter, reportFooter;
};

// The rows a report is bound to: field names and one value list per row;
// an invalid QVariant is Null.
struct Table {
    QStringList fields;
    std::vector<std::vector<QVariant>> rows;
    int column(const QString &field) const { return int(fields.indexOf(field)); }
};
using TablePtr = std::shared_ptr<const Table>;

// A field value as a report prints it: Null as empty text, dates in the
// short date format, numbers through the format when one is given, and
// otherwise whole: the shortest text that reads back to the stored value,
// without exponent or grouping.
QString formatValue(const QVariant &value, const QString &format = QString());
// "#,##0" style number formats: '#' and '0' digits, ',' grouping (the
// locale's separator), '.' decimals (the locale's point).
QString formatNumber(double value, const QString &format);

// The page a layout's settings ask for.
QPageLayout pageLayoutFor(const Settings &settings);
// Throws AppError when the settings cannot be applied (the report's width
// does not fit between the margins of the paper).
void checkSettings(const Settings &settings);

class Report {
public:
    Report(Layout layout, TablePtr rows);
    Report(const Report &other);
    Report &operator=(const Report &) = delete;

    // Reports how far long work has come: `done` of `total` steps (rows laid
    // out, then pages painted). Returning false stops the work where it
    // stands; the pages done so far are kept.
    using Progress = std::function<bool(int done, int total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    const Layout &layout() const { return m_layout; }
    const Table &rows() const { return *m_rows; }
    void setRows(TablePtr rows);
    QPageLayout pageLayout() const { return pageLayoutFor(m_layout.settings); }

    // Sets the device's page layout and paints every page onto it, or only
    // the pages fromPage to toPage (counted from 1; 0 leaves that end open).
    // Returns the number of pages painted.
    int print(QPagedPaintDevice *device, int fromPage = 0, int toPage = 0) const;
    // Writes the report as a PDF file; throws AppError 75 when the file
    // cannot be written, with the reason ("The disk is full."). A file of
    // that name that was there stays as it was.
    void writePdf(const QString &path) const;
    // Tests: PDF files written from now on take `bytes` bytes and then fail
    // as on a full disk; a negative number lifts the limit.
    static void limitPdfForTests(qint64 bytes);
    // The number of pages when laid out for a PDF file.
    int pageCount() const;

    // A label's text with "%i", "%D", "%d" (and "%p", "%P": page, pages)
    // replaced.
    QString expand(const QString &text, int page, int pages) const;

    struct Placed {
        const Band *band;
        int row;                    // -1 for bands without a row
        double top;                 // twips from the top of the printable area
        double height;              // after growing
        std::vector<double> growth; // per item: how much it grew
        // A band taller than a whole page goes on over the next pages: each
        // piece shows only what lies below clipTop.
        double clipTop = -1e300;
    };
    using Page = std::vector<Placed>;
    // A field of a row; Null (invalid) for a missing row or field.
    QVariant valueAt(int row, const QString &field) const;

    // Lays the bands out on pages, measuring growing text with the device's fonts.
    std::vector<Page> paginate(QPaintDevice *device) const;

private:
    Placed place(const Band &band, int row, QPaintDevice *device) const;
    void paintBand(QPainter &painter, const Placed &placed, double scaleX, double scaleY, int page, int pages,
                   double clipBottom) const;
    const QFont &fontFor(const Item &item) const;
    QString dateText(QLocale::FormatType format) const;
    double bodyHeight() const;

    Layout m_layout;
    TablePtr m_rows;
    // Painting state, kept between items to spare the device needless changes.
    mutable std::unordered_map<const Item *, QFont> m_fonts;
    mutable std::vector<QString> m_dates;
    Progress m_progress;
    mutable QDate m_datesFor;
    mutable QPen m_linePen;
};

} // namespace report
