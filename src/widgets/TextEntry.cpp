#include "widgets/TextEntry.h"

#include <QLineEdit>
#include <algorithm>

namespace TextEntry {

namespace {
constexpr char TypingLimit[] = "typingLimit";
constexpr char WholeSelected[] = "typingLimitWholeSelected";

// Back to the typing limit, the cursor kept where it is (setting a maximum
// length sets the text again, which moves the cursor to the end).
void endWidening(QLineEdit *box) {
    const int limit = typingLimit(box);
    if (box->maxLength() <= limit)
        return;
    const int cursor = box->cursorPosition();
    box->setMaxLength(limit);
    box->setCursorPosition(std::min(cursor, int(box->text().size())));
}

bool kept(QChar c, bool multiLine) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\t'))
        return multiLine;
    return c.category() != QChar::Other_Control && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF;
}
} // namespace

QString printable(const QString &text, bool multiLine) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (kept(c, multiLine))
            out.append(c);
    return out;
}

void keepPrintable(QLineEdit *box) {
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString clean = printable(text, false);
        if (clean == text)
            return;
        const int cursor = box->cursorPosition();
        const int before = int(printable(text.left(cursor), false).size());
        box->setText(clean);
        box->setCursorPosition(before);
    });
}

int typingLimit(const QLineEdit *box) {
    const QVariant limit = box->property(TypingLimit);
    return limit.isValid() ? limit.toInt() : box->maxLength();
}

void showWhole(QLineEdit *box, const QString &text) {
    if (!box->property(TypingLimit).isValid()) {
        box->setProperty(TypingLimit, box->maxLength());
        // Typing over the whole shown text, or emptying the box, leaves
        // nothing of it: from there on the user types within the limit. The
        // selection an edit replaced is still known when it is reported.
        QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &now) {
            if (now.isEmpty() || box->property(WholeSelected).toBool())
                endWidening(box);
        });
        QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString &now) {
            if (now.isEmpty())
                endWidening(box);
        });
        QObject::connect(box, &QLineEdit::selectionChanged, box, [box] {
            box->setProperty(WholeSelected, !box->text().isEmpty() && box->selectedText() == box->text());
        });
    }
    box->setMaxLength(std::max(typingLimit(box), int(text.size())));
    box->setText(text);
    // A box scrolls to its cursor: a text longer than the box is meant to
    // hold shows from its start (the leading digits of an amount), not its end.
    if (text.size() > typingLimit(box))
        box->setCursorPosition(0);
}

} // namespace TextEntry
