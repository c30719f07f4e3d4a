#include "speakerlines.h"

#include <vector>

#include "text.h"

namespace vorlix {

namespace {

// The first "[Speaker: SP_" in s at or after from, or -1. Most lines hold
// no "[" or only the one that starts them, so looking for "[" with Qt's
// vectorised character search and comparing the marker only there costs
// far less than a general substring search over every line.
qsizetype indexOfMarker(QStringView s, qsizetype from) {
    for (qsizetype at = s.indexOf(u'[', from); at >= 0; at = s.indexOf(u'[', at + 1))
        if (startsWith(s.sliced(at), kSpeakerMarker)) return at;
    return -1;
}

// The pieces that step 1 makes of one line, or nothing when the line stays.
//
// Splitting a piece and examining its rest again, one marker at a time, would
// copy and re-trim the tail of the line after every marker: quadratic on a
// transcript exported as one long line. Every piece is a stretch of the
// trimmed line, and every rest piece ends where the trimmed line ends (only
// its left side can need trimming), so one walk from left to right with
// views gives the same pieces.
std::vector<QString> splitAtMarkers(const QString& line) {
    std::vector<QString> pieces;
    const QStringView s = trimmedView(line);
    qsizetype from = 0;  // start of the piece being examined; never a blank
    for (;;) {
        const qsizetype hit = indexOfMarker(s, from);
        // A piece that starts with the marker, or holds none, is left whole.
        if (hit <= from) break;
        pieces.push_back(trimmedView(s.sliced(from, hit - from)).toString());
        // "[Speaker: SP_" holds no "]", so the search may start after it.
        const qsizetype close = s.indexOf(u']', hit + kSpeakerMarker.size());
        if (close < 0) {
            // No "]": an empty marker line, and the marker moves on with the
            // rest, where it starts the piece and so splits nothing more.
            pieces.emplace_back();
            from = hit;
            break;
        }
        pieces.push_back(s.sliced(hit, close + 1 - hit).toString());
        from = close + 1;
        while (from < s.size() && isTrimChar(s[from])) ++from;
    }
    if (pieces.empty()) return pieces;
    pieces.push_back(s.sliced(from).toString());
    return pieces;
}

bool isSpeakerLine(const QString& line) {
    return startsWith(trimmedView(line), kSpeakerPrefix);
}

}  // namespace

void rewriteSpeakers(LineList& text) {
    // Every insert lands right behind the previous edit, so the gap of the
    // line list moves only over the lines that stay: linear in all.
    for (qsizetype i = 0; i < text.count(); ++i) {
        std::vector<QString> pieces = splitAtMarkers(text.at(i));
        if (pieces.empty()) continue;
        text.replace(i, std::move(pieces.front()));
        for (size_t k = 1; k < pieces.size(); ++k) text.insert(++i, std::move(pieces[k]));
    }
}

void scrapeTwoSpeakers(LineList& text) {
    const qsizetype n = text.count();
    if (n < 2) return;
    // Whether the line below index i is a speaker line. After a deletion the
    // line below is the lower line of the pair just compared, a speaker line;
    // otherwise it is line i itself. So each line is trimmed once.
    bool belowIsSpeaker = isSpeakerLine(text.at(n - 1));
    for (qsizetype i = n - 2; i >= 0; --i) {
        const bool isSpeaker = isSpeakerLine(text.at(i));
        if (isSpeaker && belowIsSpeaker)
            text.removeAt(i);
        else
            belowIsSpeaker = isSpeaker;
    }
}

}  // namespace vorlix
