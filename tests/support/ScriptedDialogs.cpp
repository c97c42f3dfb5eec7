#include "ScriptedDialogs.h"

#include <QTest>

namespace {
ScriptedDialogs *g_current = nullptr;
}

ScriptedDialogs &ScriptedDialogs::install()
{
    auto impl = std::make_unique<ScriptedDialogs>();
    g_current = impl.get();
    Dialogs::install(std::move(impl));
    return *g_current;
}

void ScriptedDialogs::uninstall()
{
    g_current = nullptr;
    Dialogs::install(nullptr);
}

void ScriptedDialogs::answer(Dialogs::Button button, std::function<void(const ShownBox &)> check)
{
    m_answers.push_back({button, std::move(check)});
}

bool ScriptedDialogs::verifyDone() const
{
    if (!m_answers.empty() || unexpected > 0) {
        QTest::qFail(qPrintable(QStringLiteral("scripted dialogs: %1 answer(s) unused, %2 unexpected box(es)")
                                    .arg(m_answers.size())
                                    .arg(unexpected)),
                     __FILE__, __LINE__);
        return false;
    }
    return true;
}

void ScriptedDialogs::clear()
{
    shown.clear();
    m_answers.clear();
    unexpected = 0;
}

Dialogs::Button ScriptedDialogs::ask(const QString &text, Buttons buttons, Icon icon, const QString &title,
                                     Button defaultButton)
{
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
