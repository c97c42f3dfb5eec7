#include "store/RowSet.h"

#include "store/RowSetBuilder.h"

namespace {
AppError noCurrentRecord() {
    return AppError(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
}

AppError notInSet(const QString &what) {
    return AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                         "name or ordinal: %1")
                              .arg(what));
}
} // namespace

RowSet::RowSet(QStringList fields, std::vector<std::vector<QVariant>> rows)
    : m_fields(std::move(fields)), m_columns(int(m_fields.size())), m_rowCount(int(rows.size())) {
    m_cells.reserve(rows.size() * std::size_t(m_columns));
    for (auto &row : rows) {
        for (int c = 0; c < m_columns; ++c) {
            Cell cell;
            if (std::size_t(c) < row.size() && row[std::size_t(c)].isValid() && !row[std::size_t(c)].isNull()) {
                cell.kind = CellKind::Boxed;
                cell.offset = m_boxed.size();
                m_boxed.push_back(std::move(row[std::size_t(c)]));
            }
            m_cells.push_back(cell);
        }
    }
}

bool RowSet::bof() const {
    return m_rowCount == 0 || m_pos < 0;
}
bool RowSet::eof() const {
    return m_rowCount == 0 || m_pos >= m_rowCount;
}

void RowSet::moveFirst() {
    if (m_rowCount == 0)
        throw noCurrentRecord();
    m_pos = 0;
}

void RowSet::moveNext() {
    if (eof())
        throw noCurrentRecord();
    ++m_pos;
}

void RowSet::requireCurrent() const {
    if (!m_open || bof() || eof())
        throw noCurrentRecord();
}

int RowSet::columnOf(const QString &field) const {
    const int c = int(m_fields.indexOf(field));
    if (c < 0)
        throw notInSet(field);
    return c;
}

const RowSet::Cell &RowSet::cell(int column) const {
    return m_cells[std::size_t(m_pos) * std::size_t(m_columns) + std::size_t(column)];
}

QVariant RowSet::cellValue(const Cell &cell) const {
    switch (cell.kind) {
    case CellKind::Null:
        return QVariant();
    case CellKind::Whole:
        if (cell.whole >= INT32_MIN && cell.whole <= INT32_MAX)
            return QVariant(int(cell.whole));
        return QVariant(qlonglong(cell.whole));
    case CellKind::Real:
        return QVariant(cell.real);
    case CellKind::Single:
        return QVariant(float(cell.real));
    case CellKind::Date:
        return QVariant(QDate::fromJulianDay(cell.whole));
    case CellKind::Text:
        return QVariant(QString::fromUtf8(m_text.data() + cell.offset, qsizetype(cell.size)));
    case CellKind::Boxed:
        return m_boxed[cell.offset];
    }
    return QVariant();
}

QVariant RowSet::value(const QString &field) const {
    const int c = columnOf(field);
    requireCurrent();
    return cellValue(cell(c));
}

QVariant RowSet::value(int column) const {
    requireCurrent();
    if (column < 0 || column >= m_columns)
        throw notInSet(QString::number(column));
    return cellValue(cell(column));
}

bool RowSet::isNull(const QString &field) const {
    const int c = columnOf(field);
    requireCurrent();
    const Cell &x = cell(c);
    return x.kind == CellKind::Null;
}

QString RowSet::text(const QString &field) const {
    if (isNull(field))
        throw AppError(ErrorNumber::InvalidNull, QStringLiteral("Invalid use of Null"));
    return value(field).toString();
}

QVariant RowSet::valueAt(int row, int column) const {
    if (row < 0 || row >= m_rowCount || column < 0 || column >= m_columns)
        return QVariant();
    return cellValue(m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)]);
}

RowSet::SortKind RowSet::sortKindAt(int row, int column) const {
    switch (m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)].kind) {
    case CellKind::Null:
        return SortKind::Null;
    case CellKind::Whole:
    case CellKind::Real:
    case CellKind::Single:
        return SortKind::Number;
    case CellKind::Date:
        return SortKind::Date;
    case CellKind::Text:
        return SortKind::Text;
    case CellKind::Boxed:
        break;
    }
    return SortKind::Other;
}

double RowSet::numberAt(int row, int column) const {
    const Cell &c = m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
    switch (c.kind) {
    case CellKind::Whole:
    case CellKind::Date:
        return double(c.whole);
    case CellKind::Real:
    case CellKind::Single:
        return c.real;
    default:
        return 0;
    }
}

QByteArrayView RowSet::textAt(int row, int column) const {
    const Cell &c = m_cells[std::size_t(row) * std::size_t(m_columns) + std::size_t(column)];
    if (c.kind != CellKind::Text)
        return QByteArrayView();
    return QByteArrayView(m_text.data() + c.offset, qsizetype(c.size));
}

void RowSet::close() {
    m_open = false;
    m_rowCount = 0;
    m_cells = {};
    m_text = {};
    m_boxed = {};
    m_pos = 0;
}

// --- RowSetBuilder -----------------------------------------------------------

RowSetBuilder::RowSetBuilder(QStringList fields) : m_set(std::make_shared<RowSet>()) {
    m_set->m_columns = int(fields.size());
    m_set->m_fields = std::move(fields);
}

void RowSetBuilder::reserveRows(std::size_t rows, std::size_t textBytes) {
    m_set->m_cells.reserve(rows * std::size_t(m_set->m_columns));
    m_set->m_text.reserve(textBytes);
}

std::size_t RowSetBuilder::textBytes() const {
    return m_set->m_text.size();
}

void RowSetBuilder::addNull() {
    m_set->m_cells.emplace_back();
}

void RowSetBuilder::addWhole(std::int64_t number) {
    RowSet::Cell &c = m_set->m_cells.emplace_back();
    c.kind = RowSet::CellKind::Whole;
    c.whole = number;
}

void RowSetBuilder::addReal(double number) {
    RowSet::Cell &c = m_set->m_cells.emplace_back();
    c.kind = RowSet::CellKind::Real;
    c.real = number;
}

void RowSetBuilder::addSingle(float number) {
    RowSet::Cell &c = m_set->m_cells.emplace_back();
    c.kind = RowSet::CellKind::Single;
    c.real = double(number);
}

void RowSetBuilder::addDate(const QDate &date) {
    if (!date.isValid())
        return addNull();
    RowSet::Cell &c = m_set->m_cells.emplace_back();
    c.kind = RowSet::CellKind::Date;
    c.whole = date.toJulianDay();
}

void RowSetBuilder::addText(const char *utf8, std::size_t size) {
    RowSet::Cell &c = m_set->m_cells.emplace_back();
    c.kind = RowSet::CellKind::Text;
    c.offset = m_set->m_text.size();
    c.size = std::uint32_t(size);
    m_set->m_text.append(utf8, size);
}

void RowSetBuilder::addVariant(const QVariant &value) {
    if (!value.isValid() || value.isNull())
        return addNull();
    RowSet::Cell &c = m_set->m_cells.emplace_back();
    c.kind = RowSet::CellKind::Boxed;
    c.offset = m_set->m_boxed.size();
    m_set->m_boxed.push_back(value);
}

RowSetPtr RowSetBuilder::finish() {
    const std::size_t columns = std::size_t(m_set->m_columns);
    m_set->m_rowCount = columns ? int(m_set->m_cells.size() / columns) : 0;
    RowSetPtr done = std::move(m_set);
    m_set = std::make_shared<RowSet>();
    return done;
}
