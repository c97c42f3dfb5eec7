#include "store/RowSet.h"

RowSet::RowSet(QStringList fields, std::vector<std::vector<QVariant>> rows)
    : m_fields(std::move(fields)), m_rows(std::move(rows))
{
}

bool RowSet::bof() const { return m_rows.empty() || m_pos < 0; }
bool RowSet::eof() const { return m_rows.empty() || m_pos >= int(m_rows.size()); }

void RowSet::moveFirst()
{
    if (m_rows.empty())
        throw AppError(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    m_pos = 0;
}

void RowSet::moveNext()
{
    if (eof())
        throw AppError(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
    ++m_pos;
}

void RowSet::requireCurrent() const
{
    if (!m_open || bof() || eof())
        throw AppError(ErrorNumber::NoCurrentRecord, QStringLiteral("No current record."));
}

int RowSet::columnOf(const QString &field) const
{
    const int c = m_fields.indexOf(field);
    if (c < 0)
        throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                            "name or ordinal: %1")
                                 .arg(field));
    return c;
}

QVariant RowSet::value(const QString &field) const
{
    const int c = columnOf(field);
    requireCurrent();
    return m_rows[std::size_t(m_pos)][std::size_t(c)];
}

QVariant RowSet::value(int column) const
{
    requireCurrent();
    if (column < 0 || column >= int(m_fields.size()))
        throw AppError(3265, QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                            "name or ordinal: %1")
                                 .arg(column));
    return m_rows[std::size_t(m_pos)][std::size_t(column)];
}

bool RowSet::isNull(const QString &field) const
{
    const QVariant v = value(field);
    return !v.isValid() || v.isNull();
}

QString RowSet::text(const QString &field) const
{
    if (isNull(field))
        throw AppError(ErrorNumber::InvalidNull, QStringLiteral("Invalid use of Null"));
    return value(field).toString();
}

void RowSet::close()
{
    m_open = false;
    m_rows.clear();
    m_pos = 0;
}
