#pragma once

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

// The main window's client area and the windows that live in it. Each window
// kind exists at most once: opening it again brings it to the front.
namespace app {

// The property through which a child window names its frame buttons:
// Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint, both or none (0).
inline constexpr const char *frameButtonsProperty = "frameButtons";

void setChildArea(QMdiArea *area);
QMdiArea *childArea();
void CascadeChildWindows();
// Hands the heap's free pages back to the system: a closed grid or update
// window frees tens of MB that malloc would otherwise keep for the whole run.
void giveBackFreedMemory();
// While the child window is maximised its frame carries only the window's own
// title: the main window then shows "Tallowby    Version ... - [Statistics]"
// instead of naming the program twice.
void titleFrameWhenMaximised(QMdiSubWindow *sub);

// Shows the one window of kind W, making it on first use and bringing it to
// the front otherwise. Without a main window (some tests) it is shown on its
// own.
template <class W> W *openChild() {
    QMdiArea *area = childArea();
    if (area) {
        for (QMdiSubWindow *sub : area->subWindowList()) {
            if (auto *existing = qobject_cast<W *>(sub->widget())) {
                sub->showNormal();
                area->setActiveSubWindow(sub);
                return existing;
            }
        }
    }
    auto *w = new W;
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Queued: destroyed comes before the window's children and rows are freed.
    QObject::connect(w, &QObject::destroyed, QCoreApplication::instance(), &giveBackFreedMemory, Qt::QueuedConnection);
    if (area) {
        QMdiSubWindow *sub = area->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The window's own close (its eXit button) takes its frame with it.
        QObject::connect(w, &QObject::destroyed, sub, &QMdiSubWindow::close, Qt::QueuedConnection);
        sub->setWindowIcon(w->windowIcon());
        titleFrameWhenMaximised(sub);
        // A window may name the frame buttons it has (minimise, maximise);
        // without a word it gets the area's usual frame.
        const QVariant buttons = w->property(frameButtonsProperty);
        if (buttons.isValid())
            sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint | Qt::WindowFlags(buttons.toInt()));
        w->show();
        area->setActiveSubWindow(sub);
    } else {
        w->show();
    }
    return w;
}

// The open window of kind W, or nullptr.
template <class W> W *findChild() {
    if (QMdiArea *area = childArea())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (auto *existing = qobject_cast<W *>(sub->widget()))
                return existing;
    return nullptr;
}

} // namespace app
