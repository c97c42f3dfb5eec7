#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

// Today and the time of day come from here so that tests can set them.
namespace Clock {
QDateTime now();
inline QDate today() {
    return now().date();
}
// Tests: a fixed or stepping clock; an empty function restores the system's.
void setSource(std::function<QDateTime()> source);
} // namespace Clock
