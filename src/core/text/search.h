#pragma once
// Search in the cleaned lines: from the line of the last hit, one line at a
// time in the search direction, for the first occurrence of a text.
//
// Without case sensitivity only A..Z fold to a..z; no other letter folds and
// no locale is consulted, so the length of the text never changes. Columns
// and lengths count UTF-16 code units.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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
// 0 <= i < count. An empty needle finds nothing. This is the search in its
// plain line-by-line form; the window uses searchJoinedLines, which the
// tests and the fuzzer hold to the same results.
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

// Lines held as one text: the lines joined with LF, which no line holds, and
// where each line starts. Searching many lines this way is one substring
// search over the whole text instead of one search (and one copy) per line.
class JoinedLines {
public:
    JoinedLines() = default;
    // The lines of text cut at LF; the empty text holds no lines.
    explicit JoinedLines(QString text);

    qsizetype count() const { return qsizetype(starts_.size()); }
    // Line i without its LF, and the position of its first code unit in
    // text(); require 0 <= i < count().
    QStringView line(qsizetype i) const;
    qsizetype start(qsizetype i) const { return starts_[size_t(i)]; }
    // The line that holds position; requires 0 <= position < text().size().
    qsizetype lineOf(qsizetype position) const;
    const QString& text() const { return text_; }
    // foldAsciiCase(text()), made on first use and kept.
    const QString& folded() const;

private:
    QString text_;
    std::vector<qsizetype> starts_;
    mutable QString folded_;
    mutable bool haveFolded_ = false;
};

// The same search as searchLines over lines.line(i), with the same result.
std::optional<SearchHit> searchJoinedLines(const JoinedLines& lines, qsizetype from, bool forward,
                                           const QString& needle, bool caseSensitive);

}  // namespace vorlix
