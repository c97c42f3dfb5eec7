#include "text/LanguageOrder.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <optional>

namespace {

// Opening a collator costs far more than a comparison: one is kept for the
// locale last asked for (the interface thread is the only caller).
const QCollator *collatorFor(const QLocale &locale) {
    static std::optional<QCollator> kept;
    static QLocale keptFor = QLocale::c();
    if (!kept || keptFor != locale) {
        kept.emplace(locale);
        keptFor = locale;
    }
    return &*kept;
}

int compare(const QString &a, const QString &b) {
    const QLocale locale;
    if (locale.language() == QLocale::C) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c : QString::compare(a, b);
    }
    return collatorFor(locale)->compare(a, b);
}

} // namespace

bool LanguageOrder::less(const QString &a, const QString &b) {
    return compare(a, b) < 0;
}

void LanguageOrder::sort(QStringList &texts) {
    std::stable_sort(texts.begin(), texts.end(), &LanguageOrder::less);
}
