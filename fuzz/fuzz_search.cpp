// Any lines, needle, start line, direction and case flag through searchLines
// and through the joined-text search that the window uses.
// It may ask only for lines 0..count-1; a hit must lie inside its line and
// hold the needle there (A..Z folded when the search ignores case), and it
// must be the first such line in the search direction, as a plain scan
// finds it.
//
// Layout of the input: a flag byte (bit 0 downwards, bit 1 case-sensitive,
// bit 2 start given as a raw 32-bit line number rather than near the text,
// bit 3 needle cut from one of the lines, bit 4 that needle's letters
// swapped in case), four bytes for the start, then UTF-8 text: without bit
// 3 its first line is the needle, the rest are the lines searched.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "fuzzcheck.h"
#include "linelist.h"
#include "search.h"
#include "transcriptfile.h"

namespace {

using vorlix::LineList;
using vorlix::SearchHit;

char16_t fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

bool matchesAt(const QString& line, qsizetype column, const QString& needle, bool caseSensitive) {
    if (column < 0 || column + needle.size() > line.size()) return false;
    for (qsizetype k = 0; k < needle.size(); ++k) {
        const char16_t a = line[column + k].unicode();
        const char16_t b = needle[k].unicode();
        if (caseSensitive ? a != b : fold(a) != fold(b)) return false;
    }
    return true;
}

// The plain scan: every line past `from` in the direction, every column. A
// start more than one line outside the text finds nothing: the first line
// looked at would already lie outside.
std::optional<SearchHit> expectedHit(const LineList& lines, qint64 from, bool forward,
                                     const QString& needle, bool caseSensitive) {
    if (needle.isEmpty()) return std::nullopt;
    const qint64 n = lines.count();
    if (forward) {
        for (qint64 i = from + 1; i >= 0 && i < n; ++i)
            for (qsizetype c = 0; c + needle.size() <= lines.at(i).size(); ++c)
                if (matchesAt(lines.at(i), c, needle, caseSensitive))
                    return SearchHit{i, c, needle.size()};
    } else {
        for (qint64 i = from - 1; i >= 0 && i < n; --i)
            for (qsizetype c = 0; c + needle.size() <= lines.at(i).size(); ++c)
                if (matchesAt(lines.at(i), c, needle, caseSensitive))
                    return SearchHit{i, c, needle.size()};
    }
    return std::nullopt;
}

QString swapCase(QString s) {
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            c = QChar(u + (u'a' - u'A'));
        else if (u >= u'a' && u <= u'z')
            c = QChar(u - (u'a' - u'A'));
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzz::require;
    if (size < 5) return 0;
    const uint8_t flags = data[0];
    const bool forward = flags & 1;
    const bool caseSensitive = flags & 2;
    int32_t rawStart;
    std::memcpy(&rawStart, data + 1, sizeof rawStart);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data + 5), qsizetype(size - 5));

    QString needle;
    LineList lines;
    if (flags & 8) {
        lines = vorlix::splitLines(text);
        if (lines.isEmpty()) return 0;
        const uint32_t pick = uint32_t(rawStart);
        const QString& source = lines.at(qsizetype(pick % uint32_t(lines.count())));
        if (source.isEmpty()) return 0;
        const qsizetype begin = qsizetype((pick >> 8) % uint32_t(source.size()));
        const qsizetype length = 1 + qsizetype((pick >> 20) % uint32_t(source.size() - begin));
        needle = source.mid(begin, length);
        if (flags & 16) needle = swapCase(needle);
    } else {
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        needle = end < 0 ? text : text.left(end);
        if (end >= 0) lines = vorlix::splitLines(QStringView(text).sliced(end + 1));
    }

    const qsizetype count = lines.count();
    // The window keeps its start line in an int between -1 and the count;
    // a raw start also tries every other value an int can hold.
    const qint64 from =
        (flags & 4) ? qint64(rawStart) : qint64(uint8_t(rawStart) % (count + 3)) - 1;

    const auto lineAt = [&](qsizetype i) -> QString {
        require(i >= 0 && i < count, "searchLines asked for a line outside the list", [&] {
            return QString::number(i) + QLatin1String(" of ") + QString::number(count);
        });
        return lines.at(i);
    };
    const std::optional<SearchHit> hit =
        vorlix::searchLines(count, lineAt, from, forward, needle, caseSensitive);
    const std::optional<SearchHit> expected =
        expectedHit(lines, from, forward, needle, caseSensitive);

    // The window searches its checked lines as one joined text; it must
    // find exactly what the line-by-line search finds.
    const vorlix::JoinedLines joined(lines.joined());
    const std::optional<SearchHit> joinedHit =
        vorlix::searchJoinedLines(joined, from, forward, needle, caseSensitive);
    require(joinedHit.has_value() == hit.has_value() &&
                (!hit || (joinedHit->line == hit->line && joinedHit->column == hit->column &&
                          joinedHit->length == hit->length)),
            "the joined-text search differs from the line search");

    require(hit.has_value() == expected.has_value(),
            hit ? "a hit where there is none" : "a hit was missed");
    if (!hit) return 0;
    require(hit->line >= 0 && hit->line < count, "hit line outside the list");
    const QString& line = lines.at(hit->line);
    require(hit->column >= 0 && hit->length > 0 && hit->column + hit->length <= line.size(),
            "hit outside its line");
    require(hit->length == needle.size(), "hit length differs from the needle");
    require(matchesAt(line, hit->column, needle, caseSensitive), "hit text differs from the needle",
            [&] { return line.mid(hit->column, hit->length) + QLatin1String(" vs ") + needle; });
    require(hit->line == expected->line && hit->column == expected->column,
            "hit is not the first in the search direction", [&] {
                return QString::number(hit->line) + QLatin1Char(':') +
                       QString::number(hit->column) + QLatin1String(" vs ") +
                       QString::number(expected->line) + QLatin1Char(':') +
                       QString::number(expected->column);
            });
    return 0;
}
