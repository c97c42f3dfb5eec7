#pragma once

// How a list cell shows a stored field.

#include <QString>

class QVariant;

enum class CellFormat {
    Text,      // as stored
    Money,     // the regional currency format: 1250 -> "$1,250.00"
    ShortDate, // the regional short date, four-digit year
    Fixed2,    // "#####0.00" with the regional decimal separator
};

// A field value as a cell shows it; Null gives an empty cell.
QString cellTextOf(const QVariant &value, CellFormat format);
