#include "platform/TextEntry.h"

#include <QLineEdit>

namespace TextEntry {

namespace {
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

} // namespace TextEntry
