#include "search.h"

namespace vorlix {

QString foldAsciiCase(QStringView s) {
    QString out = s.toString();
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    return out;
}

}  // namespace vorlix
