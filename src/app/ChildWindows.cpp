#include "app/ChildWindows.h"

#include <QPointer>
#include <malloc.h>

namespace {
QPointer<QMdiArea> &area() {
    static QPointer<QMdiArea> a;
    return a;
}
} // namespace

void app::setChildArea(QMdiArea *a) {
    area() = a;
}
QMdiArea *app::childArea() {
    return area().data();
}

void app::CascadeChildWindows() {
    if (QMdiArea *a = childArea())
        a->cascadeSubWindows();
}

void app::giveBackFreedMemory() {
    malloc_trim(0);
}
