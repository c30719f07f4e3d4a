#include "search.h"

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vorlix {

QString foldAsciiCase(QStringView s) {
    // One pass over plain code units, which the compiler turns into vector
    // code: the whole checked text is folded for a search without letter case.
    QString out(s.size(), Qt::Uninitialized);
    const char16_t* from = s.utf16();
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = from[i];
        to[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    }
    return out;
}

namespace {

// Substring search over a long text, forwards and backwards. Qt's own
// search runs at about one code unit per nanosecond; a search of the checked
// text of a large transcript (a hundred million code units) then takes
// longer than a click should. This one tests eight positions at a time for
// the needle's first and last code unit and compares the whole needle only
// where both match, which in text is rare.
bool matchesAt(const char16_t* text, QStringView needle, qsizetype at) {
    const char16_t* n = needle.utf16();
    for (qsizetype k = 0; k < needle.size(); ++k)
        if (text[at + k] != n[k]) return false;
    return true;
}

#ifdef __SSE2__
// The positions p in [at, at + 8) where text[p] is the needle's first code
// unit and text[p + size - 1] its last, two bits each.
unsigned candidates(const char16_t* text, qsizetype at, qsizetype size, __m128i first,
                    __m128i last) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at + size - 1));
    return unsigned(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
}
#endif

// The first occurrence of needle in text that starts at or after from.
qsizetype findForward(QStringView text, QStringView needle, qsizetype from) {
    const char16_t* t = text.utf16();
    const qsizetype lastStart = text.size() - needle.size();
    qsizetype at = std::max<qsizetype>(from, 0);
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi16(short(needle.front().unicode()));
    const __m128i last = _mm_set1_epi16(short(needle.back().unicode()));
    for (; at + 7 <= lastStart; at += 8) {
        unsigned mask = candidates(t, at, needle.size(), first, last);
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);  // the lower bit of the first position
            if (matchesAt(t, needle, at + bit / 2)) return at + bit / 2;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; at <= lastStart; ++at)
        if (matchesAt(t, needle, at)) return at;
    return -1;
}

// The last occurrence of needle in text that starts at or before latest.
qsizetype findBackward(QStringView text, QStringView needle, qsizetype latest) {
    const char16_t* t = text.utf16();
    qsizetype at = std::min(latest, text.size() - needle.size());
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi16(short(needle.front().unicode()));
    const __m128i last = _mm_set1_epi16(short(needle.back().unicode()));
    // Blocks of eight starts that end at `at`, from the back.
    for (; at - 7 >= 0; at -= 8) {
        unsigned mask = candidates(t, at - 7, needle.size(), first, last);
        while (mask != 0) {
            const int bit = 30 - __builtin_clz(mask);  // the lower bit of the last position
            if (matchesAt(t, needle, at - 7 + bit / 2)) return at - 7 + bit / 2;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; at >= 0; --at)
        if (matchesAt(t, needle, at)) return at;
    return -1;
}

}  // namespace

JoinedLines::JoinedLines(QString text) : text_(std::move(text)) {
    if (text_.isEmpty()) return;
    starts_.push_back(0);
    for (qsizetype at = text_.indexOf(QLatin1Char('\n')); at >= 0;
         at = text_.indexOf(QLatin1Char('\n'), at + 1))
        starts_.push_back(at + 1);
}

QStringView JoinedLines::line(qsizetype i) const {
    const qsizetype end = i + 1 < count() ? starts_[size_t(i + 1)] - 1 : text_.size();
    return QStringView(text_).sliced(starts_[size_t(i)], end - starts_[size_t(i)]);
}

qsizetype JoinedLines::lineOf(qsizetype position) const {
    return qsizetype(std::upper_bound(starts_.begin(), starts_.end(), position) - starts_.begin()) -
           1;
}

const QString& JoinedLines::folded() const {
    if (!haveFolded_) {
        folded_ = foldAsciiCase(text_);
        haveFolded_ = true;
    }
    return folded_;
}

std::optional<SearchHit> searchJoinedLines(const JoinedLines& lines, qsizetype from, bool forward,
                                           const QString& needle, bool caseSensitive) {
    // No line holds an LF, so a needle that does would match only across
    // two lines, which a search line by line never does.
    if (needle.isEmpty() || needle.contains(QLatin1Char('\n'))) return std::nullopt;
    const qsizetype first = forward ? from + 1 : from - 1;
    if (first < 0 || first >= lines.count()) return std::nullopt;
    const QString wanted = caseSensitive ? needle : foldAsciiCase(needle);
    const QStringView text = caseSensitive ? lines.text() : lines.folded();

    // An occurrence never spans an LF, so it lies inside one line.
    qsizetype at = 0;
    if (forward) {
        at = findForward(text, wanted, lines.start(first));
        if (at < 0) return std::nullopt;
    } else {
        // The last occurrence that ends within line `first` lies in the
        // nearest line above that holds one; the hit is the first
        // occurrence in that line.
        const qsizetype latest = lines.start(first) + lines.line(first).size() - wanted.size();
        if (latest < 0) return std::nullopt;
        at = findBackward(text, wanted, latest);
        if (at < 0) return std::nullopt;
        at = findForward(text, wanted, lines.start(lines.lineOf(at)));
    }
    const qsizetype line = lines.lineOf(at);
    return SearchHit{line, at - lines.start(line), needle.size()};
}

}  // namespace vorlix
