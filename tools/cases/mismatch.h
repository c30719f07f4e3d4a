#pragma once
// What the runner reports for a failing case: the file whose comparison
// failed, the first line at which expected and got part, and both texts as
// they stand on that line, printable on one terminal line.

#include <QByteArray>
#include <QString>
#include <optional>

namespace vorlix::cases {

struct Mismatch {
    QString file;      // the case's file name, e.g. "talk.out.txt"
    int line = 0;      // 1-based; 0 when the difference is not about a line
    QString expected;  // already printable
    QString got;       // already printable
};

// The first line at which the two byte strings differ, or nothing when they
// are equal. A line is shown with its LF, so that a last line end missing on
// one side shows; a side that has run out of lines shows as "end of file".
std::optional<Mismatch> firstDifference(const QString& file, const QByteArray& expected,
                                        const QByteArray& got);

// The bytes in double quotes, with every byte that would not show as itself
// written as an escape: \t \r \n \\ \" and \xNN for control characters,
// invisible characters (such as a byte-order mark) and invalid UTF-8.
QString quoted(const QByteArray& bytes);

// The one line printed for a failing case.
QString describe(const QString& caseName, const Mismatch& m);

}  // namespace vorlix::cases
