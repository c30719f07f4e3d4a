/*
 * Implements the trimming, 1-based find, replace-every and blank tests of text.h, comparing code
 * unit by code unit.
 */
#include "text.h"

namespace vorlix {

QString trimmed(const QString& s) {
    const QStringView view = trimmedView(s);
    if (view.size() == s.size()) return s;  // shares the data, no copy
    return view.toString();
}

qsizetype find(QStringView needle, QStringView haystack) {
    if (needle.isEmpty() || haystack.isEmpty()) return 0;
    // indexOf gives -1 when absent, so adding one yields 0 then, and 1 for a hit at the start.
    return haystack.indexOf(needle, 0, Qt::CaseSensitive) + 1;
}

QString replaceEvery(const QString& s, QStringView from, QStringView to) {
    if (from.isEmpty()) return s;
    qsizetype hit = s.indexOf(from);
    if (hit < 0) return s;
    QString out;
    out.reserve(s.size());
    qsizetype done = 0;
    while (hit >= 0) {
        out.append(QStringView(s).sliced(done, hit - done));
        out.append(to);
        // The search resumes after the replaced span, so "aaa" with from "aa" is replaced once and
        // keeps its last "a".
        done = hit + from.size();
        hit = s.indexOf(from, done);
    }
    out.append(QStringView(s).sliced(done));
    return out;
}

bool isBlank(QStringView s) {
    for (QChar c : s)
        if (!isTrimChar(c)) return false;
    return true;
}

}  // namespace vorlix
