#include "app/Globals.h"

#include "desktop/Clock.h"
#include "desktop/Pointer.h"
#include "desktop/ProgramFolder.h"
#include "store/Background.h"
#include "store/RunLock.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace app {

std::unique_ptr<::DataStore> DataStore;
RowSetPtr SharedRowSet;
QString OwnerName;
QString OwnerCityLine;
QString ErrorProcName;

namespace {
std::function<void(int)> &processExit() {
    static std::function<void(int)> fn;
    return fn;
}

// Only the space character is trimmed; tabs and line breaks stay.
QString trimSpaces(const QString &s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}

// Lets the interface handle its events as they come, returning after some
// arrived or after `msecs`, without keeping the processor busy.
void waitForEvents(int msecs) {
    if (!QCoreApplication::instance()) {
        QThread::msleep(unsigned(msecs));
        return;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(msecs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool isPartOfOtherControl(const QWidget *w) {
    const QWidget *parent = w->parentWidget();
    return qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent);
}
} // namespace

void NewDataStore() {
    // The store's AddDate and ModDate follow the program's clock.
    ::DataStore::setClock(&Clock::now);
    try {
        DataStore = std::make_unique<::DataStore>();
    } catch (...) {
        DataStore.reset();
    }
}

void CloseSharedRowSet() {
    if (SharedRowSet) {
        try {
            SharedRowSet->close();
        } catch (...) {
        }
        SharedRowSet.reset();
    }
}

void TrimAllTextFields(QWidget *window) {
    if (!window)
        return;
    // findChildren lists the children in creation order, the window's control order.
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            // The editor inside a date picker, spin box or drop-down belongs to that control.
            if (isPartOfOtherControl(line))
                continue;
            const QString t = trimSpaces(line->text());
            if (t != line->text())
                line->setText(t);
        } else if (auto *rich = qobject_cast<QTextEdit *>(w)) {
            const QString plain = rich->toPlainText();
            const QString t = trimSpaces(plain);
            if (t != plain)
                rich->setPlainText(t);
        } else if (auto *plainEdit = qobject_cast<QPlainTextEdit *>(w)) {
            const QString plain = plainEdit->toPlainText();
            const QString t = trimSpaces(plain);
            if (t != plain)
                plainEdit->setPlainText(t);
        }
    }
}

bool Pause(int seconds) {
    qint64 start = Clock::now().toSecsSinceEpoch();
    for (;;) {
        const QDateTime now = Clock::now();
        const qint64 second = now.toSecsSinceEpoch();
        // A clock set back would otherwise stretch the pause by the same amount.
        if (second < start)
            start = second;
        if (second - start > seconds)
            break;
        // Sleep until the boundary that ends the pause, waking for every event
        // meanwhile; look at the clock again at least every 50 ms.
        const qint64 untilEnd = (start + seconds + 1) * 1000 - now.toMSecsSinceEpoch();
        waitForEvents(int(std::clamp<qint64>(untilEnd, 1, 50)));
    }
    return true;
}

void setProcessExit(std::function<void(int)> exitFn) {
    processExit() = std::move(exitFn);
}

void ShutDown() {
    try {
        CloseSharedRowSet();
    } catch (...) {
    }
    try {
        // A backup or check under way stops and removes its partial file.
        store::stopBackgroundWork();
        if (DataStore)
            DataStore.reset();
        // Every connection, the report reader's too, so that no -wal or
        // -shm is left beside the database.
        ::DataStore::closeShared();
        store::RunLock::release();
    } catch (...) {
    }
    QDir::setCurrent(ProgramFolder::path());
    Pointer::defaultPointer();
    if (processExit())
        processExit()(0);
    // At once: open windows are destroyed without their closing steps.
    std::fflush(nullptr);
    std::_Exit(0);
}

} // namespace app
