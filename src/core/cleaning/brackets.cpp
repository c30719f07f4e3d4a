#include "brackets.h"

#include <vector>

#include "text.h"

namespace vorlix {

// The rule is a loop over each trimmed line whose first "[" is not its first
// character: cut from the first "[" to the first "]" after it, then run two
// passes of "two spaces -> one space" over the whole working text, write the
// line back, and go again while a "[" is left past the first character; a
// missing "]", or one before the "[", ends the line with an error line. Done literally that costs a
// full pass over the line per cut, which is quadratic on transcripts exported
// as one huge line with thousands of annotations. The result is computed here
// in one pass instead, from two facts about that loop:
//
// - The brackets never move relative to each other, so the cuts are found on
//   the trimmed line itself: each cut runs from the first "[" after the
//   previous cut to the first "]" after it, and the loop stops with an error
//   when that "]" is missing or comes before the "[".
// - A pass turns every run of n spaces (U+0020 only) into ceil(n/2), so each
//   cut shrinks every run in the line to ceil(n/4). A run that no cut touches
//   just shrinks K times after K cuts; a cut joins the run before its "[" and
//   the run after its "]" into one, which then goes on shrinking.
namespace {

struct Cut {
    qsizetype open;   // index of the "[" in the trimmed line
    qsizetype close;  // index of the "]"
};

// A run of spaces as it stands after `cuts` cuts have been made.
struct Run {
    qsizetype length;
    qsizetype cuts;
};

// The length of a run after the two passes of `cuts` more cuts. Stops early
// once the run is down to one space, where it stays.
qsizetype shrink(qsizetype length, qsizetype cuts) {
    for (qsizetype passes = 2 * cuts; passes > 0 && length > 1; --passes) length = (length + 1) / 2;
    return length;
}

void appendSpaces(QString& out, qsizetype n) {
    out.resize(out.size() + n, QLatin1Char(' '));
}

qsizetype leadingSpaces(QStringView s) {
    qsizetype n = 0;
    while (n < s.size() && s[n] == QLatin1Char(' ')) ++n;
    return n;
}

qsizetype trailingSpaces(QStringView s) {
    qsizetype n = 0;
    while (n < s.size() && s[s.size() - 1 - n] == QLatin1Char(' ')) ++n;
    return n;
}

// Appends s with every run of spaces shrunk by `cuts` cuts; s neither starts
// nor ends with a space.
void appendShrunk(QString& out, QStringView s, qsizetype cuts) {
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i] != QLatin1Char(' ')) {
            const qsizetype start = i;
            while (i < s.size() && s[i] != QLatin1Char(' ')) ++i;
            out.append(s.sliced(start, i - start));
        } else {
            const qsizetype start = i;
            while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
            appendSpaces(out, shrink(i - start, cuts));
        }
    }
}

// The working text after every cut: the stretches between the cuts, with
// their runs of spaces shrunk and joined across the cuts.
QString cutText(QStringView line, const std::vector<Cut>& cuts) {
    const qsizetype total = qsizetype(cuts.size());
    QString out;
    out.reserve(line.size());

    // The text before the first cut starts with a non-space (the line is
    // trimmed and its "[" is not the first character).
    QStringView piece = line.first(cuts.front().open);
    qsizetype tail = trailingSpaces(piece);
    appendShrunk(out, piece.first(piece.size() - tail), total);
    Run pending{tail, 0};  // the run that waits for the next cut to join it

    for (qsizetype k = 0; k < total; ++k) {
        const qsizetype from = cuts[size_t(k)].close + 1;
        const qsizetype to = k + 1 < total ? cuts[size_t(k + 1)].open : line.size();
        piece = line.sliced(from, to - from);
        const qsizetype lead = leadingSpaces(piece);
        // Cut k+1 joins the two runs as they stand after k cuts, then its two
        // passes shrink the joined run.
        const qsizetype joined = shrink(pending.length, k - pending.cuts) + shrink(lead, k);
        const Run merged{shrink(joined, 1), k + 1};
        if (lead == piece.size()) {
            // Only spaces up to the next cut: the joined run reaches it too.
            pending = merged;
            continue;
        }
        appendSpaces(out, shrink(merged.length, total - merged.cuts));
        tail = trailingSpaces(piece);
        appendShrunk(out, piece.sliced(lead, piece.size() - lead - tail), total);
        pending = Run{tail, 0};
    }
    appendSpaces(out, shrink(pending.length, total - pending.cuts));
    return out;
}

QString bracketErrorLine(qsizetype index, qsizetype open, qsizetype close, const QString& text) {
    return QStringLiteral("er ging iets fout in regel: ") + QString::number(index) +
           QStringLiteral(" (po1,po2 = ") + QString::number(open) + QStringLiteral(", ") +
           QString::number(close) + QStringLiteral(") S: ") + text;
}

}  // namespace

void removeSquareBrackets(LineList& text, QStringList& errorLines) {
    const qsizetype n = text.count();
    std::vector<Cut> cuts;
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView line = trimmedView(text.at(i));
        // Marker lines (trimmed text starting with "[") and lines without
        // brackets stay exactly as stored, untrimmed.
        qsizetype open = line.indexOf(QLatin1Char('['));
        if (open <= 0) continue;

        cuts.clear();
        bool failed = false;
        qsizetype from = 0;
        while (open >= 0) {
            const qsizetype close = line.indexOf(QLatin1Char(']'), from);
            if (close < open) {  // missing, or before the "["
                failed = true;
                break;
            }
            cuts.push_back(Cut{open, close});
            from = close + 1;
            open = line.indexOf(QLatin1Char('['), from);
        }

        // A line from which nothing was cut keeps its untrimmed text.
        QString working = cuts.empty() ? line.toString() : cutText(line, cuts);
        if (failed)
            errorLines.append(
                bracketErrorLine(i, find(u"[", working), find(u"]", working), working));
        if (!cuts.empty()) text.replace(i, std::move(working));
    }
}

}  // namespace vorlix
