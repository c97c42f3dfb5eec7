#include "app/ChildWindows.h"

#include "desktop/AppInfo.h"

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

void app::titleFrameWhenMaximised(QMdiSubWindow *sub) {
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [sub](Qt::WindowStates, Qt::WindowStates now) {
        const QWidget *w = sub->widget();
        if (!w)
            return;
        QString title = w->windowTitle();
        const QString program = AppInfo::caption(QString());
        if ((now & Qt::WindowMaximized) && title.endsWith(program) && title.size() > program.size())
            title = title.chopped(program.size()).trimmed();
        if (sub->windowTitle() != title)
            sub->setWindowTitle(title);
    });
}
