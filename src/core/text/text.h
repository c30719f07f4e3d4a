#pragma once
// Text primitives of the cleaner. Text is UTF-16 (QString): every length and
// position counts 16-bit code units, so a character outside the Basic
// Multilingual Plane counts as two. Positions are 1-based and 0 means "not
// found". Every comparison goes code unit by code unit and is case-sensitive.

#include <QString>
#include <QStringView>

namespace vorlix {

// True for the characters that trimming removes: U+0000 to U+0020 (space and
// all control characters). A no-break space (U+00A0) is not one of them.
inline bool isTrimChar(QChar c) {
    return c.unicode() <= 0x20;
}

// The text with every leading and trailing U+0000..U+0020 removed. Unlike
// QString::trimmed(), Unicode spaces above U+0020 stay.
QString trimmed(const QString& s);
// Every step trims every line, so this one is inline.
inline QStringView trimmedView(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isTrimChar(s[begin])) ++begin;
    while (end > begin && isTrimChar(s[end - 1])) --end;
    return s.sliced(begin, end - begin);
}

// 1-based position of the first occurrence of needle in haystack; 0 when it
// does not occur or when either text is empty.
qsizetype find(QStringView needle, QStringView haystack);

// find(prefix, s) == 1: false for an empty prefix. Inline, as every step
// tests the start of every line.
inline bool startsWith(QStringView s, QStringView prefix) {
    if (prefix.isEmpty() || s.size() < prefix.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (s[i] != prefix[i]) return false;
    return true;
}

// Replace every: one left-to-right pass, each occurrence of from that does
// not overlap one already replaced becomes to; the text that to brings in is
// not searched again. An empty from changes nothing. The result goes to s;
// spare is a buffer that the two swap, so that a caller going through many
// lines and patterns allocates once, not per replacement. False, with s and
// spare untouched, when nothing was replaced.
bool replaceEveryInto(QString& s, QString& spare, QStringView from, QStringView to);

// A line whose trimmed text is empty.
bool isBlank(QStringView s);

}  // namespace vorlix
