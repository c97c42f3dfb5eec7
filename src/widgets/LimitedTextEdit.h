#pragma once

// The notes box: a text box of several lines that refuses input beyond its
// limit, typed or pasted, and takes and gives plain text only. Text set from
// code is not cut; only what the user enters is limited.

#include <QTextEdit>

class LimitedTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit LimitedTextEdit(QWidget *parent = nullptr);

    // The most characters the box holds (line breaks count one); negative: no limit.
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int maxLength() const { return m_maxLength; }
    // Characters held now, as toPlainText() counts them.
    int length() const;

    // Plain text in and out (QTextEdit::setText would guess at rich text).
    QString text() const { return toPlainText(); }
    void setText(const QString &text) { setPlainText(text); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;

private:
    // How many characters may still be entered in place of the selection.
    int room() const;
    void refuse();

    int m_maxLength = -1;
};
