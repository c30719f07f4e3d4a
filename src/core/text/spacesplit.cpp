/*
 * Tests the code point at i for category Mn, decoding a surrogate pair first; an unpaired
 * surrogate is tested alone.
 */
#include "spacesplit.h"

#include <QChar>

namespace vorlix {

qsizetype combiningMarkLength(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const char32_t code = QChar::surrogateToUcs4(c, text[i + 1]);
        return QChar::category(code) == QChar::Mark_NonSpacing ? 2 : 0;
    }
    return c.category() == QChar::Mark_NonSpacing ? 1 : 0;
}

}  // namespace vorlix
