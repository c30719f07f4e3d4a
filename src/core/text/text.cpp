#include "text.h"

namespace vorlix {

QString trimmed(const QString& s) {
    const QStringView view = trimmedView(s);
    if (view.size() == s.size()) return s;  // shares the data, no copy
    return view.toString();
}

qsizetype find(QStringView needle, QStringView haystack) {
    if (needle.isEmpty() || haystack.isEmpty()) return 0;
    return haystack.indexOf(needle, 0, Qt::CaseSensitive) + 1;
}

namespace {

// The first occurrence of pattern (not empty) in s at or after from, or -1.
// Finds the first character with Qt's vectorised character search and
// compares the rest there: for short patterns several times faster than a
// substring search, which matters in step 6 with 18 patterns over every line.
qsizetype findPattern(QStringView s, QStringView pattern, qsizetype from) {
    const qsizetype lastStart = s.size() - pattern.size();
    const QStringView rest = pattern.sliced(1);
    while (from <= lastStart) {
        from = s.indexOf(pattern.front(), from);
        if (from < 0 || from > lastStart) return -1;
        qsizetype k = 0;
        while (k < rest.size() && s[from + 1 + k] == rest[k]) ++k;
        if (k == rest.size()) return from;
        ++from;
    }
    return -1;
}

}  // namespace

bool replaceEveryInto(QString& s, QString& spare, QStringView from, QStringView to) {
    if (from.isEmpty()) return false;
    qsizetype hit = findPattern(s, from, 0);
    if (hit < 0) return false;
    spare.resize(0);
    qsizetype done = 0;
    while (hit >= 0) {
        spare.append(QStringView(s).sliced(done, hit - done));
        spare.append(to);
        done = hit + from.size();
        hit = findPattern(s, from, done);
    }
    spare.append(QStringView(s).sliced(done));
    s.swap(spare);
    return true;
}

bool isBlank(QStringView s) {
    for (QChar c : s)
        if (!isTrimChar(c)) return false;
    return true;
}

}  // namespace vorlix
