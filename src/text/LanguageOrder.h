#pragma once

// The order of the short lists a user picks from (drop-downs, list boxes):
// the user's language (the default QLocale), as the grids order their text
// columns, so "élodie" stands among the e's and Swedish å, ä, ö after z.
// Under the C locale, which has no language, letters are compared without
// regard to case, then case decides.

#include <QString>
#include <QStringList>

namespace LanguageOrder {

// True when `a` comes before `b`.
bool less(const QString &a, const QString &b);

// Sorts in that order; texts the language counts as equal keep their order.
void sort(QStringList &texts);

} // namespace LanguageOrder
