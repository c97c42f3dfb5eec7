#pragma once

#include <QByteArray>

class QTextDocument;

// The program's own small RTF reader. Fills doc with the formatted text and
// returns true; for damaged input fills it with the best plain text it can
// and returns false. Never crashes or hangs on any input.
namespace Rtf {
bool read(const QByteArray &rtf, QTextDocument *doc);
}
