#pragma once
// A memo's lines as the window tests compare them, read through the same
// memo::forEachLine that Save uses: a memo's lines are its text cut at its
// line ends, and an empty memo has none.

#include <QPlainTextEdit>
#include <QStringList>

#include "memolines.h"

inline QStringList memoLines(const QPlainTextEdit* memo) {
    QStringList out;
    vorlix::memo::forEachLine(memo, [&out](QStringView line) { out.append(line.toString()); });
    return out;
}

inline qsizetype memoLineCount(const QPlainTextEdit* memo) {
    qsizetype count = 0;
    vorlix::memo::forEachLine(memo, [&count](QStringView) { ++count; });
    return count;
}
