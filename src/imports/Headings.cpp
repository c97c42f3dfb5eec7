/*
 * Pairs the columns of an imported file with the fields of a record kind. matchHeadings() goes
 * through the columns from left to right, tries the exact heading first and the folded key of
 * headingKey() only when that finds nothing, and gives a column -1 and a reason when the choice is
 * not clear. headingSetKey() hashes the same folded keys.
 */
#include "imports/Headings.h"

#include <QCryptographicHash>

namespace imports {

QString headingKey(const QString &heading) {
    QString out;
    out.reserve(heading.size());
    for (QChar c : heading)
        if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F) && c != QChar(0xFEFF))
            out.append(c);
    return out.toCaseFolded();
}

HeadingMatch matchHeadings(const QStringList &fileHeadings, const QList<QStringList> &fields) {
    HeadingMatch match;
    match.ownExport = !fileHeadings.isEmpty();
    for (qsizetype column = 0; column < fileHeadings.size(); ++column) {
        const QString &heading = fileHeadings.at(column);
        const QString key = headingKey(heading);
        int field = -1;
        bool first = false;
        QStringList candidates;
        for (qsizetype f = 0; f < fields.size() && field < 0; ++f) {
            const qsizetype at = fields.at(f).indexOf(heading);
            if (at >= 0) {
                field = int(f);
                first = at == 0;
            }
        }
        // The break lets a field count once however many of its headings fit. Once two fields are
        // listed, the column is refused below, whichever index was kept last.
        if (field < 0) {
            for (qsizetype f = 0; f < fields.size(); ++f)
                for (const QString &h : fields.at(f))
                    if (headingKey(h) == key && !candidates.contains(fields.at(f).value(0))) {
                        candidates.append(fields.at(f).value(0));
                        field = int(f);
                        break;
                    }
        }
        QString reason;
        if (key.isEmpty()) {
            field = -1;
            reason = QStringLiteral("Column %1 has no heading.").arg(column + 1);
        } else if (candidates.size() > 1) {
            field = -1;
            reason =
                QStringLiteral("\"%1\" could be %2; choose one.").arg(heading, candidates.join(QStringLiteral(" or ")));
        } else if (field < 0) {
            reason = QStringLiteral("No field is called \"%1\".").arg(heading);
        } else if (const qsizetype earlier = match.fieldOfColumn.indexOf(field); earlier >= 0) {
            reason = QStringLiteral("\"%1\" is already the field of column %2.").arg(heading).arg(earlier + 1);
            field = -1;
        }
        // One column that is unmatched, repeated or found by a later heading or by its key makes
        // this false for the whole file.
        match.ownExport = match.ownExport && field >= 0 && first;
        match.fieldOfColumn.append(field);
        match.reasons.append(reason);
    }
    return match;
}

QString headingSetKey(const QStringList &fileHeadings) {
    QStringList keys;
    for (const QString &h : fileHeadings)
        keys.append(headingKey(h));
    // The separator keeps the headings "AB", "C" apart from "A", "BC". The name keeps 16 hex
    // digits, the first 64 bits of the hash.
    const QByteArray hash =
        QCryptographicHash::hash(keys.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha256).toHex();
    return QLatin1Char('h') + QString::fromLatin1(hash.left(16));
}

} // namespace imports
