#pragma once
// Search in the cleaned lines: from the line of the last hit, one line at a
// time in the search direction, for the first occurrence of a text.
//
// Without case sensitivity only A..Z fold to a..z; no other letter folds and
// no locale is consulted, so the length of the text never changes. Columns
// and lengths count UTF-16 code units.

#include <QString>
#include <optional>

namespace vorlix {

struct SearchHit {
    qsizetype line = 0;    // 0-based
    qsizetype column = 0;  // 0-based, of the first selected code unit
    qsizetype length = 0;
};

// Folds A..Z to a..z and leaves every other code unit.
QString foldAsciiCase(QStringView s);

// Moves from line `from` one line at a time (down when forward, up
// otherwise) and returns the first line within 0..count-1 that holds needle,
// with its first occurrence. lineAt(i) gives line i and is called only for
// 0 <= i < count. An empty needle finds nothing.
template <typename LineAt>
std::optional<SearchHit> searchLines(qsizetype count, LineAt&& lineAt, qsizetype from, bool forward,
                                     const QString& needle, bool caseSensitive) {
    if (needle.isEmpty()) return std::nullopt;
    const QString wanted = caseSensitive ? needle : foldAsciiCase(needle);
    const qsizetype step = forward ? 1 : -1;
    // The move comes before every test, so line `from` itself is never
    // examined, and a start outside the text examines nothing.
    for (qsizetype line = from + step; line >= 0 && line < count; line += step) {
        const QString text = lineAt(line);
        const qsizetype column =
            caseSensitive ? text.indexOf(wanted) : foldAsciiCase(text).indexOf(wanted);
        if (column >= 0 && !text.isEmpty()) return SearchHit{line, column, needle.size()};
    }
    return std::nullopt;
}

}  // namespace vorlix
