#include "app/Globals.h"

#include "platform/Clock.h"
#include "platform/Pointer.h"
#include "platform/ProgramFolder.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QWidget>
#include <cstdlib>

namespace app {

std::unique_ptr<::DataStore> DataStore;
RowSetPtr SharedRowSet;
QString OwnerName;
QString OwnerCityLine;
QString ErrorProcName;

namespace {
std::function<void(int)> &processExit()
{
    static std::function<void(int)> fn;
    return fn;
}

// Only the space character is trimmed; tabs and line breaks stay.
QString trimSpaces(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && s.at(e - 1) == QLatin1Char(' '))
        --e;
    return s.mid(b, e - b);
}
} // namespace

void NewDataStore()
{
    try {
        DataStore = std::make_unique<::DataStore>();
    } catch (...) {
        DataStore.reset();
    }
}

void CloseSharedRowSet()
{
    if (SharedRowSet) {
        try {
            SharedRowSet->close();
        } catch (...) {
        }
        SharedRowSet.reset();
    }
}

void TrimAllTextFields(QWidget *window)
{
    if (!window)
        return;
    // findChildren lists the children in creation order, the window's control order.
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        try {
            if (auto *line = qobject_cast<QLineEdit *>(w)) {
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
        } catch (...) {
        }
    }
}

bool Pause(int seconds)
{
    const auto truncated = [](const QDateTime &t) { return t.toSecsSinceEpoch(); };
    const qint64 start = truncated(Clock::now());
    for (;;) {
        const qint64 elapsed = truncated(Clock::now()) - start;
        if (elapsed > seconds)
            break;
        // Wait for events or a short tick instead of spinning the processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

void setProcessExit(std::function<void(int)> exitFn) { processExit() = std::move(exitFn); }

void ShutDown()
{
    try {
        CloseSharedRowSet();
    } catch (...) {
    }
    try {
        if (DataStore)
            DataStore.reset();
        ::DataStore::closeShared();
    } catch (...) {
    }
    QDir::setCurrent(ProgramFolder::path());
    Pointer::defaultPointer();
    if (processExit())
        processExit()(0);
    std::_Exit(0);
}

} // namespace app
