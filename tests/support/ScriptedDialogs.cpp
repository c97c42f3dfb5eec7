#include "ScriptedDialogs.h"

#include <QPrinter>
#include <QTest>

namespace {
ScriptedDialogs *g_current = nullptr;
}

ScriptedDialogs &ScriptedDialogs::install() {
    auto impl = std::make_unique<ScriptedDialogs>();
    g_current = impl.get();
    // Each test starts where a fresh run starts.
    Dialogs::forgetLastFolder();
    Dialogs::install(std::move(impl));
    return *g_current;
}

void ScriptedDialogs::uninstall() {
    g_current = nullptr;
    Dialogs::install(nullptr);
}

void ScriptedDialogs::answer(Dialogs::Button button, std::function<void(const ShownBox &)> check) {
    m_answers.push_back({button, std::move(check)});
}

bool ScriptedDialogs::verifyDone() const {
    if (pending() > 0 || unexpected > 0) {
        QTest::qFail(qPrintable(QStringLiteral("scripted dialogs: %1 answer(s) unused, %2 unexpected box(es)")
                                    .arg(pending())
                                    .arg(unexpected)),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

void ScriptedDialogs::clear() {
    shown.clear();
    fileDialogs.clear();
    printDialogs.clear();
    m_answers.clear();
    m_fileNames.clear();
    m_printers.clear();
    unexpected = 0;
}

Dialogs::Button ScriptedDialogs::ask(const QString &text, Buttons buttons, Icon icon, const QString &title,
                                     Button defaultButton) {
    const ShownBox box{text, buttons, icon, title, defaultButton};
    shown.append(box);
    if (m_answers.empty()) {
        ++unexpected;
        qWarning("unexpected message box: %s", qPrintable(text));
        return (buttons & Ok) ? Ok : (buttons & No) ? No : Cancel;
    }
    Answer a = m_answers.front();
    m_answers.pop_front();
    if (a.check)
        a.check(box);
    return a.button;
}

void ScriptedDialogs::answerFileName(const QString &path, const QString &filter) {
    m_fileNames.emplace_back(path, filter);
}

void ScriptedDialogs::answerPrinter(bool accept, std::function<void(QPrinter &)> setup) {
    m_printers.push_back({accept, std::move(setup)});
}

QString ScriptedDialogs::askSaveFileName(const QString &caption, const QString &suggested, const QString &filter,
                                         QWidget *, QString *selectedFilter) {
    fileDialogs.append({caption, suggested, filter});
    if (m_fileNames.empty()) {
        ++unexpected;
        qWarning("unexpected file dialog: %s", qPrintable(caption));
        return QString();
    }
    const auto [path, chosen] = m_fileNames.front();
    m_fileNames.pop_front();
    if (selectedFilter)
        *selectedFilter = chosen;
    return path;
}

bool ScriptedDialogs::askPrinter(QPrinter &printer, int pages, QWidget *) {
    printDialogs.append(pages);
    if (m_printers.empty()) {
        ++unexpected;
        qWarning("unexpected print dialog");
        return false;
    }
    PrinterAnswer a = m_printers.front();
    m_printers.pop_front();
    if (a.accept && a.setup)
        a.setup(printer);
    return a.accept;
}

QString ScriptedDialogs::askOpenFileName(const QString &caption, const QString &folder, const QString &filter,
                                         QWidget *parent) {
    return askSaveFileName(caption, folder, filter, parent, nullptr);
}
