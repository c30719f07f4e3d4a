#include "scrapetext.h"

#include "speakerlines.h"
#include "spacesplit.h"
#include "text.h"

namespace vorlix {

namespace {

// Glues the fragments of a speaker marked twice: lower is the index of the
// lower of the two equal speaker lines. The layout it serves is
//   speaker / text A / end-time marker / start-time marker / speaker / text B
// which becomes speaker / "text A text B". It works on the fixed positions
// lower, lower-1, lower-2 and lower-3 whatever stands there, and tests the
// lines as stored, not trimmed: an indented line does not count as a marker
// and is glued like text.
//
// Near the top of the list those positions reach outside it: lower-3 above
// the first line, or no line left at lower-2 when lower is the last line and
// it and the two lines above it are all markers. Then nothing is merged and
// nothing deleted, so no line is lost.
void mergeRepeatedSpeaker(LineList& text, qsizetype lower) {
    if (lower < 3) return;
    auto isMarker = [&text](qsizetype i) { return text.at(i).startsWith(QLatin1Char('[')); };
    // A deletion moves only the lines below it, so each test sees the line
    // that stood at its position before the merge started.
    const bool dropLower = isMarker(lower);
    const bool dropAbove1 = isMarker(lower - 1);
    const bool dropAbove2 = isMarker(lower - 2);
    if (dropLower && dropAbove1 && dropAbove2 && lower == text.count() - 1) return;

    if (dropLower) text.removeAt(lower);
    if (dropAbove1) text.removeAt(lower - 1);
    if (dropAbove2) text.removeAt(lower - 2);
    // Merging upwards, a speaker's fragments pile up in the line at lower-2:
    // prepend to it rather than copy it, or a speaker marked twice over and
    // over costs time quadratic in the length of the merged line. Taken out
    // of the list it has no other owner, and QString keeps free space in
    // front of a string that it prepends to.
    QString merged = text.at(lower - 2);
    text.replace(lower - 2, QString());
    merged.prepend(QLatin1Char(' '));
    merged.prepend(text.at(lower - 3));
    text.replace(lower - 3, std::move(merged));
    text.removeAt(lower - 2);
}

// Scans upwards and merges a speaker line with the speaker line last seen
// below it when their trimmed texts are equal; a different speaker line in
// between blocks the merge.
void mergeRepeatedSpeakers(LineList& text) {
    const qsizetype n = text.count();
    if (n == 0) return;
    // The bottom line is remembered whatever it holds; only a speaker line
    // can ever equal it.
    QString remembered = trimmed(text.at(n - 1));
    qsizetype rememberedIndex = n - 1;
    bool haveRemembered = true;
    for (qsizetype i = n - 2; i >= 0; --i) {
        // The merge made for the speaker line at i+1 can delete lines from
        // index i on, so the list may now end at or before i.
        if (i >= text.count()) continue;
        const QStringView line = trimmedView(text.at(i));
        if (!startsWith(line, kSpeakerPrefix)) continue;
        if (haveRemembered && line == remembered) mergeRepeatedSpeaker(text, rememberedIndex);
        // After a merge at the end of the list no line may stand at i any
        // more: then there is nothing to compare the next speaker line with.
        haveRemembered = i < text.count();
        if (haveRemembered) {
            remembered = trimmed(text.at(i));
            rememberedIndex = i;
        }
    }
}

struct Replacement {
    QStringView from;
    QStringView to;
};

// Applied in this order, each as one pass over the whole line whose output is
// not searched again. The order matters: "," gains a space before the hyphen
// rules see it, and the full-stop rules feed each other, which is why a run of
// four full stops comes out as five.
constexpr Replacement kReplacements[] = {
    {u"`", u"'"},        {u",", u", "},   {u"\"", u" "},     {u" - ", u" "},  {u"- ", u" "},
    {u" -", u" "},       {u"/", u" "},    {u"?'.", u"'? "},  {u"?.", u"? "},  {u"!.", u"! "},
    {u".?", u". "},      {u".!", u". "},  {u".'", u"'. "},   {u". .", u".."}, {u".. ", u"... "},
    {u".... ", u"... "}, {u"..", u"..."}, {u"....", u"..."},
};

// The characters that separate words besides the space.
bool isWordBreak(QChar c) {
    switch (c.unicode()) {
        case u',':
        case u'.':
        case u'?':
        case u'!':
        case u'-':
        case u'\'':
        case u':':
        case u';':
        case u'(':
        case u')':
            return true;
        default:
            return false;
    }
}

// A bit for each character that the replacements look for, and one for each
// pair of adjacent characters that starts or lies inside one of their
// patterns. A pattern can only occur in a line that holds all its characters
// and all its pairs, so a replacement whose bits are not all in the line's
// is skipped without a search. The pairs matter: nearly every line holds a
// full stop, but few hold "..", ".?" or "?.".
quint32 bitOf(QChar c) {
    switch (c.unicode()) {
        case u'`':
            return 1u << 0;
        case u',':
            return 1u << 1;
        case u'"':
            return 1u << 2;
        case u' ':
            return 1u << 3;
        case u'-':
            return 1u << 4;
        case u'/':
            return 1u << 5;
        case u'?':
            return 1u << 6;
        case u'\'':
            return 1u << 7;
        case u'.':
            return 1u << 8;
        case u'!':
            return 1u << 9;
        default:
            return 0;
    }
}

quint32 pairBitOf(QChar first, QChar second) {
    const char16_t b = second.unicode();
    switch (first.unicode()) {
        case u' ':
            return b == u'-' ? 1u << 10 : 0;
        case u'-':
            return b == u' ' ? 1u << 11 : 0;
        case u'?':
            return b == u'\'' ? 1u << 12 : b == u'.' ? 1u << 13 : 0;
        case u'!':
            return b == u'.' ? 1u << 14 : 0;
        case u'.':
            switch (b) {
                case u'?':
                    return 1u << 15;
                case u'!':
                    return 1u << 16;
                case u'\'':
                    return 1u << 17;
                case u' ':
                    return 1u << 18;
                case u'.':
                    return 1u << 19;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

quint32 featuresOf(QStringView s) {
    quint32 mask = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const quint32 bit = bitOf(s[i]);
        mask |= bit;
        if (bit != 0 && i + 1 < s.size()) mask |= pairBitOf(s[i], s[i + 1]);
    }
    return mask;
}

// The bits of the adjacent pairs that start with c, and of those that end
// with c.
quint32 pairsStartingWith(QChar c) {
    quint32 mask = 0;
    for (QChar other : u" -?'.!") mask |= pairBitOf(c, other);
    return mask;
}
quint32 pairsEndingWith(QChar c) {
    quint32 mask = 0;
    for (QChar other : u" -?'.!") mask |= pairBitOf(other, c);
    return mask;
}

// Per replacement: the bits that a line must hold for its pattern to occur,
// and the bits that a line may gain by it. Its text brings its own
// characters and pairs, and makes new pairs only where it meets the
// characters around it, so it adds no more than every pair that can start
// with its last character or end with its first.
struct ReplacementBits {
    quint32 needed[std::size(kReplacements)];
    quint32 added[std::size(kReplacements)];
    ReplacementBits() {
        for (size_t k = 0; k < std::size(kReplacements); ++k) {
            const Replacement& r = kReplacements[k];
            needed[k] = featuresOf(r.from);
            added[k] =
                featuresOf(r.to) | pairsEndingWith(r.to.front()) | pairsStartingWith(r.to.back());
        }
    }
};

// Replacing every "  " by " " until none is left turns each run of spaces
// into one space; done in one pass so that a long run costs no more than its
// length.
QString collapseSpaces(QStringView s) {
    QString out(s.size(), Qt::Uninitialized);
    QChar* d = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i] != QLatin1Char(' ') || i == 0 || s[i - 1] != QLatin1Char(' ')) d[n++] = s[i];
    out.truncate(n);
    return out;
}

// Buffers that pass C reuses from line to line.
struct Scratch {
    QString text;
    QString spare;
};

// The cleaned form of a text line, trimmed text in: one leading comma
// dropped, the replacements, trimmed, runs of spaces closed up.
QString cleanTextLine(QStringView line, Scratch& scratch) {
    if (line.startsWith(QLatin1Char(','))) line = line.sliced(1);
    QString& s = scratch.text;
    s.resize(0);
    s.append(line);
    static const ReplacementBits bits;
    quint32 present = featuresOf(s);
    for (size_t k = 0; k < std::size(kReplacements); ++k) {
        if ((present & bits.needed[k]) != bits.needed[k]) continue;
        if (replaceEveryInto(s, scratch.spare, kReplacements[k].from, kReplacements[k].to))
            present |= bits.added[k];
    }
    return collapseSpaces(trimmedView(s));
}

// Adds the words of a cleaned line: the word breaks become spaces, runs of
// spaces close up (the text is not trimmed again, so a break at either end
// gives the empty word), and the text is split on single spaces.
void addWords(QStringView line, Scratch& scratch, SortedLineList& words) {
    QString& s = scratch.text;
    s.resize(line.size());
    QChar* d = s.data();
    qsizetype n = 0;
    for (QChar c : line) {
        if (isWordBreak(c)) c = QLatin1Char(' ');
        if (c == QLatin1Char(' ') && n > 0 && d[n - 1] == QLatin1Char(' ')) continue;
        d[n++] = c;
    }
    s.truncate(n);
    forEachSpaceSeparatedItem(s, [&words](QStringView word) { words.add(word); });
}

// Every text line (trimmed text not empty and not starting with "[") is
// cleaned and its words gathered; markers and blank lines stay as stored.
void cleanTextLines(LineList& text, SortedLineList& words) {
    Scratch scratch;
    const qsizetype n = text.count();
    for (qsizetype i = 0; i < n; ++i) {
        const QStringView line = trimmedView(text.at(i));
        if (line.isEmpty() || line.startsWith(QLatin1Char('['))) continue;
        QString cleaned = cleanTextLine(line, scratch);
        addWords(cleaned, scratch, words);
        text.replace(i, std::move(cleaned));
    }
}

}  // namespace

void schraapText(LineList& text, SortedLineList& words) {
    words.clear();
    scrapeTwoSpeakers(text);
    mergeRepeatedSpeakers(text);
    cleanTextLines(text, words);
}

QString uniqueWordsCaption(const SortedLineList& words) {
    return QString::number(words.count()) + QStringLiteral(" Unique Words");
}

}  // namespace vorlix
