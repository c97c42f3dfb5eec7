#include "desktop/Pointer.h"

#include <QGuiApplication>
#include <QWidget>

namespace Pointer {

namespace {
std::function<void()> &watcher() {
    static std::function<void()> w;
    return w;
}
void changed() {
    if (watcher())
        watcher()();
}
} // namespace

void hourglass() {
    if (!isHourglass())
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    changed();
}

void arrow() {
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    changed();
}

bool isHourglass() {
    return QGuiApplication::overrideCursor() != nullptr;
}

void hourglass(QWidget *window) {
    if (window)
        window->setCursor(Qt::WaitCursor);
    changed();
}

void arrow(QWidget *window) {
    if (window)
        window->setCursor(Qt::ArrowCursor);
    changed();
}

Busy::Busy() {
    // Models are also used where there is no screen (a plain core application).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !isHourglass()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_shown = true;
        changed();
    }
}

Busy::~Busy() {
    // An arrow() meanwhile has taken it down already.
    if (m_shown && isHourglass()) {
        QGuiApplication::restoreOverrideCursor();
        changed();
    }
}

void setWatcher(std::function<void()> w) {
    watcher() = std::move(w);
}

} // namespace Pointer
