/*
 * Replaces the text from a file name's last dot with "_original.txt", or appends it when the name
 * has no dot.
 */
#include "originalname.h"

namespace vorlix {

QString originalPath(const QString& path) {
    qsizetype cut = path.size();
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        // A dot in a folder never counts: "a.b/c" becomes "a.b/c_original.txt".
        if (path[i] == QLatin1Char('/')) break;
        if (path[i] == QLatin1Char('.')) {
            cut = i;
            break;
        }
    }
    return path.left(cut) + QStringLiteral("_original.txt");
}

}  // namespace vorlix
