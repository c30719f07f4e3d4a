#pragma once
// Splitting a text into words on single spaces, the way the scratch word list
// takes a delimited text: only U+0020 separates two items, so a leading space
// gives an empty first item, a trailing space an empty last item and two
// spaces in a row an empty item between them; the empty text gives no items.
// A run of non-spacing combining marks (category Mn) right after a space is
// passed over together with that space and belongs to no item.

#include <QString>
#include <QStringView>

namespace vorlix {

// Calls onItem(QStringView) for each item, in order. The views point into text.
template <typename OnItem>
void forEachSpaceSeparatedItem(QStringView text, OnItem&& onItem);

// Mn-mark test for the code point starting at i; returns its length in code
// units (1 or 2), or 0 when the code point there is no such mark.
qsizetype combiningMarkLength(QStringView text, qsizetype i);

template <typename OnItem>
void forEachSpaceSeparatedItem(QStringView text, OnItem&& onItem) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        while (i < n && text[i] != QLatin1Char(' ')) ++i;
        onItem(text.sliced(start, i - start));
        if (i < n) {  // at a space
            ++i;
            // No mark lies below U+0300, so nearly every word is told
            // apart from a mark without a look-up in the Unicode tables.
            while (i < n && text[i].unicode() >= 0x300) {
                const qsizetype mark = combiningMarkLength(text, i);
                if (mark == 0) break;
                i += mark;
            }
            if (i == n) onItem(QStringView());
        }
    }
}

}  // namespace vorlix
