#include "records/NewRecordID.h"

#include "app/Globals.h"

#include <limits>

namespace app {

QString NewRecordID(const QString &prefix, CounterOperation counter) {
    qint32 number = 0;
    try {
        if (!DataStore)
            throw AppError(ErrorNumber::ObjectMissing,
                           QStringLiteral("Object variable or With block variable not set"));
        SharedRowSet = ((*DataStore).*counter)();
        if (!SharedRowSet)
            throw AppError(ErrorNumber::ObjectMissing,
                           QStringLiteral("Object variable or With block variable not set"));
        // The counter read has one row and one field, named after the counter.
        const QVariant value = SharedRowSet->value(0);
        if (value.isNull() || !value.isValid()) {
            number = 1;
        } else {
            bool ok = false;
            const qint64 current = value.toLongLong(&ok);
            if (!ok)
                throw AppError(ErrorNumber::TypeMismatch, QStringLiteral("Type mismatch"));
            if (current == 0)
                number = 1;
            else if (current >= std::numeric_limits<qint32>::max() || current < std::numeric_limits<qint32>::min())
                throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
            else
                number = qint32(current + 1);
        }
    } catch (...) {
        // The counter could not be read (or is used up). Never "-0": 1 is a
        // valid identifier, and the add takes the real next number inside its
        // own transaction, since 1 is not above any counter in use.
        number = 1;
    }
    CloseSharedRowSet();
    return prefix + QString::number(number);
}

} // namespace app
