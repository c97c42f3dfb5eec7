#pragma once

// Small helpers shared by the hunter window tests.

#include "ScriptedDialogs.h"
#include "TestProgram.h"
#include "platform/DataWindow.h"
#include "platform/LimitedTextEdit.h"
#include "store/DataStore.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace kit {

inline QLineEdit *box(QWidget *w, int i)
{
    return w->findChild<QLineEdit *>(DataLook::arrayName(QStringLiteral("txtBox"), i));
}
inline LimitedTextEdit *notes(QWidget *w) { return w->findChild<LimitedTextEdit *>(QStringLiteral("rtBox")); }
inline QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}
inline void click(QWidget *w, const char *name)
{
    QPushButton *b = button(w, name);
    QVERIFY2(b && b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The ten boxes, from First Name to Email Address.
inline void fill(QWidget *w, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        box(w, i)->setText(values[i]);
}
inline QStringList boxTexts(QWidget *w)
{
    QStringList texts;
    for (int i = 0; i < 10; ++i)
        texts << box(w, i)->text();
    return texts;
}

// A complete hunter as typed: first, last, address, address 2, city, state,
// postal code, home, cell, e-mail.
inline QStringList typedHunter(const QString &first, const QString &last)
{
    return {first, last, QStringLiteral("1 Main St"), QString(), QStringLiteral("Springfield"),
            QStringLiteral("ms"), QStringLiteral("ab1 2cd"), QStringLiteral("555-0100"),
            QStringLiteral("555-0199"), QStringLiteral("Ann.Lee@Example.COM")};
}

// Stores a hunter directly, bypassing the windows.
inline void storeHunter(const QString &id, const QString &first, const QString &last, const QString &notes = {})
{
    ::DataStore ds;
    HunterFields f;
    f[HunterPos::HunterID] = id;
    f[HunterPos::FName] = first;
    f[HunterPos::LName] = last;
    f[HunterPos::Add1] = QStringLiteral("1 Main St");
    f[HunterPos::City] = QStringLiteral("Springfield");
    f[HunterPos::State] = QStringLiteral("MS");
    f[HunterPos::Zip] = QStringLiteral("39000");
    f[HunterPos::Email] = first + QStringLiteral("@example.com");
    f[HunterPos::Hunter] = first + QLatin1Char(' ') + last;
    f[HunterPos::Notes] = notes;
    QVERIFY2(ds.AddHunter(f), qPrintable(ds.lastError().description));
}

// Every stored hunter's fields, keyed by identifier.
inline QMap<QString, QVariantMap> storedHunters()
{
    QMap<QString, QVariantMap> out;
    ::DataStore ds;
    RowSetPtr rows = ds.GetHunters();
    if (rows->isEmpty())
        return out;
    rows->moveFirst();
    while (!rows->eof()) {
        QVariantMap row;
        for (const QString &f : rows->fieldNames())
            row.insert(f, rows->value(f));
        out.insert(rows->value(QStringLiteral("HunterID")).toString(), row);
        rows->moveNext();
    }
    return out;
}

inline void expectBox(const ShownBox &b, const QString &text, Dialogs::Icon icon,
                      Dialogs::Buttons buttons = Dialogs::Ok, Dialogs::Button defaultButton = Dialogs::NoButton)
{
    QCOMPARE(b.text, text);
    QCOMPARE(int(b.icon), int(icon));
    QCOMPARE(b.buttons, buttons);
    QCOMPARE(b.title, QStringLiteral("Tallowby"));
    if (defaultButton != Dialogs::NoButton)
        QCOMPARE(int(b.defaultButton), int(defaultButton));
}

// The focus chain from `first` onwards, as Tab walks it, `count` widgets long.
inline QList<QWidget *> tabChain(QWidget *first, int count)
{
    QList<QWidget *> chain{first};
    QWidget *w = first;
    while (chain.size() < count) {
        w = w->nextInFocusChain();
        while (w && !(w->focusPolicy() & Qt::TabFocus))
            w = w->nextInFocusChain();
        if (!w || w == first)
            break;
        chain << w;
    }
    return chain;
}

// Queues the answer No to the review-or-print question that follows a save.
inline void answerReview(ScriptedDialogs &dialogs, const QString &question)
{
    dialogs.answer(Dialogs::No, [question](const ShownBox &b) {
        QCOMPARE(b.text, question);
        QCOMPARE(int(b.icon), int(Dialogs::Question));
        QCOMPARE(b.buttons, Dialogs::Yes | Dialogs::No);
    });
}
inline void answerAddReview(ScriptedDialogs &d)
{
    answerReview(d, QStringLiteral("Do you want to review or print this new Hunter Record?"));
}
inline void answerUpdateReview(ScriptedDialogs &d)
{
    answerReview(d, QStringLiteral("Do you want to review or print this updated Record?"));
}

} // namespace kit
