// Placeholder until the reader lands.
#include "platform/RtfReader.h"

#include <QTextDocument>

bool Rtf::read(const QByteArray &rtf, QTextDocument *doc)
{
    doc->setPlainText(QString::fromLatin1(rtf));
    return false;
}
