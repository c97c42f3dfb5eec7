#include "platform/Pointer.h"

#include <QGuiApplication>
#include <QWidget>

namespace Pointer {

void hourglass() {
    if (!isHourglass())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void arrow() {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isHourglass() {
    return QGuiApplication::overrideCursor() != nullptr;
}

void hourglass(QWidget *window) {
    if (window)
        window->setCursor(Qt::WaitCursor);
}

void arrow(QWidget *window) {
    if (window)
        window->setCursor(Qt::ArrowCursor);
}

} // namespace Pointer
