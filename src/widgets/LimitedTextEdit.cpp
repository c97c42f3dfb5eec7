#include "widgets/LimitedTextEdit.h"

#include "widgets/TextEntry.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

LimitedTextEdit::LimitedTextEdit(QWidget *parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    // Tab moves on to the next control, as in the other boxes of a window.
    setTabChangesFocus(true);
}

int LimitedTextEdit::length() const {
    return document()->characterCount() - 1;
}

int LimitedTextEdit::room() const {
    const QTextCursor c = textCursor();
    return m_maxLength - (length() - (c.selectionEnd() - c.selectionStart()));
}

void LimitedTextEdit::refuse() {
    QApplication::beep();
}

namespace {
// The text a key press would put into the box, empty when it enters none.
QString enteredBy(const QKeyEvent *e, bool tabChangesFocus) {
    if (e->matches(QKeySequence::InsertParagraphSeparator) || e->matches(QKeySequence::InsertLineSeparator))
        return QStringLiteral("\n");
    const QString text = e->text();
    if (text.isEmpty())
        return {};
    const QChar first = text.at(0);
    if (first == QLatin1Char('\t'))
        return tabChangesFocus ? QString() : text;
    return first.isPrint() ? text : QString();
}
} // namespace

void LimitedTextEdit::keyPressEvent(QKeyEvent *event) {
    if (m_maxLength >= 0 && !isReadOnly()) {
        const QString entered = enteredBy(event, tabChangesFocus());
        if (!entered.isEmpty() && entered.size() > room()) {
            event->accept();
            refuse();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent *event) {
    const QString commit = TextEntry::printable(event->commitString(), true);
    if (commit != event->commitString()) {
        QInputMethodEvent clean(event->preeditString(), event->attributes());
        clean.setCommitString(commit, event->replacementStart(), event->replacementLength());
        inputMethodEvent(&clean);
        event->accept();
        return;
    }
    if (m_maxLength >= 0 && !event->commitString().isEmpty()) {
        const int free = qMax(0, room() + event->replacementLength());
        if (event->commitString().size() > free) {
            QInputMethodEvent cut(event->preeditString(), event->attributes());
            cut.setCommitString(event->commitString().left(free), event->replacementStart(),
                                event->replacementLength());
            refuse();
            QTextEdit::inputMethodEvent(&cut);
            event->accept();
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
}

bool LimitedTextEdit::canInsertFromMimeData(const QMimeData *source) const {
    return source && source->hasText();
}

void LimitedTextEdit::insertFromMimeData(const QMimeData *source) {
    if (!source || !source->hasText() || isReadOnly())
        return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = TextEntry::printable(text, true);
    if (m_maxLength >= 0) {
        const int free = qMax(0, room());
        if (text.size() > free) {
            // Keep a surrogate pair whole rather than splitting it.
            int keep = free;
            if (keep > 0 && text.at(keep - 1).isHighSurrogate())
                --keep;
            text.truncate(keep);
            refuse();
        }
    }
    if (text.isEmpty())
        return;
    QTextCursor c = textCursor();
    c.insertText(text);
    setTextCursor(c);
    ensureCursorVisible();
}
